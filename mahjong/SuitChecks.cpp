#include "mahjong/SuitChecks.h"

#include <algorithm>

#include "mahjong/SuitDecomposition.h"

namespace {

// True when some pair can be taken out of the suit and the rest passes `rest`; a suit of
// only two tiles passes on any pair.
template <typename Rest>
bool AnyPairLeaves(const int* counts9, int tileCount, Rest rest) {
    // The copy is needed because the pair is taken out and put back in place for each kind. Each
    // try therefore starts from the caller's counts, less only its own pair.
    int work[kSuitKindCount];
    std::copy(counts9, counts9 + kSuitKindCount, work);
    for (int k = 0; k < kSuitKindCount; ++k) {
        if (work[k] < 2) {
            continue;
        }
        // For a 2-tile suit the first kind held twice is the whole suit, so `rest` is never
        // called. Callers that pass 0, as IsSuitCompleteOrPair does, turn this shortcut off.
        if (tileCount == 2) {
            return true;
        }
        work[k] -= 2;
        const bool passes = rest(work);
        work[k] += 2;
        if (passes) {
            return true;
        }
    }
    return false;
}

// Runs a test on a copy of the counts with `delta` tiles of the kind; false when the kind
// cannot take the change.
template <typename Test>
bool WithChange(const int* counts9, int kind, int delta, Test test) {
    // An out-of-range kind and a result outside 0..4 both reject the change before the test runs.
    // For example, removing a kind held 0 times gives -1 and returns false.
    if (kind < 0 || kind >= kSuitKindCount) {
        return false;
    }
    int work[kSuitKindCount];
    std::copy(counts9, counts9 + kSuitKindCount, work);
    work[kind] += delta;
    if (work[kind] < 0 || work[kind] > 4) {
        return false;
    }
    return test(work);
}

}  // namespace

int SuitTileCount(const int* counts9) {
    int total = 0;
    for (int k = 0; k < kSuitKindCount; ++k) {
        total += counts9[k];
    }
    return total;
}

bool IsSuitCompleteWithPair(const int* counts9, int tileCount) {
    return AnyPairLeaves(counts9, tileCount, [](const int* c) { return IsSuitComplete(c); });
}

bool IsSuitCompleteOrPair(const int* counts9, bool& pairUsed) {
    if (IsSuitComplete(counts9)) {
        return true;
    }
    // pairUsed carries across calls. Once one group has taken the pair, a later group must be
    // complete on its own, and the flag is set only here, when this group takes it.
    if (pairUsed) {
        return false;
    }
    // What the walk cannot use up must be exactly one pair.
    pairUsed = AnyPairLeaves(counts9, 0, [](const int* c) { return IsSuitComplete(c); });
    return pairUsed;
}

bool IsSuitCompleteWithAdded(const int* counts9, int kind) {
    return WithChange(counts9, kind, 1, [](const int* c) { return IsSuitComplete(c); });
}

bool IsSuitCompleteWithRemoved(const int* counts9, int kind) {
    return WithChange(counts9, kind, -1, [](const int* c) { return IsSuitComplete(c); });
}

// Kinds held 0 times are rejected by WithChange, so only tiles actually held are tried as the
// leftover single.
bool IsSuitCompleteButOne(const int* counts9) {
    for (int k = 0; k < kSuitKindCount; ++k) {
        if (IsSuitCompleteWithRemoved(counts9, k)) {
            return true;
        }
    }
    return false;
}

bool IsSuitCompleteButOneWithRemoved(const int* counts9, int kind) {
    return WithChange(counts9, kind, -1, [](const int* c) { return IsSuitCompleteButOne(c); });
}

bool IsSuitWaiting(const int* counts9) {
    for (int k = 0; k < kSuitKindCount; ++k) {
        if (counts9[k] < 4 && IsSuitCompleteWithAdded(counts9, k)) {
            return true;
        }
    }
    return false;
}

bool IsSuitWaitingWithRemoved(const int* counts9, int kind) {
    return WithChange(counts9, kind, -1, [](const int* c) { return IsSuitWaiting(c); });
}

bool IsSuitCompleteWithPairAdded(const int* counts9, int kind) {
    return WithChange(counts9, kind, 1,
                      [](const int* c) { return IsSuitCompleteWithPair(c, SuitTileCount(c)); });
}

bool IsSuitCompleteWithPairRemoved(const int* counts9, int kind) {
    return WithChange(counts9, kind, -1,
                      [](const int* c) { return IsSuitCompleteWithPair(c, SuitTileCount(c)); });
}

bool IsSuitWaitingWithPair(const int* counts9, int tileCount) {
    return AnyPairLeaves(counts9, tileCount, [](const int* c) { return IsSuitWaiting(c); });
}

// Passing tileCount - 1 keeps the 2-tile shortcut correct after the removal. For example, with 3
// tiles and one removed, 2 remain, and any pair left counts as waiting.
bool IsSuitWaitingWithPairAndRemoved(const int* counts9, int tileCount, int kind) {
    return WithChange(counts9, kind, -1, [tileCount](const int* c) {
        return IsSuitWaitingWithPair(c, tileCount - 1);
    });
}

bool TakeTriplet(int* counts9, int kind) {
    if (kind < 0 || kind >= kSuitKindCount || counts9[kind] < 3) {
        return false;
    }
    counts9[kind] -= 3;
    return true;
}

bool TakePair(int* counts9, int kind) {
    if (kind < 0 || kind >= kSuitKindCount || counts9[kind] < 2) {
        return false;
    }
    counts9[kind] -= 2;
    return true;
}

// The sequence needs kind + 1 and kind + 2 inside the suit, so kinds past kLastSequenceStart are
// rejected rather than read out of bounds.
bool TakeSequence(int* counts9, int kind) {
    if (kind < 0 || kind > kLastSequenceStart || counts9[kind] < 1 || counts9[kind + 1] < 1 ||
        counts9[kind + 2] < 1) {
        return false;
    }
    --counts9[kind], --counts9[kind + 1], --counts9[kind + 2];
    return true;
}

bool TakeGappedPair(int* counts9, int kind) {
    if (kind < 0 || kind > kLastSequenceStart || counts9[kind] < 1 || counts9[kind + 2] < 1) {
        return false;
    }
    --counts9[kind], --counts9[kind + 2];
    return true;
}

bool TakeAdjacentPair(int* counts9, int kind) {
    if (kind < 0 || kind >= kSuitKindCount - 1 || counts9[kind] < 1 || counts9[kind + 1] < 1) {
        return false;
    }
    --counts9[kind], --counts9[kind + 1];
    return true;
}

// Put* steps check nothing. They are only for undoing a Take* that succeeded at the same kind.
void PutTriplet(int* counts9, int kind) {
    counts9[kind] += 3;
}
void PutPair(int* counts9, int kind) {
    counts9[kind] += 2;
}
void PutSequence(int* counts9, int kind) {
    ++counts9[kind], ++counts9[kind + 1], ++counts9[kind + 2];
}
void PutGappedPair(int* counts9, int kind) {
    ++counts9[kind], ++counts9[kind + 2];
}
void PutAdjacentPair(int* counts9, int kind) {
    ++counts9[kind], ++counts9[kind + 1];
}

// Only the triplet list of DecomposeSuit is used; the sequence list is filled and dropped.
void MarkTripletKinds(const int* counts, int base, SuitKindSet& kinds) {
    KindList sequences;
    KindList triplets;
    DecomposeSuit(counts, base, sequences, triplets);
    for (int i = 0; i < triplets.count; ++i) {
        kinds.set(triplets.kinds[i]);
    }
}

void MarkCompletingRemovals(const int* counts, int base, SuitKindSet& kinds) {
    // A `below` value of 5 admits every number kind held 1 to 4 times. Honours go through
    // IsOnceOrFour instead of the suit test.
    MarkKinds(counts, base, kinds, 5, IsOnceOrFour,
              [counts](int k) { return IsSuitCompleteWithRemoved(counts, k); });
}

void MarkWaitingRemovals(const int* counts, int base, SuitKindSet& kinds) {
    MarkKinds(counts, base, kinds, 5, IsOnceOrFour,
              [counts](int k) { return IsSuitWaitingWithRemoved(counts, k); });
}

void MarkOneShortRemovals(const int* counts, int base, bool pairNeeded, SuitKindSet& kinds) {
    MarkKinds(counts, base, kinds, 5, IsOnceOrFour, [counts, pairNeeded](int k) {
        return IsSuitCompleteButOneWithRemoved(counts, k) ||
               (pairNeeded && IsSuitCompleteWithPairRemoved(counts, k));
    });
}

void MarkReadyRemovals(const int* counts, int base, int blocksNeeded, SuitKindSet& kinds) {
    // Any blocksNeeded other than 1 leaves the set unchanged.
    if (blocksNeeded != 1) {
        return;
    }
    MarkCompletingRemovals(counts, base, kinds);
}

void MarkPairStageRemovals(const int* counts, int base, SuitKindSet& kinds) {
    // A `below` value of 4 limits number kinds to those held 1 to 3 times. Honours held once or
    // twice are marked without any test.
    MarkKinds(
        counts, base, kinds, 4, [](int count) { return count == 1 || count == 2; },
        [counts](int k) { return IsSuitCompleteWithRemoved(counts, k); });
}

namespace {

// Honours of sets only (every count 0 or 3), or (withPair) of sets and exactly one pair.
bool HonoursFit(const int* counts7, bool withPair) {
    // A count of 1 or 4 fails at once. A count of 2 counts as a pair, and the pair total must then
    // match withPair exactly.
    int pairs = 0;
    for (int k = 0; k < kHonourKindCount; ++k) {
        if (counts7[k] == 2) {
            ++pairs;
        } else if (counts7[k] != 0 && counts7[k] != 3) {
            return false;
        }
    }
    return pairs == (withPair ? 1 : 0);
}

}  // namespace

void MarkGroupWaits(const int* counts, int base, bool withPair, SuitKindSet& kinds) {
    // The work array has nine slots, and only the first seven are used for honours.
    const int size = base >= SuitBase(SUIT_HONOURS) ? kHonourKindCount : kSuitKindCount;
    int work[kSuitKindCount];
    std::copy(counts, counts + size, work);
    for (int k = 0; k < size; ++k) {
        // Kinds already held four times cannot take another tile. Each other kind gets one tile
        // added, is tested, and has the tile removed before the next kind. For example, honours
        // 2,2,0,… with a pair: adding to kind 0 gives 3,2, which has one pair and fits; adding to
        // kind 2 gives 2,2,1, which fails.
        if (work[k] >= 4) continue;
        ++work[k];
        bool fits = false;
        if (size == kHonourKindCount) {
            fits = HonoursFit(work, withPair);
        } else if (withPair) {
            fits = IsSuitCompleteWithPair(work, SuitTileCount(work));
        } else {
            fits = IsSuitComplete(work);
        }
        --work[k];
        if (fits) kinds.set(static_cast<std::size_t>(base + k));
    }
}

bool IsGroupCompleteWithPair(const int* counts, int base, int tileCount) {
    if (base >= SuitBase(SUIT_HONOURS)) return HonoursFit(counts, true);
    return IsSuitCompleteWithPair(counts, tileCount);
}

bool IsMeldSuitComplete(const int* counts9) {
    return IsSuitComplete(counts9);
}

SuitPairClass PairSuitClass(const int* counts9) {
    const int tiles = SuitTileCount(counts9);
    if (IsSuitCompleteWithPair(counts9, tiles)) {
        return SUIT_PAIR_COMPLETE;
    }
    return IsSuitWaitingWithPair(counts9, tiles) ? SUIT_PAIR_WAITING : SUIT_PAIR_NONE;
}

bool IsMeldHonourComplete(const int* counts7) {
    return IsHonourComplete(counts7);
}

SuitPairClass PairHonourClass(const int* counts7) {
    // This never gives SUIT_PAIR_WAITING. Counts made only of 0s and 3s, with no pair at all, also
    // come out SUIT_PAIR_COMPLETE.
    int pairs = 0;
    for (int k = 0; k < kHonourKindCount; ++k) {
        if (counts7[k] == 1 || counts7[k] == 4) {
            return SUIT_PAIR_NONE;
        }
        if (counts7[k] == 2 && ++pairs > 1) {
            return SUIT_PAIR_NONE;
        }
    }
    return SUIT_PAIR_COMPLETE;
}

namespace {

// The call flags of a group of counts; the chi flags only where the group makes sequences.
void GroupCallFlags(const int* counts, unsigned char* flags, int kinds, bool sequences) {
    for (int k = 0; k < kinds; ++k) {
        // Four held takes the place of every other flag, so that kind gets no chi, pon or kan
        // bits.
        if (counts[k] >= 4) {
            flags[k] = CALL_HELD_FOUR;
            continue;
        }
        unsigned char bits = 0;
        // The chi bits look only at the neighbouring kinds, not at the kind itself. For example,
        // with kinds 2 and 3 held, kind 1 gets CHI_LOW, kind 4 gets CHI_HIGH, and kind 3 gets
        // CHI_MIDDLE only if kind 4 is also held.
        if (sequences && k <= kLastSequenceStart && counts[k + 1] > 0 && counts[k + 2] > 0)
            bits |= CALL_CHI_LOW;
        if (sequences && k >= 1 && k < kinds - 1 && counts[k - 1] > 0 && counts[k + 1] > 0)
            bits |= CALL_CHI_MIDDLE;
        // CALL_PON_DECLARED is never set here, so the flags start without it.
        if (sequences && k >= 2 && counts[k - 2] > 0 && counts[k - 1] > 0) bits |= CALL_CHI_HIGH;
        if (counts[k] == 2 || counts[k] == 3) bits |= CALL_PON;
        if (counts[k] == 3) bits |= CALL_OPEN_KAN;
        flags[k] = bits;
    }
}

}  // namespace

void SuitCallFlags(const int* counts9, unsigned char* flags9) {
    GroupCallFlags(counts9, flags9, kSuitKindCount, true);
}

void HonourCallFlags(const int* counts7, unsigned char* flags7) {
    // Passing false for sequences turns off every chi bit, so honours get only pon, open kan or
    // held-four.
    GroupCallFlags(counts7, flags7, kHonourKindCount, false);
}
