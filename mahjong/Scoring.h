#pragma once

#include <cstdint>

#include "mahjong/HandResult.h"

// Bit numbers of the yaku set of CHandResult.
enum YakuId : int {
    YAKU_DORA = 0,
    YAKU_AKA_DORA = 1,
    YAKU_URA_DORA = 2,
    YAKU_NAGASHI_MANGAN = 3,
    YAKU_RIICHI = 4,
    YAKU_DOUBLE_RIICHI = 5,
    YAKU_IPPATSU = 6,
    YAKU_MENZEN_TSUMO = 7,
    YAKU_HAITEI = 8,
    YAKU_HOUTEI = 9,
    YAKU_CHANKAN = 10,
    YAKU_RINSHAN = 11,
    YAKU_PURE_NINE_GATES = 12,
    YAKU_THIRTEEN_ORPHANS_13_SIDED = 13,
    YAKU_TENHOU = 14,
    YAKU_CHIIHOU = 15,
    YAKU_RENHOU = 16,
    YAKU_DOUBLE_EAST = 17,  // 17..20: the wind that is both round and seat wind
    YAKU_DOUBLE_SOUTH = 18,
    YAKU_DOUBLE_WEST = 19,
    YAKU_DOUBLE_NORTH = 20,
    YAKU_EAST = 21,  // 21..24: round wind, seat wind
    YAKU_SOUTH = 22,
    YAKU_WEST = 23,
    YAKU_NORTH = 24,
    YAKU_WHITE = 25,
    YAKU_GREEN = 26,
    YAKU_RED = 27,
    YAKU_SHOUSANGEN = 28,
    YAKU_DAISANGEN = 29,
    YAKU_SHOUSUUSHII = 30,
    YAKU_DAISUUSHII = 31,
    YAKU_TSUUIISOU = 32,
    YAKU_TANYAO = 33,
    YAKU_PINFU = 34,
    YAKU_CHANTA = 35,
    YAKU_JUNCHAN = 36,
    YAKU_ITTSU = 37,
    YAKU_SANSHOKU = 38,
    YAKU_SANSHOKU_DOUKOU = 39,
    YAKU_TOITOI = 40,
    YAKU_HONROUTOU = 41,
    YAKU_CHINROUTOU = 42,
    YAKU_SUUKANTSU = 43,
    YAKU_SANANKOU = 44,
    YAKU_SANKANTSU = 45,
    YAKU_SUUANKOU = 46,
    YAKU_SUUANKOU_TANKI = 47,
    YAKU_IIPEIKOU = 48,
    YAKU_RYANPEIKOU = 49,
    YAKU_HONITSU = 50,
    YAKU_CHINITSU = 51,
    YAKU_RYUUIISOU = 52,
    YAKU_NINE_GATES = 53,
    YAKU_CHIITOITSU = 54,
    YAKU_THIRTEEN_ORPHANS = 55,
    YAKU_COUNT = 56,
};

constexpr uint64_t YakuBit(int yaku) {
    return uint64_t{1} << yaku;
}

// Score classes (ScoreId): 1..16 below mangan, 17 mangan, 18..20 the larger limits,
// 21..28 yakuman once to eight times.
enum ScoreId : int {
    SCORE_NONE = 0,
    SCORE_MANGAN = 17,
    SCORE_HANEMAN = 18,
    SCORE_BAIMAN = 19,
    SCORE_SANBAIMAN = 20,
    SCORE_YAKUMAN = 21,
    SCORE_CLASS_COUNT = 29,
};

// Fu of every seven-pairs hand.
constexpr int kSevenPairsFu = 25;

// Han of a yaku in the closed (concealed) or open column; 13 or more is a yakuman.
int YakuHan(int yaku, bool concealed);
// Shift-JIS name of a yaku, "" outside 0..55.
const char* YakuName(int yaku);
// Shift-JIS name of a score class: empty below mangan and outside 0..28.
const char* ScoreClassName(int scoreId);
bool IsYakumanYaku(int yaku);
// Whether the result holds a yaku that counts han in its column (dora alone are no yaku).
bool HasYaku(const CHandResult& result);

// Score class of fu (rounded up to tens here) and han. Fu above 110 at 1..4 han reads the
// 110 row, which already pays the most that a class below mangan can.
int ScoreClass(int fu, int han, bool sevenPairs);

// Points one payer pays, units of 100; 0 outside 0..28.
int PointsForScoreId(int scoreId, bool tsumo, bool dealer);
// Total the winner receives, units of 100; 0 outside 0..28.
int PaymentForScoreId(int scoreId, bool tsumo, bool dealer);

// Sets fu (and i_kui) from the result's fields.
void ComputeFu(CHandResult& result);
// Sets han (and i_ykm; a robbed quad clears i_tsm) from the yaku and dora counts.
// A set without a yaku that counts han gives 0 han: dora alone are no yaku.
void ComputeHan(CHandResult& result);
// Clears every non-yakuman bit when a yakuman bit is set; returns whether it did.
bool ClearNonYakumanIfYakuman(uint64_t& yaku);

// Fills a seven-pairs result; returns the score class.
int SevenPairsResult(CHandResult& result, uint64_t situationYaku, int dora, int ura, int aka);
// Fills a thirteen-orphans result; returns the score class.
int ThirteenOrphansResult(CHandResult& result, uint64_t situationYaku);
// Fills a nagashi mangan result.
void NagashiManganResult(CHandResult& result);
