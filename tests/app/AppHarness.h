#pragma once

#include <time.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/Entry.h"
#include "app/GameApp.h"
#include "platform/Clock.h"
#include "platform/video/MessageBox.h"
#include "tests/platform/ScratchFolder.h"

class CButtonBase;
class CSceneManager;

// Runs the real trainer (entry, application thread, CGameApp frame loop) headless, one frame
// at a time, from a test:
//
//     AppHarness app;
//     app.Start();                     // runs the first frame
//     app.RunFrames(4);                // boot, image set, title
//     EXPECT_EQ(app.Scene(), TITLE);
//     app.Tap(DIK_RETURN);             // Enter down for a frame, up for the next
//     app.DumpFrame("title.png");
//     EXPECT_EQ(app.Finish(), 0);      // closes the window and waits for the exit code
//
// The program folder is a scratch folder with the built data files linked in, the state
// folder lies inside it, the clock is a manual one that the frame timer advances by the frame
// time (33 or 34 ms a frame, nothing sleeps), the one random generator is seeded, links are
// never opened, and every message box is recorded (and answered OK). Between frames the
// application thread waits inside the loop, so the test may read anything of it.
//
// Every wait for the trainer is bounded: a start that reaches no frame, a frame that does not
// end, or a run that was to end by itself and plays on, fails the test that waited, and the run
// is then closed; only a run that cannot be closed either ends the suite (with that message).
// The pixels in which two frames differ: "" when none, else how many and where the first is.
std::string FrameDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b);

class AppHarness : public CFrameObserver {
public:
    struct Options {
        // Data files left out of the program folder.
        std::vector<std::string> missingFiles;
        // Written as "config.ini" when not empty.
        std::string configIni;
        uint32_t seed = 1;
        std::string instanceName = "SCOREDRILL_TEST";
        // How every Yes/No question is answered.
        bool answerYes = false;
    };
    struct Box {
        std::string caption;
        std::string text;
        platform::MessageBoxIcon icon;
        bool question = false;  // a Yes/No question
    };
    // The state after each frame, for scene-switch scripts.
    struct FrameRecord {
        uint32_t frame;
        int32_t scene;  // CGameData's current scene
        int32_t mode;   // the window mode, 0 before the manager exists
        bool captionBar;
        uint32_t clockMs;
    };
    // What the renderer drew in a frame.
    struct Sprite {
        CFastPlane* plane;
        int x;
        int y;
        int angle;
        int layer;
        int kind;
        int style;
        uint32_t colour;
        int width;  // a filled rectangle's size
        int height;
    };

    AppHarness();
    explicit AppHarness(Options options);
    // Ends a run still going (closes the window) and waits for it.
    ~AppHarness() override;
    AppHarness(const AppHarness&) = delete;
    AppHarness& operator=(const AppHarness&) = delete;

    // How long one wait for the trainer may take (a start under the sanitizers on a loaded
    // machine takes a few seconds), and how many frames a run that is to end by itself may
    // play first (the quit scene closes the window within a few).
    static constexpr std::chrono::seconds kWaitLimit{60};
    static constexpr int kFramesToEnd = 300;
    // What WaitForExit and Finish give for a run that did not end as it should and was closed.
    static constexpr int kClosedByHarness = -2;

    // Starts the run and returns after its first frame, or when it ended without one.
    void Start();
    // Lets n frames run; false when the run ended first.
    bool RunFrames(int n);
    // Runs frames until done() holds after one (checked before the first too); false when
    // maxFrames ran out or the run ended first.
    bool RunUntil(const std::function<bool()>& done, int maxFrames);
    // Closes the window as its close button does, lets the run end and returns its exit code.
    int Finish();
    // Waits for a run that ends by itself; its exit code.
    int WaitForExit();
    bool IsRunning() const;

    // Input, seen by the next frame. Keys are DirectInput codes.
    void KeyDown(int key);
    void KeyUp(int key);
    // Down for one frame, up in the next (both run): a key must be seen up for a frame
    // before it can be pushed again.
    void Tap(int key);
    // A key as a keyboard layout sends it (SDL scan code and key code), down then up as Tap.
    void TapAsSent(int scancode, int keycode);
    void MoveMouse(int x, int y);
    // The left button, where the mouse was last moved to.
    void MouseButton(bool down);
    // Moves there, presses for one frame, releases in the next (both run).
    void Click(int x, int y);
    // Clicks a button's middle as a person does: the mouse comes onto the button and moves
    // across it first (a button group gives the focus to the button the mouse arrives at, and a
    // focused button waits for the mouse to move before it takes clicks).
    void ClickButton(const CButtonBase& button);
    // What the desktop sends when the session ends (SIGTERM reaches the program this way).
    void EndSession();

    // The running trainer, between frames only.
    CGameApp& App();
    CSceneManager* Manager();
    int32_t Scene();
    std::vector<Sprite> Sprites();
    // Dumps the picture the window shows (outside the window's region black) as PNG; the
    // file goes to $MJ_FRAME_DUMPS when set, else the scratch folder. Its full path.
    std::string DumpFrame(const std::string& name);
    // The picture the window shows, row by row, and its size when asked (empty, and a test
    // failure, when there is none).
    std::vector<uint32_t> FramePixels(int* width = nullptr, int* height = nullptr);

    // CPU time the application thread (the frame loop) has used, in ms; 0 before the first
    // frame. Read between frames, it times the frames alone, whatever else the program does.
    double LoopCpuMs() const;

    const std::vector<FrameRecord>& Frames() const { return m_frames; }
    const std::vector<int>& Sounds() const { return m_sounds; }
    void ClearSounds() { m_sounds.clear(); }
    std::vector<Box> Boxes();
    const ScratchFolder& Folder() const { return m_folder; }
    platform::ManualClock& Clock() { return m_clock; }

    void OnFrameEnd(CGameApp& app) override;

private:
    void Prepare();
    // Waits until the application thread parks or the run ends; true when parked. `what` names
    // the wait in the failure when it runs past kWaitLimit.
    bool WaitParked(std::unique_lock<std::mutex>& lock, const char* what);
    // A wait ran past its bound: the test fails with `what`, and the run is closed and waited
    // for once more; a run that does not end then either stops the suite.
    void EndStuckRun(std::unique_lock<std::mutex>& lock, const std::string& what);
    platform::SystemWindow* Window();

    Options m_options;
    ScratchFolder m_folder;
    platform::ManualClock m_clock{1000};
    TrainerSettings m_settings;
    std::thread m_entry;

    mutable std::mutex m_lock;
    std::condition_variable m_changed;
    CGameApp* m_app = nullptr;
    bool m_parked = false;
    bool m_ended = false;
    bool m_free = false;   // frames run without stopping (the run is being ended)
    int m_freeFrames = 0;  // frames run since then
    bool m_closedByHarness = false;
    int m_budget = 0;
    int m_exitCode = -1;
    int m_mouseX = 0;
    int m_mouseY = 0;
    std::atomic<bool> m_loopClockKnown{false};
    clockid_t m_loopClock{};

    std::vector<FrameRecord> m_frames;
    std::vector<int> m_sounds;
    std::mutex m_boxLock;
    std::vector<Box> m_boxes;
};
