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

// Scores one finished winning hand: fills result with the best reading (score class, then
// han, then fu; on a full tie the earlier reading stays). The concealed tiles include the
// winning tile; 255 entries are skipped (also among the indicators). On a refused input the
// result is a fresh CHandResult (class 0, han 0) and the status names the fault.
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
