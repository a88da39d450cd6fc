#pragma once

#include <cstdint>

// Distances of one group of kinds (a number suit, or the honours): for m melds (0..4) and
// b pairs (0..1), the fewest tiles missing to build them from the group's tiles with at most
// four tiles of a kind, packed four bits each at bit 4 * (2m + b). A complete hand is one
// whose groups together miss nothing; shanten is the smallest total missing, minus one.
//
// The distances come from a walk over the kinds, lowest first, that keeps the cheapest cost
// of every state: melds so far, pair taken, sequences started one and two kinds back. Both
// the engine and the build-time table maker walk it, the maker sharing the walk of a prefix
// between every group that starts with it.

inline constexpr int kGroupDistanceFar = 15;

struct GroupDistanceStates {
    // [melds][pair][sequences started one kind back][two kinds back]
    std::uint8_t cost[5][2][5][5];
};

// Before the first kind: nothing built, nothing missing.
GroupDistanceStates FirstGroupDistanceStates();

// The states after one more kind of which `held` tiles are in the group; `sequenceMayStart`
// when a sequence can start at this kind (a number kind 1..7).
void StepGroupDistances(const GroupDistanceStates& from, int held, bool sequenceMayStart,
                        GroupDistanceStates& to);

// The distances once every kind was walked.
std::uint64_t PackGroupDistances(const GroupDistanceStates& states);

// Walks the group's counts (kinds of them; sequences for a number suit).
std::uint64_t ComputeGroupDistances(const int* counts, int kinds, bool sequences);

// The distance of m melds and b pairs in a packed value.
inline int GroupDistance(std::uint64_t packed, int melds, int pair) {
    return static_cast<int>((packed >> (4 * (2 * melds + pair))) & 15);
}
