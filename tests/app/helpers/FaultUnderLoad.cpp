// Prepares the crash report and the crash guard as the program does, then keeps its threads in
// the allocator and in localtime_r until the test sends it a fatal signal; the report goes to
// the state folder the environment names. The main thread, which a signal sent to the process
// reaches, does what the argument says:
//   allocator  allocates and frees, and nothing reads the time zone before the fault
//   localtime  converts times to local time; other threads allocate
//   waiting    waits, as the program's entry thread does; others allocate and convert times
// One byte on standard output tells that every thread is at its work.
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "app/CrashReport.h"
#include "platform/CrashGuard.h"

namespace {

constexpr int kAllocatingThreads = 3;

std::atomic<int> g_started{0};

void Allocate() {
    g_started.fetch_add(1);
    // Small blocks, and large ones the allocator maps on their own.
    std::size_t size = 16;
    for (;;) {
        void* block = std::malloc(size);
        if (block != nullptr) static_cast<volatile char*>(block)[size - 1] = 1;
        std::free(block);
        size = size >= (std::size_t{1} << 20) ? 16 : size * 3;
    }
}

void ConvertTimes() {
    g_started.fetch_add(1);
    for (std::time_t time = std::time(nullptr);; time += 3637) {
        std::tm local{};
        localtime_r(&time, &local);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const char* work = argc > 1 ? argv[1] : "";
    const bool allocator = std::strcmp(work, "allocator") == 0;
    const bool localtime = std::strcmp(work, "localtime") == 0;
    if (!allocator && !localtime && std::strcmp(work, "waiting") != 0) return 2;
    PrepareCrashReports();
    platform::InstallCrashGuard(ReportFault);
    int threads = 0;
    for (; threads < kAllocatingThreads; ++threads) std::thread(Allocate).detach();
    if (!allocator) {
        std::thread(ConvertTimes).detach();
        ++threads;
    }
    while (g_started.load() < threads) std::this_thread::yield();
    const char ready = 'r';
    if (write(STDOUT_FILENO, &ready, 1) != 1) return 3;
    if (allocator) Allocate();
    if (localtime) ConvertTimes();
    std::mutex lock;
    std::condition_variable never;
    std::unique_lock<std::mutex> hold(lock);
    never.wait(hold, [] { return false; });
    return 0;
}
