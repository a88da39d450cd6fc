#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <vector>

#include "platform/Process.h"
#include "tests/platform/SteppingClock.h"

namespace {

TEST(Process, StartsByPathOrBySearchAndCollectsTheChild) {
    const int byPath = platform::StartProcess("/bin/true", {"true"}, platform::PROGRAM_AT_PATH);
    ASSERT_GT(byPath, 0);
    EXPECT_TRUE(platform::WaitProcess(byPath, 10000));
    // Collected: no process of that id is left, not even a zombie.
    EXPECT_NE(kill(byPath, 0), 0);

    // A bare name is not looked up unless asked.
    EXPECT_EQ(platform::StartProcess("true", {"true"}, platform::PROGRAM_AT_PATH), 0);
    const int bySearch = platform::StartProcess("true", {"true"}, platform::PROGRAM_ON_SEARCH);
    ASSERT_GT(bySearch, 0);
    EXPECT_TRUE(platform::WaitProcess(bySearch, 10000));
    EXPECT_EQ(platform::StartProcess("", {""}, platform::PROGRAM_ON_SEARCH), 0);
}

TEST(Process, AWaitEndsByTheClockAndAKillCollects) {
    const int id = platform::StartProcess("/bin/sleep", {"sleep", "60"}, platform::PROGRAM_AT_PATH);
    ASSERT_GT(id, 0);
    {
        SteppingClock clock(0, 500);
        InstalledClock installed(clock);
        EXPECT_FALSE(platform::WaitProcess(id, 3000));
        EXPECT_GE(clock.Peek(), 3000u);
    }
    EXPECT_FALSE(platform::ReapProcess(id));
    platform::KillProcess(id);
    EXPECT_NE(kill(id, 0), 0);
    // Ids that would name process groups are never waited for.
    EXPECT_TRUE(platform::ReapProcess(0));
    EXPECT_TRUE(platform::ReapProcess(-1));
}

}  // namespace
