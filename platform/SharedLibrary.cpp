/*
 * Loads plug-in libraries with dlopen, always from a path built by PlugInPathIn. That function
 * refuses any name with a folder part or a leading '.', so a name can only pick a file directly
 * inside the given folder. The default folder is computed on first use and kept in a mutex-guarded
 * global that SetPlugInFolder can replace.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

#include <mutex>

#include "platform/Files.h"

namespace platform {

namespace {

std::mutex folderLock;
std::string plugInFolder;

bool EndsWithDll(const std::string& name) {
    if (name.size() < 4) return false;
    const std::string tail = name.substr(name.size() - 4);
    // OR-ing 0x20 folds ASCII upper case to lower, so ".DLL", ".Dll" and ".dll" all match.
    return tail[0] == '.' && (tail[1] | 0x20) == 'd' && (tail[2] | 0x20) == 'l' &&
           (tail[3] | 0x20) == 'l';
}

}  // namespace

SharedLibrary::~SharedLibrary() {
    Close();
}

int SharedLibrary::Open(const std::string& name) {
    return OpenInFolder(GetPlugInFolder(), name);
}

int SharedLibrary::OpenInFolder(const std::string& folder, const std::string& name) {
    // Closing first means a reopened object never keeps the previous handle.
    Close();
    const std::string path = PlugInPathIn(folder, name);
    if (path.empty()) {
        m_error = "not a plain plug-in name: " + name;
        return 1;
    }
    // RTLD_NOW resolves every symbol at open, so a library with unresolved symbols fails here with
    // code 2 rather than at first use.
    m_handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (m_handle == nullptr) {
        const char* why = dlerror();
        m_error = why != nullptr ? why : "dlopen failed";
        return 2;
    }
    m_error.clear();
    return 0;
}

int SharedLibrary::Close() {
    if (m_handle == nullptr) return 0;
    const int result = dlclose(m_handle);
    m_handle = nullptr;
    return result == 0 ? 0 : 1;
}

void* SharedLibrary::FindSymbol(const char* symbol) const {
    return m_handle != nullptr ? dlsym(m_handle, symbol) : nullptr;
}

std::string GetPlugInFolder() {
    std::lock_guard<std::mutex> guard(folderLock);
    // Filled under the lock on first call, so concurrent first callers all get the same folder.
    if (plugInFolder.empty()) plugInFolder = ToNativePath(ExecutableFolder()) + "/plugin";
    return plugInFolder;
}

void SetPlugInFolder(const std::string& folder) {
    std::lock_guard<std::mutex> guard(folderLock);
    plugInFolder = folder;
}

std::string PlugInPath(const std::string& name) {
    return PlugInPathIn(GetPlugInFolder(), name);
}

std::string PlugInPathIn(const std::string& folder, const std::string& name) {
    // A leading '.' also rules out "." and ".."; an embedded NUL would cut the path short once it
    // is passed as c_str.
    if (name.empty() || name[0] == '.' || name.find_first_of("/\\") != std::string::npos ||
        name.find('\0') != std::string::npos) {
        return std::string();
    }
    // For example "Sound.DLL" becomes "Sound.so", while "Sound.so" or "Sound" is used as given.
    const std::string file = EndsWithDll(name) ? name.substr(0, name.size() - 4) + ".so" : name;
    return folder + "/" + file;
}

}  // namespace platform
