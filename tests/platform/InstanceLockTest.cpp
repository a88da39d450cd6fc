#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "platform/InstanceLock.h"
#include "tests/platform/ScratchFolder.h"

namespace {

std::atomic<int> requests{0};

void CountRequest() {
    ++requests;
}

class InstanceLockTest : public ::testing::Test {
protected:
    void SetUp() override {
        requests = 0;
        platform::SetFrontRequestHandler(CountRequest);
    }
    void TearDown() override { platform::SetFrontRequestHandler(nullptr); }
    ScratchFolder m_scratch;
    const std::string m_folder = m_scratch.Native().string();
};

TEST_F(InstanceLockTest, SecondHolderIsRefusedUntilTheFirstLetsGo) {
    platform::InstanceLock first;
    platform::InstanceLock second;
    ASSERT_EQ(first.Acquire("SCORE", m_folder), platform::InstanceLock::ACQUIRED);
    EXPECT_EQ(second.Acquire("SCORE", m_folder), platform::InstanceLock::HELD_ELSEWHERE);
    EXPECT_FALSE(second.IsHeld());
    // Another name is another lock.
    platform::InstanceLock other;
    EXPECT_EQ(other.Acquire("OTHER", m_folder), platform::InstanceLock::ACQUIRED);
    first.Release();
    EXPECT_EQ(second.Acquire("SCORE", m_folder), platform::InstanceLock::ACQUIRED);
}

TEST_F(InstanceLockTest, LaterStartInAnotherProcessAsksTheHolderForwardAndEndsWithOne) {
    platform::InstanceLock lock;
    ASSERT_EQ(lock.Acquire("SCORE", m_folder), platform::InstanceLock::ACQUIRED);
    EXPECT_EQ(requests, 0);

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        platform::InstanceLock mine;
        const int result = mine.Acquire("SCORE", m_folder);
        if (result != platform::InstanceLock::HELD_ELSEWHERE) _exit(10 + result);
        _exit(platform::RequestFront("SCORE", m_folder) == 0 ? 1 : 20);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);

    // One request arrived, and it is handed on once (a release handles what came before it).
    lock.Release();
    EXPECT_EQ(requests, 1);
}

TEST_F(InstanceLockTest, RequestWithNobodyListeningIsNotDelivered) {
    EXPECT_EQ(platform::RequestFront("SCORE", m_folder), 1);
    platform::InstanceLock lock;
    ASSERT_EQ(lock.Acquire("SCORE", m_folder), platform::InstanceLock::ACQUIRED);
    lock.Release();
    EXPECT_EQ(platform::RequestFront("SCORE", m_folder), 1);
    EXPECT_EQ(requests, 0);
}

TEST_F(InstanceLockTest, NameCannotLeaveTheFolder) {
    platform::InstanceLock lock;
    ASSERT_EQ(lock.Acquire("../escape", m_folder), platform::InstanceLock::ACQUIRED);
    EXPECT_EQ(access((m_folder + "/___escape.lock").c_str(), F_OK), 0);
}

TEST_F(InstanceLockTest, MissingFolderIsReported) {
    platform::InstanceLock lock;
    EXPECT_EQ(lock.Acquire("SCORE", m_folder + "/absent"), platform::InstanceLock::NO_LOCK_FILE);
}

}  // namespace
