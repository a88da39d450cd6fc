#pragma once

#include <grp.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>

#include "tests/platform/ChildWait.h"

// Two user ids no account of the machine has: a test run as root gives folders to them and
// runs code under one of them, as a second user of the machine would.
inline constexpr uid_t kFirstUser = 4242;
inline constexpr uid_t kSecondUser = 4243;

// A forked child that runs as another user (user and group `id`, no other groups): `prepare`
// runs at once and its text goes back to the test (Prepared), then the child waits until
// Proceed lets `act` run and gives its exit code. Only root can change user: RootNeeded says
// why a test is skipped elsewhere. Every wait is bounded.
class OtherUserChild {
public:
    static bool RootNeeded() { return geteuid() != 0; }

    OtherUserChild(uid_t id, const std::function<std::string()>& prepare,
                   const std::function<int()>& act) {
        int up[2];
        int down[2];
        if (pipe(up) != 0) return;
        if (pipe(down) != 0) {
            close(up[0]);
            close(up[1]);
            return;
        }
        m_child = fork();
        if (m_child == 0) {
            close(up[0]);
            close(down[1]);
            if (setgroups(0, nullptr) != 0 || setresgid(id, id, id) != 0 ||
                setresuid(id, id, id) != 0) {
                _exit(kCannotChangeUser);
            }
            const std::string text = prepare();
            if (write(up[1], text.data(), text.size()) < 0) _exit(kCannotTell);
            close(up[1]);
            char go = 0;
            if (!Readable(down[0]) || read(down[0], &go, 1) != 1) _exit(kNotLetGo);
            _exit(act());
        }
        close(up[1]);
        close(down[0]);
        m_up = up[0];
        m_down = down[1];
        if (m_child < 0) {
            m_child = 0;
            return;
        }
        // The child's text ends when it closes its end.
        char buffer[512];
        while (Readable(m_up)) {
            const ssize_t got = read(m_up, buffer, sizeof buffer);
            if (got <= 0) break;
            m_prepared.append(buffer, static_cast<std::size_t>(got));
        }
    }
    // A child not let go ends when its way in closes.
    ~OtherUserChild() {
        if (m_down >= 0) close(m_down);
        if (m_up >= 0) close(m_up);
        if (m_child > 0) ChildExitCode(m_child, std::chrono::seconds(10));
    }
    OtherUserChild(const OtherUserChild&) = delete;
    OtherUserChild& operator=(const OtherUserChild&) = delete;

    const std::string& Prepared() const { return m_prepared; }

    // Lets `act` run: its exit code, or ChildExitCode's -1 / -2, or one of the codes below.
    int Proceed() {
        if (m_child <= 0) return -3;
        const char go = 1;
        if (write(m_down, &go, 1) != 1) return -3;
        const int code = ChildExitCode(m_child);
        m_child = 0;
        return code;
    }

    static constexpr int kCannotChangeUser = 120;
    static constexpr int kCannotTell = 121;
    static constexpr int kNotLetGo = 122;

private:
    static bool Readable(int fd) {
        pollfd wait = {fd, POLLIN, 0};
        return poll(&wait, 1, static_cast<int>(std::chrono::milliseconds(kChildLimit).count())) ==
               1;
    }

    pid_t m_child = 0;
    int m_up = -1;
    int m_down = -1;
    std::string m_prepared;
};
