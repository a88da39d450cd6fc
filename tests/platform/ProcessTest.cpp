#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Process.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/ScratchFolder.h"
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

TEST(Process, RunningMeansNotEndedEvenWhenNotCollected) {
    EXPECT_TRUE(platform::IsProcessRunning(getpid()));
    EXPECT_FALSE(platform::IsProcessRunning(0));
    EXPECT_FALSE(platform::IsProcessRunning(-1));
    const int id = platform::StartProcess("/bin/sleep", {"sleep", "60"}, platform::PROGRAM_AT_PATH);
    ASSERT_GT(id, 0);
    EXPECT_TRUE(platform::IsProcessRunning(id));
    // Ended but not collected: a zombie has ended all the same.
    ASSERT_EQ(kill(id, SIGKILL), 0);
    siginfo_t info{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(id), &info, WEXITED | WNOWAIT), 0);
    EXPECT_EQ(kill(id, 0), 0);
    EXPECT_FALSE(platform::IsProcessRunning(id));
    EXPECT_TRUE(platform::WaitProcess(id, 10000));
    EXPECT_FALSE(platform::IsProcessRunning(id));
}

// A process collected between the open of its state and the read failed the read, and the
// failure came out of the look as an exception: a proxy that looked at its killed client just
// then ended on it and left the client's objects behind. A process collected while it is
// looked at has ended, and the look says so.
TEST(Process, AProcessCollectedWhileItIsLookedAtHasEnded) {
    for (int round = 0; round < 100; ++round) {
        const int id = platform::StartProcess("/bin/true", {"true"}, platform::PROGRAM_AT_PATH);
        ASSERT_GT(id, 0);
        std::atomic<bool> collected{false};
        std::thread collector([id, &collected] {
            int status = 0;
            WaitForChild(id, status, std::chrono::seconds(10));
            collected.store(true);
        });
        EXPECT_NO_THROW({
            while (!collected.load()) {
                platform::IsProcessRunning(id);
                platform::ProcessStartTicks(id);
            }
        }) << round;
        collector.join();
        EXPECT_FALSE(platform::IsProcessRunning(id)) << round;
        EXPECT_EQ(platform::ProcessStartTicks(id), 0u) << round;
    }
}

// A process's id can be given to another once it ends; its start time tells them apart.
TEST(Process, TheStartTimeTellsAProcessFromALaterOneOfTheSameId) {
    const uint64_t own = platform::ProcessStartTicks(getpid());
    EXPECT_GT(own, 0u);
    EXPECT_EQ(platform::ProcessStartTicks(getpid()), own);
    EXPECT_EQ(platform::ProcessStartTicks(0), 0u);

    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const int later =
        platform::StartProcess("/bin/sleep", {"sleep", "60"}, platform::PROGRAM_AT_PATH);
    ASSERT_GT(later, 0);
    EXPECT_GT(platform::ProcessStartTicks(later), own);
    platform::KillProcess(later);
    EXPECT_EQ(platform::ProcessStartTicks(later), 0u);
}

// A process's age is never less than the real time since it began, and no more than a tick
// (10 ms at the usual 100 ticks a second) and the time to read it beyond.
TEST(Process, TheAgeOfAProcessIsTheRealTimeSinceItStarted) {
    const auto beforeStart = std::chrono::steady_clock::now();
    const int id = platform::StartProcess("/bin/sleep", {"sleep", "60"}, platform::PROGRAM_AT_PATH);
    ASSERT_GT(id, 0);
    const auto afterStart = std::chrono::steady_clock::now();
    std::this_thread::sleep_for(std::chrono::milliseconds(120));
    const auto beforeRead = std::chrono::steady_clock::now();
    const uint32_t age = platform::ProcessAgeMs(id);
    const auto afterRead = std::chrono::steady_clock::now();
    const auto ms = [](std::chrono::steady_clock::duration d) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(d).count();
    };
    const long tickMs = 1000 / sysconf(_SC_CLK_TCK);
    EXPECT_GE(age, ms(beforeRead - afterStart));
    EXPECT_LE(age, ms(afterRead - beforeStart) + tickMs + 1);
    platform::KillProcess(id);
    EXPECT_EQ(platform::ProcessAgeMs(id), 0u);
    EXPECT_EQ(platform::ProcessAgeMs(0), 0u);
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

bool WaitForFile(const ScratchFolder& folder, const std::string& name) {
    for (int i = 0; i < 500; ++i) {
        if (folder.Exists(name)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// The arguments reach the program as they are: no shell splits them or runs a second
// command written into one.
TEST(Process, ArgumentsAreHandedOverWithoutAShell) {
    ScratchFolder folder;
    const std::string odd = "a b; touch injected $(touch substituted)";
    ASSERT_EQ(platform::StartDetached({"touch", (folder.Native() / odd).string()}), 0);
    ASSERT_TRUE(WaitForFile(folder, odd));
    EXPECT_FALSE(folder.Exists("injected"));
    EXPECT_FALSE(folder.Exists("substituted"));
    EXPECT_FALSE(folder.Exists("a b"));
}

TEST(Process, EmptyVectorOrUnknownProgramIsRefused) {
    EXPECT_EQ(platform::StartDetached({}), 1);
    EXPECT_EQ(platform::StartDetached({""}), 1);
    EXPECT_EQ(platform::StartDetached({"no-such-program-anywhere-9f2c"}), 2);
}

TEST(Process, OnlyPlainWebLinksMayBeOpened) {
    // clang-format off
    struct Row { const char* link; bool openable; };
    const Row rows[] = {
        {"http://example.org/", true},
        {"https://example.org/a?b=c&d=e", true},
        {"HTTPS://EXAMPLE.ORG/", true},
        {"https://", false},
        {"http:/example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"-https://example.org/", false},
        {" https://example.org/", false},
        {"https://example.org/ --new-window", false},
        {"https://example.org/\n", false},
        {"https://example.org/\x7f", false},
        {"", false},
    };
    // clang-format on
    for (const Row& row : rows)
        EXPECT_EQ(platform::IsOpenableLink(row.link), row.openable) << row.link;
    EXPECT_TRUE(
        platform::IsOpenableLink("https://a/" + std::string(platform::kMaxLinkLength - 10, 'x')));
    EXPECT_FALSE(
        platform::IsOpenableLink("https://a/" + std::string(platform::kMaxLinkLength - 9, 'x')));
    EXPECT_EQ(platform::OpenLink("file:///etc/passwd"), 1);
}

}  // namespace
