#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/Mentsu.h"
#include "mahjong/Tile.h"

// Hand shape of a result (sp_type).
enum HandShape : int {
    SHAPE_REGULAR = 0,  // four melds and a pair
    SHAPE_SEVEN_PAIRS = 1,
    SHAPE_THIRTEEN_ORPHANS = 2,
    SHAPE_NAGASHI_MANGAN = 3,
};

// The outcome of one hand evaluation. A plain value type with public fields; its message
// form lives with the data formats.
class CHandResult {
public:
    // Regular hand: slots 0..3 the melds, slot 4 the pair; meaningless for other shapes.
    std::array<CMentsu, 5> mentsu;
    int head = 255;     // the pair's kind, 255 if none
    uint64_t yaku = 0;  // bit n set when YakuId n applies (bits 0..55)
    int dora = 0;
    int ura = 0;
    int aka = 0;  // red fives
    int sp_type = SHAPE_REGULAR;
    uint8_t i_chi = 0;       // seven pairs or thirteen orphans
    uint8_t i_kui = 0;       // no pinfu and 20 fu raised to 30
    uint8_t i_mzr = 0;       // concealed ron (10 fu)
    uint8_t i_tsm = 0;       // self-draw; clear for a robbed quad and the special shapes
    uint8_t i_fnh = 0;       // the pair is a value pair
    uint8_t i_oya = 0;       // the winner is the dealer
    uint8_t i_mzn = 0;       // concealed: the closed han column applies
    uint8_t i_ykm = 0;       // a yakuman yaku is counted
    uint8_t i_rch = 0;       // riichi declared
    int machi = 5;           // WaitKind
    int fu = 0;              // not rounded
    int han = 0;             // including dora
    int scalias = 0;         // ScoreId 0..28
    std::vector<int> c_pai;  // the concealed tiles as given, winning tile included

    // Recomputes fu, han and the score class from the fields; returns the class.
    int ComputeScore();

    bool operator==(const CHandResult&) const = default;
};

// Debug text of a result (Shift-JIS, tab separated, ends with a line end).
std::string& HandResultText(std::string& text, const CHandResult& result);
