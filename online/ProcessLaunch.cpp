/*
 * Keeps the last caught fault in two global buffers, splits a command-line text into arguments,
 * and starts child programs. SaveExceptionInfo copies a fault's record and context into the
 * buffers, and SaveLanguageException routes a thrown exception's text through it. LaunchProcess
 * first collects the children that have ended, then starts the new one under RunGuarded, so an
 * exception from starting it lands in those buffers, not in the caller. Each started id is
 * remembered until a later launch finds it ended.
 */
#include "online/ProcessLaunch.h"

#include <algorithm>
#include <cstring>

#include "platform/Files.h"
#include "platform/Process.h"

ExceptionRecord LastExceptionRecord;
unsigned char LastExceptionContext[kExceptionContextBytes];

int SaveExceptionInfo(const ExceptionRecord& record, const void* context, std::size_t contextSize) {
    std::memcpy(&LastExceptionRecord, &record, sizeof record);
    // The copy includes the caller's text, which need not end in a NUL; forcing the last byte
    // keeps it ended.
    LastExceptionRecord.text[sizeof LastExceptionRecord.text - 1] = '\0';
    const std::size_t copied =
        context != nullptr ? std::min(contextSize, kExceptionContextBytes) : 0;
    if (copied > 0) {
        std::memcpy(LastExceptionContext, context, copied);
    }
    // The tail past what was copied is zeroed, so no bytes of an earlier fault's context remain;
    // with a 300-byte context, bytes 300 to 1023 become zero.
    std::memset(LastExceptionContext + copied, 0, kExceptionContextBytes - copied);
    return EXCEPTION_EXECUTE_HANDLER;
}

void SaveLanguageException(const char* text) {
    ExceptionRecord record;
    record.kind = EXCEPTION_LANGUAGE;
    // Copying at most one byte less than the buffer leaves its zero-initialised last byte as the
    // NUL.
    std::strncpy(record.text, text != nullptr ? text : "", sizeof record.text - 1);
    SaveExceptionInfo(record, nullptr, 0);
}

std::vector<std::string> SplitCommandLine(const std::string& text) {
    std::vector<std::string> arguments;
    std::string current;
    bool inArgument = false;
    bool quoted = false;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == '\\') {
            std::size_t slashes = 0;
            while (i < text.size() && text[i] == '\\') {
                ++slashes;
                ++i;
            }
            // A backslash run is only special before a quote: three backslashes then a quote give
            // one backslash and a literal quote; two give one backslash, and the quote is left for
            // the next pass to toggle quoting.
            if (i < text.size() && text[i] == '"') {
                current.append(slashes / 2, '\\');
                if (slashes % 2 == 1) {
                    current.push_back('"');
                    ++i;
                }
            } else {
                current.append(slashes, '\\');
            }
            inArgument = true;
            continue;
        }
        if (c == '"') {
            // Setting inArgument here makes "" yield an empty argument rather than nothing.
            quoted = !quoted;
            inArgument = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inArgument) {
                arguments.push_back(current);
                current.clear();
                inArgument = false;
            }
        } else {
            current.push_back(c);
            inArgument = true;
        }
        ++i;
    }
    // An unclosed quote still yields the text gathered so far as the last argument.
    if (inArgument) {
        arguments.push_back(current);
    }
    return arguments;
}

namespace {

// The children started so far and not yet collected; each launch collects those that ended.
std::vector<int>& LaunchedChildren() {
    static std::vector<int> children;
    return children;
}

int StartChild(const std::string& folder, const std::string& program,
               const std::string& arguments) {
    std::vector<std::string> argv = SplitCommandLine(arguments);
    argv.insert(argv.begin(), program);
    if (!folder.empty()) {
        const bool ended = folder.back() == '\\' || folder.back() == '/';
        const std::string path = platform::ToNativePath(folder + (ended ? "" : "\\") + program);
        // An empty native path means the path could not be converted; 0 is returned and nothing is
        // started.
        return path.empty() ? 0 : platform::StartProcess(path, argv, platform::PROGRAM_AT_PATH);
    }
    // A program name holding a slash is taken as a path, not looked up on the search path.
    if (program.find_first_of("\\/") != std::string::npos) {
        const std::string path = platform::ToNativePath(program);
        return path.empty() ? 0 : platform::StartProcess(path, argv, platform::PROGRAM_AT_PATH);
    }
    return platform::StartProcess(program, argv, platform::PROGRAM_ON_SEARCH);
}

}  // namespace

int LaunchProcess(const std::string& folder, const std::string& program,
                  const std::string& arguments) {
    std::vector<int>& children = LaunchedChildren();
    // Ended children are collected before the new one is added, so the list holds only those not
    // yet collected.
    std::erase_if(children, [](int id) { return platform::ReapProcess(id); });
    int id = 0;
    // If StartChild throws, the guard records it, id stays 0 and nothing is added to the list.
    RunGuarded([&] {
        id = StartChild(folder, program, arguments);
        if (id != 0) {
            children.push_back(id);
        }
    });
    return id;
}
