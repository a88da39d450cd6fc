/*
 * Routes error messages through a replaceable stream held by a singleton that is never destroyed.
 * Formatted text goes into a fixed stack buffer first. Each write copies the stream pointer under
 * the lock and writes after releasing it, so SetStream can swap streams at the same time.
 */
#include "engine/ErrorOutput.h"

#include <cstdarg>
#include <cstdio>

namespace {

constexpr size_t ERROR_TEXT_SIZE = 512;

void OutFormatted(CErrorOutput& output, const char* format, va_list args) {
    char text[ERROR_TEXT_SIZE];
    // vsnprintf cuts the text at 511 characters plus the terminator. A negative return marks a
    // formatting error, and the buffer's contents are then unreliable, so an empty message is sent
    // instead.
    int written = std::vsnprintf(text, sizeof(text), format, args);
    if (written < 0) {
        text[0] = '\0';
    }
    output.Out(static_cast<const char*>(text));
}

}  // namespace

void CErrorOutputStream::Out(const std::string& text) {
    Out(text.c_str());
}

void CErrorOutputStream::Out(int value) {
    char text[16];
    // Sixteen bytes hold any 32-bit int with its sign and terminator.
    std::snprintf(text, sizeof(text), "%d", value);
    Out(static_cast<const char*>(text));
}

void CErrorOutputStream::Out(const char*) {}

void CStandardErrorStream::Out(const char* text) {
    // One call, so that lines from several threads do not interleave.
    std::fprintf(stderr, "%s\n", text);
}

CErrorOutput::CErrorOutput() : m_stream(new CStandardErrorStream, true) {}

CErrorOutput& CErrorOutput::Instance() {
    // Never destroyed: lock destructors and other static destructors still report through it.
    static CErrorOutput* output = new CErrorOutput;
    return *output;
}

void CErrorOutput::Out(const std::string& text) {
    GetStream()->Out(text);
}

void CErrorOutput::Out(int value) {
    GetStream()->Out(value);
}

void CErrorOutput::Out(const char* text) {
    GetStream()->Out(text);
}

void CErrorOutput::ErrorOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    OutFormatted(*this, format, args);
    va_end(args);
}

void CErrorOutput::SetStream(const COwningPtr<CErrorOutputStream>& stream) {
    COwningPtr<CErrorOutputStream> replacement = stream;
    if (replacement.IsNull()) {
        // Puts the standard error stream back so that the channel never holds a null stream.
        replacement.Reset(new CStandardErrorStream, true);
    }
    CCriticalLock lock(m_lock);
    m_stream = replacement;
}

COwningPtr<CErrorOutputStream> CErrorOutput::GetStream() {
    // A copy, so that a stream replaced meanwhile lives until this message is written.
    CCriticalLock lock(m_lock);
    return m_stream;
}

void ErrorOut(const char* format, ...) {
    va_list args;
    va_start(args, format);
    OutFormatted(CErrorOutput::Instance(), format, args);
    va_end(args);
}
