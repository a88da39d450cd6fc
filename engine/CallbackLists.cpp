/*
 * Singleton that keeps the start-up and shutdown callback lists behind one critical section.
 * Adding appends under the lock. Running copies the list under the lock and then invokes each
 * callback outside it, so callbacks added during a run wait for the next run.
 */
#include "engine/CallbackLists.h"

#include "engine/Singleton.h"

CCallbackLists* CCallbackLists::Instance() {
    return CSingleton<CCallbackLists>::Instance();
}

void CCallbackLists::Destroy() {
    CSingleton<CCallbackLists>::Destroy();
}

CCallbackLists::~CCallbackLists() {
    m_shutdown.clear();
    m_startup.clear();
}

void CCallbackLists::AddStartup(const COwningPtr<function_callback>& callback) {
    CCriticalLock lock(m_lock);
    m_startup.push_back(callback);
}

void CCallbackLists::AddShutdown(const COwningPtr<function_callback>& callback) {
    CCriticalLock lock(m_lock);
    m_shutdown.push_back(callback);
}

void CCallbackLists::RunStartup() {
    Run(m_startup);
}

void CCallbackLists::RunShutdown() {
    Run(m_shutdown);
}

void CCallbackLists::Run(const List& list) {
    // Runs a copy without the lock: a callback may append to the lists.
    List copy;
    {
        CCriticalLock lock(m_lock);
        // Copying the whole list while holding the lock gives a consistent snapshot even if
        // another thread is appending.
        copy = list;
    }
    for (const COwningPtr<function_callback>& callback : copy) {
        callback.Get(0)->Invoke();
    }
}
