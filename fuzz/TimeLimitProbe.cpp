// Not a reader: the inputs that show what the fuzz runs' time limit counts. "work" keeps a
// processor busy until it has used 3 s of it; "wait" sleeps 3 s doing nothing, as an input
// does on a machine too loaded to give it a processor. Anything else returns at once.
#include <time.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <thread>

namespace {

double ProcessorSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    constexpr double kSeconds = 3;
    if (input == "work") {
        const double start = ProcessorSeconds();
        // Bounded by the wall clock too, should the limit not stop it.
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        volatile std::uint64_t count = 0;
        while (ProcessorSeconds() - start < kSeconds && std::chrono::steady_clock::now() < giveUp) {
            count = count + 1;
        }
    } else if (input == "wait") {
        std::this_thread::sleep_for(std::chrono::duration<double>(kSeconds));
    }
    return 0;
}
