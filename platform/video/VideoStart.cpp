#include "platform/video/VideoStart.h"

#include <SDL.h>
#include <strings.h>

#include <cstdlib>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "platform/video/DisplayLoss.h"
#include "platform/video/ForeignDestroyWatch.h"
#include "platform/video/SystemWindow.h"

namespace platform {

namespace {

std::mutex g_lock;
int g_starts = 0;
std::thread::id g_owner;

// The program takes keys, never typed text, yet the library opens the X input method as it
// starts, and that reads the locale's whole compose table first (thousands of lines, the
// largest single piece of work before the first frame). While the library starts, the compose
// file named is one that holds nothing; the setting is put back at once, so programs started
// later (the browser) see the user's own.
class NoComposeTable {
public:
    NoComposeTable() {
        if (const char* own = std::getenv(kVariable)) m_own = own;
        setenv(kVariable, "/dev/null", 1);
    }
    ~NoComposeTable() {
        if (m_own) {
            setenv(kVariable, m_own->c_str(), 1);
        } else {
            unsetenv(kVariable);
        }
    }
    NoComposeTable(const NoComposeTable&) = delete;
    NoComposeTable& operator=(const NoComposeTable&) = delete;

private:
    static constexpr const char* kVariable = "XCOMPOSEFILE";
    std::optional<std::string> m_own;
};

}  // namespace

bool StartVideo(std::string& error) {
    // The program ends through its own close handling, never because the last window closed
    // (a box is often the last one).
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // End signals are the program's own (EndSignals): a handler of the library's would take
    // them over, and one that arrives before the loop listens was lost.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Before the library starts, so that the handler it keeps aside and puts back when it
    // shuts down is the watch's: errors about a window destroyed from outside can still be on
    // their way then.
    ForeignDestroyWatch::InstallFilter();
    DisplayLoss::InstallHandler();
    std::lock_guard<std::mutex> guard(g_lock);
    // The library would only count one more start on the connection that is gone.
    if (DisplayLoss::IsLost()) {
        error = "the display is gone";
        return false;
    }
    bool started = false;
    {
        const NoComposeTable noCompose;
        DisplayLoss::Run([&] { started = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0; });
    }
    // A display that went while the library started is left to the end of the process, as
    // the library is then.
    if (DisplayLoss::IsLost()) {
        error = "the display is gone";
        return false;
    }
    if (!started) {
        error = SDL_GetError();
        return false;
    }
    const char* driver = SDL_GetCurrentVideoDriver();
    if (FindDisplay() == DISPLAY_VISIBLE && driver != nullptr &&
        (strcasecmp(driver, "offscreen") == 0 || strcasecmp(driver, "dummy") == 0)) {
        DisplayLoss::Run([] { SDL_QuitSubSystem(SDL_INIT_VIDEO); });
        error = "the display cannot be reached";
        return false;
    }
    // And on top of the library's own, before any window exists: an outside destruction can
    // come at any time after it does.
    ForeignDestroyWatch::InstallFilter();
    if (g_starts++ == 0) g_owner = std::this_thread::get_id();
    return true;
}

void StopVideo() {
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_starts > 0 && --g_starts == 0) g_owner = std::thread::id();
    // Once the display is gone the library stays up on it: its shutdown would wait for answers
    // on the connection that is gone, or end the process in closing its second one.
    if (g_starts == 0 ? DisplayLoss::CheckAndForget() : DisplayLoss::IsLost()) return;
    DisplayLoss::Run([] { SDL_QuitSubSystem(SDL_INIT_VIDEO); });
}

bool PollVideoEvent(SDL_Event& event) {
    int got = 0;
    return DisplayLoss::Run([&] { got = SDL_PollEvent(&event); }) && got == 1;
}

bool WaitVideoEvent(SDL_Event& event) {
    int got = 0;
    return DisplayLoss::Run([&] { got = SDL_WaitEventTimeout(&event, EVENT_WAIT_CHECK_MS); }) &&
           got == 1;
}

bool IsVideoOnOtherThread() {
    std::lock_guard<std::mutex> guard(g_lock);
    return g_starts > 0 && g_owner != std::this_thread::get_id();
}

}  // namespace platform
