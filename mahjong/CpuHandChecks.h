#pragma once

#include <span>

#include "mahjong/Mentsu.h"
#include "mahjong/Tile.h"

// Whether a CPU seat's hand can hold a yaku when it wins on a candidate tile: quick checks
// on 34 counts and the declared melds, one yaku after another, stopping at the first that
// fits. counts: the concealed tiles, the candidate counted in. The two value winds are the
// seat wind and the round wind (kinds 27..30), treated alike. The settlement still scores a
// won hand with EvaluateHand.

// After the seat's own draw: a concealed hand always has riichi or the concealed self-draw.
bool CanWinWithYakuOnDraw(int candidateKind, const TileCounts& counts,
                          std::span<const CMentsu> melds, int valueWind1, int valueWind2);

// On another seat's discard: the yaku must come from the hand's shape.
bool CanWinWithYakuOnDiscard(int candidateKind, const TileCounts& counts,
                             std::span<const CMentsu> melds, int valueWind1, int valueWind2);

// For counts from which a tested pattern was taken: true when the rest is one meld and one
// pair, or only a pair; fills the block with the meld (sequence or triplet, ivt 1), or with
// typ 0 and min = max = 255 when only the pair is left.
bool FindLastBlock(CMentsu& block, const int* counts34);

// Over the three number suits in order: a suit of 2, 5 or 8 tiles must be complete with a
// pair, one of 3 or 6 tiles complete; the walk stops once the suits seen hold eight tiles.
// suitCounts: tiles per suit; work: 34 ints of scratch space.
bool SuitsFitCounts(const int* suitCounts, const int* counts34, int* work);

// For the counts left after a two-sided sequence was taken: the rest is melds and a pair
// that gives no fu (not a dragon, not a value wind).
bool PinfuRestFits(const int* suitCounts, const int* counts34, int* work, int valueWind1,
                   int valueWind2);
