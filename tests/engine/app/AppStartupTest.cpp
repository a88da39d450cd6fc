/*
 * Tests CAppStartup. Init records its arguments, sets the multithreaded flag, gives the primary
 * thread its entry and runs the startup callbacks in the order they were appended; Shutdown runs
 * the shutdown callbacks, detaches the per-thread holders and clears the flag. The fixture
 * destroys the callback lists and thread registry first, so each test starts fresh, then clears
 * the flag and the lists afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CallbackLists.h"
#include "engine/Singleton.h"
#include "engine/app/AppStartup.h"
#include "engine/thread/ThreadRegistry.h"
#include "engine/thread/WorkerThread.h"

namespace {

// Journal records the order in which callbacks ran, and Probe captures the flag at the moment its
// callback runs.
struct Journal {
    std::vector<std::string> entries;
    void Note(const char* text) { entries.push_back(text); }
    bool multithreadedSeen = false;
    void Probe() { multithreadedSeen = IsMultithreaded(); }
};

// Builds a callback that notes a fixed text, keeping the pointer, so only string literals are
// passed.
COwningPtr<function_callback> NoteCallback(Journal& journal, const char* text) {
    return COwningPtr<function_callback>(
        new function_callback_member_arg<Journal, const char*>(&journal, &Journal::Note, text));
}

class AppStartupTest : public ::testing::Test {
protected:
    void SetUp() override {
        CCallbackLists::Destroy();
        CThreadRegistry::Destroy();
    }
    void TearDown() override {
        SetMultithreaded(false);
        CCallbackLists::Destroy();
    }
};

TEST_F(AppStartupTest, WithoutCallbacksOnlyTheFlagChanges) {
    char commandLine[] = "-x";
    {
        CAppStartup startup;
        EXPECT_FALSE(IsMultithreaded());
        // The first argument comes back from GetInstance, and the others come back from their
        // getters unchanged.
        startup.Init(&startup, nullptr, commandLine, 5);
        EXPECT_TRUE(IsMultithreaded());
        EXPECT_EQ(CAppStartup::GetCurrent(), &startup);
        EXPECT_EQ(startup.GetInstance(), &startup);
        EXPECT_EQ(startup.GetPreviousInstance(), nullptr);
        EXPECT_STREQ(startup.GetCommandLine(), "-x");
        EXPECT_EQ(startup.GetShowCommand(), 5);
        // The primary thread has an entry, and it names no worker thread.
        EXPECT_FALSE(CWorkerThread::GetCurrentHolder().IsUnset());
        EXPECT_EQ(CWorkerThread::GetCurrent(), nullptr);
        startup.Shutdown();
        EXPECT_FALSE(IsMultithreaded());
    }
    // Destroying the startup object clears the current pointer.
    EXPECT_EQ(CAppStartup::GetCurrent(), nullptr);
}

TEST_F(AppStartupTest, CallbacksRunInOrderOfAppending) {
    Journal journal;
    CCallbackLists* lists = CCallbackLists::Instance();
    lists->AddStartup(NoteCallback(journal, "start 1"));
    lists->AddShutdown(NoteCallback(journal, "stop 1"));
    lists->AddStartup(NoteCallback(journal, "start 2"));
    lists->AddShutdown(NoteCallback(journal, "stop 2"));
    lists->AddStartup(COwningPtr<function_callback>(
        new function_callback_member<Journal>(&journal, &Journal::Probe)));

    CAppStartup startup;
    // Probe seeing true below shows that the flag is set before the startup callbacks run;
    // shutdown entries appended in between do not run until Shutdown.
    startup.Init(nullptr, nullptr, "", 1);
    EXPECT_EQ(journal.entries, (std::vector<std::string>{"start 1", "start 2"}));
    EXPECT_TRUE(journal.multithreadedSeen);
    startup.Shutdown();
    EXPECT_EQ(journal.entries,
              (std::vector<std::string>{"start 1", "start 2", "stop 1", "stop 2"}));
}

TEST_F(AppStartupTest, AnEmptyCallbackStopsTheList) {
    Journal journal;
    CCallbackLists* lists = CCallbackLists::Instance();
    lists->AddShutdown(NoteCallback(journal, "before"));
    // An empty callback makes RunShutdown throw CNullPointerException, so "after" never runs.
    lists->AddShutdown(COwningPtr<function_callback>());
    lists->AddShutdown(NoteCallback(journal, "after"));
    EXPECT_THROW(lists->RunShutdown(), CNullPointerException);
    EXPECT_EQ(journal.entries, std::vector<std::string>{"before"});
}

TEST_F(AppStartupTest, ShutdownDetachesThePerThreadHolders) {
    // The registry may predate this test's callback lists: a new one registers its detach step.
    CThreadLocalRegistry::Destroy();
    CThreadLocalRegistry* registry = CThreadLocalRegistry::Instance();
    // Constructing a CThreadLocal registers it with the registry.
    auto late = std::make_unique<CThreadLocal<int>>();
    EXPECT_TRUE(registry->IsRegistered(late.get()));
    CAppStartup startup;
    startup.Init(nullptr, nullptr, "", 1);
    startup.Shutdown();
    // Shutdown removes it from the registry, yet Set and Get still work afterwards.
    EXPECT_FALSE(registry->IsRegistered(late.get()));
    late->Set(1);
    EXPECT_EQ(late->Get(), 1);
}

}  // namespace
