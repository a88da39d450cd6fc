#pragma once

#include <cstdint>
#include <span>

#include "mahjong/HandResult.h"
#include "mahjong/Mentsu.h"
#include "mahjong/SuitDecomposition.h"
#include "mahjong/Tile.h"

// Status codes of EvaluateHand. A hand that is well formed but forms no winning shape is
// not a failure: it gives EVAL_OK with score class 0.
enum EvaluateStatus : int {
    EVAL_OK = 0,
    EVAL_BAD_TILE = 1,          // a concealed tile outside kinds 0..33 (and not 255)
    EVAL_BAD_WINNING_TILE = 2,  // winning tile outside 0..33 or not among the concealed tiles
    EVAL_BAD_MELD = 3,          // more than four melds, or a meld that is no sequence/triplet/quad
    EVAL_BAD_WIND = 4,          // round or seat wind outside 27..30
    EVAL_BAD_INDICATOR = 5,     // a dora or ura-dora indicator outside kinds 0..33 (and not 255)
    EVAL_BAD_TILE_COUNT = 6,    // not fourteen tiles (a quad counting three) or a kind over four
};

// Short English text of a status code, for the error output of callers.
const char* EvaluateStatusText(int status);

// Riichi kinds of a win; any other nonzero value counts as a double riichi.
enum RiichiKind : int {
    RIICHI_NONE = 0,
    RIICHI_SINGLE = 1,
    RIICHI_DOUBLE = 2,
};

// The circumstances of a win that change its score, one bit each.
enum WinFlag : uint8_t {
    WIN_IPPATSU = 1 << 0,
    WIN_TSUMO = 1 << 1,
    WIN_CHANKAN = 1 << 2,  // ron on a tile added to a quad
    WIN_RINSHAN = 1 << 3,  // self-draw on the replacement tile of a quad
    WIN_HOUTEI = 1 << 4,   // ron on the last discard
    WIN_HAITEI = 1 << 5,   // self-draw of the last tile
    WIN_FIRST_TURN = 1 << 6,
};

// The situation of one win: everything but its tiles and the indicators.
struct WinSituation {
    int riichiKind = RIICHI_NONE;
    uint8_t flags = 0;  // WinFlag bits
    int roundWind = KIND_EAST;
    int seatWind = KIND_EAST;  // East is the dealer

    bool Has(WinFlag flag) const { return (flags & flag) != 0; }
    void Set(WinFlag flag, bool on) {
        flags = static_cast<uint8_t>(on ? flags | flag : flags & ~flag);
    }
};

// The yaku of a win in the first go-round without calls: 人和 for a ron, whoever wins; 天和 for
// the dealer's draw, 地和 for another seat's. The first-turn flag itself is not looked at.
int FirstTurnYaku(const WinSituation& situation);

// Scores one finished winning hand: fills result with the best reading (score class, then
// han, then fu; on a full tie the earlier reading stays). The concealed tiles include the
// winning tile; 255 entries are skipped (also among the indicators). On a refused input the
// result is a fresh CHandResult (class 0, han 0) and the status names the fault.
int EvaluateHand(CHandResult& result, Tile winTile, std::span<const Tile> concealedTiles,
                 std::span<const CMentsu> melds, const WinSituation& situation,
                 std::span<const Tile> doraIndicators, std::span<const Tile> uraIndicators);

// The same with the situation as loose values.
int EvaluateHand(CHandResult& result, Tile winTile, std::span<const Tile> concealedTiles,
                 std::span<const CMentsu> melds, int riichiKind, bool ippatsu, bool tsumo,
                 bool chankan, bool rinshan, bool houtei, bool haitei, bool firstTurn,
                 int roundWind, int seatWind, std::span<const Tile> doraIndicators,
                 std::span<const Tile> uraIndicators);

// The same call, for the referee's settlement.
int EvaluateHandWrapper(CHandResult& result, Tile winTile, std::span<const Tile> concealedTiles,
                        std::span<const CMentsu> melds, int riichiKind, bool ippatsu, bool tsumo,
                        bool chankan, bool rinshan, bool houtei, bool haitei, bool firstTurn,
                        int roundWind, int seatWind, std::span<const Tile> doraIndicators,
                        std::span<const Tile> uraIndicators);

// One reading of a regular hand: the lists are the reading's melds by first kind.
void JudgeDecomposition(CHandResult& result, uint64_t situationYaku, int dora, int ura, int aka,
                        const KindList& allTriplets, const KindList& allSequences,
                        const KindList& concealedTriplets, const KindList& handSequences,
                        std::span<const CMentsu> melds, bool concealed, bool tsumo,
                        bool pairNonValue, int pairKind, Tile winTile);
