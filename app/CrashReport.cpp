#include "app/CrashReport.h"

#include <unistd.h>

#include <cstring>
#include <ctime>

#include "app/FixedText.h"
#include "app/OperationLog.h"
#include "app/ShellGlobals.h"
#include "platform/Files.h"
#include "platform/LocalTime.h"
#include "platform/video/MessageBox.h"

namespace {

constexpr char kCaption[] = "続行不能";
constexpr char kAdvice[] =
    "ゲームを続行できません。\n\n・Windowsを再起動する\n・同時に起動しているソフトを減らす\n"
    "・仮想メモリの設定を変更する\n等の対策により、改善される可能性があります。";
constexpr char kRecordFileText[] = "牌譜ファイルが破損しています。\n再生することはできません。";
constexpr char kManagementKind[] = "例外を検出しました（管理系）";
constexpr char kDrawingKind[] = "例外を検出しました（描画系）";
constexpr char kVersionLine[] = "バージョン：1570 (" __DATE__ " " __TIME__ ")\n";
constexpr std::size_t kReportSize = 2048;

// Written once before any thread runs; read by the fault handler.
char g_reportPath[4096] = "";
std::string g_reportPathText;

// Safe in a signal handler under APPEND_NO_WAIT. A report that does not get its turn on the
// file is dropped: the box still follows.
void AppendReport(const char* text, std::size_t length, platform::AppendWait wait) {
    if (g_reportPath[0] == '\0') return;
    platform::AppendToNativeFile(g_reportPath, text, length, wait);
}

// The report's head: the dash line, the kind, the version line and the time line.
void AddHead(FixedText& report, const char* kind, const std::tm& local) {
    char time[kAsctimeSize];
    FormatAsctime(local, time);
    report.Add("----------------------\n").Add(kind).Add('\n').Add(kVersionLine);
    report.Add("例外発生日時：").Add(time);
}

void AppendDescribed(const char* kind, const char* description) {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[kReportSize];
    FixedText report(text);
    AddHead(report, kind, local);
    report.Add("例外コード：").Add(description != nullptr ? description : "").Add('\n');
    AppendReport(text, report.Size(), platform::APPEND_WAIT_BRIEFLY);
}

}  // namespace

void PrepareCrashReports() {
    const std::string folder = platform::UserStateFolder();
    g_reportPathText = folder.empty() ? std::string() : folder + "/exception.txt";
    if (g_reportPathText.size() >= sizeof g_reportPath) g_reportPathText.clear();
    std::memcpy(g_reportPath, g_reportPathText.c_str(), g_reportPathText.size() + 1);
    platform::PrepareLocalTime(std::time(nullptr));
}

void KeepCrashReportClockAhead() {
    platform::KeepLocalTimeAhead(std::time(nullptr));
}

const std::string& CrashReportPath() {
    return g_reportPathText;
}

std::string OutOfMemoryBoxText() {
    if (Shell().recordFileFlag != 0) return kRecordFileText;
    return std::string("管理用メモリが不足しているため、\n") + kAdvice;
}

std::string FaultBoxText() {
    if (Shell().recordFileFlag != 0) return kRecordFileText;
    return std::string("描画用メモリが不足しているため、\n") + kAdvice;
}

void ReportOutOfMemory(const char* description) {
    Shell().exitPageFlag = 1;
    Shell().fatalError = 1;
    AppendDescribed(kManagementKind, description);
    platform::ShowMessageBox(kCaption, OutOfMemoryBoxText(), platform::MESSAGE_BOX_ERROR);
}

void ReportException(const char* description) {
    Shell().exitPageFlag = 1;
    Shell().fatalError = 1;
    AppendDescribed(kDrawingKind, description);
    platform::ShowMessageBox(kCaption, FaultBoxText(), platform::MESSAGE_BOX_ERROR);
}

void ReportFault(const platform::FaultInfo& fault) {
    Shell().exitPageFlag = 1;
    // Neither localtime_r (the C library's time-zone lock) nor the allocator: the zone's
    // readings were taken at the start and are kept ahead by the frame loop.
    std::tm local{};
    platform::LocalTimeOf(std::time(nullptr), local);
    char text[kReportSize];
    FixedText report(text);
    AddHead(report, kDrawingKind, local);
    report.Add("例外コード：").AddHex(static_cast<unsigned>(fault.signal), 8).Add('\n');
    report.Add("例外フラグ：").AddDecimal(fault.code).Add('\n');
    report.Add("例外発生アドレス：").AddHex(fault.address, 8).Add('\n');
    // The faulting process must not wait on whoever holds the file.
    AppendReport(text, report.Size(), platform::APPEND_NO_WAIT);
    // No window system call is safe here: the box's text goes to standard error.
    static const char kNotice[] =
        "[続行不能] 描画用メモリが不足しているため、ゲームを続行できません。\n";
    ssize_t ignored = write(STDERR_FILENO, kNotice, sizeof kNotice - 1);
    (void)ignored;
}
