// The network log's records: each lands whole or not at all on a disk that fills up, and the
// program's threads writing at once lose none to each other however slow the disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "online/NetworkLog.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

std::string LogText() {
    std::ifstream in(NetworkLogPath(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(NetworkLogTest, ARecordOnAFullDiskLandsWholeOrNotAtAll) {
    ScratchFolder state;
    ScopedEnvironment home("XDG_STATE_HOME", state.Native().c_str());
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
TEST(NetworkLogTest, RecordsOfThreadsWritingAtOnceAllLand) {
    ScratchFolder state;
    ScopedEnvironment home("XDG_STATE_HOME", state.Native().c_str());
    constexpr int kThreads = 6;
    constexpr int kRecords = 40;
    {
        std::vector<std::jthread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([] {
                for (int i = 0; i < kRecords; ++i) {
                    WriteNetworkLog("Failure at once.");
                }
            });
        }
    }
    const std::string text = LogText();
    const std::string record = "] Failure at once.\n";
    long landed = 0;
    for (auto at = text.find(record); at != std::string::npos; at = text.find(record, at + 1)) {
        ++landed;
    }
    EXPECT_EQ(landed, kThreads * kRecords);
}

}  // namespace
