/*
 * Checks CThreadLocal, a holder that keeps one entry per thread. Get makes a default entry for the
 * calling thread on first use, Set replaces it, and the entry count spans every thread that
 * touched the holder. The last two tests check that each holder lists itself in the
 * CThreadLocalRegistry singleton while alive, and that a holder detached from it can outlive the
 * registry.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "engine/OwningPtr.h"
#include "engine/thread/ThreadLocal.h"

namespace {

TEST(ThreadLocal, GetCreatesADefaultEntry) {
    CThreadLocal<int> number;
    CThreadLocal<void*> pointer;
    CThreadLocal<COwningPtr<int>> owning;
    EXPECT_TRUE(number.IsUnset());
    // Reading an unset holder creates the entry, so IsUnset turns false right after.
    EXPECT_EQ(number.Get(), 0);
    EXPECT_FALSE(number.IsUnset());
    EXPECT_EQ(pointer.Get(), nullptr);
    EXPECT_TRUE(owning.Get().IsNull());
    // Get returns a reference, so assigning through it changes the stored value.
    number.Get() = 7;
    EXPECT_EQ(number.Get(), 7);
    number.Set(9);
    EXPECT_EQ(number.Get(), 9);
    EXPECT_EQ(number.GetEntryCount(), 1u);
}

TEST(ThreadLocal, ThreadsKeepSeparateValues) {
    CThreadLocal<int> value;
    value.Set(1);
    int seenByOther = -1;
    int seenAfterSet = -1;
    bool newThreadUnset = false;
    std::thread other([&] {
        seenByOther = value.Get();
        value.Set(2);
        seenAfterSet = value.Get();
    });
    other.join();
    EXPECT_EQ(seenByOther, 0);
    EXPECT_EQ(seenAfterSet, 2);
    EXPECT_EQ(value.Get(), 1);
    // The other thread has exited, yet its entry still counts: two, one per thread that touched
    // the holder.
    EXPECT_EQ(value.GetEntryCount(), 2u);

    // Only the caller's entry goes; a later Get here would make a fresh zero entry.
    value.ClearCurrentThread();
    EXPECT_TRUE(value.IsUnset());
    EXPECT_EQ(value.GetEntryCount(), 1u);  // the other thread's entry is untouched
    std::thread check([&] { newThreadUnset = value.IsUnset(); });
    check.join();
    EXPECT_TRUE(newThreadUnset);  // ids are never reused: a new thread has no entry
    value.ClearCurrentThread();   // absent: nothing happens
    value.ClearAll();
    EXPECT_EQ(value.GetEntryCount(), 0u);
}

TEST(ThreadLocal, OwningValuesAreAssignedAndReleased) {
    COwningPtr<int> shared(new int(4));
    {
        CThreadLocal<COwningPtr<int>> holder;
        holder.Set(shared);
        // Set keeps its own copy of the owning pointer, so the count rises from 1 to 2. Setting
        // the same pointer again leaves it at 2, and setting an empty one releases it.
        EXPECT_EQ(shared.GetReferenceCount(), 2);
        holder.Set(shared);
        EXPECT_EQ(shared.GetReferenceCount(), 2);
        holder.Set(COwningPtr<int>());
        EXPECT_EQ(shared.GetReferenceCount(), 1);
        holder.Set(shared);
    }
    // Destroying the holder releases the copy it still held.
    EXPECT_EQ(shared.GetReferenceCount(), 1);
}

TEST(ThreadLocal, RegistryListsLiveHoldersUntilDetached) {
    CThreadLocalRegistry* registry = CThreadLocalRegistry::Instance();
    ASSERT_NE(registry, nullptr);
    auto first = std::make_unique<CThreadLocal<int>>();
    auto second = std::make_unique<CThreadLocal<int>>();
    CThreadLocalBase* firstAddress = first.get();
    EXPECT_TRUE(registry->IsRegistered(first.get()));
    first.reset();
    // Destruction removes the holder from the registry.
    EXPECT_FALSE(registry->IsRegistered(firstAddress));
    EXPECT_TRUE(registry->IsRegistered(second.get()));

    registry->DetachAll();
    EXPECT_FALSE(registry->IsRegistered(second.get()));
    second->Set(3);
    EXPECT_EQ(second->Get(), 3);  // a detached holder keeps working
}

TEST(ThreadLocal, DetachedHolderOutlivesTheRegistry) {
    auto holder = std::make_unique<CThreadLocal<int>>();
    holder->Set(5);
    CThreadLocalRegistry::Instance()->DetachAll();
    CThreadLocalRegistry::Destroy();
    // A second Destroy is tolerated, and Peek stays null after both.
    CThreadLocalRegistry::Destroy();
    EXPECT_EQ(CThreadLocalRegistry::Peek(), nullptr);
    holder.reset();  // must not touch the deleted registry (ASan reports it otherwise)
    EXPECT_EQ(CThreadLocalRegistry::Peek(), nullptr);
}

}  // namespace
