/*
 * Builds a table of the 256 BlendConstLevel members once, so BlendConst can pick one by a run-time
 * level.
 */
#include "draw/blit/BlendConst.h"

#include <algorithm>
#include <array>

namespace {

using LevelMember = uint32_t (*)(uint32_t, uint32_t);

template <int... Level>
constexpr std::array<LevelMember, sizeof...(Level)> MakeLevels(
    std::integer_sequence<int, Level...>) {
    return {&BlendConstLevel<Level>...};
}

constexpr std::array<LevelMember, 256> kLevels = MakeLevels(std::make_integer_sequence<int, 256>{});

}  // namespace

uint32_t BlendConst(uint32_t a, uint32_t b, int level) {
    // Level 300 clamps to member 255, and level -4 to member 0.
    return kLevels[static_cast<size_t>(std::clamp(level, 0, 255))](a, b);
}
