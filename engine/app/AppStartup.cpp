/*
 * Records the process start-up values and publishes the record through an atomic pointer for
 * GetCurrent. Init and Shutdown bracket the run with callbacks and the multithreaded switch.
 */
#include "engine/app/AppStartup.h"

#include <atomic>

#include "engine/CallbackLists.h"
#include "engine/Singleton.h"
#include "engine/thread/ThreadRegistry.h"
#include "engine/thread/WorkerThread.h"

namespace {

std::atomic<CAppStartup*> g_current{nullptr};

}  // namespace

CAppStartup::~CAppStartup() {
    CAppStartup* self = this;
    // Clears the published pointer only if it still names this record, so destroying an
    // unpublished or replaced record leaves the other one visible.
    g_current.compare_exchange_strong(self, nullptr);
}

CAppStartup* CAppStartup::GetCurrent() {
    return g_current.load(std::memory_order_acquire);
}

void CAppStartup::Init(void* instance, void* previousInstance, const char* commandLine,
                       int showCommand) {
    m_instance = instance;
    m_previousInstance = previousInstance;
    m_commandLine = commandLine;
    m_showCommand = showCommand;
    // Paired with the acquire load in GetCurrent, a reader that sees the pointer also sees the
    // fields written above.
    g_current.store(this, std::memory_order_release);
    SetMultithreaded(true);
    // The primary thread is no CWorkerThread.
    CWorkerThread::GetCurrentHolder().Set(nullptr);
    if (CCallbackLists* lists = CCallbackLists::Instance()) {
        lists->RunStartup();
    }
}

void CAppStartup::Shutdown() {
    if (CThreadRegistry* registry = CThreadRegistry::Instance()) {
        registry->WaitAll();
    }
    SetMultithreaded(false);
    if (CCallbackLists* lists = CCallbackLists::Instance()) {
        lists->RunShutdown();
    }
}
