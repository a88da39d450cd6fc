#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/app/AppDisplay.h"
#include "engine/app/AppMainBase.h"
#include "engine/app/AppManager.h"
#include "engine/app/AppWindowBase.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/engine/app/ScriptedApp.h"

namespace {

// Records the messages that reach it; it sits behind the window's and the application's
// own hooks.
class Recorder : public CWindowHook {
public:
    intptr_t OnMessage(HWND, unsigned msg, uintptr_t, intptr_t) override {
        std::lock_guard<std::mutex> guard(m_lock);
        m_seen.push_back(msg);
        return 0;
    }
    std::vector<unsigned> Seen() {
        std::lock_guard<std::mutex> guard(m_lock);
        return m_seen;
    }

private:
    std::mutex m_lock;
    std::vector<unsigned> m_seen;
};

bool Contains(const std::vector<unsigned>& ids, unsigned id) {
    for (unsigned seen : ids) {
        if (seen == id) return true;
    }
    return false;
}

// An application that runs frames until it is stopped, refusing the first `refusals` close
// requests and posting one more message on its way out.
class LoopApp : public CAppWindowBase {
public:
    explicit LoopApp(int refusals = 0) : m_refusals(refusals) {}
    ~LoopApp() override { Stop(); }

    int OnPreCreate(WindowOptions& options) override {
        CAppWindowBase::OnPreCreate(options);
        options.width = 200;
        options.height = 100;
        return 0;
    }
    void ApplicationMain() override {
        CAppManager::Instance()->AddHook(&recorder);
        m_hwnd.store(GetHWnd());
        while (IsRunning()) {
            ++frames;
            Wait(2);
        }
    }
    int OnExit() override {
        GetHWnd()->Post(WM_APP + 7);
        return 0;
    }
    int OnClose() override { return m_refusals.fetch_sub(1) > 0 ? 1 : 0; }

    platform::SystemWindow* Window() { return m_hwnd.load(); }
    bool WaitFrames(int count) {
        const int target = frames.load() + count;
        for (int i = 0; i < 2000 && frames.load() < target; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return frames.load() >= target;
    }

    using CAppWindowBase::SetMessageDriven;
    using CAppWindowBase::SetPauseWhileMinimized;

    Recorder recorder;
    std::atomic<int> frames{0};

private:
    std::atomic<int> m_refusals;
    std::atomic<platform::SystemWindow*> m_hwnd{nullptr};
};

TEST(AppWindowBaseTest, CloseButtonEndsTheLoopAndTheQueueIsDrained) {
    LoopApp app;
    ASSERT_EQ(app.StartAndWait(), 0);
    ASSERT_TRUE(app.WaitFrames(3));
    EXPECT_TRUE(app.IsInMain());
    app.Window()->SimulateCloseButton();
    EXPECT_EQ(app.Stop(), 0);
    const std::vector<unsigned> seen = app.recorder.Seen();
    // The application's hook swallowed the close; the destroy and what OnExit posted were
    // dispatched after the main returned.
    EXPECT_FALSE(Contains(seen, WM_CLOSE));
    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[seen.size() - 2], WM_APP + 7);
    EXPECT_EQ(seen.back(), WM_DESTROY);
    EXPECT_FALSE(app.IsInMain());
    EXPECT_EQ(app.GetHWnd(), nullptr);
}

TEST(AppWindowBaseTest, RefusedCloseIsSwallowedAndForcedCloseIsNot) {
    LoopApp app(2);
    ASSERT_EQ(app.StartAndWait(), 0);
    app.Window()->SimulateCloseButton();
    ASSERT_TRUE(app.WaitFrames(5));
    EXPECT_TRUE(app.IsStopNotRequested());
    // Refused a second time, but CloseNow does not ask.
    app.CloseNow();
    EXPECT_EQ(app.Stop(), 0);
    EXPECT_FALSE(Contains(app.recorder.Seen(), WM_CLOSE));
}

TEST(AppWindowBaseTest, StopRequestFromAnotherThreadWakesAWaitingPump) {
    std::atomic<int> pumps{0};
    ScriptedApp app([&pumps](ScriptedApp& self) {
        self.SetMessageDriven(true);
        while (self.IsRunning()) ++pumps;
    });
    ASSERT_EQ(app.StartAndWait(), 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Nothing arrives, so the pump waits instead of spinning.
    EXPECT_LT(pumps.load(), 5);
    app.RequestStop();
    EXPECT_EQ(app.Stop(), 0);
}

TEST(AppWindowBaseTest, MinimizedApplicationPausesWhenAsked) {
    LoopApp app;
    app.SetPauseWhileMinimized(true);
    ASSERT_EQ(app.StartAndWait(), 0);
    ASSERT_TRUE(app.WaitFrames(2));
    app.Window()->SimulateMinimize(true);
    // The frame that sees the minimise message stays in the pump.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const int paused = app.frames.load();
    std::this_thread::sleep_for(std::chrono::milliseconds(60));
    EXPECT_LE(app.frames.load(), paused + 1);
    app.Window()->SimulateMinimize(false);
    EXPECT_TRUE(app.WaitFrames(3));
    app.Close();
    EXPECT_EQ(app.Stop(), 0);
}

// A main object that counts its frames and closes after a few.
class CountingMain : public CAppMainBase {
public:
    void MainLoop() override {
        while (IsRunning()) {
            if (++frames == 4) Close();
        }
    }
    int frames = 0;
};

TEST(AppWindowBaseTest, MainObjectFindsItsApplication) {
    int frames = 0;
    bool attached = false;
    RunScript([&](ScriptedApp& app) {
        CountingMain main;
        attached = CAppManager::Instance()->GetMyMain() == &main;
        main.Run();
        EXPECT_EQ(main.GetApp(), static_cast<CAppWindowPart*>(&app));
        frames = main.frames;
    });
    EXPECT_TRUE(attached);
    EXPECT_EQ(frames, 4);
}

TEST(AppWindowBaseTest, ManagerKnowsTheApplicationOnlyOnItsThread) {
    CAppWindowPart* seenInside = nullptr;
    HWND hwndInside = nullptr;
    RunScript([&](ScriptedApp& app) {
        seenInside = CAppManager::Instance()->GetMyApp();
        hwndInside = CAppManager::Instance()->GetHWnd();
        EXPECT_EQ(seenInside, static_cast<CAppWindowPart*>(&app));
        EXPECT_EQ(hwndInside, app.GetHWnd());
        // Adding the same application again from its own thread is refused.
        CAppManager::Instance()->AddApp(&app);
        EXPECT_EQ(CAppManager::Instance()->GetMyApp(), static_cast<CAppWindowPart*>(&app));
    });
    EXPECT_NE(seenInside, nullptr);
    EXPECT_NE(hwndInside, nullptr);
    EXPECT_EQ(CAppManager::Instance()->GetMyApp(), nullptr);
    EXPECT_EQ(CAppManager::Instance()->GetHWnd(), nullptr);
    Recorder stray;
    CAppManager::Instance()->AddHook(&stray);  // no window on this thread: nothing happens
    EXPECT_TRUE(stray.Seen().empty());
}

// What the drawing layer registers: the engine sees only the base.
class TestDisplay : public CAppDisplay {};

TEST(AppWindowBaseTest, ManagerKeepsTheDisplayForItsApplicationThread) {
    TestDisplay display;
    TestDisplay other;
    CAppDisplay* seenInside = nullptr;
    CAppDisplay* seenAfterRemoval = &display;
    RunScript([&](ScriptedApp&) {
        CAppManager::Instance()->Add(&display);
        seenInside = CAppManager::Instance()->GetMyDraw();
        std::thread([&] { EXPECT_EQ(CAppManager::Instance()->GetMyDraw(), nullptr); }).join();
        CAppManager::Instance()->RemoveDraw(&other);  // not this thread's display: kept
        EXPECT_EQ(CAppManager::Instance()->GetMyDraw(), &display);
        CAppManager::Instance()->RemoveDraw(&display);
        seenAfterRemoval = CAppManager::Instance()->GetMyDraw();
    });
    EXPECT_EQ(seenInside, &display);
    EXPECT_EQ(seenAfterRemoval, nullptr);

    // A thread without an application has no entry to hold a display.
    ErrorCapture errors;
    CAppManager::Instance()->Add(&display);
    EXPECT_EQ(CAppManager::Instance()->GetMyDraw(), nullptr);
    EXPECT_EQ(errors.Messages(), std::vector<std::string>{"CAppManager::Addするのに空きが無い"});
}

}  // namespace
