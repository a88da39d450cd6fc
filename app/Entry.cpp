#include "app/Entry.h"

#include <ctime>
#include <string>
#include <string_view>

#include "app/CrashReport.h"
#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "data/ArchiveReader.h"
#include "data/FilePath.h"
#include "data/ParamTable.h"
#include "data/PlayStats.h"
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
#include "platform/video/SystemWindow.h"

namespace {

constexpr char kBrokenFolderCaption[] = "実行できません";
constexpr char kPlayStatsCaption[] = "成績ファイル";
constexpr char kNoDisplayText[] =
    "ウィンドウを表示する画面がありません（DISPLAY も WAYLAND_DISPLAY も設定されていません）。\n"
    "画面なしで動かすときは SDL_VIDEODRIVER=dummy を指定して下さい。";
constexpr char kAlreadyRunningText[] =
    "Tobi-Rekゾルフェン 無料版はすでに起動していますが、その画面を前に出せませんでした。\n"
    "表示中のメッセージを閉じるか、起動中のほうを終了してから、もう一度起動して下さい。";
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

// The box text for the first archive of the base folder that is damaged, empty when all three
// are whole. Each path is spelled as the readers resolve it, so the file checked is the one
// they keep open and its tables are read once.
std::string DamagedArchiveText() {
    for (const char* name : REQUIRED_DATA_FILES) {
        if (std::string_view(name) == PROBLEM_FILE_NAME) continue;
        const std::string path = ResolvePath(name);
        const char* what = nullptr;
        switch (CheckArchiveFile(path)) {
            case ARCHIVE_WHOLE:
                continue;
            case ARCHIVE_UNREADABLE:
                what = "読み出せません";
                break;
            case ARCHIVE_BAD_INDEX:
                what = "中身の目録が読めません";
                break;
            case ARCHIVE_CUT_SHORT:
                what = "途中で切れています";
                break;
        }
        return "データファイル " + std::string(name) + " が壊れています（" + what + "）。\n" +
               platform::PathForPeople(path) + "\n" + kBrokenFolderText;
    }
    return std::string();
}

void ShowPlayStatsNotice(const std::string& text) {
    platform::ShowMessageBox(kPlayStatsCaption, text, platform::MESSAGE_BOX_WARNING);
}

}  // namespace

int RunTrainer(const TrainerSettings& settings) {
    // Without a display the window would go to an in-memory one nobody sees, and the run would
    // hold the lock for ever; that is only for runs that ask for it by name.
    if (platform::FindDisplay() == platform::DISPLAY_NONE) {
        platform::ShowMessageBox(kBrokenFolderCaption, kNoDisplayText, platform::MESSAGE_BOX_ERROR);
        return EXIT_NO_DISPLAY;
    }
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
            platform::ShowMessageBox(kBrokenFolderCaption, kAlreadyRunningText,
                                     platform::MESSAGE_BOX_ERROR);
        }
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
    } else if (const std::string damaged = DamagedArchiveText(); !damaged.empty()) {
        platform::ShowMessageBox(kBrokenFolderCaption, damaged, platform::MESSAGE_BOX_ERROR);
        exitCode = EXIT_DATA_BROKEN;
    } else if (const int records = CountProblemRecords(folder + "\\" + PROBLEM_FILE_NAME);
               records < PROBLEM_MIN_RECORDS) {
        // Both pools must hold records, or a test would draw from an empty range.
        platform::ShowMessageBox(kBrokenFolderCaption, ShortProblemFileText(records),
                                 platform::MESSAGE_BOX_ERROR);
        exitCode = EXIT_DATA_BROKEN;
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
