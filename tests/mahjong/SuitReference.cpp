/*
 * Brute-force reference for one number suit: the splitter tries a triplet, then a sequence, at the
 * lowest held kind and undoes each try, while SuitOfIndex decodes a base-5 index into nine counts.
 */
#include "tests/mahjong/SuitReference.h"

bool ReferenceSuitComplete(int* c) {
    int low = 0;
    while (low < 9 && c[low] == 0) ++low;
    if (low == 9) return true;
    bool found = false;
    if (c[low] >= 3) {
        c[low] -= 3;
        found = ReferenceSuitComplete(c);
        c[low] += 3;
    }
    if (!found && low <= 6 && c[low + 1] > 0 && c[low + 2] > 0) {
        --c[low], --c[low + 1], --c[low + 2];
        found = ReferenceSuitComplete(c);
        ++c[low], ++c[low + 1], ++c[low + 2];
    }
    return found;
}

int SuitOfIndex(int index, int* counts9) {
    int tiles = 0;
    for (int k = 0; k < 9; ++k, index /= 5) {
        counts9[k] = index % 5;
        tiles += counts9[k];
    }
    return tiles;
}
