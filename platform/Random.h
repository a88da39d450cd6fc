#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The C runtime's 15-bit generator, one state for all game code, so that a seed gives the
// same sequence of draws as the original runtime: x = x * 214013 + 2531011, result
// (x >> 16) & 0x7FFF. Not thread-safe: only the application thread draws.

inline constexpr int kRandLimit = 0x7FFF;

// Sets the state; the sequence after Srand(s) is the same every time.
void Srand(std::uint32_t seed);

// Next value, 0..kRandLimit.
int Rand();

// Uniform in 0..n - 1 (n > 0) for ranges wider than one draw's 15 bits: two draws make a
// 30-bit value.
inline int RandomBelow(int n) {
    const int high = Rand();
    const int low = Rand();
    return static_cast<int>((static_cast<std::int64_t>(high) * (kRandLimit + 1) + low) % n);
}

// One step of the generator on a state of the caller's own (for code that keeps its own).
inline int NextRand(std::uint32_t& state) {
    state = state * 214013u + 2531011u;
    return static_cast<int>((state >> 16) & 0x7FFFu);
}

// Fills `bytes` from the system's unpredictable source (getrandom), for values an outsider
// must not guess, such as session ids; the game generator above is seeded and repeatable, so
// it cannot serve there. False when the system gave fewer bytes.
bool FillUnpredictable(void* bytes, std::size_t size);

}  // namespace platform
