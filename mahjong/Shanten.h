#pragma once

#include <cstdint>
#include <vector>

// Shanten: how many exchanges a hand is from ready. -1 complete, 0 ready, 1 one away, ...
// kShantenNone marks a form that cannot apply (seven pairs or thirteen orphans with
// declared melds) or a hopeless hand.

inline constexpr int kShantenNone = 127;

// Shanten of the concealed tiles of one seat (Tile values, copy bits allowed; kinds 0..33).
// The number of declared melds follows from the tile count: 4 - count / 3.
int CalcShanten(const std::vector<int>& tiles);
int CalcShanten(const int* tiles, int count);

// The three forms. suitCounts: tiles per suit (characters, circles, bamboos, honours);
// counts: 34 counts by kind. Neither is changed.
int RegularShanten(int declaredMelds, const int* suitCounts, const int* counts);
int SevenPairsShanten(int declaredMelds, const int* suitCounts, const int* counts);
int ThirteenOrphansShanten(int declaredMelds, const int* suitCounts, const int* counts);
// Number of the thirteen terminal and honour kinds held at least once.
int OrphanKindsHeld(const int* counts);

// Adds the best block split of one number suit (nine counts) to the totals: melds
// (triplets, sequences), partials (pairs, adjacent and gapped pairs) and the pair flag.
void SuitBlocks(const int* counts9, int& melds, int& partials, bool& pairFlag, int suitTileCount);

// The same for the seven honour counts.
void HonourBlocks(const int* counts7, int& melds, int& partials, bool& pairFlag);

// The CPU player's cached regular shanten: RegularShanten of its concealed tiles with its
// declared-meld count, stored in `cachedShanten`.
void RefreshRegularShanten(const std::vector<int>& concealed, int declaredMelds,
                           int& cachedShanten);

// What RegularShanten found per group (three suits, then the honours), so that a later call
// can work out again only the groups whose counts changed.
struct RegularShantenCache {
    std::uint64_t distances[4] = {};
    bool valid = false;
};
inline constexpr unsigned kAllSuitsChanged = 15;

// RegularShanten reusing the cache for the groups whose bit (1 characters, 2 circles,
// 4 bamboos, 8 honours) is clear in changedSuits; the groups worked out are stored back. An
// invalid cache works out every group. Gives exactly what RegularShanten gives.
int IncrementalRegularShanten(int declaredMelds, const int* counts, unsigned changedSuits,
                              RegularShantenCache& cache);

// A quick greedy split of one number suit: triplets at the ends, then sequences at the
// ends, then pairs at the ends, a tile no step can use left out; retried with a pair or a
// triplet of each kind taken first, keeping the split with the most melds, then partials.
// Sets melds and partials (pairs). Not exact: CalcShanten does not use it.
void GreedySuitBlocks(const int* counts9, int& melds, int& partials);

// Index of the tile whose discard leaves a ready hand, trying kinds from the last tile
// backwards; the last index when none does. Empty hands give -1.
int TenpaiDiscardIndex(const std::vector<int>& tiles);

// Shanten reads the distances of each suit from a table made at build time (results are the
// same either way). Turning the table off works them out every call: for tests that compare
// the two and for benchmarks.
void UseShantenTable(bool enabled);
