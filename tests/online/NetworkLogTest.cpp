// The network log's records: each lands whole or not at all on a disk that fills up, the
// program's threads writing at once lose none to each other however slow the disk, and no
// caller waits for the disk or for another process that holds the file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <latch>
#include <string>
#include <thread>
#include <vector>

#include "online/NetworkLog.h"
#include "tests/online/NetworkLogRecords.h"
#include "tests/online/ProxyTestSupport.h"
#include "tests/online/StalledSync.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/FileLockHolder.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;
using std::chrono::steady_clock;

// The longest a call of the log may take, whatever the disk or another process does.
constexpr long kLongestCallMs = 500;

long MsSince(steady_clock::time_point start) {
    return std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count();
}

// Makes `threads` threads call `write(thread, call)` `calls` times each, all at once: the
// longest call, in ms.
long LongestCallMs(int threads, int calls, const std::function<void(int, int)>& write) {
    std::atomic<long> longest{0};
    std::latch start(threads);
    {
        std::vector<std::jthread> writers;
        for (int thread = 0; thread < threads; ++thread) {
            writers.emplace_back([&, thread] {
                start.arrive_and_wait();
                for (int call = 0; call < calls; ++call) {
                    const auto before = steady_clock::now();
                    write(thread, call);
                    const long took = MsSince(before);
                    long seen = longest.load();
                    while (took > seen && !longest.compare_exchange_weak(seen, took)) {
                    }
                }
            });
        }
    }
    return longest.load();
}

std::string CallText(int thread, int call) {
    return "Thread " + std::to_string(thread) + " call " + std::to_string(call) + ".";
}

class NetworkLogTest : public testing::Test {
protected:
    NetworkLogTest() : m_home("XDG_STATE_HOME", m_state.Native().c_str()) {}
    ~NetworkLogTest() override { EXPECT_TRUE(FlushNetworkLog(kLogLandsWithinMs)); }

    // The log's bytes once what was given to it has landed.
    std::string LogText() {
        EXPECT_TRUE(FlushNetworkLog(kLogLandsWithinMs));
        std::ifstream in(NetworkLogPath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ScratchFolder m_state;
    ScopedEnvironment m_home;
};

TEST_F(NetworkLogTest, ARecordOnAFullDiskLandsWholeOrNotAtAll) {
    WriteNetworkLog("Failure first.");
    const std::string first = LogText();
    ASSERT_NE(first.find(": ["), std::string::npos) << first;
    // clang-format off
    const std::size_t rooms[] = {
        6,   // a fixed bug: "Mon De" landed, the head of the record's time, and nothing else
        0,
        24,  // the whole time line but its line end
    };
    // clang-format on
    for (std::size_t room : rooms) {
        {
            FileSizeLimit full(first.size() + room);
            WriteNetworkLog("Failure second.");
            EXPECT_TRUE(FlushNetworkLog(kLogLandsWithinMs)) << room;
        }
        EXPECT_EQ(LogText(), first) << room;
    }
    WriteNetworkLog("Failure third.");
    const std::string after = LogText();
    EXPECT_EQ(after.find(first), 0u);
    EXPECT_TRUE(after.ends_with("] Failure third.\n")) << after;
}

// Three links failing in the same instant, as their proxies share one answer window: each
// writer waited a few short turns for the file and then dropped its record, which a disk busy
// with syncing (as it often is) made the common case: one record of three landed.
TEST_F(NetworkLogTest, RecordsOfThreadsWritingAtOnceAllLand) {
    constexpr int kThreads = 6;
    constexpr int kRecords = 40;
    LongestCallMs(kThreads, kRecords, [](int, int) { WriteNetworkLog("Failure at once."); });
    const std::string text = LogText();
    const std::string record = "] Failure at once.\n";
    long landed = 0;
    for (auto at = text.find(record); at != std::string::npos; at = text.find(record, at + 1)) {
        ++landed;
    }
    EXPECT_EQ(landed, kThreads * kRecords);
}

// The writers took turns on a process mutex held across the file's lock and its sync: with
// the sync stalled 20 s (a hung disk), every thread's longest call took 20.1 to 20.2 s. A
// caller hands its record over and goes on; the records land, whole and each thread's in
// order, once the disk is back.
TEST_F(NetworkLogTest, NoCallerWaitsForAStalledSync) {
    constexpr int kThreads = 6;
    constexpr int kCalls = 5;
    const auto start = steady_clock::now();
    StalledSync stall(seconds(20));
    const long longest = LongestCallMs(kThreads, kCalls, [](int thread, int call) {
        WriteNetworkLog(CallText(thread, call).c_str());
    });
    EXPECT_LT(longest, kLongestCallMs);
    EXPECT_TRUE(stall.WaitUntilHeld(seconds(5)));
    EXPECT_TRUE(FlushNetworkLog(static_cast<uint32_t>(std::max(0L, 30000 - MsSince(start)))));
    std::printf("longest call %ld ms; the records landed after %ld ms\n", longest, MsSince(start));
    const std::vector<std::string> messages = NetworkLogMessages();
    EXPECT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kCalls));
    for (int thread = 0; thread < kThreads; ++thread) {
        std::vector<std::string> own;
        std::copy_if(messages.begin(), messages.end(), std::back_inserter(own),
                     [thread](const std::string& message) {
                         return message.starts_with("Thread " + std::to_string(thread) + " ");
                     });
        std::vector<std::string> expected;
        for (int call = 0; call < kCalls; ++call) {
            expected.push_back(CallText(thread, call));
        }
        EXPECT_EQ(own, expected) << thread;
    }
}

// Another process of the same user held the log's lock: 30 writers at once waited for each
// other's turn on it, the 30th 12.9 s. None waits, and the records land once the lock is free.
TEST_F(NetworkLogTest, NoWriterWaitsForAnotherProcessHoldingTheLog) {
    constexpr int kWriters = 30;
    WriteNetworkLog("First.");
    ASSERT_EQ(NetworkLogMessages(), std::vector<std::string>{"First."});
    // A lock of its own open file, as another process's would be.
    FileLockHolder holder(NetworkLogPath(), seconds(60));
    ASSERT_TRUE(holder.Held());
    const long longest = LongestCallMs(
        kWriters, 1, [](int thread, int call) { WriteNetworkLog(CallText(thread, call).c_str()); });
    EXPECT_LT(longest, kLongestCallMs);
    std::printf("longest call %ld ms while another process held the log\n", longest);
    holder.Release();
    EXPECT_EQ(NetworkLogMessages().size(), static_cast<std::size_t>(1 + kWriters));
}

// While the disk holds the writer, what it has not taken yet is bounded: past the bound the
// records are dropped, and a record of its own in their place says how many.
TEST_F(NetworkLogTest, PastItsBoundTheLogDropsRecordsAndSaysHowMany) {
    constexpr std::size_t kPast = 5;
    StalledSync stall(seconds(20));
    WriteNetworkLog("First.");
    ASSERT_TRUE(stall.WaitUntilHeld(seconds(5)));
    // The first is in the writer's hands: one less is kept.
    std::vector<std::string> expected = {"First."};
    for (std::size_t n = 0; n < kNetworkLogRecordsKept + kPast; ++n) {
        const std::string message = "Queued " + std::to_string(n) + ".";
        WriteNetworkLog(message.c_str());
        if (n + 1 < kNetworkLogRecordsKept) {
            expected.push_back(message);
        }
    }
    expected.push_back("Dropped " + std::to_string(kPast + 1) + " records while the log was busy.");
    stall.Release();
    EXPECT_TRUE(FlushNetworkLog(kLogLandsWithinMs));
    // The log goes on as before.
    WriteNetworkLog("After.");
    expected.push_back("After.");
    EXPECT_EQ(NetworkLogMessages(), expected);
}

// A record past the bound on its own was dropped with the note of a busy log, on an idle one.
// It is dropped with a note that says why; one just within the bound lands whole.
TEST_F(NetworkLogTest, ARecordTooLongForTheLogIsDroppedWithANoteThatSaysSo) {
    // A long message as its length and first letter, so that a failure shows it short.
    const auto shown = [](const std::string& message) {
        return message.size() < 100 ? message
                                    : std::to_string(message.size()) + " of " + message.front();
    };
    const std::string within(kNetworkLogBytesKept - 1024, 'w');
    WriteNetworkLog(std::string(kNetworkLogBytesKept, 'x').c_str());
    EXPECT_TRUE(FlushNetworkLog(kLogLandsWithinMs));
    WriteNetworkLog(within.c_str());
    WriteNetworkLog("After.");
    std::vector<std::string> landed = NetworkLogMessages();
    std::transform(landed.begin(), landed.end(), landed.begin(), shown);
    EXPECT_EQ(landed, (std::vector<std::string>{"Dropped 1 record too long for the log.",
                                                shown(within), "After."}));
}

// At the program's end the records it gave the log land, unless the disk holds them past a
// short bound: then the program ends all the same, and those still queued are dropped.
TEST_F(NetworkLogTest, AtTheEndWhatIsQueuedLandsOrTheEndComesSoonAfter) {
    constexpr int kRecords = 50;
    // clang-format off
    struct Case { const char* name; int stallMs; std::size_t landed; };
    const Case cases[] = {
        {"TheDiskIsThere",          0,     kRecords},
        {"TheDiskHangsOnTheSync",   20000, 1},  // the first, held in the sync
    };
    // clang-format on
    for (const Case& c : cases) {
        std::filesystem::remove(NetworkLogPath());
        const auto start = steady_clock::now();
        const int child = platform::StartProcess(
            ProgramFolder() + "/network_log_writer",
            {"network_log_writer", std::to_string(kRecords), std::to_string(c.stallMs)},
            platform::PROGRAM_AT_PATH);
        ASSERT_GT(child, 0) << c.name;
        EXPECT_EQ(ChildExitCode(child, seconds(30)), 0) << c.name;
        // Its start and end under the sanitizers, and the writer's time to finish.
        const long tookMs = MsSince(start);
        EXPECT_LT(tookMs, 5000) << c.name;
        const std::vector<std::string> messages = NetworkLogMessages(child);
        ASSERT_EQ(messages.size(), c.landed) << c.name;
        for (std::size_t n = 0; n < messages.size(); ++n) {
            EXPECT_EQ(messages[n], "Record " + std::to_string(n) + ".") << c.name;
        }
        std::printf("%s: the program ran %ld ms; %zu of %d records landed\n", c.name, tookMs,
                    messages.size(), kRecords);
    }
}

}  // namespace
