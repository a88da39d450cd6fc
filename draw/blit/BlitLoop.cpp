/*
 * Keeps the process-wide switch that forces the generic per-pixel blit path; the first read or
 * write takes its starting value from the environment, and later sets replace it.
 */
#include "draw/blit/BlitLoop.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace {

bool GenericFromEnvironment() {
    const char* value = std::getenv("MJ_GENERIC_BLIT");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::atomic<bool>& GenericSwitch() {
    static std::atomic<bool> generic{GenericFromEnvironment()};
    return generic;
}

}  // namespace

bool GenericBlitOnly() {
    return GenericSwitch().load(std::memory_order_relaxed);
}

void SetGenericBlitOnly(bool generic) {
    GenericSwitch().store(generic, std::memory_order_relaxed);
}
