#include "app/Entry.h"

#include <ctime>
#include <string>

#include "app/CrashReport.h"
#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "data/FilePath.h"
#include "data/ParamTable.h"
#include "data/QuestionHand.h"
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

constexpr char kBrokenFolderCaption[] = "実行できません";
constexpr char kBrokenFolderText[] =
    "Tobi-Rekゾルフェン 無料版フォルダが壊れています。\n"
    "Tobi-Rekゾルフェン 無料版をインストールしなおして下さい。";

bool DataFilesPresent(const std::string& folder) {
    for (const char* name : REQUIRED_DATA_FILES) {
        if (!platform::FileExists(folder + "\\" + name)) return false;
    }
    return true;
}

std::string ShortProblemFileText(int records) {
    return "問題ファイル " + std::string(PROBLEM_FILE_NAME) + " が壊れています（" +
           std::to_string(records) + " 問。" + std::to_string(PROBLEM_MIN_RECORDS) +
           " 問以上が必要です）。\n" + kBrokenFolderText;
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
    int exitCode = EXIT_NORMAL;
    if (!DataFilesPresent(folder)) {
        platform::ShowMessageBox(kBrokenFolderCaption, kBrokenFolderText,
                                 platform::MESSAGE_BOX_ERROR);
        exitCode = EXIT_DATA_MISSING;
    } else if (const int records = CountProblemRecords(folder + "\\" + PROBLEM_FILE_NAME);
               records < PROBLEM_MIN_RECORDS) {
        // Both pools must hold records, or a test would draw from an empty range.
        platform::ShowMessageBox(kBrokenFolderCaption, ShortProblemFileText(records),
                                 platform::MESSAGE_BOX_ERROR);
        exitCode = EXIT_DATA_BROKEN;
    } else {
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
