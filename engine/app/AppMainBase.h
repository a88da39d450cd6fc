#pragma once

#include <cstdint>

class CAppWindowPart;

// The per-thread main object an application builds on its thread's stack; its MainLoop
// runs the frames and calls IsRunning once per frame.
class CAppMainBase {
public:
    // Attaches itself to the calling thread's application entry.
    CAppMainBase();
    virtual ~CAppMainBase();

    // Takes the calling thread's application, then runs MainLoop.
    virtual void Run();
    // Waits ms milliseconds while the application keeps running, pumping its messages.
    virtual void WaitMs(uint32_t ms);
    virtual void Close();
    virtual CAppWindowPart* GetApp() { return m_app; }
    virtual bool IsRunning();
    virtual void MainLoop() = 0;
    virtual bool GetQuitOnDestroy();
    virtual void SetQuitOnDestroy(bool quit);

private:
    CAppWindowPart* m_app = nullptr;
};
