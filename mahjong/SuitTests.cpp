/*
 * Derives pair, waiting, one-short and call tests for one number suit from IsSuitComplete. Each
 * test copies the nine counts, applies a change (a pair taken out, or one tile added or removed)
 * and reruns the walk on the copy. WithChange guards single-tile changes, and the pair tests try
 * each kind holding two or more in turn. The call-flag functions instead read the counts directly
 * and produce one bitmask per kind.
 */
#include "mahjong/SuitTests.h"

#include <algorithm>

#include "mahjong/SuitDecomposition.h"

bool IsSuitCompleteWithPair(const int* counts9, int tileCount)
{
    int work[9];
    std::copy(counts9, counts9 + 9, work);
    for (int k = 0; k < 9; ++k) {
        if (work[k] < 2) {
            continue;
        }
        // With a 2-tile suit, the first kind holding two is the whole suit, so it returns true
        // without walking; this relies on tileCount matching the counts.
        if (tileCount == 2) {
            return true;
        }
        // The pair is restored after the test so the next kind sees the original counts.
        work[k] -= 2;
        const bool complete = IsSuitComplete(work);
        work[k] += 2;
        if (complete) {
            return true;
        }
    }
    return false;
}

bool IsSuitCompleteOrPair(const int* counts9, bool& pairUsed)
{
    if (IsSuitComplete(counts9)) {
        return true;
    }
    // pairUsed is carried by the caller across calls, so a pair is accepted only once; after it is
    // set, a later suit must be complete on its own.
    if (pairUsed) {
        return false;
    }
    // What the walk cannot use up must be exactly one pair.
    int work[9];
    std::copy(counts9, counts9 + 9, work);
    for (int k = 0; k < 9; ++k) {
        if (work[k] >= 2) {
            work[k] -= 2;
            const bool complete = IsSuitComplete(work);
            work[k] += 2;
            if (complete) {
                pairUsed = true;
                return true;
            }
        }
    }
    return false;
}

namespace {

int SuitCount(const int* counts9)
{
    int total = 0;
    for (int k = 0; k < 9; ++k) {
        total += counts9[k];
    }
    return total;
}

// Runs a test on a copy of the counts with `delta` tiles of the kind; false when the kind
// cannot take the change.
template <typename Test>
bool WithChange(const int* counts9, int kind, int delta, Test test)
{
    // A kind outside 0..8, or a result outside 0..4, fails the test. Example: removing from a kind
    // held 0 times gives -1, and adding to a kind held 4 times gives 5.
    if (kind < 0 || kind > 8) {
        return false;
    }
    int work[9];
    std::copy(counts9, counts9 + 9, work);
    work[kind] += delta;
    if (work[kind] < 0 || work[kind] > 4) {
        return false;
    }
    return test(work);
}

}  // namespace

bool IsSuitCompleteWithAdded(const int* counts9, int kind)
{
    return WithChange(counts9, kind, 1, [](const int* c) { return IsSuitComplete(c); });
}

bool IsSuitCompleteWithRemoved(const int* counts9, int kind)
{
    return WithChange(counts9, kind, -1, [](const int* c) { return IsSuitComplete(c); });
}

// Kinds held 0 times fail inside WithChange, so only the tiles actually held are tried.
bool IsSuitCompleteButOne(const int* counts9)
{
    for (int k = 0; k < 9; ++k) {
        if (IsSuitCompleteWithRemoved(counts9, k)) {
            return true;
        }
    }
    return false;
}

bool IsSuitCompleteButOneWithRemoved(const int* counts9, int kind)
{
    return WithChange(counts9, kind, -1, [](const int* c) { return IsSuitCompleteButOne(c); });
}

bool IsSuitWaiting(const int* counts9)
{
    for (int k = 0; k < 9; ++k) {
        // Kinds already held four times are skipped, because a fifth tile cannot exist.
        if (counts9[k] < 4 && IsSuitCompleteWithAdded(counts9, k)) {
            return true;
        }
    }
    return false;
}

bool IsSuitWaitingWithRemoved(const int* counts9, int kind)
{
    return WithChange(counts9, kind, -1, [](const int* c) { return IsSuitWaiting(c); });
}

bool IsSuitCompleteWithPairAdded(const int* counts9, int kind)
{
    // SuitCount is taken after the change, so the 2-tile shortcut sees the new total.
    return WithChange(counts9, kind, 1, [](const int* c) { return IsSuitCompleteWithPair(c, SuitCount(c)); });
}

bool IsSuitCompleteWithPairRemoved(const int* counts9, int kind)
{
    return WithChange(counts9, kind, -1, [](const int* c) { return IsSuitCompleteWithPair(c, SuitCount(c)); });
}

bool IsSuitWaitingWithPair(const int* counts9, int tileCount)
{
    int work[9];
    std::copy(counts9, counts9 + 9, work);
    for (int k = 0; k < 9; ++k) {
        if (work[k] < 2) {
            continue;
        }
        if (tileCount == 2) {
            return true;
        }
        work[k] -= 2;
        const bool waiting = IsSuitWaiting(work);
        work[k] += 2;
        if (waiting) {
            return true;
        }
    }
    return false;
}

bool IsSuitWaitingWithPairAndRemoved(const int* counts9, int tileCount, int kind)
{
    // tileCount - 1 keeps the total in step with the removed tile.
    return WithChange(counts9, kind, -1, [tileCount](const int* c) { return IsSuitWaitingWithPair(c, tileCount - 1); });
}

void SuitCallFlags(const int* counts9, unsigned char* flags9)
{
    for (int k = 0; k < 9; ++k) {
        if (counts9[k] >= 4) {
            flags9[k] = CALL_HELD_FOUR;
            continue;
        }
        unsigned char flags = 0;
        // Chi flags check neighbours only inside the suit. Example: k = 0 with kinds 1 and 2 held
        // gives CALL_CHI_LOW alone.
        if (k <= 6 && counts9[k + 1] > 0 && counts9[k + 2] > 0) flags |= CALL_CHI_LOW;
        if (k >= 1 && k <= 7 && counts9[k - 1] > 0 && counts9[k + 1] > 0) flags |= CALL_CHI_MIDDLE;
        if (k >= 2 && counts9[k - 2] > 0 && counts9[k - 1] > 0) flags |= CALL_CHI_HIGH;
        // A count of 4 never reaches here, because it was replaced by CALL_HELD_FOUR above.
        if (counts9[k] == 2 || counts9[k] == 3) flags |= CALL_PON;
        if (counts9[k] == 3) flags |= CALL_OPEN_KAN;
        flags9[k] = flags;
    }
}

// Honours form no runs, so only pon and open kan flags are set.
void HonourCallFlags(const int* counts7, unsigned char* flags7)
{
    for (int k = 0; k < 7; ++k) {
        if (counts7[k] >= 4) {
            flags7[k] = CALL_HELD_FOUR;
            continue;
        }
        unsigned char flags = 0;
        if (counts7[k] == 2 || counts7[k] == 3) flags |= CALL_PON;
        if (counts7[k] == 3) flags |= CALL_OPEN_KAN;
        flags7[k] = flags;
    }
}
