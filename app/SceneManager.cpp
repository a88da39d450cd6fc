/*
 * Turns scene numbers on the game data's request queue into scenes. Step, at the end of a frame's
 * logic, queues the start scene while none is open, handles quit requests and kills the open scene
 * once another waits. SwitchScene, at the next frame's start, looks the front number up in the
 * scene table, reshapes the window, updates the caption bar and opens the new task. CSceneHost
 * creates the manager and drives both calls.
 */
#include "app/SceneManager.h"

#include <cstdio>
#include <ctime>
#include <optional>
#include <vector>

#include "app/BootScene.h"
#include "app/CaptionBarScene.h"
#include "app/GameApp.h"
#include "app/GameData.h"
#include "app/MenuLauncherScene.h"
#include "app/ScreenRegistry.h"
#include "app/ShellGlobals.h"
#include "data/DealRecord.h"
#include "data/RecordCodec.h"
#include "draw/FastDraw.h"
#include "engine/app/IMEControl.h"
#include "platform/Files.h"

namespace {

// What the scene table does for a number besides choosing the window mode.
enum SceneEffect : unsigned {
    // Bits combine in a row; OpenScene applies the record-path, record-file, table-play and drop
    // bits in that order, while SwitchScene reads NOT_RECORDED and CLOSES_WINDOW itself.
    CLEARS_RECORD_PATH = 1u << 0,
    CLEARS_TABLE_PLAY = 1u << 1,
    SETS_TABLE_PLAY = 1u << 2,
    SETS_DROP = 1u << 3,
    NOT_RECORDED = 1u << 4,
    READS_RECORD_FILE = 1u << 5,
    CLOSES_WINDOW = 1u << 6,
};

enum SceneTask {
    NO_TASK,
    BOOT_TASK,
    LAUNCHER_AT_MENU,
    LAUNCHER_AT_INTRO,
    SCREEN_TASK,
};

struct SceneRow {
    int32_t mode;  // 0: unchanged
    unsigned effects;
    SceneTask task;
    ScreenKind screen;
    int argument;
};

// A request for this number while it is already the current scene neither closes the scene in Step
// nor reopens it; SwitchScene just pops it.
constexpr int32_t kNeverReopened = 10;
constexpr uint32_t kRecordFileLimit = 4096;
constexpr int kRecordMessageKind = 2;
constexpr int kRecordVersion = 67106;
// While the drop flag is set, Step strips leading 19s and then leading 27s from the queue: [19,
// 19, 27, 5] becomes [5], but [27, 19] keeps its 19.
constexpr int kDropA = 19;
constexpr int kDropB = 27;
// The other two scenes in the title's rounded window; the switch builds the player cards on
// these and the title.
constexpr int32_t kRoundedTitle = 8;
constexpr int32_t kExitPage = 26;

// Rows 1..30; numbers outside leave the mode and clear the table-play flag.
// clang-format off
constexpr SceneRow kSceneTable[kSceneLast + 1] = {
    /*  0 */ {0, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /*  1 */ {WINDOW_NO_REGION, READS_RECORD_FILE | CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /*  2 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /*  3 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /*  4 */ {WINDOW_BOOT, CLEARS_RECORD_PATH | CLEARS_TABLE_PLAY, BOOT_TASK, SCREEN_TITLE, 0},
    /*  5 */ {WINDOW_ROUNDED, CLEARS_RECORD_PATH | CLEARS_TABLE_PLAY, SCREEN_TASK, SCREEN_TITLE, 0},
    /*  6 */ {WINDOW_CAPTIONED, CLEARS_RECORD_PATH, LAUNCHER_AT_MENU, SCREEN_TITLE, 0},
    /*  7 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, SCREEN_TASK, SCREEN_OPTIONS, 0},
    /*  8 */ {WINDOW_ROUNDED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /*  9 */ {WINDOW_CAPTIONED, CLEARS_RECORD_PATH, LAUNCHER_AT_INTRO, SCREEN_TITLE, 0},
    /* 10 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 11 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 12 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 13 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 14 */ {WINDOW_CAPTIONED, SETS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 15 */ {WINDOW_CAPTIONED, SETS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 16 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 17 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 18 */ {WINDOW_CAPTIONED, 0, NO_TASK, SCREEN_TITLE, 0},
    /* 19 */ {WINDOW_CAPTIONED, SETS_DROP | SETS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 20 */ {0, 0, SCREEN_TASK, SCREEN_QUESTIONS, 0},
    /* 21 */ {0, 0, SCREEN_TASK, SCREEN_QUESTIONS, 1},
    /* 22 */ {0, 0, SCREEN_TASK, SCREEN_CALCULATOR, 0},
    /* 23 */ {WINDOW_CAPTIONED, 0, SCREEN_TASK, SCREEN_TEST_RESULTS, 0},
    /* 24 */ {WINDOW_CAPTIONED, 0, SCREEN_TASK, SCREEN_RECORDS, 0},
    /* 25 */ {WINDOW_CAPTIONED, CLEARS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 26 */ {WINDOW_ROUNDED, NOT_RECORDED, NO_TASK, SCREEN_TITLE, 0},
    /* 27 */ {WINDOW_CAPTIONED, SETS_DROP | SETS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 28 */ {WINDOW_CAPTIONED, SETS_TABLE_PLAY, NO_TASK, SCREEN_TITLE, 0},
    /* 29 */ {0, CLOSES_WINDOW, NO_TASK, SCREEN_TITLE, 0},
    /* 30 */ {0, CLOSES_WINDOW, NO_TASK, SCREEN_TITLE, 0},
};
// clang-format on

const SceneRow& RowOf(int32_t scene) {
    const bool inTable = scene >= kSceneFirst && scene <= kSceneLast;
    return kSceneTable[inTable ? scene : 0];
}

// The caption bar's banner hides on these scenes; the drag strip is wide on the second set
// and narrow on the third (20..22 and numbers outside leave it).
bool HidesBanner(int32_t scene) {
    return scene == TITLE || scene == BOOT || scene == MENU || scene == MENU_WITH_INTRO;
}
bool WidensDrag(int32_t scene) {
    return scene == MENU_WITH_INTRO || scene == 10 || scene == 25;
}
bool NarrowsDrag(int32_t scene) {
    return (scene >= 1 && scene <= 8) || (scene >= 11 && scene <= 19) || scene == TEST_RESULTS ||
           scene == RECORDS || (scene >= 26 && scene <= 30);
}

std::optional<platform::WindowRegion> RegionFor(WindowMode mode) {
    platform::WindowRegion region;
    switch (mode) {
        case WINDOW_ROUNDED:
            region.kind = platform::WindowRegion::ROUNDED;
            // A centred 784x528 rounded rectangle, 120 pixels from each edge of the 1024x768
            // window (1024 - 904 = 120, 768 - 648 = 120).
            region.left = 120;
            region.top = 120;
            region.right = 904;
            region.bottom = 648;
            region.ellipseWidth = 64;
            region.ellipseHeight = 64;
            return region;
        case WINDOW_CAPTIONED:
            region.kind = platform::WindowRegion::RECTANGLE;
            region.right = 1024;
            region.bottom = 768;
            return region;
        default:
            return std::nullopt;
    }
}

uint32_t g_eventNumber = 0;

}  // namespace

void FormatRecordMessage(std::string& text, int32_t value) {
    ++g_eventNumber;
    int ints = 0;
    int bytes = 0;
    RecordCodec::KindCounts(kRecordMessageKind, &ints, &bytes);
    // One spare element each keeps data() pointing at real zeroed storage even when the kind has
    // no ints or bytes.
    const std::vector<int32_t> noInts(static_cast<size_t>(ints) + 1, 0);
    const std::vector<uint8_t> noBytes(static_cast<size_t>(bytes) + 1, 0);
    // Room for the header, the encoded ints and bytes as RecordCodec measures them, and the
    // terminator.
    std::vector<char> out(static_cast<size_t>(RecordCodec::kHeaderLength) +
                          static_cast<size_t>(RecordCodec::IntsTextLength(ints)) +
                          static_cast<size_t>(RecordCodec::BytesTextLength(bytes)) + 1);
    RecordCodec::EncodeEventMessage(
        out.data(), kRecordMessageKind, value, static_cast<int>(std::time(nullptr)), kRecordVersion,
        static_cast<int>(g_eventNumber), noInts.data(), noBytes.data(), "");
    text += out.data();
}

void RequestScene(CGameApp* application, int32_t scene) {
    CLockedOwningPtr<CGameData> data = application->GetGameData();
    data->ScreenRequestQueue.push_back(scene);
}

CSceneManager::CSceneManager(CGameApp* application)
    : m_application(application), m_gameData(application->GetGameData()) {}

CSceneManager::~CSceneManager() {
    ReleasePlayerCards();
}

void CSceneManager::SwitchScene(CSceneHost* host) {
    ++Shell().frameCounter;
    CGameData& data = *m_gameData.Get();
    std::deque<int32_t>& queue = data.ScreenRequestQueue;
    // An empty queue reads as 0; a 0 at the front is popped and nothing else happens this frame.
    const int32_t front = queue.empty() ? 0 : queue.front();
    if (front == 0) {
        if (!queue.empty()) queue.pop_front();
        return;
    }
    if (front == kNeverReopened && data.currentScene == kNeverReopened) {
        queue.pop_front();
        return;
    }
    // While a scene is still open the request stays queued, unpopped, until Step has closed that
    // scene.
    if (m_sceneTask != nullptr) return;

    const SceneRow& row = RowOf(front);
    // Rows with mode 0 (20, 21, 22, 29, 30) keep the last requested mode, so 20 after 24 stays
    // captioned.
    if (row.mode != 0) m_requestedMode = static_cast<WindowMode>(row.mode);
    if (m_requestedMode != m_currentMode) EnterMode(host, m_requestedMode);
    if (m_captionBar != nullptr) {
        // The banner is set on every switch; the drag width changes only for numbers in its two
        // sets.
        m_captionBar->SetBannerShown(!HidesBanner(front));
        if (WidensDrag(front)) m_captionBar->SetWideDrag(true);
        if (NarrowsDrag(front)) m_captionBar->SetWideDrag(false);
    }
    // Restores only a stored snapshot and then clears the mark, so a second 28 leaves the table
    // alone.
    if (front == RESTORE_SNAPSHOT && data.snapshotStored != 0) {
        CopyTableState(GlobalTableState(), data.snapshot);
        data.snapshotStored = 0;
    }
    if (front == TITLE || front == kRoundedTitle || front == kExitPage) BuildPlayerCards();
    // Both quit numbers are recorded as QUIT; the NOT_RECORDED row 26 leaves currentScene as it
    // was.
    if (front == QUIT || front == QUIT_ABORT) {
        data.currentScene = QUIT;
    } else if ((row.effects & NOT_RECORDED) == 0) {
        data.currentScene = front;
    }

    // NO_TASK rows yield null: nothing is attached, so the next Step queues the start scene again.
    CTaskObject* task = OpenScene(front, data);
    if (task != nullptr) m_sceneTask = CTaskObject::AttachTo(host, task);
    if (!queue.empty() && queue.front() == front) queue.pop_front();
    data.quitRequest = 0;
    if ((row.effects & CLOSES_WINDOW) != 0) m_application->SendCloseMessage();
}

void CSceneManager::EnterMode(CSceneHost* host, WindowMode mode) {
    m_currentMode = mode;
    if (mode == WINDOW_ROUNDED && m_captionBar != nullptr) {
        m_captionBar->Kill();
        m_captionBar = nullptr;
    }
    if (mode == WINDOW_CAPTIONED) {
        if (m_captionBar == nullptr) {
            m_captionBar = CTaskObject::AttachTo(host, new CCaptionBarScene);
        }
        CIMEControl::Instance()->Disable();
    }
    if (mode != WINDOW_BOOT) m_application->ShowWindowWithRegion(RegionFor(mode));
}

CTaskObject* CSceneManager::OpenScene(int32_t front, CGameData& data) {
    const SceneRow& row = RowOf(front);
    // Effects run before the task is made, so its constructor sees the new path, table state and
    // flags.
    if ((row.effects & CLEARS_RECORD_PATH) != 0) m_application->ClearRecordFilePath();
    if ((row.effects & READS_RECORD_FILE) != 0) ReadRecordFile();
    if ((row.effects & CLEARS_TABLE_PLAY) != 0) data.tablePlay = 0;
    if ((row.effects & SETS_TABLE_PLAY) != 0) data.tablePlay = 1;
    if ((row.effects & SETS_DROP) != 0) data.dropFlag = 1;
    switch (row.task) {
        case BOOT_TASK:
            return new CBootScene;
        case LAUNCHER_AT_MENU:
            return new CMenuLauncherScene(CMenuLauncherScene::STEP_MENU);
        case LAUNCHER_AT_INTRO:
            return new CMenuLauncherScene(CMenuLauncherScene::STEP_INTRO);
        case SCREEN_TASK:
            return CreateScreen(row.screen, row.argument);
        case NO_TASK:
            break;
    }
    return nullptr;
}

void CSceneManager::ReadRecordFile() {
    const std::string& path = m_application->GetRecordFilePath();
    std::string record;
    // A file that cannot be opened leaves the table state unchanged, but the file name below is
    // still set.
    if (std::FILE* file = platform::OpenStream(path, "rb")) {
        // Reads at most kRecordFileLimit bytes, then shrinks to the count read; a longer file is
        // cut.
        record.resize(kRecordFileLimit);
        record.resize(std::fread(record.data(), 1, record.size(), file));
        std::fclose(file);
        DecodeDealRecord(GlobalTableState(), record, true, true);
    }
    // Only a backslash separates: "dir\game.rec" gives "game.rec", while a path with none gives an
    // empty name.
    const size_t separator = path.find_last_of('\\');
    Shell().recordFileName = separator == std::string::npos ? "" : path.substr(separator + 1);
}

void CSceneManager::Step() {
    CGameData& data = *m_gameData.Get();
    const bool quitRequested = data.quitRequest != 0;
    data.quitRequest = 0;
    const bool tablePlay = data.tablePlay != 0;
    std::deque<int32_t>& queue = data.ScreenRequestQueue;
    if (data.dropFlag != 0) {
        while (!queue.empty() && queue.front() == kDropA) queue.pop_front();
        while (!queue.empty() && queue.front() == kDropB) queue.pop_front();
    }
    if (m_sceneTask == nullptr) {
        // While no scene is open every Step queues a start request: the record-file scene (1) when
        // a path is set, else boot (4).
        queue.push_back(m_application->GetRecordFilePath().empty() ? BOOT : RECORD_FILE);
    }
    if (quitRequested) {
        Shell().exitPageFlag = 1;
        queue.push_back(26);
    }
    const int32_t front = queue.empty() ? 0 : queue.front();
    // Nothing is closed without a request or without an open scene.
    if (front == 0 || m_sceneTask == nullptr) return;
    // The quit event is written only in table play with an empty record list; clearing table play
    // keeps it from being written twice.
    if (front == QUIT && tablePlay && GameRecordList().empty()) {
        FormatRecordMessage(data.recordText, data.eventValue);
        data.tablePlay = 0;
    }
    if (front == kNeverReopened && data.currentScene == kNeverReopened) return;
    m_sceneTask->Kill();
    m_sceneTask = nullptr;
}

CSceneHost::~CSceneHost() {
    delete m_manager;
}

void CSceneHost::CreateManager() {
    if (GetOwner() != nullptr) m_manager = new CSceneManager(GetOwner());
}

void CSceneHost::PreUpdate() {
    if (m_manager != nullptr) {
        // In the first frame the manager is made here instead, so its first switch comes a frame
        // later, after Step has queued the start scene.
        m_manager->SwitchScene(this);
    } else {
        CreateManager();
    }
}

void CSceneHost::Update() {
    if (m_manager != nullptr) {
        m_manager->Step();
    } else {
        CreateManager();
    }
}

void CSceneHost::PreDraw() {
    ShellGlobals& shell = Shell();
    // A forced hand skips the hover read, so pointerOverButton is not cleared and m_hovered keeps
    // its last value.
    if (shell.forcedHand != 0) {
        SetScreenCursor(SCREEN_CURSOR_HAND);
        return;
    }
    m_hovered = shell.pointerOverButton;
    SetScreenCursor(m_hovered != 0 ? SCREEN_CURSOR_HAND : SCREEN_CURSOR_NONE);
    // Cleared once read, so buttons must set it again every frame for the hand to stay.
    shell.pointerOverButton = 0;
}
