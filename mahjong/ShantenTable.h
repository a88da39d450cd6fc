#pragma once

#include <cstdint>

// The distances (GroupDistances.h) of every group a hand can hold, made at build time by
// tools/shantentable: one id per group, indexed by the group's counts written in base 5 (the
// first kind lowest), and the distinct packed distances by id. Id 0 marks a group of more
// than kTabledGroupTilesMax tiles, which no hand holds: its distances are worked out on call.

inline constexpr int kSuitIndexCount = 1953125;  // 5^9
inline constexpr int kHonourIndexCount = 78125;  // 5^7
inline constexpr int kTabledGroupTilesMax = 14;
inline constexpr int kGroupDistanceIdCount = 256;

// One byte an index; the extra byte is the string's terminator.
extern const unsigned char kSuitDistanceIds[kSuitIndexCount + 1];
extern const unsigned char kHonourDistanceIds[kHonourIndexCount + 1];
extern const std::uint64_t kGroupDistanceValues[kGroupDistanceIdCount];
