#include <gtest/gtest.h>

#include <cstdint>

#include "platform/video/ForeignDestroyWatch.h"

namespace {

using platform::ForeignDestroyWatch;

// Window ids of this test only, far from any real X window id.
constexpr std::uint64_t kWindow = 0x7E000001;
constexpr std::uint64_t kOtherWindow = 0x7E000002;
constexpr std::uint64_t kUnwatched = 0x7E0000FF;
constexpr unsigned char kBadAlloc = 11;
constexpr unsigned char kBadMatch = 8;
constexpr std::uint64_t kContext = 0x7E0000A0;  // a drawing context made for kWindow

TEST(ForeignDestroyWatchTest, OnlyAWatchedWindowsGoneErrorsAreTaken) {
    struct Row {
        const char* name;
        unsigned char error;
        std::uint64_t resource;
        bool absorbed;
    };
    // clang-format off
    const Row rows[] = {
        {"another error of the window", kBadAlloc,                         kWindow,    false},
        {"a mismatch on the window",    kBadMatch,                         kWindow,    false},
        {"an unwatched window",         ForeignDestroyWatch::kBadWindow,   kUnwatched, false},
        {"no resource",                 ForeignDestroyWatch::kBadWindow,   0,          false},
        {"a context, all windows whole", ForeignDestroyWatch::kBadGC,      kContext,   false},
        // A fixed bug: a window destroyed from outside ended the program with exit code 1 at
        // the first call that named it.
        {"the window is gone",          ForeignDestroyWatch::kBadWindow,   kWindow,    true},
        {"its picture cannot be drawn", ForeignDestroyWatch::kBadDrawable, kOtherWindow, true},
        // A fixed bug: the context made for a window destroyed at once was never made, and
        // freeing it ended the program with exit code 1.
        {"a context of a gone window",  ForeignDestroyWatch::kBadGC,       kContext,   true},
    };
    // clang-format on
    ForeignDestroyWatch::Watch(kWindow);
    ForeignDestroyWatch::Watch(kOtherWindow);
    for (const Row& row : rows) {
        const bool goneBefore = ForeignDestroyWatch::IsGone(row.resource);
        EXPECT_EQ(ForeignDestroyWatch::AbsorbError(row.error, row.resource), row.absorbed)
            << row.name;
        // Only windows are marked; a context is no window.
        const bool marks = row.absorbed && row.error != ForeignDestroyWatch::kBadGC;
        EXPECT_EQ(ForeignDestroyWatch::IsGone(row.resource), goneBefore || marks) << row.name;
    }
    EXPECT_FALSE(ForeignDestroyWatch::IsGone(kUnwatched));
}

TEST(ForeignDestroyWatchTest, ADestroyNoticeMarksTheWindowAndWatchingAgainStartsFresh) {
    constexpr std::uint64_t kFresh = 0x7E000010;
    ForeignDestroyWatch::MarkGone(kFresh);
    EXPECT_FALSE(ForeignDestroyWatch::IsGone(kFresh)) << "not watched: nothing to mark";
    ForeignDestroyWatch::Watch(kFresh);
    EXPECT_FALSE(ForeignDestroyWatch::IsGone(kFresh));
    ForeignDestroyWatch::MarkGone(kFresh);
    EXPECT_TRUE(ForeignDestroyWatch::IsGone(kFresh));
    ForeignDestroyWatch::Watch(kFresh);
    EXPECT_FALSE(ForeignDestroyWatch::IsGone(kFresh)) << "a new window under an old id";
    ForeignDestroyWatch::MarkGone(kFresh);
    // More windows than are remembered: the oldest is forgotten, the newest kept.
    for (int i = 0; i < ForeignDestroyWatch::kWatchedWindows; ++i) {
        ForeignDestroyWatch::Watch(0x7E001000 + static_cast<std::uint64_t>(i));
    }
    EXPECT_FALSE(ForeignDestroyWatch::IsGone(kFresh));
    EXPECT_TRUE(ForeignDestroyWatch::AbsorbError(
        ForeignDestroyWatch::kBadWindow, 0x7E001000 + ForeignDestroyWatch::kWatchedWindows - 1));
}

}  // namespace
