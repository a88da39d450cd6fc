#pragma once

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

#include "engine/app/AppWindowBase.h"
#include "platform/video/SystemWindow.h"

// An application whose main is a script run on its own thread, so tests can drive the
// window, the pump and the input objects where they live.
class ScriptedApp : public CAppWindowBase {
public:
    using Script = std::function<void(ScriptedApp&)>;

    explicit ScriptedApp(Script script) : m_script(std::move(script)) {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
    }
    ~ScriptedApp() override { Stop(); }

    int OnPreCreate(WindowOptions& options) override {
        CAppWindowBase::OnPreCreate(options);
        options.width = 320;
        options.height = 240;
        return 0;
    }
    void ApplicationMain() override { m_script(*this); }

    // Pumps until the queue is empty, as one frame's IsRunning does.
    bool Frame() { return IsRunning(); }
    platform::SystemWindow* Native() { return GetWindow()->GetNative(); }

    // The application thread has left its main (and torn the window down).
    bool ThreadEnded() const { return m_ended.load(); }

    using CAppWindowBase::SetMessageDriven;
    using CAppWindowBase::SetPauseWhileMinimized;

protected:
    void ThreadMain() override {
        CAppWindowBase::ThreadMain();
        m_ended.store(true);
    }

private:
    Script m_script;
    std::atomic<bool> m_ended{false};
};

// Runs a script on a fresh application thread and returns when that thread has ended.
inline void RunScript(ScriptedApp::Script script) {
    ScriptedApp app(std::move(script));
    // The script runs to its own end: a stop request from here could cut its loop short.
    if (app.StartAndWait() == 0) {
        while (!app.ThreadEnded()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app.Stop();
}
