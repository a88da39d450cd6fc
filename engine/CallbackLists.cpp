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
    List copy;
    {
        CCriticalLock lock(m_lock);
        copy = m_startup;
    }
    Run(copy);
}

void CCallbackLists::RunShutdown() {
    List copy;
    {
        CCriticalLock lock(m_lock);
        copy = m_shutdown;
    }
    Run(copy);
}

void CCallbackLists::Run(const List& list) {
    // Runs a copy without the lock: a callback may append to the lists.
    for (const COwningPtr<function_callback>& callback : list) {
        callback.Get(0)->Invoke();
    }
}
