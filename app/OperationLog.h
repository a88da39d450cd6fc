#pragma once

#include <ctime>
#include <string>

// The C library's asctime form of a calendar time, "Sun Sep 16 01:03:52 1973\n", written by
// hand into a caller's buffer: no allocation, no locale, no lock (the crash report writes it
// from a signal handler). A year too long for the buffer is cut.
inline constexpr std::size_t kAsctimeSize = 32;
void FormatAsctime(const std::tm& time, char (&text)[kAsctimeSize]);

// A buffered text log, "Tobi-Rek動作ログ.txt" in the user's state folder beside the other logs
// (owner-only, no link followed; never a shared temporary folder another user could prepare).
// Writers append to the buffer; past kFlushThreshold bytes the buffer is appended to the file,
// whole or not at all. The program carries it without writing to it. Application thread only.
class COperationLog {
public:
    static constexpr std::size_t kFlushThreshold = 8192;
    static constexpr int kOpenAttempts = 257;

    // The program's log.
    static COperationLog& Instance();
    COperationLog() = default;

    // A time in the C library's asctime form, a decimal number, a text, a formatted text
    // of at most 512 characters.
    void WriteTime(std::time_t time);
    void WriteNumber(int value);
    void WriteText(const std::string& text);
    void WriteFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // The file's path (program spelling), its folder made on first use; empty when the user
    // has no state folder (the text is then dropped).
    const std::string& FilePath();
    const std::string& Buffer() const { return m_buffer; }

private:
    void FlushIfFull();
    // Appends the taken text to the file; when it cannot be written after kOpenAttempts
    // tries (or once its turn on the file did not come) the "disk full" box (naming the file
    // and the cause) is shown and the process ends with exit code 1.
    void AppendToFile(const std::string& text);

    std::string m_buffer;
    std::string m_filePath;
};
