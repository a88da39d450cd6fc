// The end of the X server under a child process of the test's: a guarded connection carries on
// and the loss is told, an unguarded one ends the process at once with the code of a normal
// end and the socket file of its lock removed; a window reads the end of the session once,
// and it and its presenter go on without the display (a call that waited on the dead
// connection would keep the child past the bound). The connection also breaks at a chosen
// request of the video library's work, which is then left, whatever it was doing.
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "platform/InstanceLock.h"
#include "platform/video/DisplayLoss.h"
#include "platform/video/Presenter.h"
#include "platform/video/SystemWindow.h"
#include "platform/video/WindowMessage.h"
#include "platform/video/X11Handles.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/video/VirtualDisplay.h"

namespace {

// Exit codes of the child.
constexpr int kCarriedOn = 7;  // everything after the end returned, as it should
constexpr int kNotTold = 8;    // the loss was not known
constexpr int kNoStart = 9;    // what comes before the end failed
constexpr int kEndsSeen = 20;  // + the number of ends of the session the window read, not 1
constexpr int kNoFormat = 30;  // the presenter could not describe the screen after the end
constexpr int kFormatChanged = 31;
constexpr int kMessagesCame = 32;     // a wait for a message did not say none can come
constexpr int kNeverBroken = 33;      // fewer requests were made than the connection broke after
constexpr int kExitHandlersRan = 34;  // the process ended through exit, not _exit
constexpr auto kEndLimit = std::chrono::seconds(10);
constexpr int kReadyLimitMs = 10000;
constexpr auto kEndReadLimit = std::chrono::seconds(5);

// Runs `before` in a child process on the display, ends the server with the signal, then runs
// `after` there; the child's exit code is `after`'s (kNoStart when `before` failed).
int EndTheServerBetween(VirtualDisplay& display, int signal, const std::function<bool()>& before,
                        const std::function<int()>& after) {
    int ready[2];
    int go[2];
    if (pipe(ready) != 0 || pipe(go) != 0) return -1;
    const pid_t child = display.ForkOnto();
    if (child == 0) {
        if (!before()) _exit(kNoStart);
        char byte = 0;
        if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(kNoStart);
        _exit(after());
    }
    close(ready[1]);
    close(go[0]);
    pollfd wait = {ready[0], POLLIN, 0};
    char byte = 0;
    if (child > 0 && poll(&wait, 1, kReadyLimitMs) == 1) {
        static_cast<void>(read(ready[0], &byte, 1));
    }
    const bool ended = display.EndServer(signal);
    const bool told = write(go[1], &byte, 1) == 1;
    close(ready[0]);
    close(go[1]);
    if (child <= 0) return -1;
    const int code = ChildExitCode(child, kEndLimit);
    EXPECT_TRUE(ended) << "the server did not end";
    EXPECT_TRUE(told || code == kNoStart);
    return code;
}

TEST(DisplayLossTest, AGuardedConnectionCarriesOnAndAnUnguardedOneEndsTheProcessAtOnce) {
    struct Row {
        const char* name;
        bool guarded;
        int exitCode;
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: Xlib ended the process with exit code 1 on the thread that noticed,
        // running every static destructor there while the program's other threads went on.
        // Unguarded, the end is _exit's, with the code of a normal end.
        {"guarded",   true,  kCarriedOn},
        {"unguarded", false, platform::DISPLAY_LOST_EXIT_CODE},
    };
    // clang-format on
    for (const Row& row : rows) {
        VirtualDisplay display;
        if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to connect to";
        ScratchFolder folder;
        void* connection = nullptr;
        platform::InstanceLock lock;
        const int code = EndTheServerBetween(
            display, SIGKILL,
            [&] {
                // An end through exit would run the exit handlers and static destructors on the
                // thread that noticed, while the process's other threads go on.
                std::atexit([] { _exit(kExitHandlersRan); });
                platform::DisplayLoss::InstallHandler();
                connection = display.Connect();
                if (row.guarded) platform::DisplayLoss::Guard(connection);
                return connection != nullptr && lock.Acquire("SCORE", folder.Native().string()) ==
                                                    platform::InstanceLock::ACQUIRED;
            },
            [&] {
                // The request's write fails, or its answer never comes.
                VirtualDisplay::RoundTrip(connection);
                const int result = platform::DisplayLoss::IsLost() ? kCarriedOn : kNotTold;
                lock.Release();
                return result;
            });
        EXPECT_EQ(code, row.exitCode) << row.name;
        EXPECT_FALSE(folder.Exists("SCORE.sock")) << row.name;
    }
}

bool SameFormat(const platform::PresenterFormat& a, const platform::PresenterFormat& b) {
    return a.bitCount == b.bitCount && a.redMask == b.redMask && a.greenMask == b.greenMask &&
           a.blueMask == b.blueMask;
}

TEST(DisplayLossTest, AWindowReadsTheEndOfTheSessionOnceAndGoesOnWithoutItsDisplay) {
    struct Row {
        const char* name;
        int signal;
        bool formatBefore;  // the presenter described the screen before the end
    };
    // clang-format off
    const Row rows[] = {
        {"in play, the server TERMed",  SIGTERM, true},
        {"in play, the server KILLed",  SIGKILL, true},
        // A fixed bug: a display that ended before the loop's first change of display mode
        // left the screen undescribed, and the plane that could not be made ended the process
        // with exit code 1 and the lock's socket left behind.
        {"before the first frame",      SIGKILL, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        VirtualDisplay display;
        if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to show the window on";
        std::unique_ptr<platform::SystemWindow> window;
        std::unique_ptr<platform::Presenter> presenter;
        platform::PresenterFormat before;
        const int code = EndTheServerBetween(
            display, row.signal,
            [&] {
                window = std::make_unique<platform::SystemWindow>();
                platform::SystemWindow::CreateParams params;
                params.title = "表示の終わり";
                if (window->Create(params) != 0) return false;
                presenter = platform::CreateWindowPresenter(*window);
                if (!row.formatBefore) return true;
                if (!presenter->GetFormat(before)) return false;
                presenter->Fill({0, 0, 16, 16}, 0x336699);
                presenter->Flush();
                return true;
            },
            [&] {
                // The end of the session, once: it is looked for until the bound, then once more.
                int ends = 0;
                platform::WindowMessage message;
                const auto deadline = std::chrono::steady_clock::now() + kEndReadLimit;
                while (ends == 0 && std::chrono::steady_clock::now() < deadline) {
                    while (window->PeekMessage(message)) {
                        if (message.id == WM_QUERYENDSESSION) ++ends;
                        window->DispatchMessage(message);
                    }
                }
                while (window->PeekMessage(message)) ends += message.id == WM_QUERYENDSESSION;
                if (ends != 1) return kEndsSeen + ends;
                if (!platform::DisplayLoss::IsLost()) return kNotTold;
                platform::PresenterFormat after;
                if (!presenter->GetFormat(after)) return kNoFormat;
                if (row.formatBefore && !SameFormat(before, after)) return kFormatChanged;
                // Each of these would wait on the dead connection.
                const std::vector<uint8_t> pixels(16 * 16 * (after.bitCount / 8));
                presenter->Copy(pixels.data(), 16 * (after.bitCount / 8), {0, 0, 16, 16}, 0, 0);
                presenter->Flush();
                window->Show();
                window->SetCursor(platform::SystemWindow::CURSOR_HAND);
                window->Hide();
                window->Destroy();
                if (window->GetMessage(message) != -1) return kMessagesCame;
                presenter.reset();
                window.reset();
                return kCarriedOn;
            });
        EXPECT_EQ(code, kCarriedOn) << row.name;
    }
}

// The messages waiting, until none is, twice: a loss noticed at the last request of a round is
// read in the next. The number of ends of the session among them.
int PumpTwice(platform::SystemWindow& window) {
    int ends = 0;
    platform::WindowMessage message;
    for (int round = 0; round < 2; ++round) {
        while (window.PeekMessage(message)) {
            ends += message.id == WM_QUERYENDSESSION;
            window.DispatchMessage(message);
        }
    }
    return ends;
}

// What the video library is doing when the connection breaks.
enum class Stage {
    FIRST_EVENTS,  // reading the events of the window's showing (it shows under the pointer)
    SHOWING,       // showing the window, which waits until the server has put it up
    MAKING,        // making a window on a connection no window made known yet
};

// In a child process: a window, then the connection breaks after the given number of requests
// of the stage; the child's exit code tells what followed.
int BreakAfterRequestsOf(Stage stage, int requests) {
    platform::SystemWindow window;
    platform::SystemWindow::CreateParams params;
    params.title = "表示の終わり";
    if (stage == Stage::SHOWING) params.style &= ~platform::SystemWindow::STYLE_VISIBLE;
    if (window.Create(params) != 0) return kNoStart;
    void* connection = platform::X11DisplayOf(SDL_GetWindowFromID(window.SystemId()));
    if (connection == nullptr) return kNoStart;
    // Forgotten as after the last window: unguarded, as before the first.
    if (stage == Stage::MAKING && platform::DisplayLoss::CheckAndForget()) return kNoStart;
    // Everything the server had to say so far is in the queue.
    VirtualDisplay::RoundTrip(connection);
    VirtualDisplay::BreakAfterRequests(connection, requests);
    platform::SystemWindow second;
    if (stage == Stage::SHOWING) window.Show();
    if (stage == Stage::MAKING) second.Create(params);
    int ends = stage == Stage::FIRST_EVENTS ? PumpTwice(window) : 0;
    if (!VirtualDisplay::IsBroken()) return kNeverBroken;
    ends += PumpTwice(window);
    if (ends != 1) return kEndsSeen + ends;
    return platform::DisplayLoss::IsLost() ? kCarriedOn : kNotTold;
}

TEST(DisplayLossTest, AConnectionBrokenAtAnyRequestOfTheLibrarysWorkEndsTheSessionOnly) {
    // The connection breaks after a request of the stage, one child each, until the stage makes
    // fewer: whatever the library was doing is left, and the window reads the end of the
    // session once.
    struct Row {
        const char* name;
        Stage stage;
        bool everyRequest;  // else after 1, 2, 4, 8... requests
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: broken between the library's questions about the pointer and about the
        // modifier keys (it asks when the window gets the keyboard), the library read the
        // answer that never came and the process died of a null pointer.
        {"the first events",    Stage::FIRST_EVENTS, true},
        // A fixed bug: the library's wait for the window to be put up went round for ever.
        {"the showing",         Stage::SHOWING,      true},
        // A fixed bug: the process ended at once, with nothing of the run's own end.
        {"an unguarded making", Stage::MAKING,       false},
    };
    // clang-format on
    constexpr int kMostRequests = 64;
    VirtualDisplay display;
    if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to show the window on";
    for (const Row& row : rows) {
        int requests = 1;
        int code = kCarriedOn;
        // One failure tells the row; the rest would each wait for the bound.
        for (; requests <= kMostRequests && code == kCarriedOn;
             requests += row.everyRequest ? 1 : requests) {
            const pid_t child = display.ForkOnto();
            if (child == 0) _exit(BreakAfterRequestsOf(row.stage, requests));
            code = ChildExitCode(child, kEndReadLimit);
            if (code == kNeverBroken) break;
            EXPECT_EQ(code, kCarriedOn) << row.name << ", broken after request " << requests;
        }
        if (code == kNeverBroken) {
            EXPECT_GT(requests, 1) << row.name << ": no request";
        } else if (code == kCarriedOn) {
            ADD_FAILURE() << row.name << ": more than " << kMostRequests << " requests";
        }
    }
}

}  // namespace
