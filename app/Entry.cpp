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
#include "engine/app/AppStartup.h"
#include "engine/app/InstanceActivation.h"
#include "engine/thread/ThreadRegistry.h"
#include "online/Http.h"
#include "online/SocketConnection.h"
#include "platform/CrashGuard.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/video/MessageBox.h"

namespace {

constexpr char kPlayStatsCaption[] = "成績ファイル";

void ShowPlayStatsNotice(const std::string& text) {
    platform::ShowMessageBox(kPlayStatsCaption, text, platform::MESSAGE_BOX_WARNING);
}

}  // namespace

int RunTrainer(const TrainerSettings& settings) {
    PrepareCrashReports();
    if (settings.crashGuard) platform::InstallCrashGuard(ReportFault);
    platform::InstanceLock lock;
    const bool otherRunning =
        lock.Acquire(settings.instanceName) == platform::InstanceLock::HELD_ELSEWHERE;
    CAppStartup startup;
    startup.Init(nullptr, nullptr, "", 0);
    if (otherRunning) {
        ActivateRunningInstance(settings.instanceName);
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
    const int exitCode = CheckDataFiles(folder, boxText);
    if (exitCode != EXIT_NORMAL) {
        platform::ShowMessageBox(kDataCheckCaption, boxText, platform::MESSAGE_BOX_ERROR);
    } else {
        // A statistics file that cannot be taken is told in a box, where the player sees it.
        SetPlayStatsNoticeHandler(ShowPlayStatsNotice);
        CLockedOwningPtr<CGameData> gameData(new CGameData);
        AppSettings app;
        app.observer = settings.observer;
        RunApplication(new CAppWindow(gameData, app));
    }
    startup.Shutdown();
    ShutdownSockets();
    CHttp::ShutdownAll();
    CParamTable::Clear();
    if (Shell().exitPageFlag == 0 && exitCode == EXIT_NORMAL) OpenWithShell(Shell().thanksLink);
    return exitCode;
}
