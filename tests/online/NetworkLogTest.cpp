// The network log's records on a disk that fills up: each lands whole or not at all.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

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

}  // namespace
