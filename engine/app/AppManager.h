#pragma once

#include <cstdint>
#include <vector>

#include "engine/FunctionCallback.h"
#include "engine/OwningPtr.h"
#include "engine/app/WindowHook.h"
#include "engine/thread/Lock.h"

class CAppDisplay;
class CAppWindowPart;
class CAppMainBase;
class CWindow;

// One entry per application thread: its application, main object and display.
struct AppEntry {
    CAppWindowPart* app = nullptr;
    CAppMainBase* main = nullptr;
    CAppDisplay* draw = nullptr;
    ThreadId threadId = 0;  // 0 when unclaimed (thread ids start at 1)
};

// Finds the calling thread's application, window and display, and attaches window hooks to
// that thread's window. Every operation takes the manager's (recursive) lock.
class CAppManager {
public:
    static CAppManager* Instance();
    static void Destroy();

    virtual ~CAppManager() = default;

    virtual void AddApp(CAppWindowPart* app);
    virtual void RemoveApp(CAppWindowPart* app);
    virtual void AttachMain(CAppMainBase* main);
    virtual void DetachMain(CAppMainBase* main);
    virtual void Add(CAppDisplay* draw);
    virtual void RemoveDraw(CAppDisplay* draw);
    virtual CAppWindowPart* GetMyApp();
    virtual CAppMainBase* GetMyMain();
    virtual CAppDisplay* GetMyDraw();
    virtual CWindow* GetMyWindow();
    virtual HWND GetHWnd();
    virtual void AddHook(CWindowHook* hook);
    virtual void RemoveHook(CWindowHook* hook);
    virtual void AddAppCount();
    virtual void ReleaseAppCount();
    virtual int GetAppCount();
    virtual bool IsFullScreen();
    // Stops every engine thread; when this call did so (the first time), runs the exit
    // callbacks in order.
    virtual void StopAllApps();
    virtual void AddExitCallback(const COwningPtr<function_callback>& callback);

private:
    AppEntry* MyEntry();
    // A field of the calling thread's entry, or null without one.
    template <class T>
    T* MyField(T* AppEntry::*field);

    std::vector<AppEntry> m_entries;
    std::vector<COwningPtr<function_callback>> m_exitCallbacks;
    CCriticalSection m_lock;
    int m_appCount = 0;
};

// Shortcuts that fetch the manager first.
void AddWindowHook(CWindowHook* hook);
void RemoveWindowHook(CWindowHook* hook);
HWND GetAppHWnd();
void AddApplication(CAppWindowPart* app);
void RemoveApplication(CAppWindowPart* app);
