/*
 * Keeps the program's buffered log: each Write call turns its value into text and appends it to
 * the buffer, FlushIfFull moves the whole buffer to AppendToFile once it passes kFlushThreshold,
 * and the path is built lazily from the user's state folder. FormatAsctime assembles the asctime
 * line with FixedText rather than with library time formatting.
 */
#include "app/OperationLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "app/FixedText.h"
#include "platform/Files.h"
#include "platform/video/MessageBox.h"

namespace {

constexpr std::size_t kFormatLimit = 512;
constexpr char kOperationLogName[] = "Tobi-Rek動作ログ.txt";

}  // namespace

COperationLog& COperationLog::Instance() {
    static COperationLog log;
    return log;
}

const std::string& COperationLog::FilePath() {
    // The state folder is made whenever the path is built; the first path is the one kept.
    const std::string folder = platform::UserStateFolder();
    // An empty folder leaves the path empty, so AppendToFile drops the text; a later call may
    // still fill it.
    if (m_filePath.empty() && !folder.empty()) {
        m_filePath = platform::FromNativePath(folder + "/" + kOperationLogName);
    }
    return m_filePath;
}

void FormatAsctime(const std::tm& time, char (&text)[kAsctimeSize]) {
    static constexpr char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                            "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    FixedText out(text);
    out.Add(time.tm_wday >= 0 && time.tm_wday < 7 ? kDays[time.tm_wday] : "???").Add(' ');
    out.Add(time.tm_mon >= 0 && time.tm_mon < 12 ? kMonths[time.tm_mon] : "???");
    // The day takes width 3 with no separator before it, so its padding gives the gap after the
    // month; the clock fields are zero-padded, e.g. 1:3:52 becomes 01:03:52.
    out.AddDecimal(time.tm_mday, 3).Add(' ').AddDecimal(time.tm_hour, 2, '0').Add(':');
    out.AddDecimal(time.tm_min, 2, '0').Add(':').AddDecimal(time.tm_sec, 2, '0').Add(' ');
    out.AddDecimal(1900LL + time.tm_year).Add('\n');
}

void COperationLog::WriteTime(std::time_t time) {
    std::tm local{};
    localtime_r(&time, &local);
    char text[kAsctimeSize];
    FormatAsctime(local, text);
    WriteText(text);
}

void COperationLog::WriteNumber(int value) {
    WriteText(std::to_string(value));
}

void COperationLog::WriteText(const std::string& text) {
    m_buffer += text;
    FlushIfFull();
}

void COperationLog::WriteFormat(const char* format, ...) {
    char text[kFormatLimit + 1];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    WriteText(text);
}

void COperationLog::FlushIfFull() {
    // Strictly greater: a buffer of exactly 8192 bytes stays in memory.
    if (m_buffer.size() <= kFlushThreshold) return;
    std::string taken;
    taken.swap(m_buffer);
    AppendToFile(taken);
}

void COperationLog::AppendToFile(const std::string& text) {
    const std::string& path = FilePath();
    if (path.empty()) return;
    int error = 0;
    // Up to kOpenAttempts tries with a yield between them; any other nonzero error is retried.
    for (int attempt = 0; attempt < kOpenAttempts; ++attempt) {
        error = platform::AppendToFile(path, text.data(), text.size());
        if (error == 0) return;
        // The append has waited for its turn already: another holds the file.
        if (error == EWOULDBLOCK) break;
        std::this_thread::yield();
    }
    platform::ShowMessageBox("ディスクがいっぱいです",
                             "ディスクがいっぱいです\n" + platform::PathForPeople(path) + "\n" +
                                 platform::FileErrorText(error),
                             platform::MESSAGE_BOX_ERROR);
    // _Exit ends the process at once, without atexit handlers or stream flushing, so the taken
    // text is lost.
    std::_Exit(1);
}
