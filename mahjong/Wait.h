#pragma once

#include <cstdint>
#include <span>

#include "mahjong/HandResult.h"
#include "mahjong/Mentsu.h"
#include "mahjong/Tile.h"

// The machi field of CHandResult.
enum WaitKind : int {
    WAIT_TANKI = 0,      // the winning tile completes the pair
    WAIT_SHANPON = 1,    // it completes a triplet
    WAIT_RYANMEN = 2,    // an end of a sequence open on the other side
    WAIT_PENCHAN = 3,    // the 3 of 1-2-3 or the 7 of 7-8-9
    WAIT_KANCHAN = 4,    // the middle of a sequence
    WAIT_UNDEFINED = 5,  // not decided yet
};

// Shift-JIS name of a wait, 未定義 for values outside the list.
const char* WaitKindName(int machi);

// Wait of one reading: sequenceStarts has bit k set for each sequence starting at kind k.
// The order prefers the waits worth two fu, then ryanmen, then shanpon.
int WaitKindOf(int pairKind, int winKind, uint64_t sequenceStarts);

// Rebuilds the concealed melds and the pair of a chosen regular result from the real tiles,
// putting the winning tile where the wait places it, and recomputes the score.
void FixWaitAndTiles(CHandResult& result, std::span<const Tile> concealedTiles,
                     std::span<const CMentsu> melds, Tile winTile, bool pairNonValue);

// On a ron with a shanpon wait the discard completed a triplet of the winning kind: the first
// such triplet in slots 0..3 counts as an open one (frm 4, open-triplet fu).
void OpenShanponRonTriplet(CHandResult& result, int winKind);

// Small tile list without heap use; the concealed part of a hand holds at most 14 tiles.
struct TileList {
    static constexpr int kCapacity = 18;
    Tile tiles[kCapacity];
    int count = 0;
};

// Removes and returns the first tile of the kind, or 255 leaving the list unchanged.
Tile TakeTileOfKind(int kind, TileList& list);
// Removes the first entry equal to the whole tile value; returns whether one was found.
bool RemoveTile(Tile tile, TileList& list);
