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
        if (tileCount == 2) {
            return true;
        }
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
