/*
 * Keeps application entries keyed by owning thread, so code on an application thread can find its
 * application, main object, display, window and native handle. AddApp creates or claims entries
 * and RemoveApp erases them; AttachMain and Add fill in the caller's existing entry. Lookups nest
 * under the same lock (GetHWnd calls GetMyWindow, which calls GetMyApp), which needs the lock to
 * be recursive. StopAllApps runs the exit callbacks outside the lock.
 */
#include "engine/app/AppManager.h"

#include "engine/ErrorOutput.h"
#include "engine/Singleton.h"
#include "engine/app/AppWindowBase.h"
#include "engine/app/Window.h"
#include "engine/thread/ThreadRegistry.h"

CAppManager* CAppManager::Instance() {
    return CSingleton<CAppManager>::Instance();
}

void CAppManager::Destroy() {
    CSingleton<CAppManager>::Destroy();
}

// Linear search for the caller's entry; callers must hold m_lock. Unclaimed entries (id 0) never
// match.
AppEntry* CAppManager::MyEntry() {
    const ThreadId me = GetCurrentThreadId();
    for (AppEntry& entry : m_entries) {
        if (entry.threadId == me) return &entry;
    }
    return nullptr;
}

// An app already listed is claimed for the caller only when unclaimed; if another thread already
// holds it, the error is reported and the entry is left as it is. An unknown app gets a new entry
// for the caller.
void CAppManager::AddApp(CAppWindowPart* app) {
    CCriticalLock guard(m_lock);
    for (AppEntry& entry : m_entries) {
        if (entry.app != app) continue;
        if (entry.threadId == 0) {
            entry.threadId = GetCurrentThreadId();
        } else {
            ErrorOut("CAppManager::Addするのに空きが無い");
        }
        return;
    }
    m_entries.push_back(AppEntry{app, nullptr, nullptr, GetCurrentThreadId()});
}

void CAppManager::RemoveApp(CAppWindowPart* app) {
    CCriticalLock guard(m_lock);
    const ThreadId me = GetCurrentThreadId();
    // Erases every entry for app, whichever thread owns it; erase returns the next iterator, so
    // the loop advances by hand only past entries it keeps.
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->app != app) {
            ++it;
            continue;
        }
        if (it->threadId == me) it->threadId = 0;
        it = m_entries.erase(it);
    }
}

void CAppManager::AttachMain(CAppMainBase* main) {
    CCriticalLock guard(m_lock);
    // A main made on a thread without an entry is not recorded, so GetMyMain returns null there.
    if (AppEntry* entry = MyEntry()) entry->main = main;
}

void CAppManager::DetachMain(CAppMainBase* main) {
    CCriticalLock guard(m_lock);
    // Clears the main in every entry that holds it, not only the caller's.
    for (AppEntry& entry : m_entries) {
        if (entry.main == main) entry.main = nullptr;
    }
}

void CAppManager::Add(CAppDisplay* draw) {
    CCriticalLock guard(m_lock);
    // Without an entry for the calling thread, the display is reported and not stored.
    if (AppEntry* entry = MyEntry()) {
        entry->draw = draw;
    } else {
        ErrorOut("CAppManager::Addするのに空きが無い");
    }
}

void CAppManager::RemoveDraw(CAppDisplay* draw) {
    CCriticalLock guard(m_lock);
    const ThreadId me = GetCurrentThreadId();
    for (AppEntry& entry : m_entries) {
        // Only the caller's entries change, and only while they still hold this display.
        if (entry.threadId == me && entry.draw == draw) entry.draw = nullptr;
    }
}

template <class T>
T* CAppManager::MyField(T* AppEntry::*field) {
    CCriticalLock guard(m_lock);
    AppEntry* entry = MyEntry();
    return entry != nullptr ? entry->*field : nullptr;
}

CAppWindowPart* CAppManager::GetMyApp() {
    return MyField(&AppEntry::app);
}

CAppMainBase* CAppManager::GetMyMain() {
    return MyField(&AppEntry::main);
}

CAppDisplay* CAppManager::GetMyDraw() {
    return MyField(&AppEntry::draw);
}

CWindow* CAppManager::GetMyWindow() {
    CCriticalLock guard(m_lock);
    // GetMyApp takes the lock again; this nesting works only because the lock is recursive.
    CAppWindowPart* app = GetMyApp();
    return app != nullptr ? app->GetWindow() : nullptr;
}

HWND CAppManager::GetHWnd() {
    CCriticalLock guard(m_lock);
    CWindow* window = GetMyWindow();
    return window != nullptr ? window->GetHWnd() : nullptr;
}

void CAppManager::AddHook(CWindowHook* hook) {
    CCriticalLock guard(m_lock);
    // The hook goes to the caller's window; without one it is ignored.
    if (CWindow* window = GetMyWindow()) window->GetHookList()->Add(hook);
}

void CAppManager::RemoveHook(CWindowHook* hook) {
    CCriticalLock guard(m_lock);
    if (CWindow* window = GetMyWindow()) window->GetHookList()->Remove(hook);
}

void CAppManager::AddAppCount() {
    CCriticalLock guard(m_lock);
    ++m_appCount;
}

void CAppManager::ReleaseAppCount() {
    CCriticalLock guard(m_lock);
    --m_appCount;
}

int CAppManager::GetAppCount() {
    CCriticalLock guard(m_lock);
    return m_appCount;
}

bool CAppManager::IsFullScreen() {
    return CWindow::IsProgramFullScreen();
}

void CAppManager::StopAllApps() {
    // Goes on only when StopAll returns true, so the callbacks run at most once.
    if (!CThreadRegistry::Instance()->StopAll()) return;
    // Callbacks are copied under the lock and invoked after it is released, so a callback can call
    // into the manager or add callbacks without altering the list being walked.
    std::vector<COwningPtr<function_callback>> callbacks;
    {
        CCriticalLock guard(m_lock);
        callbacks = m_exitCallbacks;
    }
    for (COwningPtr<function_callback>& callback : callbacks) callback->Invoke();
}

void CAppManager::AddExitCallback(const COwningPtr<function_callback>& callback) {
    CCriticalLock guard(m_lock);
    m_exitCallbacks.push_back(callback);
}

// Shortcuts that act on the calling thread's entry through the singleton.
void AddWindowHook(CWindowHook* hook) {
    CAppManager::Instance()->AddHook(hook);
}
void RemoveWindowHook(CWindowHook* hook) {
    CAppManager::Instance()->RemoveHook(hook);
}
HWND GetAppHWnd() {
    return CAppManager::Instance()->GetHWnd();
}
void AddApplication(CAppWindowPart* app) {
    CAppManager::Instance()->AddApp(app);
}
void RemoveApplication(CAppWindowPart* app) {
    CAppManager::Instance()->RemoveApp(app);
}
