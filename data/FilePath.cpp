/*
 * Keeps the base directory and the search-path list in function-local statics, and turns Shift-JIS
 * path texts into absolute paths with '\' separators. Every scan for separators, dots or letters
 * steps over the trail byte of a double-byte character. GetBaseDirectory fills an unset base from
 * the current directory on first use. ResolvePath climbs from that base with ParentDirectory for
 * each leading "..\", and IsContainedName judges names by the parts that PathParts gives.
 */
#include "data/FilePath.h"

#include <algorithm>
#include <cstring>

#include "engine/CallbackLists.h"
#include "engine/FunctionCallback.h"
#include "engine/TextHelpers.h"
#include "platform/Files.h"

namespace {

std::string& BaseDirectory() {
    static std::string directory;
    return directory;
}

COwningPtr<SearchPathList>& SearchPaths() {
    static COwningPtr<SearchPathList> list;
    return list;
}

// Start-up sets the base directory to the current one; the entry function later moves it to
// the program's folder.
const bool g_baseDirectoryAtStartup = [] {
    CCallbackLists::Instance()->AddStartup(
        COwningPtr<function_callback>(NewFunctionCallback(&SetBaseDirectoryToCurrent)));
    return true;
}();

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool IsLead(char c) {
    return IsSjisLeadByte(static_cast<unsigned char>(c));
}

bool StartsWith(const std::string& text, std::size_t at, const char* prefix) {
    return text.compare(at, std::strlen(prefix), prefix) == 0;
}

// Index of the last separator at or after `from`, scanning pairs as one character.
std::size_t LastSeparator(const std::string& path, std::size_t from = 0) {
    std::size_t last = std::string::npos;
    for (std::size_t i = from; i < path.size(); ++i) {
        // A lead byte and its trail byte form one character, so the trail byte is skipped without
        // being checked.
        if (IsLead(path[i])) {
            ++i;
        } else if (IsSeparator(path[i])) {
            last = i;
        }
    }
    return last;
}

}  // namespace

int SetBaseDirectory(const char* directory) {
    std::string& base = BaseDirectory();
    base = directory;
    // Example: "C:\game\run.exe" arrives with its quotes. The opening quote is erased here, and
    // ParentDirectory cuts after the last separator, which also drops the closing quote and leaves
    // C:\game\.
    if (!base.empty() && base[0] == '"') {
        base.erase(0, 1);
        if (base.find('.') != std::string::npos) {
            return ParentDirectory(base);
        }
    }
    // A trailing 0x5C that is the second half of a character is no separator.
    if (!base.empty() && LastSeparator(base) != base.size() - 1) {
        base.push_back('\\');
    }
    // An empty text stays empty, so GetBaseDirectory still treats the base as unset.
    return 0;
}

std::string GetBaseDirectory() {
    if (BaseDirectory().empty()) {
        SetBaseDirectory(platform::CurrentDirectory().c_str());
    }
    return BaseDirectory();
}

void SetBaseDirectoryToCurrent() {
    SetBaseDirectory(platform::CurrentDirectory().c_str());
}

void SetBaseDirectoryToExecutable() {
    SetBaseDirectory(platform::ExecutableFolder().c_str());
}

std::string ResolvePath(const std::string& name) {
    std::string result;
    if (StartsWith(name, 0, "\\\\") || name.find(':') != std::string::npos) {
        result = name;
    } else {
        std::string base = GetBaseDirectory();
        std::size_t rest = 0;
        for (;;) {
            if (StartsWith(name, rest, "..\\") || StartsWith(name, rest, "../")) {
                ParentDirectory(base);
                rest += 3;
            } else if (StartsWith(name, rest, ".\\") || StartsWith(name, rest, "./")) {
                rest += 2;
            } else if (rest < name.size() && IsSeparator(name[rest])) {
                ++rest;
            } else {
                break;
            }
        }
        result = base + name.substr(rest);
    }
    for (std::size_t i = 0; i < result.size(); ++i) {
        if (IsLead(result[i])) {
            ++i;
        } else if (result[i] == '/') {
            result[i] = '\\';
        }
    }
    return result;
}

int ParentDirectory(std::string& path) {
    if (path.empty()) {
        return 1;
    }
    std::size_t start = 0;
    // The server part of a share path is never cut, so climbing starts after the separator that
    // ends it.
    if (StartsWith(path, 0, "\\\\")) {
        // Skip the server name: a share root "\\server\share\" has no parent.
        std::size_t i = 2;
        while (i < path.size() && !IsSeparator(path[i])) {
            i += IsLead(path[i]) ? 2 : 1;
        }
        if (i >= path.size()) {
            return 1;
        }
        start = i + 1;
    }
    std::size_t last = std::string::npos;
    std::size_t before = std::string::npos;
    bool endsWithSeparator = false;
    for (std::size_t i = start; i < path.size(); ++i) {
        if (IsLead(path[i])) {
            ++i;
            endsWithSeparator = false;
        } else if (IsSeparator(path[i])) {
            before = last;
            last = i;
            endsWithSeparator = i == path.size() - 1;
        } else {
            endsWithSeparator = false;
        }
    }
    if (!endsWithSeparator) {
        if (last == std::string::npos) {
            path.push_back('\\');
        } else {
            path.erase(last + 1);
        }
        return 0;
    }
    if (before == std::string::npos) {
        return 1;
    }
    path.erase(before + 1);
    return 0;
}

std::string GetFileName(const std::string& path) {
    std::size_t last = LastSeparator(path);
    return last == std::string::npos ? path : path.substr(last + 1);
}

std::string GetExtension(const std::string& path) {
    std::size_t last = LastSeparator(path);
    // The dot is searched for only in the file-name part, so a.b\c has no extension and x.tar.gz
    // gives gz.
    std::size_t start = last == std::string::npos ? 0 : last + 1;
    std::size_t dot = std::string::npos;
    for (std::size_t i = start; i < path.size(); ++i) {
        if (IsLead(path[i])) {
            ++i;
        } else if (path[i] == '.') {
            dot = i;
        }
    }
    return dot == std::string::npos ? std::string() : path.substr(dot + 1);
}

void LowerCasePath(std::string& path) {
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsLead(path[i])) {
            ++i;
        } else if (path[i] >= 'A' && path[i] <= 'Z') {
            path[i] = static_cast<char>(path[i] - 'A' + 'a');
        }
    }
}

bool FileExists(const std::string& path) {
    return platform::FileExists(path);
}

int MakeTempFileName(std::string& path) {
    return platform::MakeTemporaryFile(path) ? 0 : 2;
}

COwningPtr<SearchPathList> GetSearchPathList() {
    return SearchPaths();
}

void SetSearchPathList(const COwningPtr<SearchPathList>& list) {
    SearchPaths() = list;
}

bool IsContainedName(const std::string& name) {
    // A ':' anywhere refuses the name, not only in a drive prefix.
    if (name.empty() || name[0] == '!' || name.find(':') != std::string::npos ||
        StartsWith(name, 0, "\\\\") || StartsWith(name, 0, "//")) {
        return false;
    }
    // Depth counts the parts below the start, and a ".." that would take it under zero escapes.
    // Example: a\..\..\b gives 1, 0, then -1 and false; a/../b ends at 1 and passes.
    int depth = 0;
    for (const std::string& part : PathParts(name)) {
        if (part != "..") {
            ++depth;
        } else if (--depth < 0) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> PathParts(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t i = 0;
    while (i < path.size()) {
        std::size_t end = i;
        while (end < path.size() && !IsSeparator(path[end])) {
            // A lead byte moves end two bytes, which passes the end when it is the last byte; the
            // min below pulls end back.
            end += IsLead(path[end]) ? 2 : 1;
        }
        end = std::min(end, path.size());
        std::string part = path.substr(i, end - i);
        if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        i = end + 1;
    }
    return parts;
}
