#pragma once

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <type_traits>

#include "tests/platform/ChildWait.h"

// How long a run in a process of its own may take before it is given up: far more than a start
// and a test's first question take under load.
inline constexpr std::chrono::seconds kForkedRunLimit{120};

// Reads the value a child process sends through the pipe whose reading end is `channel`
// (closed here) and waits for the child's end, both within `limit` (a child past it is
// killed). False unless the whole value came and the child ended with code 0.
template <typename Value>
bool ReceiveFromChild(pid_t child, int channel, Value& value,
                      std::chrono::milliseconds limit = kForkedRunLimit) {
    static_assert(std::is_trivially_copyable_v<Value>);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    const auto left = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
    };
    auto* bytes = reinterpret_cast<char*>(&value);
    size_t got = 0;
    pollfd ready = {channel, POLLIN, 0};
    while (got < sizeof value && left().count() > 0 &&
           poll(&ready, 1, static_cast<int>(left().count())) == 1) {
        const ssize_t n = read(channel, bytes + got, sizeof value - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    close(channel);
    int status = 0;
    const bool ended = WaitForChild(child, status, std::max(left(), std::chrono::milliseconds(1)));
    return got == sizeof value && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Runs `work` in a copy of this process forked before it ran any of the trainer, so that
// nothing is built or cached yet; the copy sends back the value `work` filled in when it
// returned true. Waits at most `limit` for the value and the copy's end (a copy past it is
// killed). False when no value came.
template <typename Value, typename Work>
bool RunForked(Value& value, Work work, std::chrono::milliseconds limit = kForkedRunLimit) {
    int channel[2];
    if (pipe(channel) != 0) return false;
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        Value made{};
        const bool sent = work(made) && write(channel[1], &made, sizeof made) == sizeof made;
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    if (child < 0) {
        close(channel[0]);
        return false;
    }
    return ReceiveFromChild(child, channel[0], value, limit);
}
