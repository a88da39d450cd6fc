/*
 * Keeps the list of live per-thread holders behind one lock. Holders add themselves when built and
 * remove themselves when destroyed, unless already detached. A shutdown callback registered when
 * the registry is built marks them all detached and empties the list.
 */
#include "engine/thread/ThreadLocal.h"

#include <algorithm>

#include "engine/CallbackLists.h"
#include "engine/FunctionCallback.h"
#include "engine/Singleton.h"

namespace {

// Bound to whichever registry exists when shutdown runs, so a registry destroyed and made
// again never leaves a callback pointing at freed memory.
void DetachAllHolders() {
    if (CThreadLocalRegistry* registry = CThreadLocalRegistry::Peek()) {
        registry->DetachAll();
    }
}

}  // namespace

CThreadLocalRegistry* CThreadLocalRegistry::Instance() {
    return CSingleton<CThreadLocalRegistry>::Instance();
}

CThreadLocalRegistry* CThreadLocalRegistry::Peek() {
    return CSingleton<CThreadLocalRegistry>::Peek();
}

void CThreadLocalRegistry::Destroy() {
    CSingleton<CThreadLocalRegistry>::Destroy();
}

CThreadLocalRegistry::CThreadLocalRegistry() {
    if (CCallbackLists* lists = CCallbackLists::Instance()) {
        // Added once per registry built; the callback looks the registry up when it runs, so after
        // Destroy and a rebuild it acts on the new one.
        lists->AddShutdown(COwningPtr<function_callback>(NewFunctionCallback(&DetachAllHolders)));
    }
}

void CThreadLocalRegistry::Register(CThreadLocalBase* holder) {
    CCriticalLock lock(m_lock);
    // No duplicate check: a holder registered twice is listed twice.
    m_holders.push_back(holder);
}

void CThreadLocalRegistry::Unregister(CThreadLocalBase* holder) {
    CCriticalLock lock(m_lock);
    // Removes only the first matching entry.
    auto found = std::find(m_holders.begin(), m_holders.end(), holder);
    if (found != m_holders.end()) {
        m_holders.erase(found);
    }
}

void CThreadLocalRegistry::DetachAll() {
    CCriticalLock lock(m_lock);
    for (CThreadLocalBase* holder : m_holders) {
        // Each holder's own lock is taken in turn while the registry lock is held.
        holder->SetDetached(true);
    }
    m_holders.clear();
}

bool CThreadLocalRegistry::IsRegistered(CThreadLocalBase* holder) {
    CCriticalLock lock(m_lock);
    return std::find(m_holders.begin(), m_holders.end(), holder) != m_holders.end();
}
