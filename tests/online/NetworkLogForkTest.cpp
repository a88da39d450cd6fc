// A process forked while the network log is in use: its log behaves as a fresh process's,
// whatever the parent's threads held at the fork. Its own program forks, as a server forking
// workers would; the thread suites leave it out, as ThreadSanitizer ends a child that starts a
// thread after a fork of many.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "online/NetworkLog.h"
#include "platform/Process.h"
#include "tests/online/NetworkLogRecords.h"
#include "tests/online/ProxyTestSupport.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

class NetworkLogForkTest : public testing::Test {
protected:
    NetworkLogForkTest() : m_home("XDG_STATE_HOME", m_state.Native().c_str()) {}

    // Runs the forking program: its exit code (0 when every child ended within its time).
    int Fork(const char* mode, int children) {
        const auto start = steady_clock::now();
        const int forker = platform::StartProcess(
            ProgramFolder() + "/network_log_forker",
            {"network_log_forker", mode, std::to_string(children)}, platform::PROGRAM_AT_PATH);
        EXPECT_GT(forker, 0);
        m_forker = forker;
        const int code = forker > 0 ? ChildExitCode(forker) : -1;
        std::printf(
            "%s, %d children: the program ran %lld ms\n", mode, children,
            static_cast<long long>(
                std::chrono::duration_cast<milliseconds>(steady_clock::now() - start).count()));
        return code;
    }

    ScratchFolder m_state;
    ScopedEnvironment m_home;
    int m_forker = 0;
};

// A child inherited the log's mutex held by the writer thread (or by another caller) at the
// fork, and its exit waited for it for ever: with four threads logging, 25 of 40 children hung;
// a child's record was queued to a writer thread it did not have, and never landed. Each
// child's record lands once, under its own id; the parent's records land once each or are
// counted as dropped, and none is written by a child.
TEST_F(NetworkLogForkTest, ChildrenForkedWhileThreadsLogEndAndTheirRecordsLand) {
    constexpr int kChildren = 200;
    EXPECT_EQ(Fork("threads", kChildren), 0);
    const std::regex threadRecord("Thread [0-3] call [0-9]+\\.");
    const std::regex dropped("Dropped ([0-9]+) records? while the log was busy\\.");
    const std::regex gave("Threads gave ([0-9]+) records\\.");
    std::map<std::string, int> children;
    std::set<int> childIds;
    std::set<std::string> parentRecords;
    long landed = 0;
    long droppedCount = 0;
    long given = -1;
    std::smatch match;
    for (const NetworkLogRecord& record : NetworkLogRecords()) {
        if (record.message.starts_with("Child ")) {
            ++children[record.message];
            EXPECT_NE(record.process, m_forker) << record.message;
            childIds.insert(record.process);
            continue;
        }
        ASSERT_EQ(record.process, m_forker) << record.message;
        if (std::regex_match(record.message, match, dropped)) {
            droppedCount += std::stol(match[1].str());
        } else if (std::regex_match(record.message, match, gave)) {
            given = std::stol(match[1].str());
        } else {
            ASSERT_TRUE(std::regex_match(record.message, threadRecord)) << record.message;
            EXPECT_TRUE(parentRecords.insert(record.message).second) << record.message;
            ++landed;
        }
    }
    int childrenLanded = 0;
    for (int n = 0; n < kChildren; ++n) {
        const auto child = children.find("Child " + std::to_string(n) + ".");
        const int landedOfChild = child == children.end() ? 0 : child->second;
        EXPECT_EQ(landedOfChild, 1) << n;
        childrenLanded += landedOfChild == 1 ? 1 : 0;
    }
    EXPECT_EQ(children.size(), static_cast<std::size_t>(kChildren));
    EXPECT_EQ(childIds.size(), static_cast<std::size_t>(kChildren));
    EXPECT_EQ(landed + droppedCount, given);
    std::printf(
        "%d of %d children's records landed once; the parent's threads gave %ld records, "
        "%ld landed and %ld were dropped\n",
        childrenLanded, kChildren, given, landed, droppedCount);
}

// A program without threads of its own logs once and forks: 18 of 1,000 children, each
// calling exit(0) at once, hung for ever on the mutex the writer thread held at the fork.
TEST_F(NetworkLogForkTest, ChildrenOfAProgramThatLoggedOnceEndAtOnce) {
    EXPECT_EQ(Fork("quiet", 1000), 0);
    EXPECT_EQ(NetworkLogMessages(m_forker), std::vector<std::string>{"Quiet."});
}

// A parent ended while its append held the file: the child's copy of its handle held the lock
// for as long as the child lived, and the child's own record waited for it, until its end
// dropped it. A child gives its copies back, and its record lands once the parent is gone.
TEST_F(NetworkLogForkTest, AChildOfAParentThatEndedHoldingTheLogHasTheLog) {
    EXPECT_EQ(Fork("orphan", 1), 0);
    const auto limit = steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> childs;
    while (childs.empty() && steady_clock::now() < limit) {
        std::this_thread::sleep_for(milliseconds(10));
        for (const NetworkLogRecord& record : NetworkLogRecords()) {
            if (record.process != m_forker) {
                childs.push_back(record.message);
            }
        }
    }
    EXPECT_EQ(childs, std::vector<std::string>{"Child 0."});
}

}  // namespace
