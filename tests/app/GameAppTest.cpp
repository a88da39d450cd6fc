// The frame loop of the running program, headless, and the work it has done beside it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <ctime>
#include <future>
#include <thread>

#include "app/GameApp.h"
#include "platform/LocalTime.h"
#include "tests/app/AppHarness.h"
#include "tests/platform/ScopedZone.h"
#include "tests/platform/WaitUntil.h"

namespace {

// Work queued for a page to come runs beside the frame loop: a piece still running holds up no
// frame, and it ends on its own while the loop stands between two frames. (It ran in the loop's
// frames, and a long piece held up the frame that took it, and the player's key with it.)
TEST(GameAppTest, SpareWorkRunsBesideTheFrameLoop) {
    // Before the application: the work it may still run at a failed check's return uses them.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunFrames(3));
    app.App().QueueSpareWork([&, released] {
        started = true;
        released.wait_for(std::chrono::seconds(5));
        ended = true;
    });
    ASSERT_TRUE(app.RunFrames(3));
    EXPECT_FALSE(ended) << "the frames waited for the work";
    release.set_value();
    WaitUntil([&] { return ended.load(); }, std::chrono::seconds(10));
    EXPECT_TRUE(started);
    EXPECT_TRUE(ended) << "the work ended while the loop stood between two frames";
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(app.App().GetSpareWorkCount(), 0u);
    EXPECT_EQ(app.Finish(), 0);
}

// The zone's offsets that a fatal signal's report reads are kept ahead of the running time by
// the frame loop: read once at the start, they ran out after 400 days, and a program left
// running longer wrote New York's time an hour off for half of each year.
TEST(GameAppTest, TheFrameLoopKeepsTheCrashReportsLocalTimeAheadOfTheRunningTime) {
    ScopedZone zone("EST5EDT,M3.2.0,M11.1.0");
    AppHarness app;
    app.Start();
    const std::time_t now = std::time(nullptr);
    // As if the run had started before the span that ended a hundred days ago.
    platform::PrepareLocalTime(now - (platform::kLocalTimeSpanDays + 100) * 86400LL);
    ASSERT_TRUE(app.RunFrames(1));
    int wrong = 0;
    for (std::time_t at = now; at < now + 300 * 86400LL && wrong < 5; at += 86400) {
        std::tm expected{};
        localtime_r(&at, &expected);
        std::tm ours{};
        platform::LocalTimeOf(at, ours);
        if (ours.tm_hour == expected.tm_hour && ours.tm_gmtoff == expected.tm_gmtoff) continue;
        ADD_FAILURE() << "day " << (at - now) / 86400 << ": hour " << ours.tm_hour << ", not "
                      << expected.tm_hour;
        ++wrong;
    }
    EXPECT_EQ(app.Finish(), 0);
}

}  // namespace
