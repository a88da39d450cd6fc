// Starts the application thread with an empty window and a 30 frames-per-second loop that
// reads the keyboard and mouse. The window's close button, Escape or Alt+F4 end it; with
// "--frames N" it closes itself after N frames. A second start asks the first to come to the
// front and ends with exit code 1; a start without a display ends with 4.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/FrameTimer.h"
#include "engine/app/AppMainBase.h"
#include "engine/app/AppStartup.h"
#include "engine/app/AppWindowBase.h"
#include "engine/app/InstanceActivation.h"
#include "engine/app/KeyInput.h"
#include "engine/app/MouseInput.h"
#include "engine/thread/ThreadRegistry.h"
#include "platform/Clock.h"
#include "platform/InstanceLock.h"
#include "platform/video/SystemWindow.h"

namespace {

const char kInstanceName[] = "SCORE_WINDOWDEMO";

class DemoMain : public CAppMainBase {
public:
    explicit DemoMain(int frameLimit) : m_frameLimit(frameLimit) {}

    void MainLoop() override {
        CFrameTimer timer;
        timer.SetFps(30);
        SetQuitOnDestroy(true);
        CKeyInput keys(false);
        CMouseInput mouse;
        int frames = 0;
        int clicks = 0;
        while (IsRunning()) {
            mouse.Update();
            keys.Update();
            const bool alt = keys.IsPressed(DIK_LMENU) || keys.IsPressed(DIK_RMENU);
            if (keys.IsPushed(DIK_ESCAPE) || (alt && keys.IsPushed(DIK_F4))) {
                Close();
            }
            if (mouse.IsLeftPushed()) {
                ++clicks;
            }
            if (m_frameLimit > 0 && ++frames >= m_frameLimit) {
                Close();
            }
            platform::SleepMs(0);
            timer.WaitFrame();
        }
        std::printf("windowdemo: %u frames, %d clicks, %u fps measured\n", timer.GetFrameCount(),
                    clicks, timer.GetMeasuredFps());
        std::fflush(stdout);
    }

private:
    int m_frameLimit;
};

class DemoApp : public CAppWindowBase {
public:
    explicit DemoApp(int frameLimit) : m_frameLimit(frameLimit) {}
    ~DemoApp() override { Stop(); }

    int OnPreCreate(WindowOptions& options) override {
        CAppWindowBase::OnPreCreate(options);
        options.caption = "windowdemo";
        options.className = "WINDOWDEMO";
        return 0;
    }
    void ApplicationMain() override {
        DemoMain main(m_frameLimit);
        main.Run();
    }

private:
    int m_frameLimit;
};

}  // namespace

int main(int argc, char** argv) {
    int frameLimit = 0;
    if (argc == 3 && std::strcmp(argv[1], "--frames") == 0) {
        frameLimit = std::atoi(argv[2]);
    }
    if (platform::FindDisplay() == platform::DISPLAY_NONE) {
        std::fprintf(stderr,
                     "windowdemo: no display (set DISPLAY, or SDL_VIDEODRIVER=dummy to "
                     "run without one)\n");
        return 4;
    }
    CAppStartup startup;
    startup.Init(nullptr, nullptr, argc > 1 ? argv[1] : "", 0);
    platform::InstanceLock lock;
    if (lock.Acquire(kInstanceName) == platform::InstanceLock::HELD_ELSEWHERE) {
        if (ActivateRunningInstance(kInstanceName) == 1) {
            std::printf("windowdemo: already running; asked it to come forward\n");
        } else {
            std::printf("windowdemo: already running, with no window to bring forward\n");
        }
        std::exit(1);
    }
    RunApplication(new DemoApp(frameLimit));
    startup.Shutdown();
    return 0;
}
