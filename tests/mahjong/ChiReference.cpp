/*
 * Tries each three-kind run of the called kind's suit that contains it, takes out the two held
 * tiles, and returns whether any remaining tile is not barred from the discard right after.
 */
#include "tests/mahjong/ChiReference.h"

bool NaiveChiOpen(const TileCounts& counts, int c) {
    if (c < 0 || c >= 27) return false;
    for (int low = c - 2; low <= c; ++low) {
        // Keeps the run inside the called suit and starting no higher than 7.
        if (low < 0 || low / 9 != c / 9 || low % 9 > 6) continue;
        TileCounts rest = counts;
        bool held = true;
        for (int k = low; k < low + 3; ++k) {
            if (k == c) continue;
            held = held && rest[k] > 0;
            --rest[k];
        }
        if (!held) continue;
        for (int k = 0; k < kTileKindCount; ++k) {
            // A called 4m at a run's low end bars 7m; c % 9 < 6 skips this bar for 7m, where c + 3
            // would leave the suit.
            const bool barred = k == c || (low == c && c % 9 < 6 && k == c + 3) ||
                                (low + 2 == c && c % 9 > 2 && k == c - 3);
            if (rest[k] > 0 && !barred) return true;
        }
    }
    return false;
}
