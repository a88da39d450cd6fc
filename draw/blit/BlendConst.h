#pragma once

#include <cstdint>
#include <utility>

// The constant-ratio blend: two packed 32-bit pixels mixed byte by byte at one of 256 levels,
// level c taking (256 - c) / 256 of the first and c / 256 of the second, with shifts, masks,
// adds and subtracts only; all four bytes alike, whatever the channel order. Each shift term
// truncates on its own, so a result can fall short of the exact mix (a * (256 - c) + b * c) /
// 256: by less than 1 at levels 1, 2, 254 and 255, by up to 6.504 at levels 127 and 129 (a = 0,
// b = 255 at level 127 gives 120, not 126.5), never by more. These are the family's values.
// Masks keep every term inside its byte and no byte's result exceeds 255, so the word sums
// never carry from one byte into the next.

// x >> Shift within each byte; a shift of 8 leaves nothing.
template <int Shift>
constexpr uint32_t BlendConstShr(uint32_t x) {
    if constexpr (Shift >= 8) {
        return 0;
    } else {
        return (x >> Shift) & (0x01010101u * (0xFFu >> Shift));
    }
}

constexpr uint32_t BlendConstIdentity(uint32_t x) {
    return x;
}

constexpr uint32_t BlendConstHalf(uint32_t x) {
    return BlendConstShr<1>(x);
}

// About K / 256 of x (K = 1..127): one term per set bit j of K, x shifted by 8 - j. The shifts
// run from 8 (bit 0, a term of 0) down to 2 (bit 6): 127 takes the shifts by 2 to 7.
template <int K>
constexpr uint32_t BlendConstTake(uint32_t x) {
    static_assert(K >= 1 && K <= 127);
    return [x]<int... J>(std::integer_sequence<int, J...>) {
        return ((((K >> J) & 1) != 0 ? BlendConstShr<8 - J>(x) : 0u) + ...);
    }
    (std::make_integer_sequence<int, 7>{});
}

// x less its Take part.
template <int K>
constexpr uint32_t BlendConstKeep(uint32_t x) {
    return x - BlendConstTake<K>(x);
}

template <int Level>
constexpr uint32_t BlendConstLevel(uint32_t a, uint32_t b) {
    static_assert(Level >= 0 && Level <= 255);
    if constexpr (Level == 0) {
        return BlendConstIdentity(a);
    } else if constexpr (Level < 128) {
        return BlendConstKeep<Level>(a) + BlendConstTake<Level>(b);
    } else if constexpr (Level == 128) {
        return BlendConstHalf(a) + BlendConstHalf(b);
    } else {
        return BlendConstTake<256 - Level>(a) + BlendConstKeep<256 - Level>(b);
    }
}

// The level member of a level chosen at run time. A level outside 0..255 is clamped to it,
// where it would index past the 256 members.
uint32_t BlendConst(uint32_t a, uint32_t b, int level);
