/*
 * Splits the tile counts of one suit into triplets and sequences with a greedy walk that eats
 * melds from both ends of the occupied range inward; honours take only triplets. DecomposeSuit
 * records the melds in the caller's KindLists, while IsSuitComplete runs the same walk without
 * recording. TrimSuitRange is the narrowing step the walk repeats before each round of melds.
 */
#include "mahjong/SuitDecomposition.h"

#include "mahjong/Tile.h"

// Later entries shift one place left, so the remaining kinds keep their insertion order.
bool KindList::RemoveOne(int kind) {
    for (int i = 0; i < count; ++i) {
        if (kinds[i] == kind) {
            for (int j = i + 1; j < count; ++j) {
                kinds[j - 1] = kinds[j];
            }
            --count;
            return true;
        }
    }
    return false;
}

// Expects low <= high inside the array. Example: only kind 2 holds tiles, low 0 and high 8: low
// stops at 2, high comes down to 2, and the result is true because counts9[2] is nonzero.
bool TrimSuitRange(const int* counts9, int& low, int& high) {
    while (counts9[low] == 0 && low < high) ++low;
    while (counts9[high] == 0 && high > low) --high;
    return counts9[low] != 0;
}

namespace {

// The greedy walk over one number suit. Records the melds when the lists are given;
// returns whether the suit was used up.
bool WalkSuit(const int* counts9, int base, KindList* sequences, KindList* triplets) {
    // The walk consumes a local copy, so the caller's counts stay unchanged.
    int c[kSuitKindCount];
    for (int i = 0; i < kSuitKindCount; ++i) c[i] = counts9[i];
    int low = 0;
    int high = kSuitKindCount - 1;
    for (;;) {
        // Once the range has narrowed to a single kind the walk ends, and the suit counts as used
        // up only if that kind is already empty.
        if (low == high) {
            return c[low] == 0;
        }
        if (!TrimSuitRange(c, low, high)) {
            return true;
        }
        // Triplets are taken at both ends before any sequence is tried.
        if (c[low] >= 3) {
            c[low] -= 3;
            if (triplets) triplets->Push(base + low);
        }
        if (c[high] >= 3) {
            c[high] -= 3;
            if (triplets) triplets->Push(base + high);
        }
        // Example: one tile each at kinds 0, 1 and 2. The low loop takes 0-1-2 once, the high loop
        // finds kind 0 empty, and the next trim finds nothing left, so the walk returns true.
        if (c[low] != 0 && c[high] != 0) {
            for (int n = 0;
                 n < 2 && low <= kLastSequenceStart && c[low] && c[low + 1] && c[low + 2]; ++n) {
                --c[low];
                --c[low + 1];
                --c[low + 2];
                if (sequences) sequences->Push(base + low);
            }
            for (int n = 0; n < 2 && high >= 2 && c[high - 2] && c[high - 1] && c[high]; ++n) {
                --c[high - 2];
                --c[high - 1];
                --c[high];
                if (sequences) sequences->Push(base + high - 2);
            }
            // The lowest tile can only start a sequence and the highest can only end one, so if
            // both ends still hold tiles here, no meld can take them.
            if (c[low] != 0 && c[high] != 0) {
                return false;
            }
        }
    }
}

}  // namespace

bool DecomposeSuit(const int* counts, int base, KindList& sequences, KindList& triplets) {
    // For honours, each count of exactly 3 becomes a triplet; any other nonzero count marks the
    // suit incomplete, but the loop keeps recording the remaining triplets.
    if (base >= SuitBase(SUIT_HONOURS)) {
        bool complete = true;
        for (int i = 0; i < kHonourKindCount; ++i) {
            if (counts[i] == 3) {
                triplets.Push(base + i);
            } else if (counts[i] != 0) {
                complete = false;
            }
        }
        return complete;
    }
    return WalkSuit(counts, base, &sequences, &triplets);
}

bool IsSuitComplete(const int* counts9) {
    return WalkSuit(counts9, 0, nullptr, nullptr);
}

bool IsHonourComplete(const int* counts7) {
    for (int i = 0; i < kHonourKindCount; ++i) {
        if (counts7[i] != 0 && counts7[i] != 3) {
            return false;
        }
    }
    return true;
}
