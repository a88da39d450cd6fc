#pragma once

#include <atomic>
#include <cstdint>

#include "engine/IntervalScheduler.h"
#include "engine/app/Window.h"
#include "engine/app/WindowHook.h"
#include "engine/thread/Lock.h"
#include "engine/thread/WorkerThread.h"

// What other engine objects ask of an application: its loop test, its window and closing.
class CAppWindowPart {
public:
    // Runs due timers, pumps the window's messages; false once a stop was requested.
    virtual bool IsRunning() = 0;
    // Asks the application to stop (from any thread).
    virtual void Close() = 0;
    virtual CWindow* GetWindow() = 0;
    virtual HWND GetHWnd() = 0;
    // Starts the thread and returns once the main runs or the thread gave up; 1 when the
    // thread could not start.
    virtual int StartAndWait() = 0;
    // Closes even when OnClose refuses.
    virtual void CloseNow() = 0;
    virtual CIntervalScheduler* GetScheduler() = 0;
    virtual bool GetQuitOnDestroy() = 0;
    virtual void SetQuitOnDestroy(bool quit) = 0;
    virtual CWorkerThread* GetThread() = 0;
    virtual ~CAppWindowPart() = default;
};

// An application: a window-message hook, a window owner and a worker thread in one object.
// Its thread creates the window, registers the application, runs ApplicationMain and takes
// everything down again when it returns.
class CAppWindowBase : public CWindowHook, public CAppWindowPart, public CWorkerThread {
public:
    CAppWindowBase();
    ~CAppWindowBase() override;

    // Hooks part. A WM_CLOSE stops the application (when OnClose agrees) and is swallowed;
    // WM_DESTROY posts the quit message when the quit-on-destroy flag is set.
    intptr_t OnMessage(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam) override;
    // The application's main; the base waits in 20 ms steps while IsRunning.
    virtual void ApplicationMain();
    // Nonzero: the thread ends at once.
    virtual int IsDisabled() { return 0; }
    // Fills the window options; nonzero aborts before the window exists.
    virtual int OnPreCreate(WindowOptions& options);
    // Nonzero aborts after the window exists.
    virtual int OnCreate() { return 0; }
    // The window could not be made; the thread ends after this.
    virtual void OnCreateFailed() {}
    // Called after the main returned.
    virtual int OnExit() { return 0; }
    // Nonzero refuses a close request.
    virtual int OnClose() { return 0; }

    // Window part.
    bool IsRunning() override;
    void Close() override;
    CWindow* GetWindow() override { return &m_window; }
    HWND GetHWnd() override { return m_window.GetHWnd(); }
    int StartAndWait() override;
    void CloseNow() override;
    CIntervalScheduler* GetScheduler() override { return &m_scheduler; }
    bool GetQuitOnDestroy() override { return m_quitOnDestroy.load(); }
    void SetQuitOnDestroy(bool quit) override { m_quitOnDestroy.store(quit); }
    CWorkerThread* GetThread() override { return this; }

    // Thread part: a stop request closes the application.
    void RequestStop() override;

    // Empties the queue (peekAll) or waits for one message; the result of that wait (0 after
    // WM_QUIT, -1 when the queue failed, which closes the application), 0 for peekAll.
    int PumpMessages(bool peekAll);

    bool IsInMain() const { return m_inMain.load(); }

protected:
    void ThreadMain() override;
    // While minimised, IsRunning waits for messages instead of returning.
    void SetPauseWhileMinimized(bool pause) { m_pauseWhileMinimized.store(pause); }
    // The pump waits for each message instead of emptying the queue.
    void SetMessageDriven(bool driven) { m_messageDriven.store(driven); }

private:
    void RunWindowThread();
    void PostToWindow(unsigned msg);

    CWindow m_window;
    std::atomic<bool> m_inMain{false};
    std::atomic<bool> m_pauseWhileMinimized{false};
    std::atomic<bool> m_forceClose{false};
    std::atomic<bool> m_messageDriven{false};
    CIntervalScheduler m_scheduler;
    std::atomic<bool> m_quitOnDestroy{false};
    std::atomic<int> m_result{-1};
    // Other threads post to the window through this pointer, cleared before it goes.
    CCriticalSection m_postLock;
    platform::SystemWindow* m_postTarget = nullptr;
    std::atomic<ThreadId> m_windowThread{0};
};
