#include "app/OperationLog.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <thread>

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
    if (m_filePath.empty() && !folder.empty()) {
        m_filePath = platform::FromNativePath(folder + "/" + kOperationLogName);
    }
    return m_filePath;
}

void FormatAsctime(std::time_t time, char (&text)[kAsctimeSize]) {
    std::tm local{};
    localtime_r(&time, &local);
    if (std::strftime(text, sizeof text, "%a %b %e %H:%M:%S %Y\n", &local) == 0) text[0] = '\0';
}

void COperationLog::WriteTime(std::time_t time) {
    char text[kAsctimeSize];
    FormatAsctime(time, text);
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
    if (m_buffer.size() <= kFlushThreshold) return;
    std::string taken;
    taken.swap(m_buffer);
    AppendToFile(taken);
}

void COperationLog::AppendToFile(const std::string& text) {
    const std::string& path = FilePath();
    if (path.empty()) return;
    int error = 0;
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
    std::_Exit(1);
}
