/*
 * Pins down the rules of the recursive CCriticalSection and its scoped CCriticalLock: each Enter
 * by the owning thread adds to a count, each Leave takes one away, and the owner is cleared at
 * zero. Misuse is reported by exact message text. A Leave with no matching Enter throws
 * CRuntimeException, while destroying an entered lock, or a guard whose lock was left behind its
 * back, only reports through the error channel ErrorCapture collects. LeaveAll and EnterTimes give
 * up the whole count and take it back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

#include "engine/Exception.h"
#include "engine/thread/Lock.h"
#include "tests/engine/ErrorCapture.h"

namespace {

// The exact message texts the lock produces, compared verbatim.
const char* const kLeaveFree = "CCriticalSectionをEnterしていないのにLeaveしている";
const char* const kDestroyedEntered =
    "CCriticalSectionをEnterした回数だけLeaveしないまま終了している";

// Passes only if the action throws CRuntimeException with exactly this text; returning without a
// throw is recorded as a failure.
void ExpectRuntime(void (*action)(CCriticalSection&), CCriticalSection& lock, const char* text) {
    try {
        action(lock);
    } catch (const CRuntimeException& e) {
        EXPECT_EQ(e.GetMessage(), text);
        return;
    }
    ADD_FAILURE() << "no CRuntimeException";
}

TEST(CriticalSection, RecursiveEntriesAreCounted) {
    // At each depth the count and owner follow each Enter, ownership holds until the last Leave,
    // and one Leave more throws.
    for (int depth : {1, 2, 3, 10}) {
        CCriticalSection lock;
        for (int i = 0; i < depth; ++i) lock.Enter();
        EXPECT_EQ(lock.GetEnterCount(), depth);
        EXPECT_EQ(lock.GetOwnerThreadId(), GetCurrentThreadId());
        for (int i = 0; i < depth; ++i) {
            EXPECT_TRUE(lock.IsLockedByCurrentThread()) << depth << " " << i;
            lock.Leave();
        }
        EXPECT_EQ(lock.GetEnterCount(), 0);
        EXPECT_EQ(lock.GetOwnerThreadId(), kNoThreadId);
        EXPECT_FALSE(lock.IsLockedByCurrentThread());
        ExpectRuntime([](CCriticalSection& l) { l.Leave(); }, lock, kLeaveFree);
    }
}

// Another thread sees the lock as not its own, and its Leave throws the unentered message while
// this thread's count of 1 stays untouched.
TEST(CriticalSection, OtherThreadNeitherOwnsNorMayLeave) {
    CCriticalSection lock;
    lock.Enter();
    bool lockedThere = true;
    bool leaveRefused = false;
    std::thread other([&] {
        lockedThere = lock.IsLockedByCurrentThread();
        try {
            lock.Leave();
        } catch (const CRuntimeException& e) {
            leaveRefused = e.GetMessage() == kLeaveFree;
        }
    });
    other.join();
    EXPECT_FALSE(lockedThere);
    EXPECT_TRUE(leaveRefused);
    EXPECT_EQ(lock.GetEnterCount(), 1);
    lock.Leave();
}

TEST(CriticalSection, ExcludesOtherThreads) {
    CCriticalSection lock;
    int counter = 0;  // guarded by lock only: a missing exclusion shows under TSan and in the sum
    // Each thread takes the lock twice, outer and nested, 2000 times; a total of 4000 shows no
    // increment was lost, so re-entry does not weaken exclusion.
    auto work = [&] {
        for (int i = 0; i < 2000; ++i) {
            CCriticalLock guard(lock);
            CCriticalLock nested(lock);
            ++counter;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(counter, 4000);
}

// Destruction with two Enters outstanding must not throw, as it happens in a destructor; it
// reports exactly one message instead.
TEST(CriticalSection, DestroyedWhileEnteredReportsInsteadOfThrowing) {
    ErrorCapture capture;
    {
        auto lock = std::make_unique<CCriticalSection>();
        lock->Enter();
        lock->Enter();
        EXPECT_NO_THROW(lock.reset());
    }
    auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kDestroyedEntered);
}

TEST(CriticalLock, UnlockAndRelock) {
    struct Row {
        const char* name;
        int unlocks;
        int relocks;
        int countInside;  // lock count before the guard goes
    };
    // Unlock leaves once and a second Unlock does nothing more; each Relock enters again, so two
    // relocks on a held guard give 3. The guard's destructor leaves whatever it counts, bringing
    // the lock back to 0 in every row.
    const Row rows[] = {
        {"plain", 0, 0, 1},
        {"unlock only", 1, 0, 0},
        {"unlock twice changes nothing more", 2, 0, 0},
        {"unlock then relock", 1, 1, 1},
        {"relock twice", 0, 2, 3},
    };
    for (const Row& row : rows) {
        CCriticalSection lock;
        {
            CCriticalLock guard(lock);
            for (int i = 0; i < row.unlocks; ++i) guard.Unlock();
            for (int i = 0; i < row.relocks; ++i) guard.Relock();
            EXPECT_EQ(lock.GetEnterCount(), row.countInside) << row.name;
            EXPECT_EQ(guard.GetCount(), row.countInside) << row.name;
        }
        EXPECT_EQ(lock.GetEnterCount(), 0) << row.name;
        EXPECT_EQ(lock.GetOwnerThreadId(), kNoThreadId) << row.name;
    }
}

// After lock.Leave the guard still counts one Enter; its destructor's Leave finds nothing held and
// reports the message instead of throwing, and the count stays 0.
TEST(CriticalLock, DestructorSurvivesALockLeftBehindItsBack) {
    ErrorCapture capture;
    CCriticalSection lock;
    {
        CCriticalLock guard(lock);
        lock.Leave();
    }
    EXPECT_EQ(lock.GetEnterCount(), 0);
    auto messages = capture.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], kLeaveFree);
}

// LeaveAll returns how many Enters it undid, 0 when free and 3 here, and frees the lock fully so
// another thread can take it; EnterTimes(3) restores that count.
TEST(CriticalSection, LeaveAllAndEnterTimes) {
    CCriticalSection lock;
    EXPECT_EQ(lock.LeaveAll(), 0);
    lock.Enter();
    lock.Enter();
    lock.Enter();
    EXPECT_EQ(lock.LeaveAll(), 3);
    EXPECT_EQ(lock.GetOwnerThreadId(), kNoThreadId);
    std::atomic<bool> taken{false};
    std::thread other([&] {
        CCriticalLock guard(lock);
        taken = true;
    });
    other.join();
    EXPECT_TRUE(taken);
    lock.EnterTimes(3);
    EXPECT_EQ(lock.GetEnterCount(), 3);
    EXPECT_EQ(lock.LeaveAll(), 3);
}

}  // namespace
