#pragma once

#include <cstdlib>
#include <functional>

#include "engine/AppWindowBase.h"
#include "platform/video/Window.h"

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
    platform::Window* Native() { return GetWindow()->GetNative(); }

    using CAppWindowBase::SetMessageDriven;
    using CAppWindowBase::SetPauseWhileMinimized;

private:
    Script m_script;
};

// Runs a script on a fresh application thread and returns when that thread has ended.
inline void RunScript(ScriptedApp::Script script) {
    ScriptedApp app(std::move(script));
    app.StartAndWait();
    app.Stop();
}
