/*
 * Implements an application that owns a window and runs on its own worker thread. The thread
 * creates the window, publishes it for posting from other threads, registers the application and
 * its hook, runs ApplicationMain, then posts WM_DESTROY, unregisters, clears the post target and
 * destroys the window. IsRunning drives each frame: due timers, then message pumping, optionally
 * blocking while minimised. Closing is a stop request plus, when the pump blocks, a posted
 * WM_CLOSE to wake it.
 */
#include "engine/app/AppWindowBase.h"

#include "engine/app/AppManager.h"
#include "platform/Clock.h"

CAppWindowBase::CAppWindowBase() {
    CAppManager::Instance()->AddAppCount();
}

CAppWindowBase::~CAppWindowBase() {
    // The thread is stopped before the application count drops.
    Stop();
    CAppManager::Instance()->ReleaseAppCount();
}

int CAppWindowBase::OnPreCreate(WindowOptions& options) {
    options.caption = "TEST Application";
    options.className = "QUENVAROLDWORKS";
    options.width = 640;
    options.height = 480;
    options.style = WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
    return 0;
}

void CAppWindowBase::ApplicationMain() {
    while (IsRunning()) {
        Wait(20);
    }
}

intptr_t CAppWindowBase::OnMessage(HWND hwnd, unsigned msg, uintptr_t, intptr_t) {
    if (msg == WM_CLOSE) {
        // A forced close skips OnClose. Either way the message is swallowed, so the window stays
        // until the thread posts WM_DESTROY after the main returns.
        if (m_forceClose.load() || OnClose() == 0) {
            CWorkerThread::RequestStop();
        }
        return 1;
    }
    if (msg == WM_DESTROY && m_quitOnDestroy.load() && hwnd != nullptr) {
        hwnd->PostQuit(0);
    }
    return 0;
}

void CAppWindowBase::ThreadMain() {
    RunWindowThread();
    // m_result goes from -1 to 0 whether or not the window came up, which ends StartAndWait's
    // polling.
    m_result.store(0);
}

void CAppWindowBase::RunWindowThread() {
    if (IsDisabled() != 0) {
        return;
    }
    WindowOptions options;
    if (OnPreCreate(options) != 0) {
        return;
    }
    if (m_window.Create(options) != 0) {
        OnCreateFailed();
        return;
    }
    // Recorded so CloseNow can tell whether it runs on the window's thread.
    m_windowThread.store(GetCurrentThreadId());
    {
        CCriticalLock guard(m_postLock);
        m_postTarget = m_window.GetNative();
    }
    // When OnCreate refuses, nothing is registered and only the window is taken down below.
    if (OnCreate() == 0) {
        CAppManager::Instance()->AddApp(this);
        CAppManager::Instance()->AddHook(this);
        m_inMain.store(true);
        ApplicationMain();
        m_inMain.store(false);
        OnExit();
        // WM_DESTROY is posted and the queue emptied while the hook is still attached, so
        // OnMessage sees it and can post the quit message.
        PostToWindow(WM_DESTROY);
        PumpMessages(true);
        CAppManager::Instance()->RemoveHook(this);
        CAppManager::Instance()->RemoveApp(this);
        // With quit-on-destroy set, the end of this application stops every engine thread.
        if (m_quitOnDestroy.load()) {
            CAppManager::Instance()->StopAllApps();
        }
        CWorkerThread::RequestStop();
    }
    {
        // Cleared under the lock before the native window goes, so a concurrent PostToWindow
        // either posts to a live window or does nothing.
        CCriticalLock guard(m_postLock);
        m_postTarget = nullptr;
    }
    // The system window belongs to this thread: it goes here, not with the object.
    m_window.DestroyNative();
}

void CAppWindowBase::PostToWindow(unsigned msg) {
    CCriticalLock guard(m_postLock);
    if (m_postTarget != nullptr) {
        m_postTarget->Post(msg);
    }
}

bool CAppWindowBase::IsRunning() {
    m_scheduler.RunDue();
    // Message-driven applications block here for one message; others empty the queue and return.
    PumpMessages(!m_messageDriven.load());
    if (m_pauseWhileMinimized.load()) {
        // A stop request ends the pause too, or a minimised application could never close.
        while (m_window.IsMinimized() && IsStopNotRequested() && PumpMessages(false) > 0) {
        }
    }
    return IsStopNotRequested();
}

int CAppWindowBase::PumpMessages(bool peekAll) {
    platform::SystemWindow* window = m_window.GetNative();
    if (window == nullptr) {
        return 0;
    }
    platform::WindowMessage message;
    if (peekAll) {
        while (window->PeekMessage(message)) {
            window->DispatchMessage(message);
        }
        return 0;
    }
    // Example: after WM_QUIT, 0 comes back with the message dispatched; -1 closes the application
    // with nothing dispatched.
    const int result = window->GetMessage(message);
    if (result < 0) {
        Close();
        return result;
    }
    window->DispatchMessage(message);
    return result;
}

void CAppWindowBase::Close() {
    // A pump that waits for messages needs one to notice the request.
    if (m_messageDriven.load() || m_pauseWhileMinimized.load()) {
        PostToWindow(WM_CLOSE);
    }
    CWorkerThread::RequestStop();
}

void CAppWindowBase::RequestStop() {
    Close();
}

int CAppWindowBase::StartAndWait() {
    m_result.store(-1);
    if (Start() != 0) {
        return 1;
    }
    // Polls every 100 ms until the thread enters ApplicationMain or ThreadMain has finished.
    while (!m_inMain.load() && m_result.load() < 0) {
        platform::SleepMs(100);
    }
    return 0;
}

void CAppWindowBase::CloseNow() {
    m_forceClose.store(true);
    // The hooks run on the window's thread: from elsewhere the close is posted.
    if (GetCurrentThreadId() == m_windowThread.load() && m_window.GetNative() != nullptr) {
        m_window.GetNative()->Send(WM_CLOSE);
    } else {
        PostToWindow(WM_CLOSE);
    }
}
