// The end of the X server under a connection of the program's: a guarded connection carries on
// and the loss is told; an unguarded one ends the process at once with the code of a normal end,
// the socket file of its lock removed. A write to the dead server ends neither by SIGPIPE.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>

#include "platform/InstanceLock.h"
#include "platform/video/DisplayLoss.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/video/VirtualDisplay.h"

namespace {

// Exit codes of the child that holds the connection.
constexpr int kCarriedOn = 7;  // the call on the dead connection returned, the loss known
constexpr int kNotTold = 8;    // it returned, the loss not known
constexpr int kNoConnection = 9;
constexpr auto kEndLimit = std::chrono::seconds(10);
constexpr int kReadyLimitMs = 10000;

TEST(DisplayLossTest, AGuardedConnectionCarriesOnAndAnUnguardedOneEndsTheProcessAtOnce) {
    struct Row {
        const char* name;
        bool guarded;
        int exitCode;
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: Xlib ended the process with exit code 1 on the thread that noticed,
        // running every static destructor there while the program's other threads went on.
        {"guarded",   true,  kCarriedOn},
        {"unguarded", false, platform::DISPLAY_LOST_EXIT_CODE},
    };
    // clang-format on
    for (const Row& row : rows) {
        VirtualDisplay display;
        if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to connect to";
        ScratchFolder folder;
        int ready[2];
        int go[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(go), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        ASSERT_GE(child, 0) << row.name;
        if (child == 0) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            platform::DisplayLoss::InstallHandler();
            void* connection = display.Connect();
            if (connection == nullptr) _exit(kNoConnection);
            if (row.guarded) platform::DisplayLoss::Guard(connection);
            platform::InstanceLock lock;
            lock.Acquire("SCORE", folder.Native().string());
            char byte = 0;
            if (write(ready[1], &byte, 1) != 1 || read(go[0], &byte, 1) != 1) _exit(kNoConnection);
            // The server is gone: the request's write fails, or its answer never comes.
            VirtualDisplay::RoundTrip(connection);
            const int code = platform::DisplayLoss::IsLost() ? kCarriedOn : kNotTold;
            lock.Release();
            _exit(code);
        }
        close(ready[1]);
        close(go[0]);
        pollfd wait = {ready[0], POLLIN, 0};
        char byte = 0;
        const bool isReady = poll(&wait, 1, kReadyLimitMs) == 1 && read(ready[0], &byte, 1) == 1;
        EXPECT_TRUE(isReady) << row.name << ": the child never held its connection";
        EXPECT_TRUE(display.EndServer(SIGKILL)) << row.name << ": the server did not end";
        EXPECT_EQ(write(go[1], &byte, 1), 1) << row.name;
        EXPECT_EQ(ChildExitCode(child, kEndLimit), row.exitCode) << row.name;
        EXPECT_FALSE(folder.Exists("SCORE.sock")) << row.name;
        close(ready[0]);
        close(go[1]);
    }
}

}  // namespace
