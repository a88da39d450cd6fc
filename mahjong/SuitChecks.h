#pragma once

#include <bitset>

#include "mahjong/Tile.h"

// Small checks on the nine counts of one number suit, built on the greedy walk of
// IsSuitComplete. Each works on a copy: the caller's counts stay as they are.

// Number of tiles in the nine counts.
int SuitTileCount(const int* counts9);

// Taking a pair of some kind out leaves the suit complete; a 2-tile suit that is a pair is
// complete at once. tileCount: the suit's tile count.
bool IsSuitCompleteWithPair(const int* counts9, int tileCount);

// The greedy walk uses the suit up, or ends on a single pair at one kind while no pair has
// been used yet; then it sets pairUsed.
bool IsSuitCompleteOrPair(const int* counts9, bool& pairUsed);

// The suit with one more tile, or one fewer, of the kind (0..8) is complete.
bool IsSuitCompleteWithAdded(const int* counts9, int kind);
bool IsSuitCompleteWithRemoved(const int* counts9, int kind);

// One tile short of complete: some single tile is left over.
bool IsSuitCompleteButOne(const int* counts9);
bool IsSuitCompleteButOneWithRemoved(const int* counts9, int kind);

// Some kind held fewer than four times completes the suit when added.
bool IsSuitWaiting(const int* counts9);
bool IsSuitWaitingWithRemoved(const int* counts9, int kind);

// IsSuitCompleteWithPair after one tile of the kind is added or removed.
bool IsSuitCompleteWithPairAdded(const int* counts9, int kind);
bool IsSuitCompleteWithPairRemoved(const int* counts9, int kind);

// Taking a pair out leaves a waiting suit; a 2-tile suit counts at once.
bool IsSuitWaitingWithPair(const int* counts9, int tileCount);
// The same after one tile of the kind is removed (tileCount is the count before that).
bool IsSuitWaitingWithPairAndRemoved(const int* counts9, int tileCount, int kind);

// Shape steps on nine counts: Take* removes the shape at `kind` when the counts hold it and
// reports whether it did; Put* adds it back. A sequence and an adjacent pair start at `kind`,
// a gapped pair is kind and kind + 2.
bool TakeTriplet(int* counts9, int kind);
bool TakePair(int* counts9, int kind);
bool TakeSequence(int* counts9, int kind);
bool TakeGappedPair(int* counts9, int kind);
bool TakeAdjacentPair(int* counts9, int kind);
void PutTriplet(int* counts9, int kind);
void PutPair(int* counts9, int kind);
void PutSequence(int* counts9, int kind);
void PutGappedPair(int* counts9, int kind);
void PutAdjacentPair(int* counts9, int kind);

// Kind sets for the CPU's discard choice: bit base + k is set for every kind k of one group
// that passes the test. `counts` holds nine counts of a number suit (base 0, 9 or 18) or the
// seven honour counts (base 27). Bits of other kinds are left as they are.
using SuitKindSet = std::bitset<kTileKindCount>;
// Marks the honours whose count passes `wanted` (base 27), or the number kinds held fewer
// than `below` times whose index k (0..8) passes `test`.
template <typename HonourTest, typename SuitTest>
void MarkKinds(const int* counts, int base, SuitKindSet& kinds, int below, HonourTest wanted,
               SuitTest test) {
    if (base >= SuitBase(SUIT_HONOURS)) {
        for (int k = 0; k < kHonourKindCount; ++k) {
            if (wanted(counts[k])) kinds.set(static_cast<std::size_t>(base + k));
        }
        return;
    }
    for (int k = 0; k < kSuitKindCount; ++k) {
        if (counts[k] > 0 && counts[k] < below && test(k))
            kinds.set(static_cast<std::size_t>(base + k));
    }
}
// The honours the removal rules below take: those held once or four times.
inline bool IsOnceOrFour(int count) {
    return count == 1 || count == 4;
}
// Kinds the greedy walk takes as triplets; honours held three times.
void MarkTripletKinds(const int* counts, int base, SuitKindSet& kinds);
// Kinds held whose removal leaves the suit complete; honours held once or four times.
void MarkCompletingRemovals(const int* counts, int base, SuitKindSet& kinds);
// Kinds held whose removal leaves the suit waiting; honours held once or four times.
void MarkWaitingRemovals(const int* counts, int base, SuitKindSet& kinds);
// Kinds held whose removal leaves the suit complete but one tile, or (pairNeeded) complete
// with a pair; honours held once or four times.
void MarkOneShortRemovals(const int* counts, int base, bool pairNeeded, SuitKindSet& kinds);
// Only when the seat needs exactly one more block: kinds whose removal leaves the suit
// complete; honours held once or four times.
void MarkReadyRemovals(const int* counts, int base, int blocksNeeded, SuitKindSet& kinds);
// Kinds held fewer than four times whose removal leaves the suit complete; honours held once
// or twice.
void MarkPairStageRemovals(const int* counts, int base, SuitKindSet& kinds);

// Waits of one group (nine counts of a number suit at base 0, 9 or 18, or the seven honour
// counts at base 27): marks every kind held fewer than four times whose addition makes the
// group sets only, or (withPair) sets and one pair.
void MarkGroupWaits(const int* counts, int base, bool withPair, SuitKindSet& kinds);
// Whether the group splits into sets and exactly one pair.
bool IsGroupCompleteWithPair(const int* counts, int base, int tileCount);

// Suit classification: a suit of melds only is complete or not; the suit that also holds
// the pair is SUIT_PAIR_COMPLETE, SUIT_PAIR_WAITING or SUIT_PAIR_NONE.
enum SuitPairClass { SUIT_PAIR_NONE = 0, SUIT_PAIR_WAITING = 1, SUIT_PAIR_COMPLETE = 2 };
bool IsMeldSuitComplete(const int* counts9);
SuitPairClass PairSuitClass(const int* counts9);
// Honours: complete when every count is 0 or 3; with the pair, none as soon as a count is
// 1 or 4 or a second pair appears, else complete.
bool IsMeldHonourComplete(const int* counts7);
SuitPairClass PairHonourClass(const int* counts7);

// Call flags of one kind, for the CPU's call decisions.
enum CallFlag : unsigned char {
    CALL_CHI_LOW = 1 << 0,  // the kind can be called as the lowest tile of a run
    CALL_CHI_MIDDLE = 1 << 1,
    CALL_CHI_HIGH = 1 << 2,
    CALL_PON = 1 << 3,       // held twice or three times
    CALL_OPEN_KAN = 1 << 4,  // held three times
    CALL_HELD_FOUR = 32,     // held four times: replaces every other flag
    CALL_PON_DECLARED = 64,  // the seat has declared a pon of the kind (set by the controller)
};

// Flags of the nine kinds of a number suit, and of the seven honours (pon and kan only).
void SuitCallFlags(const int* counts9, unsigned char* flags9);
void HonourCallFlags(const int* counts7, unsigned char* flags7);
