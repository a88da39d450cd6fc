#pragma once

// The process's start-up values, on the entry function's stack for the whole run. Init
// switches the engine to multithreaded operation and runs the start-up callbacks; Shutdown
// waits for every engine thread to end, switches back and runs the shutdown callbacks.
class CAppStartup {
public:
    CAppStartup() = default;
    ~CAppStartup();

    CAppStartup(const CAppStartup&) = delete;
    CAppStartup& operator=(const CAppStartup&) = delete;

    void Init(void* instance, void* previousInstance, const char* commandLine, int showCommand);
    // On the thread that called Init, once.
    void Shutdown();

    // The record published by Init; null before Init and after the record is gone.
    static CAppStartup* GetCurrent();

    void* GetInstance() const { return m_instance; }
    void* GetPreviousInstance() const { return m_previousInstance; }
    const char* GetCommandLine() const { return m_commandLine; }
    int GetShowCommand() const { return m_showCommand; }

private:
    void* m_instance = nullptr;
    void* m_previousInstance = nullptr;
    const char* m_commandLine = nullptr;
    int m_showCommand = 0;
};
