#include "app/Entry.h"

#include <ctime>
#include <string>

#include "app/CrashReport.h"
#include "app/DataCheck.h"
#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "data/FilePath.h"
#include "data/ParamTable.h"
#include "data/PlayStats.h"
#include "draw/blit/BlendTables.h"
#include "engine/app/AppStartup.h"
#include "engine/app/InstanceActivation.h"
#include "engine/thread/ThreadRegistry.h"
#include "online/Http.h"
#include "online/SocketConnection.h"
#include "platform/CrashGuard.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/video/DisplayLoss.h"
#include "platform/video/MessageBox.h"
#include "platform/video/SystemWindow.h"

namespace {

constexpr char kPlayStatsCaption[] = "成績ファイル";
constexpr char kNoDisplayText[] =
    "ウィンドウを表示する画面がありません（DISPLAY も WAYLAND_DISPLAY も設定されていません）。\n"
    "画面なしで動かすときは SDL_VIDEODRIVER=dummy を指定して下さい。";
constexpr char kNoWindowText[] =
    "ウィンドウを作れませんでした（表示する画面に接続できません）。\n"
    "DISPLAY の設定を確かめて下さい。";
constexpr char kAlreadyRunningText[] =
    "Tobi-Rekゾルフェン 無料版はすでに起動していますが、その画面を前に出せませんでした。\n"
    "表示中のメッセージを閉じるか、起動中のほうを終了してから、もう一度起動して下さい。";

void ShowPlayStatsNotice(const std::string& text) {
    platform::ShowMessageBox(kPlayStatsCaption, text, platform::MESSAGE_BOX_WARNING);
}

// A fatal signal ends the run through the crash guard with the same code as a fatal error
// that the loop catches.
static_assert(platform::CRASH_EXIT_CODE == EXIT_FATAL_ERROR);
// The end of the display is the end of the session, whichever way the run learns of it.
static_assert(platform::DISPLAY_LOST_EXIT_CODE == EXIT_NORMAL);

}  // namespace

int RunTrainer(const TrainerSettings& settings) {
    // Without a display the window would go to an in-memory one nobody sees, and the run would
    // hold the lock for ever; that is only for runs that ask for it by name.
    if (platform::FindDisplay() == platform::DISPLAY_NONE) {
        platform::ShowMessageBox(kDataCheckCaption, kNoDisplayText, platform::MESSAGE_BOX_ERROR);
        return EXIT_NO_DISPLAY;
    }
    StartBlendTables();
    PrepareCrashReports();
    if (settings.crashGuard) platform::InstallCrashGuard(ReportFault);
    platform::InstanceLock lock;
    const bool otherRunning =
        lock.Acquire(settings.instanceName) == platform::InstanceLock::HELD_ELSEWHERE;
    CAppStartup startup;
    startup.Init(nullptr, nullptr, "", 0);
    if (otherRunning) {
        // A trainer that has no window to bring forward (it shows a box, or is stuck) would
        // leave this start ending without a word.
        if (ActivateRunningInstance(settings.instanceName) == 0) {
            platform::ShowMessageBox(kDataCheckCaption, kAlreadyRunningText,
                                     platform::MESSAGE_BOX_ERROR);
        }
        return EXIT_ALREADY_RUNNING;
    }
    ResetShellGlobals();
    Shell().mouseClickTime = static_cast<int32_t>(std::time(nullptr));

    std::string folder = settings.programFolder;
    while (!folder.empty() && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    SetBaseDirectory(folder.c_str());
    // A program run before this one in the same process left the tables emptied.
    CParamTable::Unload();
    std::string boxText;
    int exitCode = CheckDataFiles(folder, boxText);
    if (exitCode != EXIT_NORMAL) {
        platform::ShowMessageBox(kDataCheckCaption, boxText, platform::MESSAGE_BOX_ERROR);
    } else if (!platform::IsEndRequested()) {
        // An end signal that came before here ends the run as a closed window does; one that
        // comes later reaches the window as the end of the session.
        // A statistics file that cannot be taken is told in a box, where the player sees it.
        SetPlayStatsNoticeHandler(ShowPlayStatsNotice);
        CLockedOwningPtr<CGameData> gameData(new CGameData);
        AppSettings app;
        app.observer = settings.observer;
        RunApplication(new CAppWindow(gameData, app));
    }
    startup.Shutdown();
    // A display that was named but cannot be reached leaves no window to play in; one that
    // went while the window was being made is the end of the session.
    if (exitCode == EXIT_NORMAL && Shell().windowFailed != 0 && !platform::DisplayLoss::IsLost()) {
        platform::ShowMessageBox(kDataCheckCaption, kNoWindowText, platform::MESSAGE_BOX_ERROR);
        exitCode = EXIT_NO_DISPLAY;
    }
    // The loop ended under the "続行不能" box: no normal end.
    if (exitCode == EXIT_NORMAL && Shell().fatalError != 0) exitCode = EXIT_FATAL_ERROR;
    ShutdownSockets();
    CHttp::ShutdownAll();
    CParamTable::Clear();
    // Nobody would see a page opened after the end of the display (or someone else would, in
    // the next session on it).
    if (Shell().exitPageFlag == 0 && exitCode == EXIT_NORMAL && !platform::DisplayLoss::IsLost()) {
        OpenWithShell(Shell().thanksLink);
    }
    return exitCode;
}
