#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "online/NetworkLog.h"

// How long a test waits for the log's writer to land what was given to it, on a disk that
// does not stall.
inline constexpr uint32_t kLogLandsWithinMs = 10000;

// The messages of the network log, once what was given to it has landed (kLogLandsWithinMs at
// most), each record's format checked on the way: asctime's 24 characters and line end, then
// ": [pid] message" and a line end, with the id of the process `writer`.
inline std::vector<std::string> NetworkLogMessages(int writer = getpid()) {
    EXPECT_TRUE(FlushNetworkLog(kLogLandsWithinMs));
    std::ifstream in(NetworkLogPath(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex record(
        "[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{2}:[0-9]{2}:[0-9]{2} "
        "[0-9]{4}\n: \\[([0-9]+)\\] ([^\n]*)\n");
    std::vector<std::string> messages;
    auto at = text.cbegin();
    std::smatch match;
    while (at != text.cend()) {
        if (!std::regex_search(at, text.cend(), match, record,
                               std::regex_constants::match_continuous)) {
            ADD_FAILURE() << "not a log record: " << std::string(at, text.cend());
            break;
        }
        EXPECT_EQ(match[1].str(), std::to_string(writer));
        messages.push_back(match[2].str());
        at = match[0].second;
    }
    return messages;
}
