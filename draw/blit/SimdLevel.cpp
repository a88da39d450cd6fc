/*
 * Holds the blit SIMD level in an atomic that starts at the processor's level, which is asked
 * once; setting the level caps the request at what the processor has.
 */
#include "draw/blit/SimdLevel.h"

#include <algorithm>
#include <atomic>

namespace {

std::atomic<int>& CurrentLevel() {
    static std::atomic<int> level{static_cast<int>(ProcessorSimdLevel())};
    return level;
}

}  // namespace

SimdLevel ProcessorSimdLevel() {
    static const SimdLevel level =
        __builtin_cpu_supports("avx2") ? SimdLevel::AVX2 : SimdLevel::SSE2;
    return level;
}

SimdLevel BlitSimdLevel() {
    return static_cast<SimdLevel>(CurrentLevel().load(std::memory_order_relaxed));
}

void SetBlitSimdLevel(SimdLevel level) {
    // The enum values order the levels, so min lowers a request for AVX2 to SSE2 on a processor
    // without AVX2.
    const int capped = std::min(static_cast<int>(level), static_cast<int>(ProcessorSimdLevel()));
    CurrentLevel().store(capped, std::memory_order_relaxed);
}
