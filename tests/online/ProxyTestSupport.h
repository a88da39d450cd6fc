#pragma once

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "online/LocalProxyLink.h"
#include "online/NetworkLog.h"
#include "platform/Files.h"
#include "platform/Process.h"
#include "tests/online/NetworkLogRecords.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

// The folder of the test programs, where the proxy programs are built too.
inline std::string ProgramFolder() {
    return platform::ToNativePath(platform::ExecutableFolder());
}

// The shared objects of a client process's proxy links that exist now.
inline std::vector<std::string> ProxyObjectsOf(int client) {
    std::vector<std::string> found;
    const std::string mark = " " + std::to_string(client) + " ";
    for (const auto& entry : std::filesystem::directory_iterator("/dev/shm")) {
        const std::string name = entry.path().filename().string();
        if (name.find("Tobi-Rek Local Proxy") != std::string::npos &&
            name.find(mark) != std::string::npos) {
            found.push_back(name);
        }
    }
    return found;
}

// Those of this process.
inline std::vector<std::string> LeftoverProxyObjects() {
    return ProxyObjectsOf(getpid());
}

// True when this process has no child left, running or ended but not collected.
inline bool NoChildProcesses() {
    int status = 0;
    return waitpid(-1, &status, WNOHANG) < 0 && errno == ECHILD;
}

// A child process of a row, killed and collected when the row ends, however it ends (an
// assertion that stops the row early included), so that nothing the row started outlives it.
class RowChild {
public:
    explicit RowChild(int id) : m_id(id) {}
    ~RowChild() { Kill(); }
    RowChild(const RowChild&) = delete;
    RowChild& operator=(const RowChild&) = delete;

    int Id() const { return m_id; }
    // Kills and collects it now (once: its id may be another process's after).
    void Kill() {
        if (!m_killed) {
            m_killed = true;
            platform::KillProcess(m_id);
        }
    }

private:
    int m_id;
    bool m_killed = false;
};

// Makes this process the parent of its children's orphans for the life of the object.
class OrphanCollector {
public:
    OrphanCollector() : m_active(prctl(PR_SET_CHILD_SUBREAPER, 1) == 0) {}
    ~OrphanCollector() {
        if (m_active) prctl(PR_SET_CHILD_SUBREAPER, 0);
    }
    OrphanCollector(const OrphanCollector&) = delete;
    OrphanCollector& operator=(const OrphanCollector&) = delete;

    bool Active() const { return m_active; }

private:
    bool m_active;
};

// A state folder of its own for the network log, checked for leftovers at the end.
class ProxyLinkFixture : public testing::Test {
protected:
    ProxyLinkFixture() : m_xdg("XDG_STATE_HOME", m_state.Native().c_str()) {}
    ~ProxyLinkFixture() override {
        // What the row logged lands in its own folder, before the folder goes.
        EXPECT_TRUE(FlushNetworkLog(kLogLandsWithinMs));
        LocalProxyLink::SetProgramPath(std::string());
        EXPECT_EQ(LeftoverProxyObjects(), std::vector<std::string>());
        EXPECT_TRUE(NoChildProcesses());
    }

    // The messages of the network log, once they have landed, each record's format checked.
    std::vector<std::string> LogMessages() { return NetworkLogMessages(); }

    ScratchFolder m_state;
    ScopedEnvironment m_xdg;
};
