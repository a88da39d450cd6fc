#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

#include "platform/InstanceLock.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

std::atomic<int> requests{0};

bool CountRequest() {
    ++requests;
    return true;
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
    ASSERT_TRUE(WaitForChild(child, status)) << "the later start did not end";
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);

    // One request arrived, and it is handed on once (a release handles what came before it).
    lock.Release();
    EXPECT_EQ(requests, 1);
}

bool NothingToShow() {
    ++requests;
    return false;
}

TEST_F(InstanceLockTest, TheHolderAnswersWhetherItCameForward) {
    struct Row {
        const char* name;
        bool hold;
        bool (*handler)();
        int answer;
    };
    // clang-format off
    const Row rows[] = {
        {"a window came forward",      true,  CountRequest,  platform::FRONT_SHOWN},
        // A fixed bug: a holder still showing a start-up box had no window to bring forward,
        // and the later start ended silently as if it had.
        {"no window to bring forward", true,  NothingToShow, platform::FRONT_NOTHING_TO_SHOW},
        {"no handler yet",             true,  nullptr,       platform::FRONT_NOTHING_TO_SHOW},
        {"nobody holds the lock",      false, CountRequest,  platform::FRONT_NO_ANSWER},
    };
    // clang-format on
    for (const Row& row : rows) {
        requests = 0;
        platform::SetFrontRequestHandler(row.handler);
        platform::InstanceLock lock;
        if (row.hold) {
            ASSERT_EQ(lock.Acquire("SCORE", m_folder), platform::InstanceLock::ACQUIRED);
        }
        EXPECT_EQ(platform::RequestFront("SCORE", m_folder), row.answer) << row.name;
        lock.Release();
        EXPECT_EQ(requests, row.hold && row.handler != nullptr ? 1 : 0) << row.name;
    }
}

TEST_F(InstanceLockTest, AForkedCopyThatOutlivesTheHolderHoldsNothing) {
    // The holder forks a copy that lives on (as a helper that a library forks may) and is then
    // killed.
    int pidPipe[2];
    ASSERT_EQ(pipe(pidPipe), 0);
    const pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        platform::InstanceLock lock;
        if (lock.Acquire("SCORE", m_folder) != platform::InstanceLock::ACQUIRED) _exit(10);
        const pid_t copy = fork();
        if (copy == 0) {
            sleep(30);
            _exit(0);
        }
        if (write(pidPipe[1], &copy, sizeof copy) != sizeof copy) _exit(11);
        kill(getpid(), SIGKILL);
    }
    close(pidPipe[1]);
    pid_t copy = 0;
    ASSERT_EQ(read(pidPipe[0], &copy, sizeof copy), static_cast<ssize_t>(sizeof copy));
    close(pidPipe[0]);
    int status = 0;
    ASSERT_TRUE(WaitForChild(holder, status)) << "the holder did not end";
    ASSERT_TRUE(WIFSIGNALED(status));

    // A fixed bug: the copy kept the lock and the request socket, so every later start asked it
    // forward, heard nothing and ended as "already running".
    EXPECT_EQ(platform::RequestFront("SCORE", m_folder), platform::FRONT_NO_ANSWER);
    platform::InstanceLock later;
    EXPECT_EQ(later.Acquire("SCORE", m_folder), platform::InstanceLock::ACQUIRED);
    kill(copy, SIGKILL);
}

// A fixed bug: the lock's descriptor was recorded for the fork handler only after the lock was
// taken, so a fork from another thread during Acquire left the copy a descriptor of the locked
// file, and with it the lock (3 of 1,430 copies; a third of these copies, made while another
// thread takes and lets go the lock without pause). No copy made at any moment of Acquire or
// Release may keep a descriptor of the lock file.
TEST_F(InstanceLockTest, ACopyForkedDuringAcquireOrReleaseKeepsNoDescriptorOfTheLock) {
    platform::InstanceLock probe;
    ASSERT_EQ(probe.Acquire("SCORE", m_folder), platform::InstanceLock::ACQUIRED);
    probe.Release();
    struct stat lockFile {};
    ASSERT_EQ(stat((m_folder + "/SCORE.lock").c_str(), &lockFile), 0);
    const int highest =
        static_cast<int>(sysconf(_SC_OPEN_MAX) > 4096 ? 4096 : sysconf(_SC_OPEN_MAX));

    std::atomic<bool> stop{false};
    std::thread locker([&] {
        while (!stop) {
            platform::InstanceLock lock;
            lock.Acquire("SCORE", m_folder);
        }
    });
    constexpr int kCopies = 60;
    int carried = 0;
    bool forked = true;
    for (int copy = 0; copy < kCopies && carried == 0 && forked; ++copy) {
        const pid_t child = fork();
        forked = child >= 0;
        if (child == 0) {
            // Only calls that are safe in the copy of a process with threads.
            for (int fd = 0; fd < highest; ++fd) {
                struct stat info {};
                if (fstat(fd, &info) == 0 && info.st_dev == lockFile.st_dev &&
                    info.st_ino == lockFile.st_ino) {
                    _exit(1);
                }
            }
            _exit(0);
        }
        // Checked after the locker is stopped: a failed check here would leave it running.
        if (forked) carried += ChildExitCode(child) != 0 ? 1 : 0;
    }
    stop = true;
    locker.join();
    EXPECT_TRUE(forked);
    EXPECT_EQ(carried, 0);
}

TEST_F(InstanceLockTest, AnEndWithoutDestructorsRemovesOnlyTheSocketsOfLocksStillHeld) {
    // The end of the display where nothing could take it back ends the process at once; the
    // socket files of the locks it holds go with it, those of locks let go (their path now
    // someone else's file) and those of a forked copy stay.
    platform::InstanceLock held;
    platform::InstanceLock released;
    ASSERT_EQ(held.Acquire("SCORE", m_folder), platform::InstanceLock::ACQUIRED);
    ASSERT_EQ(released.Acquire("OTHER", m_folder), platform::InstanceLock::ACQUIRED);
    released.Release();
    const std::string heldSocket = m_folder + "/SCORE.sock";
    const std::string releasedSocket = m_folder + "/OTHER.sock";
    const int file = open(releasedSocket.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    ASSERT_GE(file, 0);
    close(file);

    const pid_t copy = fork();
    ASSERT_GE(copy, 0);
    if (copy == 0) {
        platform::RemoveHeldSockets();
        _exit(0);
    }
    EXPECT_EQ(ChildExitCode(copy), 0);
    EXPECT_EQ(access(heldSocket.c_str(), F_OK), 0) << "a forked copy removed the holder's socket";

    platform::RemoveHeldSockets();
    EXPECT_NE(access(heldSocket.c_str(), F_OK), 0);
    EXPECT_EQ(access(releasedSocket.c_str(), F_OK), 0);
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

// A user id that is not ours, for files another user made (only root can make them).
constexpr uid_t kOtherUser = 65534;

TEST_F(InstanceLockTest, OnlyALockFileOfThisUsersOwnCanKeepAStartOut) {
    struct Row {
        const char* name;
        bool otherOwner;  // the lock file belongs to another user
        bool link;        // a link stands at the lock file's place, to a held lock file
        int result;
    };
    // clang-format off
    const Row rows[] = {
        {"this user's lock, held",    false, false, platform::InstanceLock::HELD_ELSEWHERE},
        // A fixed bug: another user who made the lock file first and held it made every
        // start exit as "already running".
        {"another user's lock, held", true,  false, platform::InstanceLock::NO_LOCK_FILE},
        {"a link to a held lock",     false, true,  platform::InstanceLock::NO_LOCK_FILE},
    };
    // clang-format on
    for (const Row& row : rows) {
        if (row.otherOwner && geteuid() != 0) continue;  // only root can give a file away
        const std::string held = m_folder + "/held.file";
        const std::string lockPath = m_folder + "/SCORE.lock";
        std::filesystem::remove(lockPath);
        std::filesystem::remove(held);
        const int fd = open(row.link ? held.c_str() : lockPath.c_str(), O_RDWR | O_CREAT, 0644);
        ASSERT_GE(fd, 0) << row.name;
        if (row.otherOwner) {
            ASSERT_EQ(fchown(fd, kOtherUser, kOtherUser), 0);
        }
        if (row.link) std::filesystem::create_symlink(held, lockPath);
        ASSERT_EQ(flock(fd, LOCK_EX | LOCK_NB), 0) << row.name;
        platform::InstanceLock lock;
        EXPECT_EQ(lock.Acquire("SCORE", m_folder), row.result) << row.name;
        close(fd);
    }
}

// No runtime folder, no state folder: only the shared temporary folder (a scratch one) is left.
class LockFolderTest : public ::testing::Test {
protected:
    ScratchFolder m_scratch;
    const std::string m_shared = m_scratch.Native().string();
    const std::string m_own = m_shared + "/scoredrill-" + std::to_string(geteuid());

private:
    ScopedEnvironment m_runtime{"XDG_RUNTIME_DIR", nullptr};
    ScopedEnvironment m_state{"XDG_STATE_HOME", nullptr};
    ScopedEnvironment m_home{"HOME", nullptr};
    ScopedEnvironment m_temporary{"TMPDIR", m_scratch.Native().c_str()};
};

TEST_F(LockFolderTest, WithoutRuntimeOrStateFolderTheLockGoesToAFolderOfTheUsersOwn) {
    // A fixed bug: the lock file went straight into the shared temporary folder.
    EXPECT_EQ(platform::InstanceLockFolder(), m_own);
    struct stat info {};
    ASSERT_EQ(lstat(m_own.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    platform::InstanceLock lock;
    ASSERT_EQ(lock.Acquire("SCORE"), platform::InstanceLock::ACQUIRED);
    EXPECT_EQ(access((m_own + "/SCORE.lock").c_str(), F_OK), 0);
}

TEST_F(LockFolderTest, AFolderOthersCanWriteOrOwnIsNoPlaceForTheLock) {
    struct Row {
        const char* name;
        mode_t mode;
        bool otherOwner;
        bool link;  // a link to a private folder stands at the place
    };
    // clang-format off
    const Row rows[] = {
        {"writable by everyone",   0777, false, false},
        {"writable by the group",  0770, false, false},
        {"another user's folder",  0700, true,  false},
        {"a link to a folder",     0700, false, true},
    };
    // clang-format on
    for (const Row& row : rows) {
        if (row.otherOwner && geteuid() != 0) continue;  // only root can give a folder away
        std::filesystem::remove_all(m_own);
        std::filesystem::remove_all(m_shared + "/elsewhere");
        const std::string made = row.link ? m_shared + "/elsewhere" : m_own;
        ASSERT_EQ(mkdir(made.c_str(), 0700), 0) << row.name;
        ASSERT_EQ(chmod(made.c_str(), row.mode), 0) << row.name;
        if (row.otherOwner) {
            ASSERT_EQ(chown(made.c_str(), kOtherUser, kOtherUser), 0);
        }
        if (row.link) std::filesystem::create_directory_symlink(made, m_own);
        EXPECT_EQ(platform::InstanceLockFolder(), "") << row.name;
        platform::InstanceLock lock;
        EXPECT_EQ(lock.Acquire("SCORE"), platform::InstanceLock::NO_LOCK_FILE) << row.name;
        EXPECT_EQ(access((made + "/SCORE.lock").c_str(), F_OK), -1) << row.name;
    }
}

TEST_F(LockFolderTest, ARuntimeFolderIsUsedThroughNoLinkAnotherUserCouldRepoint) {
    // A fixed bug: the folder was checked through its resolved path and then used through the
    // one given, so the owner of a link on the way could move the lock elsewhere at any time.
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    const std::string mine = m_shared + "/mine";
    ASSERT_EQ(mkdir(mine.c_str(), 0700), 0);
    ASSERT_EQ(mkdir((mine + "/run").c_str(), 0700), 0);
    const std::string theirs = m_shared + "/theirs";
    ASSERT_EQ(mkdir(theirs.c_str(), 0755), 0);
    ASSERT_EQ(chown(theirs.c_str(), kOtherUser, kOtherUser), 0);
    std::filesystem::create_directory_symlink(mine, theirs + "/link");
    ASSERT_EQ(lchown((theirs + "/link").c_str(), kOtherUser, kOtherUser), 0);
    std::filesystem::create_directory_symlink(mine, m_shared + "/link");
    // clang-format off
    const struct { const char* name; std::string runtime; std::string used; } rows[] = {
        {"through another user's link", theirs + "/link/run",   m_own},
        {"through a link of our own",   m_shared + "/link/run", mine + "/run"},
    };
    // clang-format on
    for (const auto& row : rows) {
        ScopedEnvironment set("XDG_RUNTIME_DIR", row.runtime.c_str());
        EXPECT_EQ(platform::InstanceLockFolder(), row.used) << row.name;
    }
}

TEST_F(LockFolderTest, APrivateRuntimeFolderIsUsedAndAnOpenOneIsPassedOver) {
    const std::string runtime = m_shared + "/run";
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    {
        ScopedEnvironment set("XDG_RUNTIME_DIR", runtime.c_str());
        EXPECT_EQ(platform::InstanceLockFolder(), runtime);
        ASSERT_EQ(chmod(runtime.c_str(), 0777), 0);
        EXPECT_EQ(platform::InstanceLockFolder(), m_own);
    }
}

}  // namespace
