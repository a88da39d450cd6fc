/*
 * Checks CSingleton: Instance creates lazily and returns the same object until Destroy, Peek
 * reports without creating, and repeated Destroy is harmless. It also checks that concurrent first
 * calls to Instance create one object while the multithreaded flag is set. Counted sleeps in its
 * constructor so that racing creators overlap.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/Singleton.h"

namespace {

struct Counted {
    // made counts constructions ever, and live counts objects not yet destroyed.
    static inline std::atomic<int> made{0};
    static inline std::atomic<int> live{0};
    Counted() {
        ++made;
        ++live;
        // Widens the window in which a second creator could slip in.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ~Counted() { --live; }
};

TEST(Singleton, CreatedOnceAndDestroyedSafely) {
    // Clears any instance a previous test left, so the made count starts from zero.
    CSingleton<Counted>::Destroy();
    Counted::made = 0;
    EXPECT_EQ(CSingleton<Counted>::Peek(), nullptr);
    Counted* first = CSingleton<Counted>::Instance();
    Counted* second = CSingleton<Counted>::Instance();
    EXPECT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(Counted::made, 1);
    CSingleton<Counted>::Destroy();
    // A second Destroy with nothing to destroy must leave live at 0.
    CSingleton<Counted>::Destroy();
    EXPECT_EQ(Counted::live, 0);
    EXPECT_EQ(CSingleton<Counted>::Peek(), nullptr);
    // Instance after Destroy builds a fresh object, taking made to 2.
    EXPECT_NE(CSingleton<Counted>::Instance(), nullptr);
    EXPECT_EQ(Counted::made, 2);
    CSingleton<Counted>::Destroy();
}

TEST(Singleton, ConcurrentFirstUseCreatesOneWhileMultithreaded) {
    CSingleton<Counted>::Destroy();
    Counted::made = 0;
    // Concurrency is guarded only while this flag is set; it is cleared after the join so later
    // tests start single-threaded.
    SetMultithreaded(true);
    std::vector<Counted*> seen(6, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i) {
        threads.emplace_back([&seen, i] { seen[i] = CSingleton<Counted>::Instance(); });
    }
    for (auto& thread : threads) thread.join();
    SetMultithreaded(false);
    EXPECT_EQ(Counted::made, 1);
    // All six threads must get the one pointer.
    for (Counted* instance : seen) EXPECT_EQ(instance, seen[0]);
    CSingleton<Counted>::Destroy();
    EXPECT_EQ(Counted::live, 0);
}

}  // namespace
