// The scoredrill program itself, started as a process: SIGTERM ends it cleanly and a second
// start ends at once with exit code 1.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "tests/platform/ScratchFolder.h"

extern char** environ;

namespace {

const char kInstance[] = "TOBIREK_SCORE";

class ProgramTest : public ::testing::Test {
protected:
    // Starts the program headless with its lock and state folders in the scratch folder.
    pid_t Start() {
        const std::string program =
            platform::ToNativePath(platform::ExecutableFolder()) + "/scoredrill";
        std::vector<std::string> environment = {
            "SDL_VIDEODRIVER=dummy",
            "SDL_AUDIODRIVER=dummy",
            "SCOREDRILL_OPEN_LINKS=0",
            "XDG_RUNTIME_DIR=" + folder.Native().string(),
            "XDG_STATE_HOME=" + folder.Native().string(),
        };
        for (char** entry = environ; *entry != nullptr; ++entry) {
            const std::string text = *entry;
            if (text.rfind("ASAN_OPTIONS=", 0) == 0 || text.rfind("UBSAN_OPTIONS=", 0) == 0 ||
                text.rfind("PATH=", 0) == 0 || text.rfind("HOME=", 0) == 0) {
                environment.push_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        pid_t child = 0;
        EXPECT_EQ(posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, envp.data()), 0);
        return child;
    }

    // True once the running program holds the single-instance lock (its request socket is
    // made right after the lock is taken; probing the lock itself could take it from it).
    bool WaitUntilRunning() {
        for (int i = 0; i < 600; ++i) {
            if (folder.Exists(std::string(kInstance) + ".sock")) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    static int ExitCode(pid_t child) {
        int status = 0;
        if (waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    ScratchFolder folder;
};

TEST_F(ProgramTest, SigtermEndsTheRunCleanlyAndASecondStartEndsWithOne) {
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntilRunning());
    // Let it reach its frames.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const pid_t second = Start();
    EXPECT_EQ(ExitCode(second), 1);
    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(ExitCode(first), 0);
    EXPECT_FALSE(folder.Exists("scoredrill/exception.txt"));
}

}  // namespace
