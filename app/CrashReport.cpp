#include "app/CrashReport.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/OperationLog.h"
#include "app/ShellGlobals.h"
#include "platform/Files.h"
#include "platform/video/MessageBox.h"

namespace {

constexpr int kVersion = 1570;
constexpr char kCaption[] = "続行不能";
constexpr char kAdvice[] =
    "ゲームを続行できません。\n\n・Windowsを再起動する\n・同時に起動しているソフトを減らす\n"
    "・仮想メモリの設定を変更する\n等の対策により、改善される可能性があります。";
constexpr char kRecordFileText[] = "牌譜ファイルが破損しています。\n再生することはできません。";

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
int FormatHead(char* out, std::size_t size, const char* kind) {
    char time[kAsctimeSize];
    FormatAsctime(std::time(nullptr), time);
    return std::snprintf(out, size,
                         "----------------------\n%s\nバージョン：%d%c(%s %s)\n例外発生日時：%s",
                         kind, kVersion, ' ', __DATE__, __TIME__, time);
}

void AppendDescribed(const char* kind, const char* description) {
    char report[2048];
    int length = FormatHead(report, sizeof report, kind);
    if (length < 0) return;
    const std::size_t used = std::min(static_cast<std::size_t>(length), sizeof report - 1);
    const int tail = std::snprintf(report + used, sizeof report - used, "例外コード：%s\n",
                                   description != nullptr ? description : "");
    if (tail < 0) return;
    AppendReport(report, std::min(used + static_cast<std::size_t>(tail), sizeof report - 1),
                 platform::APPEND_WAIT_BRIEFLY);
}

constexpr char kManagementKind[] = "例外を検出しました（管理系）";
constexpr char kDrawingKind[] = "例外を検出しました（描画系）";

}  // namespace

void PrepareCrashReports() {
    const std::string folder = platform::UserStateFolder();
    g_reportPathText = folder.empty() ? std::string() : folder + "/exception.txt";
    if (g_reportPathText.size() >= sizeof g_reportPath) g_reportPathText.clear();
    std::memcpy(g_reportPath, g_reportPathText.c_str(), g_reportPathText.size() + 1);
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
    char report[2048];
    int length = FormatHead(report, sizeof report, kDrawingKind);
    if (length < 0) return;
    std::size_t used = std::min(static_cast<std::size_t>(length), sizeof report - 1);
    const int tail = std::snprintf(report + used, sizeof report - used,
                                   "例外コード：%08x\n例外フラグ：%d\n例外発生アドレス：%08lx\n",
                                   static_cast<unsigned>(fault.signal), fault.code,
                                   static_cast<unsigned long>(fault.address));
    if (tail > 0) used = std::min(used + static_cast<std::size_t>(tail), sizeof report - 1);
    // The faulting process must not wait on whoever holds the file.
    AppendReport(report, used, platform::APPEND_NO_WAIT);
    // No window system call is safe here: the box's text goes to standard error.
    static const char kNotice[] =
        "[続行不能] 描画用メモリが不足しているため、ゲームを続行できません。\n";
    ssize_t ignored = write(STDERR_FILENO, kNotice, sizeof kNotice - 1);
    (void)ignored;
}
