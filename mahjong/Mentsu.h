#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "mahjong/Tile.h"

enum MeldKind : int {
    UNKNOWN = 0,
    SHUNTSU = 1,  // sequence
    KOUTSU = 2,   // triplet
    KANTSU = 3,   // quad
    TOITSU = 4,   // pair
};

// Where a meld came from (frm): the owner, a discarder counted from the owner, or a
// concealed triplet completed by the winning discard (set only by the evaluation).
enum MeldSource : int {
    MELD_FROM_OWN = 0,
    MELD_FROM_WINNING_DISCARD = 4,
};

// One meld: a sequence, triplet, quad or the pair. A plain value type; its message form
// lives with the data formats.
class CMentsu {
public:
    // Tiles in display order; places that a meld does not fill hold 255.
    std::array<Tile, 4> ctt{kNoTile, kNoTile, kNoTile, kNoTile};
    int min = 255;       // smallest kind
    int max = 255;       // largest kind
    Tile tgt = kNoTile;  // the called tile
    int frm = 0;         // 0 own tiles, 1..3 the discarder from the owner, 4 see above
    MeldKind typ = UNKNOWN;
    int red = 0;      // red fives in the meld
    uint8_t ivt = 1;  // part of the concealed hand
    int fu = 0;

    CMentsu() = default;
    CMentsu(Tile a, Tile b, Tile c, Tile d, int from);
    CMentsu(Tile a, Tile b, Tile c, int from);
    CMentsu(Tile a, Tile b, int from);

    // Builds the meld from its tiles: c = 255 a pair, d = 255 three tiles, else a quad.
    // For a called meld a is the called tile.
    void Set(Tile a, Tile b, Tile c, Tile d, int from);
    // Turns a triplet into a quad with the fourth tile.
    void MakeKan(Tile tile);

    bool operator==(const CMentsu&) const = default;
};

// Debug text: "{min..max,tgt-frm,KIND}".
std::string& MeldText(std::string& text, const CMentsu& meld);
// Name of a meld kind, "UNKNOWN" for values outside the list.
const char* MeldKindName(int kind);
