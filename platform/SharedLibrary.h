#pragma once

#include <string>

namespace platform {

// A plug-in library opened with dlopen. Plug-ins come only from one fixed folder, so a name
// read from data can never reach a library elsewhere (see PlugInPath).
class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary();

    // Opens the plug-in `name` from the plug-in folder. 0 opened; 1 the name is not a plain
    // file name; 2 the library could not be loaded (LastError tells why).
    int Open(const std::string& name);
    // The same from another fixed folder (a system path), with the same rule for the name.
    int OpenInFolder(const std::string& folder, const std::string& name);
    // 0 closed (or nothing open), 1 the system refused.
    int Close();
    bool IsOpen() const { return m_handle != nullptr; }
    void* FindSymbol(const char* symbol) const;
    const std::string& LastError() const { return m_error; }

private:
    void* m_handle = nullptr;
    std::string m_error;
};

// The folder plug-ins are loaded from: "plugin" beside the executable unless set.
std::string GetPlugInFolder();
void SetPlugInFolder(const std::string& folder);

// The full path of plug-in `name` inside the plug-in folder, or "" when the name carries a
// folder part ('/' or '\\'), starts with '.', or is empty. A Windows library name ending in
// ".dll" (any case) stands for the same name ending in ".so".
std::string PlugInPath(const std::string& name);
std::string PlugInPathIn(const std::string& folder, const std::string& name);

}  // namespace platform
