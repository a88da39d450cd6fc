#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

// What the exception guard keeps of the last fault it caught.
struct ExceptionRecord {
    int kind = 0;                // EXCEPTION_LANGUAGE, or the number of a fatal signal
    int code = 0;                // the signal's detail code; 0 for a language exception
    std::uintptr_t address = 0;  // the faulting address; 0 when there is none
    char text[64] = {};          // the exception's text, cut to fit and NUL-ended
};

inline constexpr int EXCEPTION_LANGUAGE = 0;
// SaveExceptionInfo's answer: the guard handles the fault.
inline constexpr int EXCEPTION_EXECUTE_HANDLER = 1;
inline constexpr std::size_t kExceptionContextBytes = 1024;

// The last caught fault and the processor context it came with (zeros when none came).
extern ExceptionRecord LastExceptionRecord;
extern unsigned char LastExceptionContext[kExceptionContextBytes];

// The guard's filter: copies the record and up to kExceptionContextBytes of the context into
// the two buffers above and answers EXCEPTION_EXECUTE_HANDLER. It only copies bytes, so a
// handler of fatal signals may call it too.
int SaveExceptionInfo(const ExceptionRecord& record, const void* context, std::size_t contextSize);

// SaveExceptionInfo for a language exception with its text.
void SaveLanguageException(const char* text);

// Runs `call` under the guard: an exception it throws is kept by SaveExceptionInfo and goes
// no further. True when the call ended normally.
template <typename Call>
bool RunGuarded(Call&& call) {
    try {
        call();
        return true;
    } catch (const std::exception& error) {
        SaveLanguageException(error.what());
    } catch (...) {
        SaveLanguageException("");
    }
    return false;
}

// Starts a program and lets it run on unobserved. With a folder the program is the file
// folder + '\' + program (a '\' already at the folder's end is not doubled); without one a
// bare program name is looked up in $PATH. The arguments text is split into the child's
// arguments as a command line is split for a program's main (SplitCommandLine); no shell
// sees it. The child's process id, or 0 when it could not be started.
int LaunchProcess(const std::string& folder, const std::string& program,
                  const std::string& arguments);

// Splits a command line: blanks separate arguments; double quotes group blanks into one and
// are dropped; 2n backslashes before a quote give n backslashes, 2n + 1 give n and a literal
// quote; other backslashes are literal.
std::vector<std::string> SplitCommandLine(const std::string& text);
