/*
 * Keeps an ordered list of window hooks behind a recursive lock and offers each message to them in
 * turn, falling back to the window's default procedure.
 */
#include "engine/app/WindowHook.h"

#include <algorithm>

#include "platform/video/SystemWindow.h"

void CHookList::Add(CWindowHook* hook) {
    CCriticalLock guard(m_lock);
    m_hooks.push_back(hook);
}

void CHookList::Remove(CWindowHook* hook) {
    CCriticalLock guard(m_lock);
    m_hooks.erase(std::remove(m_hooks.begin(), m_hooks.end(), hook), m_hooks.end());
}

void CHookList::Clear() {
    CCriticalLock guard(m_lock);
    m_hooks.clear();
}

size_t CHookList::Size() {
    CCriticalLock guard(m_lock);
    return m_hooks.size();
}

intptr_t CHookList::Dispatch(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam) {
    {
        // The lock is held for the whole walk, and it is recursive, so a hook may Add or Remove on
        // the same thread while it runs.
        CCriticalLock guard(m_lock);
        // A hook may remove itself or another one while it runs: walk a copy and skip hooks
        // that have gone meanwhile.
        const std::vector<CWindowHook*> hooks = m_hooks;
        for (CWindowHook* hook : hooks) {
            if (std::find(m_hooks.begin(), m_hooks.end(), hook) == m_hooks.end()) continue;
            const intptr_t result = hook->OnMessage(hwnd, msg, wparam, lparam);
            if (result != 0) return result;
        }
    }
    // The lock is released before the default procedure runs. With a null handle the result is 0.
    if (hwnd == nullptr) return 0;
    return hwnd->DefaultProcedure(platform::WindowMessage{hwnd, msg, wparam, lparam});
}
