/*
 * Checks CTraceLog under a settable clock: one recorded point still leaves every entry at its
 * placeholder, successive points of one operation share a single entry holding the latest line and
 * time, and a full run of changing operations pushes out every older entry, with index 0 the
 * oldest.
 */
#include <gtest/gtest.h>

#include <string>

#include "online/TraceLog.h"
#include "platform/Clock.h"
#include "tests/platform/SteppingClock.h"

namespace {

TEST(TraceLog, TheFirstPointOnlyFillsThePlaceholders) {
    CTraceLog log;
    EXPECT_TRUE(log.IsEmpty());
    log.Record("a.cpp", "A::Run", 10);
    EXPECT_FALSE(log.IsEmpty());
    for (int i = 0; i < CTraceLog::kEntryCount; ++i) {
        EXPECT_EQ(log.Entry(i).sourceFile, "(none)");
        EXPECT_EQ(log.Entry(i).functionName, "(none)");
        EXPECT_EQ(log.Entry(i).line, 0);
        EXPECT_EQ(log.Entry(i).timeMs, 0u);
    }
}

TEST(TraceLog, PointsOfOneOperationCollapseAndTheOldestGoes) {
    platform::ManualClock clock(1000);
    InstalledClock installed(clock);
    CTraceLog log;
    log.Record("a.cpp", "A::Run", 1);
    for (int line = 1; line <= 20; ++line) {
        clock.Advance(5);
        log.Record("a.cpp", "A::Run", line);
    }
    // Twenty steps of 5 ms from 1000 give 1100, the time of the newest point.
    EXPECT_EQ(log.Newest().functionName, "A::Run");
    EXPECT_EQ(log.Newest().line, 20);
    EXPECT_EQ(log.Newest().timeMs, 1100u);
    // All 21 points of A::Run took one entry, so the entry before it is still a placeholder.
    EXPECT_EQ(log.Entry(CTraceLog::kEntryCount - 2).functionName, "(none)");

    // Sixteen points, each of another operation than the one before, fill the whole log.
    for (int i = 0; i < CTraceLog::kEntryCount; ++i) {
        log.Record("b.cpp", i % 2 == 0 ? "B::Even" : "B::Odd", 100 + i);
    }
    for (int i = 0; i < CTraceLog::kEntryCount; ++i) {
        EXPECT_EQ(log.Entry(i).line, 100 + i);
        EXPECT_EQ(log.Entry(i).functionName, i % 2 == 0 ? "B::Even" : "B::Odd");
        EXPECT_EQ(log.Entry(i).sourceFile, "b.cpp");
    }
}

}  // namespace
