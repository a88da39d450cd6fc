// The table screens against three CPU seats: the info panel, the player's hand panel, the
// rivers and the in-game menu. Runs the program's own shell (boot, image set, sounds) with
// the table in place of the title.
//   tabledemo [--frames N] [--dump DIR] [--autoplay] [--window]
// With --frames the run is headless (unless --window) on a clock that steps one frame time a
// frame, ends after N frames or once a hand has finished, and exits 0 only when one did. --dump
// writes a frame every 30 frames (and the last) as PNG into DIR.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "app/Entry.h"
#include "app/GameApp.h"
#include "app/ScreenRegistry.h"
#include "demos/tabledemo/TableDriver.h"
#include "draw/FastDraw.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/image/PngWriter.h"
#include "platform/video/Presenter.h"

namespace {

constexpr int kDumpEvery = 30;

struct DemoOptions {
    int frames = 0;
    std::string dumpFolder;
    bool autoplay = false;
    bool window = false;
};

DemoOptions g_options;
CTableDriver* g_driver = nullptr;

// The table over the whole window, in place of the title scene.
class CTableScreen : public CTaskObject {
public:
    CTableScreen() {
        GetOwner()->ShowWindowWithRegion(std::nullopt);
        g_driver = AttachTo(this, new CTableDriver(g_options.autoplay));
    }
    ~CTableScreen() override { g_driver = nullptr; }
};

class CDemoObserver : public CFrameObserver {
public:
    void OnFrameEnd(CGameApp& app) override {
        ++m_frames;
        const bool finished = g_driver != nullptr && g_driver->HandsFinished() > 0;
        const bool last = g_options.frames > 0 && (m_frames >= g_options.frames || finished);
        if (!g_options.dumpFolder.empty() && (m_frames % kDumpEvery == 0 || last)) Dump(app);
        if (finished) handFinished = true;
        if (last && !m_closing) {
            m_closing = true;
            app.SendCloseMessage();
        }
    }
    bool handFinished = false;

private:
    void Dump(CGameApp& app) {
        std::vector<uint32_t> pixels;
        int width = 0;
        int height = 0;
        platform::Presenter* presenter = app.GetDraw()->GetPresenter();
        if (presenter == nullptr || !presenter->ReadFrame(pixels, width, height)) return;
        char name[64];
        std::snprintf(name, sizeof name, "/table%05d.png", m_frames);
        platform::WritePng(g_options.dumpFolder + name, pixels.data(), width, height, false);
    }

    int m_frames = 0;
    bool m_closing = false;
};

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc)
            g_options.frames = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--dump") == 0 && i + 1 < argc)
            g_options.dumpFolder = argv[++i];
        else if (std::strcmp(argv[i], "--autoplay") == 0)
            g_options.autoplay = true;
        else if (std::strcmp(argv[i], "--window") == 0)
            g_options.window = true;
    }
    platform::ManualClock clock(1000);
    if (g_options.frames > 0) {
        if (!g_options.window) {
            setenv("SDL_VIDEODRIVER", "dummy", 1);
            setenv("SDL_AUDIODRIVER", "dummy", 1);
        }
        platform::SetClock(&clock);
    }
    setenv("SCOREDRILL_OPEN_LINKS", "0", 1);
    RegisterScreen(SCREEN_TITLE, [](int) -> CTaskObject* { return new CTableScreen; });
    CDemoObserver observer;
    TrainerSettings settings;
    settings.programFolder = platform::ExecutableFolder();
    settings.instanceName = "TABLEDEMO";
    settings.crashGuard = false;
    settings.observer = &observer;
    const int code = RunTrainer(settings);
    platform::SetClock(nullptr);
    if (code != 0) return code;
    if (g_options.frames > 0 && !observer.handFinished) {
        std::fprintf(stderr, "tabledemo: no hand finished in %d frames\n", g_options.frames);
        return 1;
    }
    return 0;
}
