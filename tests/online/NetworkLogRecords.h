#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "online/NetworkLog.h"

// How long a test waits for the log's writer to land what was given to it, on a disk that
// does not stall.
inline constexpr uint32_t kLogLandsWithinMs = 10000;

struct NetworkLogRecord {
    int process;
    std::string message;
};

// Whether `line` is a time as asctime writes it, "Wed Jun 30 21:49:08 1993": in the shape below,
// A an upper-case letter, a a lower-case one, 9 a digit, _ a digit or a space.
inline bool IsAsctimeLine(std::string_view line) {
    constexpr std::string_view kShape = "Aaa Aaa _9 99:99:99 9999";
    if (line.size() != kShape.size()) return false;
    for (std::size_t at = 0; at < kShape.size(); ++at) {
        const char c = line[at];
        const bool digit = c >= '0' && c <= '9';
        const bool fits = kShape[at] == 'A'   ? c >= 'A' && c <= 'Z'
                          : kShape[at] == 'a' ? c >= 'a' && c <= 'z'
                          : kShape[at] == '9' ? digit
                          : kShape[at] == '_' ? digit || c == ' '
                                              : c == kShape[at];
        if (!fits) return false;
    }
    return true;
}

// The records of the network log, once what this process gave it has landed
// (kLogLandsWithinMs at most), each record's format checked on the way: asctime's 24
// characters and line end, then ": [pid] message" and a line end.
inline std::vector<NetworkLogRecord> NetworkLogRecords() {
    EXPECT_TRUE(FlushNetworkLog(kLogLandsWithinMs));
    std::ifstream in(NetworkLogPath(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<NetworkLogRecord> records;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t timeEnd = text.find('\n', at);
        const std::size_t messageEnd =
            timeEnd == std::string::npos ? timeEnd : text.find('\n', timeEnd + 1);
        const std::string_view head =
            messageEnd == std::string::npos
                ? std::string_view()
                : std::string_view(text).substr(timeEnd + 1, messageEnd - timeEnd - 1);
        // ": [pid] message"
        const std::size_t idEnd = head.find("] ");
        const std::string_view id = head.starts_with(": [") && idEnd != std::string_view::npos
                                        ? head.substr(3, idEnd - 3)
                                        : std::string_view();
        if (messageEnd == std::string::npos ||
            !IsAsctimeLine(std::string_view(text).substr(at, timeEnd - at)) || id.empty() ||
            id.find_first_not_of("0123456789") != std::string_view::npos) {
            ADD_FAILURE() << "not a log record: " << text.substr(at, 200);
            break;
        }
        records.push_back(
            NetworkLogRecord{std::stoi(std::string(id)), std::string(head.substr(idEnd + 2))});
        at = messageEnd + 1;
    }
    return records;
}

// The messages of the network log's records, each checked to come from the process `writer`.
inline std::vector<std::string> NetworkLogMessages(int writer = getpid()) {
    std::vector<std::string> messages;
    for (NetworkLogRecord& record : NetworkLogRecords()) {
        EXPECT_EQ(record.process, writer);
        messages.push_back(std::move(record.message));
    }
    return messages;
}
