#pragma once

#include <string>

#include "engine/Lock.h"
#include "engine/OwningPtr.h"

// Where error messages go. The base forwards the string and number forms to Out(const char*),
// which does nothing.
class CErrorOutputStream {
public:
    virtual void Out(const std::string& text);
    virtual void Out(int value);
    virtual void Out(const char* text);
    virtual ~CErrorOutputStream() = default;
};

// Discards everything.
class CNullOutputStream : public CErrorOutputStream {
public:
    void Out(const std::string&) override {}
    void Out(int) override {}
    void Out(const char*) override {}
};

// Writes each message as one line to the standard error stream: the stream the program runs
// with, so that a refused file or a failed save is never silent.
class CStandardErrorStream : public CErrorOutputStream {
public:
    using CErrorOutputStream::Out;
    void Out(const char* text) override;
};

// The process-wide error channel. Safe to use from any thread, during static initialisation
// and during static destruction.
class CErrorOutput {
public:
    CErrorOutput();
    virtual ~CErrorOutput() = default;

    static CErrorOutput& Instance();

    virtual void Out(const std::string& text);
    virtual void Out(int value);
    virtual void Out(const char* text);
    // printf formatting into 511 characters; a longer text is cut there.
    virtual void ErrorOut(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // Installs another stream (a null pointer puts the standard error stream back).
    void SetStream(const COwningPtr<CErrorOutputStream>& stream);
    COwningPtr<CErrorOutputStream> GetStream();

private:
    CCriticalSection m_lock;
    COwningPtr<CErrorOutputStream> m_stream;
};

// Formats a message and hands it to the current stream of the error output.
void ErrorOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
