// Forks children while the network log is in use, to show that a child's log behaves as a
// fresh process's:
//   network_log_forker threads COUNT   four threads log without pause while COUNT children
//                                      are forked, each logging "Child <n>." and calling exit(0);
//                                      then "Threads gave <n> records." is logged
//   network_log_forker quiet COUNT     logs "Quiet." and forks COUNT children that call exit(0)
//                                      at once
//   network_log_forker orphan 1        logs "Parent." with the sync held, so that its append
//                                      holds the file, forks a child and ends at once; the
//                                      child logs "Child 0." once its parent is gone, and
//                                      calls exit(0)
// Each child has kChildMs from its fork to end; one still there then is killed. Exit code 0
// when every child ended by itself with exit code 0 and the parent's records landed, 1
// otherwise, 2 on bad arguments; the figures go to standard error.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "online/NetworkLog.h"
#include "tests/online/StalledSync.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kChildMs = std::chrono::milliseconds(3000);
constexpr int kThreads = 4;
constexpr uint32_t kLandsWithinMs = 10000;

struct Child {
    pid_t id;
    Clock::time_point forked;
};

struct Ends {
    int killed = 0;  // still there after kChildMs
    int failed = 0;  // ended otherwise than with exit code 0
};

// Collects the children that have ended, and kills those past their time.
void Reap(std::vector<Child>& children, Ends& ends) {
    for (auto child = children.begin(); child != children.end();) {
        int status = 0;
        if (waitpid(child->id, &status, WNOHANG) == child->id) {
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ++ends.failed;
            }
            child = children.erase(child);
        } else if (Clock::now() - child->forked > kChildMs) {
            kill(child->id, SIGKILL);
            waitpid(child->id, &status, 0);
            ++ends.killed;
            child = children.erase(child);
        } else {
            ++child;
        }
    }
}

// The parent ends while its append holds the file: the lock goes with it, unless a copy of
// its handle stays open in the child.
int Orphan() {
    static StalledSync* const held = new StalledSync(std::chrono::seconds(20));
    WriteNetworkLog("Parent.");
    if (!held->WaitUntilHeld(std::chrono::seconds(5))) {
        return 1;
    }
    const pid_t parent = getpid();
    const pid_t child = fork();
    if (child == 0) {
        const auto gone = Clock::now() + kChildMs;
        while (getppid() == parent && Clock::now() < gone) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        WriteNetworkLog("Child 0.");
        std::exit(0);
    }
    _exit(child > 0 ? 0 : 1);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        return 2;
    }
    const std::string mode = argv[1];
    const int count = std::atoi(argv[2]);
    if (mode == "orphan") {
        return Orphan();
    }
    if (mode != "threads" && mode != "quiet") {
        return 2;
    }
    const bool threads = mode == "threads";

    std::atomic<bool> stop{false};
    std::atomic<long> given{0};
    std::vector<std::thread> loggers;
    if (threads) {
        for (int thread = 0; thread < kThreads; ++thread) {
            loggers.emplace_back([&, thread] {
                for (long call = 0; !stop.load(); ++call) {
                    const std::string message =
                        "Thread " + std::to_string(thread) + " call " + std::to_string(call) + ".";
                    WriteNetworkLog(message.c_str());
                    given.fetch_add(1);
                }
            });
        }
    } else {
        WriteNetworkLog("Quiet.");
    }

    std::vector<Child> children;
    Ends ends;
    for (int n = 0; n < count; ++n) {
        const pid_t child = fork();
        if (child == 0) {
            if (threads) {
                WriteNetworkLog(("Child " + std::to_string(n) + ".").c_str());
            }
            std::exit(0);
        }
        if (child < 0) {
            std::fprintf(stderr, "fork failed: %s\n", std::strerror(errno));
            break;
        }
        children.push_back(Child{child, Clock::now()});
        Reap(children, ends);
    }
    while (!children.empty()) {
        Reap(children, ends);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stop.store(true);
    for (std::thread& logger : loggers) {
        logger.join();
    }
    // After what the threads gave has landed, so that it is not dropped for want of room.
    bool landed = FlushNetworkLog(kLandsWithinMs);
    if (threads) {
        WriteNetworkLog(("Threads gave " + std::to_string(given.load()) + " records.").c_str());
        landed = FlushNetworkLog(kLandsWithinMs) && landed;
    }
    std::fprintf(stderr,
                 "%d of %d children still there after %lld ms, %d ended otherwise than with exit "
                 "code 0; the parent's records %s\n",
                 ends.killed, count, static_cast<long long>(kChildMs.count()), ends.failed,
                 landed ? "landed" : "did not land");
    return ends.killed == 0 && ends.failed == 0 && landed ? 0 : 1;
}
