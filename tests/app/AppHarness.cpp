/*
 * Runs the trainer on its own thread and passes control between the test and the frame loop one
 * frame at a time, through one mutex and condition variable that both threads share. Prepare fills
 * the scratch program folder and sets the environment, manual clock, seed and box handlers; Start
 * launches RunTrainer and waits until OnFrameEnd parks the loop. RunFrames gives a frame budget
 * that OnFrameEnd counts down before parking again, and Finish and WaitForExit switch to free
 * running so the loop plays on to its end. Every wait is bounded by kWaitLimit, and EndStuckRun
 * closes a run that overstays, aborting the process if even that fails.
 */
#include "AppHarness.h"

#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/Button.h"
#include "app/SceneManager.h"
#include "data/IniFile.h"
#include "draw/FastDraw.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/image/PngWriter.h"
#include "platform/video/Presenter.h"

namespace {

namespace fs = std::filesystem;

// The build puts the data files beside the test programs.
fs::path BuiltDataFolder() {
    return fs::path(platform::ToNativePath(platform::ExecutableFolder()));
}

}  // namespace

AppHarness::AppHarness() : AppHarness(Options()) {}

AppHarness::AppHarness(Options options) : m_options(std::move(options)) {}

AppHarness::~AppHarness() {
    // Destroying a joinable std::thread calls std::terminate, and the thread still uses this
    // object, so a live run is closed and joined first.
    if (m_entry.joinable()) Finish();
    // The handlers capture this; they are reset so nothing calls into a destroyed harness.
    platform::SetMessageBoxHandler(nullptr);
    platform::SetQuestionBoxHandler(nullptr);
    platform::SetClock(nullptr);
    // A test that asked this run to end (as a TERM does) leaves the next run none.
    platform::ClearEndRequest();
}

void AppHarness::Prepare() {
    for (const char* name : REQUIRED_DATA_FILES) {
        bool missing = false;
        // A data file is left out when any entry of missingFiles equals its name exactly.
        for (const std::string& omitted : m_options.missingFiles) missing |= omitted == name;
        if (missing) continue;
        fs::create_symlink(BuiltDataFolder() / name, m_folder.Native() / name);
    }
    if (!m_options.configIni.empty()) m_folder.Put("config.ini", m_options.configIni);
    // The trainer's state then goes under the scratch folder rather than the user's.
    setenv("XDG_STATE_HOME", (m_folder.Native() / "state").c_str(), 1);
    setenv("SCOREDRILL_OPEN_LINKS", "0", 1);
    // Dummy SDL drivers let the run go without a display or a sound device.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Each run reads its own settings file.
    CIniFile::CloseAll();
    platform::SetClock(&m_clock);
    platform::Srand(m_options.seed);
    platform::SetMessageBoxHandler(
        [this](const std::string& caption, const std::string& text, platform::MessageBoxIcon icon) {
            // Boxes can arrive from the trainer thread while the test reads Boxes(), so they have
            // their own lock, apart from m_lock.
            std::lock_guard<std::mutex> guard(m_boxLock);
            m_boxes.push_back({caption, text, icon});
            return 0;
        });
    platform::SetQuestionBoxHandler([this](const std::string& caption, const std::string& text) {
        std::lock_guard<std::mutex> guard(m_boxLock);
        m_boxes.push_back({caption, text, platform::MESSAGE_BOX_WARNING, true});
        // Questions are recorded with question set, and the answer comes from Options.answerYes.
        return m_options.answerYes;
    });
    m_settings.programFolder = m_folder.Program();
    m_settings.instanceName = m_options.instanceName;
    m_settings.crashGuard = false;
    // With this as the observer, the frame loop calls OnFrameEnd after each frame.
    m_settings.observer = this;
}

void AppHarness::Start() {
    Prepare();
    m_entry = std::thread([this] {
        const int code = RunTrainer(m_settings);
        // The end is marked and m_app cleared under the lock, so App() cannot return the CGameApp
        // once the run is over.
        std::lock_guard<std::mutex> guard(m_lock);
        m_exitCode = code;
        m_ended = true;
        m_app = nullptr;
        m_changed.notify_all();
    });
    std::unique_lock<std::mutex> lock(m_lock);
    // m_budget is still 0, so the first frame parks at once; a run that ends before any frame also
    // ends this wait.
    WaitParked(lock, "the start reached no frame and did not end");
}

void AppHarness::OnFrameEnd(CGameApp& app) {
    // The clock is looked up once, on the application thread itself; LoopCpuMs reads it from the
    // test thread, so the flag is atomic and is set only after the clock is stored.
    if (!m_loopClockKnown.load() && pthread_getcpuclockid(pthread_self(), &m_loopClock) == 0) {
        m_loopClockKnown.store(true);
    }
    // m_frames is empty only on the first call, so the sound observer is installed once.
    if (m_frames.empty()) {
        // The effect list is loaded later, behind the title: it is given the observer then.
        app.SetSePlayObserver([this](int number, int) { m_sounds.push_back(number); });
    }
    CSceneManager* manager = nullptr;
    if (CSceneHost* host = app.GetSceneHost()) manager = host->GetManager();
    FrameRecord record;
    record.frame = app.GetFrameNumber();
    record.scene = app.GetGameData()->currentScene;
    record.mode = manager != nullptr ? manager->GetCurrentMode() : 0;
    record.captionBar = manager != nullptr && manager->GetCaptionBar() != nullptr;
    record.clockMs = app.GetPlayClockMs();
    m_frames.push_back(record);

    // m_frames and m_sounds are written without the lock; the test reads them only while the loop
    // is parked.
    std::unique_lock<std::mutex> lock(m_lock);
    m_app = &app;
    // In free mode the loop never parks; the count lets WaitForExit bound the run by kFramesToEnd.
    if (m_free) {
        ++m_freeFrames;
        m_changed.notify_all();
        return;
    }
    // RunFrames(3) sets the budget to 3: frames one and two bring it to 2 and 1 and return, and
    // frame three brings it to 0 and parks. A budget of 0 parks at once.
    if (m_budget > 0 && --m_budget > 0) return;
    m_parked = true;
    m_changed.notify_all();
    // Wakes when a new budget is given or free mode starts.
    m_changed.wait(lock, [this] { return m_budget > 0 || m_free; });
    m_parked = false;
}

double AppHarness::LoopCpuMs() const {
    timespec now{};
    // Gives 0 until the first frame has stored the clock, or if reading it fails.
    if (!m_loopClockKnown.load() || clock_gettime(m_loopClock, &now) != 0) return 0;
    return static_cast<double>(now.tv_sec) * 1000.0 + static_cast<double>(now.tv_nsec) / 1e6;
}

bool AppHarness::WaitParked(std::unique_lock<std::mutex>& lock, const char* what) {
    if (!m_changed.wait_for(lock, kWaitLimit,
                            [this] { return (m_parked && m_budget == 0) || m_ended; })) {
        EndStuckRun(lock,
                    std::string(what) + " within " + std::to_string(kWaitLimit.count()) + " s");
    }
    return !m_ended;
}

void AppHarness::EndStuckRun(std::unique_lock<std::mutex>& lock, const std::string& what) {
    ADD_FAILURE() << what << "; the harness closes the run";
    // Free mode lets a parked loop go on to its close, and the exit code becomes kClosedByHarness.
    m_closedByHarness = true;
    m_free = true;
    m_changed.notify_all();
    // As a TERM would: a start ends after its data check, a window closes. The window's close
    // button too; the event queue takes it from any thread.
    platform::RequestEnd();
    if (m_app != nullptr && m_app->GetWindowHandle() != nullptr) {
        m_app->GetWindowHandle()->SimulateCloseButton();
    }
    // A second bounded wait; it returns as soon as the run has ended.
    if (m_changed.wait_for(lock, kWaitLimit, [this] { return m_ended; })) return;
    // A thread that is stuck cannot be taken down from here, and this object cannot go while
    // it runs: the suite ends, naming the test.
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::fprintf(stderr, "%s.%s: %s, and the run did not end when closed either\n",
                 test != nullptr ? test->test_suite_name() : "?",
                 test != nullptr ? test->name() : "?", what.c_str());
    // The thread still uses this object and cannot be joined, so the process ends.
    std::abort();
}

bool AppHarness::RunFrames(int n) {
    std::unique_lock<std::mutex> lock(m_lock);
    if (m_ended) return false;
    // A count of zero or less runs no frame and reports the run as still going.
    if (n <= 0) return true;
    // The thread parks again only once the budget is used up.
    m_budget = n;
    m_changed.notify_all();
    return WaitParked(lock, "a frame did not end");
}

bool AppHarness::RunUntil(const std::function<bool()>& done, int maxFrames) {
    // With maxFrames 2: check, frame, check, frame, final check, so done() is called at most three
    // times.
    for (int i = 0; i < maxFrames; ++i) {
        if (done()) return true;
        if (!RunFrames(1)) return false;
    }
    return done();
}

int AppHarness::Finish() {
    if (IsRunning()) {
        Window()->SimulateCloseButton();
        std::lock_guard<std::mutex> guard(m_lock);
        // The free frames are counted from the close, so kFramesToEnd measures only the frames
        // played after it.
        m_freeFrames = 0;
        m_free = true;
        m_changed.notify_all();
    }
    return WaitForExit();
}

int AppHarness::WaitForExit() {
    {
        std::unique_lock<std::mutex> lock(m_lock);
        // When Finish has already gone free, its count is kept rather than reset.
        if (!m_free) m_freeFrames = 0;
        m_free = true;
        m_changed.notify_all();
        // A run that plays on is counted in frames too, so that a loaded machine does not
        // stretch the wait; time bounds a run that plays no frames.
        m_changed.wait_for(lock, kWaitLimit,
                           [this] { return m_ended || m_freeFrames > kFramesToEnd; });
        if (!m_ended) {
            EndStuckRun(lock, "the run did not end by itself within " +
                                  std::to_string(kWaitLimit.count()) + " s or " +
                                  std::to_string(kFramesToEnd) + " frames");
        }
    }
    // The thread has done its last work once it marked the end.
    if (m_entry.joinable()) m_entry.join();
    std::lock_guard<std::mutex> guard(m_lock);
    return m_closedByHarness ? kClosedByHarness : m_exitCode;
}

bool AppHarness::IsRunning() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return !m_ended && m_entry.joinable();
}

CGameApp& AppHarness::App() {
    std::lock_guard<std::mutex> guard(m_lock);
    EXPECT_NE(m_app, nullptr) << "the trainer is not between two frames";
    return *m_app;
}

platform::SystemWindow* AppHarness::Window() {
    return App().GetWindowHandle();
}

CSceneManager* AppHarness::Manager() {
    CSceneHost* host = App().GetSceneHost();
    return host != nullptr ? host->GetManager() : nullptr;
}

int32_t AppHarness::Scene() {
    return App().GetGameData()->currentScene;
}

void AppHarness::KeyDown(int key) {
    Window()->SimulateKey(static_cast<unsigned>(key), true);
}

void AppHarness::KeyUp(int key) {
    Window()->SimulateKey(static_cast<unsigned>(key), false);
}

void AppHarness::Tap(int key) {
    KeyDown(key);
    // If the run ended after the key went down, the key is never released.
    if (!RunFrames(1)) return;
    KeyUp(key);
    RunFrames(1);
}

void AppHarness::TapAsSent(int scancode, int keycode) {
    Window()->SimulateKeyEvent({scancode, keycode}, true);
    if (!RunFrames(1)) return;
    Window()->SimulateKeyEvent({scancode, keycode}, false);
    RunFrames(1);
}

void AppHarness::MoveMouse(int x, int y) {
    m_mouseX = x;
    m_mouseY = y;
    Window()->SimulateMouseMove(x, y);
}

void AppHarness::MouseButton(bool down) {
    Window()->SimulateMouseButton(true, down, m_mouseX, m_mouseY);
}

void AppHarness::Click(int x, int y) {
    MoveMouse(x, y);
    MouseButton(true);
    if (!RunFrames(1)) return;
    MouseButton(false);
    RunFrames(1);
}

void AppHarness::ClickButton(const CButtonBase& button) {
    // A button at x 400 with width 100 gives a middle x of 450; the mouse first comes to 442, so
    // the next step is a move across the button.
    const int x = button.GetX() + button.GetWidth() / 2;
    const int y = button.GetY() + button.GetHeight() / 2;
    MoveMouse(x - 8, y);
    if (!RunFrames(1)) return;
    MoveMouse(x, y);
    if (!RunFrames(1)) return;
    Click(x, y);
}

void AppHarness::EndSession() {
    Window()->SimulateSessionEnd();
}

std::vector<AppHarness::Sprite> AppHarness::Sprites() {
    std::vector<Sprite> sprites;
    for (const CDrawItem& item : App().GetSpriteRenderer().GetItems()) {
        sprites.push_back({item.plane, item.x, item.y, item.angle, item.layer, item.kind,
                           item.style, item.colour, item.width, item.height});
    }
    return sprites;
}

std::string FrameDifferences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b) {
    // Vectors of different lengths are reported without comparing any pixels.
    if (a.size() != b.size()) return "frames of different sizes";
    size_t count = 0;
    size_t first = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        // Only the first difference sets first; every difference is counted.
        if (a[i] != b[i] && count++ == 0) first = i;
    }
    if (count == 0) return std::string();
    const size_t width = CGameApp::kScreenWidth;
    // The index is taken row by row: with a width of 800, index 1605 is (5, 2).
    return std::to_string(count) + " pixels, the first at (" + std::to_string(first % width) +
           ", " + std::to_string(first / width) + ")";
}

std::vector<uint32_t> AppHarness::FramePixels(int* width, int* height) {
    std::vector<uint32_t> pixels;
    int w = 0;
    int h = 0;
    platform::Presenter* presenter = App().GetDraw()->GetPresenter();
    if (presenter == nullptr || !presenter->ReadFrame(pixels, w, h)) {
        ADD_FAILURE() << "no frame to read";
        pixels.clear();
    }
    if (width != nullptr) *width = w;
    if (height != nullptr) *height = h;
    return pixels;
}

std::string AppHarness::DumpFrame(const std::string& name) {
    int width = 0;
    int height = 0;
    const std::vector<uint32_t> pixels = FramePixels(&width, &height);
    // When no frame can be read, nothing is written and the empty path is returned.
    if (pixels.empty()) return std::string();
    const char* folder = std::getenv("MJ_FRAME_DUMPS");
    // MJ_FRAME_DUMPS is used only when it is set and not empty.
    const fs::path path =
        (folder != nullptr && folder[0] != '\0' ? fs::path(folder) : m_folder.Native()) / name;
    if (!platform::WritePng(path.string(), pixels.data(), width, height, false)) {
        ADD_FAILURE() << "cannot write " << path;
    }
    return path.string();
}

std::vector<AppHarness::Box> AppHarness::Boxes() {
    std::lock_guard<std::mutex> guard(m_boxLock);
    // A copy is returned under the lock, since boxes may still arrive from the trainer thread.
    return m_boxes;
}
