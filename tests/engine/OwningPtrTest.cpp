/*
 * Exercises COwningPtr, a reference-counted pointer whose copies share one count and whose pointee
 * is destroyed only if it is owned and the last copy lets go. Each fixture test zeroes
 * Tracked::live in SetUp, and TearDown expects zero again, so a pointee left alive fails the test
 * that made it. The tests cover copying and assignment, non-owning pointers, bounds-checked
 * element access, array pointees and caller-supplied control blocks that decide how the pointee
 * dies. They also cover conversion to a base type, concurrent copying, the locked variant
 * CLockedOwningPtr, and the function_callback kinds that a callback control block invokes.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/FunctionCallback.h"
#include "engine/OwningPtr.h"

namespace {

// Counts live objects so that every test can see exactly when a pointee dies.
struct Tracked {
    // One counter is shared by every Tracked and Derived object, and it is atomic because the
    // thread tests create and destroy copies concurrently.
    static inline std::atomic<int> live{0};
    Tracked() { ++live; }
    // Virtual, so a Derived destroyed through a Tracked pointer still runs its whole destructor
    // and decrements live.
    virtual ~Tracked() { --live; }
    int value = 5;
};

struct Derived : Tracked {
    int extra = 9;
};

class OwningPtrTest : public ::testing::Test {
protected:
    // The counter is static and shared by all tests, so it must start from zero here for
    // TearDown's leak check to mean anything.
    void SetUp() override { Tracked::live = 0; }
    void TearDown() override { EXPECT_EQ(Tracked::live, 0) << "a pointee leaked"; }
};

TEST_F(OwningPtrTest, LastOwningCopyDestroys) {
    // The second argument true makes the pointer an owner; after the copy construction and the
    // assignment below, all three share one count of 3.
    COwningPtr<Tracked> first(new Tracked, true);
    COwningPtr<Tracked> second(first);
    COwningPtr<Tracked> third;
    third = second;
    EXPECT_EQ(first.GetReferenceCount(), 3);
    // Release drops only this copy's share (3 to 2) and empties it; the object lives on while
    // second and third hold it.
    first.Release();
    EXPECT_TRUE(first.IsNull());
    EXPECT_EQ(Tracked::live, 1);
    second.Release();
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(third->value, 5);
    // The last share is gone, so the count reaches zero and the pointee is deleted.
    third.Release();
    EXPECT_EQ(Tracked::live, 0);
}

TEST_F(OwningPtrTest, NotOwningNeverDestroys) {
    Tracked object;
    {
        // false means not owning, so the stack object is never deleted when a and b leave scope;
        // deleting it would destroy it twice.
        COwningPtr<Tracked> a(&object, false);
        COwningPtr<Tracked> b = a;
        EXPECT_FALSE(a.IsOwner());
        EXPECT_EQ(b.Get(), &object);
    }
    EXPECT_EQ(Tracked::live, 1);
}

TEST_F(OwningPtrTest, SelfAssignmentKeepsThePointee) {
    // TearDown's leak check needs this object deleted, so the test relies on the one-argument
    // constructor taking ownership.
    COwningPtr<Tracked> a(new Tracked);
    COwningPtr<Tracked>& alias = a;
    // Self-assignment through an alias: releasing before acquiring would drop the count to zero
    // and delete the pointee; the count must stay 1 and value must stay readable.
    a = alias;
    EXPECT_EQ(a.GetReferenceCount(), 1);
    EXPECT_EQ(a->value, 5);
    COwningPtr<Tracked> b = a;
    b = a;  // another object sharing the block: the count stays 2
    EXPECT_EQ(a.GetReferenceCount(), 2);
}

TEST_F(OwningPtrTest, AccessChecks) {
    struct Row {
        const char* name;
        int count;  // element count given to Reset; -1 leaves the pointer empty
        int index;
        int expected;  // 0 address, 1 null pointer, 2 index out of bounds
    };
    // Worked cases: an empty pointer throws the null exception whatever the index; count 0 holds
    // the array but refuses every index; count 1 allows only index 0; count 4 allows 0 to 3, so 3
    // passes while 4 and -1 throw out of bounds.
    const Row rows[] = {
        {"empty", -1, 0, 1},          {"count 0", 0, 0, 2},    {"single", 1, 0, 0},
        {"single index 1", 1, 1, 2},  {"array last", 4, 3, 0}, {"array past end", 4, 4, 2},
        {"negative index", 4, -1, 2},
    };
    for (const Row& row : rows) {
        Tracked* array = new Tracked[4];
        COwningPtr<Tracked> pointer;
        if (row.count >= 0) {
            // The fourth argument true is the array form used in ArrayKindDeletesEveryElement, so
            // the owning rows free all four elements when pointer leaves scope at the end of the
            // iteration.
            pointer.Reset(array, true, row.count, true);
        }
        // Starts outside 0..2, so a path that records nothing fails the comparison below.
        int outcome = -1;
        try {
            // The comparison runs only if Get returns; a throw skips it and the outcome = 0 line.
            EXPECT_EQ(pointer.Get(row.index), array + row.index) << row.name;
            outcome = 0;
        } catch (const CNullPointerException&) {
            outcome = 1;
        } catch (const CIndexOutOfBoundsException&) {
            outcome = 2;
        }
        EXPECT_EQ(outcome, row.expected) << row.name;
        // Without a control block the pointer never deletes: the array is the test's to free.
        if (row.count <= 0) {
            // An empty pointer reports nullptr from GetRaw, while count 0 still keeps the raw
            // address even though Get refuses every index.
            EXPECT_EQ(pointer.GetRaw(), row.count == 0 ? array : nullptr) << row.name;
            delete[] array;
        }
    }
}

TEST_F(OwningPtrTest, ArrayKindDeletesEveryElement) {
    COwningPtr<Tracked> array;
    // Count 3 with the array flag: all three elements are live, and Release must delete each of
    // them, taking live from 3 back to 0.
    array.Reset(new Tracked[3], true, 3, true);
    EXPECT_EQ(Tracked::live, 3);
    EXPECT_EQ(array.GetCount(), 3);
    array.Get(2)->value = 11;
    // GetRaw(2) reaches the same element that Get(2) wrote through.
    EXPECT_EQ(array.GetRaw(2)->value, 11);
    array.Release();
    EXPECT_EQ(Tracked::live, 0);
}

// A control block whose DestroyPointee counts its calls before deleting, so a test can see how
// many times the last release fires it.
struct CountingControl : COwningPtrControl {
    explicit CountingControl(Tracked* pointee, int* destroyed)
        : m_pointee(pointee), m_destroyed(destroyed) {}
    void DestroyPointee() override {
        ++*m_destroyed;
        delete m_pointee;
    }
    Tracked* m_pointee;
    int* m_destroyed;
};

TEST_F(OwningPtrTest, GivenControlBlock) {
    int destroyed = 0;
    Tracked* object = new Tracked;
    {
        COwningPtr<Tracked> pointer;
        // The given control block takes over destruction; when pointer and copy both leave scope
        // it must run exactly once, which also satisfies TearDown.
        pointer.Reset(object, true, 1, false, new CountingControl(object, &destroyed));
        COwningPtr<Tracked> copy = pointer;
    }
    EXPECT_EQ(destroyed, 1);
}

TEST_F(OwningPtrTest, ControlBlockWithoutOwnershipIsRefused) {
    int destroyed = 0;
    Tracked object;
    CountingControl control(&object, &destroyed);
    // This heap object is released by the Reset below even though Reset throws, which is why live
    // ends at 1, counting only the stack object.
    COwningPtr<Tracked> pointer(new Tracked);
    try {
        // A control block paired with no ownership is refused with CSyntaxException, and the
        // message is compared byte for byte.
        pointer.Reset(&object, false, 1, false, &control);
        ADD_FAILURE() << "no CSyntaxException";
    } catch (const CSyntaxException& e) {
        EXPECT_EQ(e.GetMessage(), "所有権が無いのに解体オブジェクトが指定されている");
    }
    // The old pointee was released; the new one is held without a control block.
    EXPECT_EQ(Tracked::live, 1);
    EXPECT_EQ(pointer.GetRaw(), &object);
    // Held without a control block, the pointer behaves like the count-0 row of AccessChecks: Get
    // refuses even index 0.
    EXPECT_THROW(pointer.Get(), CIndexOutOfBoundsException);
    // The refused control block was never used, and the stack object was not deleted.
    EXPECT_EQ(destroyed, 0);
}

TEST_F(OwningPtrTest, ConvertsToBase) {
    COwningPtr<Derived> derived(new Derived);
    // The base-typed copy shares the derived pointer's count, so releasing derived below leaves
    // the object alive under base.
    COwningPtr<Tracked> base = derived;
    derived.Release();
    EXPECT_EQ(Tracked::live, 1);
    // The static_cast back to Derived reads extra (9), showing that base still points at the whole
    // Derived object.
    EXPECT_EQ(static_cast<Derived*>(base.Get())->extra, 9);
    base.Release();
    EXPECT_EQ(Tracked::live, 0);
}

// Copies made and dropped on several threads at once: a plain counter loses updates and
// destroys the pointee early or never.
TEST_F(OwningPtrTest, ReferenceCountIsAtomic) {
    // shared holds one reference, and each thread adds its own captured copy on top.
    COwningPtr<Tracked> shared(new Tracked);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // mine dies at the end of each loop pass, after the lambda has captured its own copy, so
        // the threads' copies are the only extra references left.
        COwningPtr<Tracked> mine = shared;
        threads.emplace_back([mine] {
            for (int i = 0; i < 5000; ++i) {
                // Each pass takes two references and drops both at the brace: 4 threads times 5000
                // passes times 2 pairs of increments and decrements that must cancel.
                COwningPtr<Tracked> copy = mine;
                COwningPtr<Tracked> another;
                another = copy;
            }
        });
    }
    // Joining also finishes destroying each thread's captured copy, so only shared remains: count
    // 1 and the object still alive.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(shared.GetReferenceCount(), 1);
    EXPECT_EQ(Tracked::live, 1);
}

TEST_F(OwningPtrTest, LockedPointer) {
    CLockedOwningPtr<Tracked> empty;
    // An empty locked pointer throws on Get but returns nullptr from GetRaw.
    EXPECT_THROW(empty.Get(), CNullPointerException);
    EXPECT_EQ(empty.GetRaw(), nullptr);
    // nullptr with ownership yields a null handle, not an error.
    CLockedOwningPtr<Tracked> null(nullptr, true);
    EXPECT_TRUE(null.IsNull());
    {
        CLockedOwningPtr<Tracked> handle(new Tracked, true);
        CLockedOwningPtr<Tracked> copy(handle);
        EXPECT_EQ(handle.GetReferenceCount(), 2);
        EXPECT_EQ(copy.Get(), handle.Get());
        // A handle to one object allows only index 0.
        EXPECT_THROW(copy.Get(1), CIndexOutOfBoundsException);
        // Reset empties this handle only; copy still holds the object, so live stays 1.
        handle.Reset();
        EXPECT_TRUE(handle.IsNull());
        EXPECT_EQ(Tracked::live, 1);
        // ToOwningPtr hands out a plain COwningPtr sharing the pointee, so resetting copy leaves
        // plain holding it until the block ends.
        COwningPtr<Tracked> plain = copy.ToOwningPtr();
        copy.Reset();
        EXPECT_EQ(plain->value, 5);
    }
    EXPECT_EQ(Tracked::live, 0);
    Tracked object;
    { CLockedOwningPtr<Tracked> notOwning(&object, false); }
    EXPECT_EQ(Tracked::live, 1);
}

TEST_F(OwningPtrTest, LockedPointerSharedAcrossThreads) {
    CLockedOwningPtr<Tracked> handle(new Tracked, true);
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t) {
        // The init-capture makes each thread's copy here on the test thread, before the thread
        // starts.
        threads.emplace_back([copy = CLockedOwningPtr<Tracked>(handle)]() mutable {
            for (int i = 0; i < 2000; ++i) {
                CLockedOwningPtr<Tracked> local(copy);
                local.Reset();
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // 3 threads times 2000 copy-and-reset passes must net to zero, leaving handle as the only
    // reference.
    EXPECT_EQ(handle.GetReferenceCount(), 1);
    handle.Reset();
    EXPECT_EQ(Tracked::live, 0);
}

// Target for member callbacks; Take returns bool to match the return type given to
// function_callback_member_arg.
struct Listener {
    int calls = 0;
    int last = 0;
    void Ping() { ++calls; }
    bool Take(int value) {
        ++calls;
        last = value;
        return true;
    }
};

// Counts calls to a free function so that the plain callback's Invoke can be checked.
int g_plainCalls = 0;
void PlainTarget() {
    ++g_plainCalls;
}

TEST(FunctionCallback, KindsInvokeAndBind) {
    g_plainCalls = 0;
    COwningPtr<function_callback> plain(NewFunctionCallback(&PlainTarget));
    plain->Invoke();
    plain->Invoke();
    EXPECT_EQ(g_plainCalls, 2);
    try {
        // Bind is refused on a free-function callback with CRuntimeException; the message is
        // compared verbatim.
        plain->Bind(nullptr);
        ADD_FAILURE() << "no CRuntimeException";
    } catch (const CRuntimeException& e) {
        EXPECT_EQ(e.GetMessage(), "メンバ関数へのfunction_callbackに対してbindを行なった");
    }

    Listener first, second;
    COwningPtr<function_callback> member(
        new function_callback_member<Listener>(&first, &Listener::Ping));
    member->Invoke();
    // Bind retargets the same callback, so the two Invokes land on different objects, once each.
    member->Bind(&second);
    member->Invoke();
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 1);

    COwningPtr<function_callback> withArgument(
        new function_callback_member_arg<Listener, int, bool>(&first, &Listener::Take, 42));
    withArgument->Invoke();
    EXPECT_EQ(first.calls, 2);
    EXPECT_EQ(first.last, 42);
}

// Records every key it is asked to remove, so the test can check what the callback control block
// passed and how often.
struct Registry {
    std::vector<const void*> removed;
    bool Remove(const void* key) {
        removed.push_back(key);
        return true;
    }
};

TEST_F(OwningPtrTest, CallbackControlRunsAfterTheDestruction) {
    Registry registry;
    Tracked* object = new Tracked;
    COwningPtr<function_callback> action(
        new function_callback_member_arg<Registry, const void*, bool>(&registry, &Registry::Remove,
                                                                      object));
    {
        COwningPtr<Tracked> pointer;
        pointer.Reset(object, true, 1, false,
                      new COwningPtrCallbackControl<Tracked>(object, action));
        COwningPtr<Tracked> copy = pointer;
        pointer.Release();
        // pointer's release leaves copy holding a share, so nothing has run yet.
        EXPECT_TRUE(registry.removed.empty());
    }
    // ASSERT, so the indexing below never reads an empty vector.
    ASSERT_EQ(registry.removed.size(), 1u);
    EXPECT_EQ(registry.removed[0], object);
}

}  // namespace
