/*
 * Keeps the han, name, score-class and point tables and the functions that read them. ComputeFu
 * and ComputeHan turn a CHandResult's yaku bits and parts into fu and han. ScoreClass maps fu and
 * han to a ScoreId, and PointsForScoreId and PaymentForScoreId turn that id into payments in units
 * of 100. SevenPairsResult, ThirteenOrphansResult and NagashiManganResult fill a whole result for
 * the special shapes; the first two call ComputeFu before ComputeHan. A yakuman is any yaku whose
 * closed han is 13 or more.
 */
#include "mahjong/Scoring.h"

namespace {

// One row per yaku; an open value of 0 makes the yaku worth nothing in an open hand.
struct YakuRow {
    int closed;
    int open;
    const char* name;
};

// Han in the closed and open columns, and the Shift-JIS name, by YakuId.
constexpr YakuRow kYakuTable[YAKU_COUNT] = {
    {0, 0, "\x83\x68\x83\x89"},                                           // 0 ドラ
    {0, 0, "\x90\xd4\x83\x68\x83\x89"},                                   // 1 赤ドラ
    {0, 0, "\x97\xa0\x83\x68\x83\x89"},                                   // 2 裏ドラ
    {5, 5, "\x97\xac\x82\xb5\x96\x9e\x8a\xd1"},                           // 3 流し満貫
    {1, 0, "\x83\x8a\x81\x5b\x83\x60"},                                   // 4 リーチ
    {2, 0, "\x83\x5f\x83\x75\x83\x8a\x81\x5b"},                           // 5 ダブリー
    {1, 0, "\x88\xea\x94\xad"},                                           // 6 一発
    {1, 0, "\x96\xe5\x91\x4f\x8e\xa9\x96\xcc"},                           // 7 門前自摸
    {1, 1, "\x8a\x43\x92\xea\x9d\x9d\x8c\x8e"},                           // 8 海底撈月
    {1, 1, "\x89\xcd\x92\xea\x9d\x9d\x8b\x9b"},                           // 9 河底撈魚
    {1, 1, "\x91\x84\x9e\xc8"},                                           // 10 槍槓
    {1, 1, "\x97\xe4\x8f\xe3\x8a\x4a\x89\xd4"},                           // 11 嶺上開花
    {26, 0, "\x8f\x83\x90\xb3\x8b\xe3\x98\x40\x95\xf3\x93\x95"},          // 12 純正九蓮宝燈
    {26, 0, "\x8d\x91\x8e\x6d\x96\xb3\x91\x6f\x8f\x5c\x8e\x4f\x96\xca"},  // 13 国士無双十三面
    {13, 0, "\x93\x56\x98\x61"},                                          // 14 天和
    {13, 0, "\x92\x6e\x98\x61"},                                          // 15 地和
    {13, 0, "\x90\x6c\x98\x61"},                                          // 16 人和
    {2, 2, "\x83\x5f\x83\x75\x93\x8c"},                                   // 17 ダブ東
    {2, 2, "\x83\x5f\x83\x75\x93\xec"},                                   // 18 ダブ南
    {2, 2, "\x83\x5f\x83\x75\x90\xbc"},                                   // 19 ダブ西
    {2, 2, "\x83\x5f\x83\x75\x96\x6b"},                                   // 20 ダブ北
    {1, 1, "\x93\x8c"},                                                   // 21 東
    {1, 1, "\x93\xec"},                                                   // 22 南
    {1, 1, "\x90\xbc"},                                                   // 23 西
    {1, 1, "\x96\x6b"},                                                   // 24 北
    {1, 1, "\x94\x92"},                                                   // 25 白
    {1, 1, "\xe1\xa2"},                                                   // 26 發
    {1, 1, "\x92\x86"},                                                   // 27 中
    {2, 2, "\x8f\xac\x8e\x4f\x8c\xb3"},                                   // 28 小三元
    {13, 13, "\x91\xe5\x8e\x4f\x8c\xb3"},                                 // 29 大三元
    {13, 13, "\x8f\xac\x8e\x6c\x8a\xec"},                                 // 30 小四喜
    {26, 26, "\x91\xe5\x8e\x6c\x8a\xec"},                                 // 31 大四喜
    {13, 13, "\x8e\x9a\x88\xea\x90\x46"},                                 // 32 字一色
    {1, 1, "\x83\x5e\x83\x93\x83\x84\x83\x49"},                           // 33 タンヤオ
    {1, 0, "\x95\xbd\x98\x61"},                                           // 34 平和
    {2, 1, "\x83\x60\x83\x83\x83\x93\x83\x5e"},                           // 35 チャンタ
    {3, 2, "\x8f\x83\x83\x60\x83\x83\x83\x93"},                           // 36 純チャン
    {2, 1, "\x88\xea\x8b\x43\x92\xca\x8a\xd1"},                           // 37 一気通貫
    {2, 1, "\x8e\x4f\x90\x46\x93\xaf\x8f\x87"},                           // 38 三色同順
    {2, 2, "\x8e\x4f\x90\x46\x93\xaf\x8d\x8f"},                           // 39 三色同刻
    {2, 2, "\x91\xce\x81\x58\x98\x61"},                                   // 40 対々和
    {2, 2, "\x8d\xac\x98\x56\x93\xaa"},                                   // 41 混老頭
    {13, 13, "\x90\xb4\x98\x56\x93\xaa"},                                 // 42 清老頭
    {13, 13, "\x8e\x6c\x9e\xc8\x8e\x71"},                                 // 43 四槓子
    {2, 2, "\x8e\x4f\x88\xc3\x8d\x8f"},                                   // 44 三暗刻
    {2, 2, "\x8e\x4f\x9e\xc8\x8e\x71"},                                   // 45 三槓子
    {13, 0, "\x8e\x6c\x88\xc3\x8d\x8f"},                                  // 46 四暗刻
    {26, 0, "\x8e\x6c\x88\xc3\x8d\x8f\x92\x50\x8b\x52"},                  // 47 四暗刻単騎
    {1, 0, "\x88\xea\x94\x75\x8c\xfb"},                                   // 48 一盃口
    {3, 0, "\x93\xf1\x94\x75\x8c\xfb"},                                   // 49 二盃口
    {3, 2, "\x8d\xac\x88\xea\x90\x46"},                                   // 50 混一色
    {6, 5, "\x90\xb4\x88\xea\x90\x46"},                                   // 51 清一色
    {13, 13, "\x97\xce\x88\xea\x90\x46"},                                 // 52 緑一色
    {13, 0, "\x8b\xe3\x98\x40\x95\xf3\x93\x95"},                          // 53 九蓮宝燈
    {2, 0, "\x8e\xb5\x91\xce\x8e\x71"},                                   // 54 七対子
    {13, 0, "\x8d\x91\x8e\x6d\x96\xb3\x91\x6f"},                          // 55 国士無双
};

// Units of 100 points by ScoreId: dealer ron, child ron, dealer's share of a self-draw,
// child's share of a child's self-draw.
constexpr int PointsTable[4][SCORE_CLASS_COUNT] = {
    {0,   15,  20,  24,  29,  34,  39,  44,  48,   53,   58,   68,   77,   87,  96,
     106, 116, 120, 180, 240, 360, 480, 960, 1440, 1920, 2400, 2880, 3360, 3840},
    {0,  10, 13, 16,  20,  23,  26,  29,  32,  36,   39,   45,   52,   58,  64,
     71, 77, 80, 120, 160, 240, 320, 640, 960, 1280, 1600, 1920, 2240, 2560},
    {0,  5,  7,  8,  10, 12,  13,  15,  16,  18,  20,  23,  26,   29,  32,
     36, 39, 40, 60, 80, 120, 160, 320, 480, 640, 800, 960, 1120, 1280},
    {0,  3,  4,  4,  5,  6,  7,  8,   8,   9,   10,  12,  13,  15, 16,
     18, 20, 20, 30, 40, 60, 80, 160, 240, 320, 400, 480, 560, 640},
};

// Classes below mangan by fu row (20..110) and han column (1..4).
constexpr int kBelowManganTable[10][4] = {
    {0, 2, 6, 12},   {1, 4, 10, 17},  {2, 6, 12, 17},  {3, 8, 14, 17},  {4, 10, 17, 17},
    {5, 11, 17, 17}, {6, 12, 17, 17}, {7, 13, 17, 17}, {8, 14, 17, 17}, {9, 15, 17, 17},
};
// Seven pairs classes by han 1..4, used instead of the fu rows.
constexpr int kSevenPairsRow[4] = {0, 3, 8, 14};

const char* const kScoreClassNames[SCORE_CLASS_COUNT - SCORE_MANGAN] = {
    "\x96\x9e\x8a\xd1",                                  // 満貫
    "\x83\x6e\x83\x6c\x96\x9e",                          // ハネ満
    "\x94\x7b\x96\x9e",                                  // 倍満
    "\x82\x52\x94\x7b\x96\x9e",                          // ３倍満
    "\x96\xf0\x96\x9e",                                  // 役満
    "\x83\x5f\x83\x75\x83\x8b\x96\xf0\x96\x9e",          // ダブル役満
    "\x83\x67\x83\x8a\x83\x76\x83\x8b\x96\xf0\x96\x9e",  // トリプル役満
    "\x83\x65\x83\x67\x83\x89\x96\xf0\x96\x9e",          // テトラ役満
    "\x83\x79\x83\x93\x83\x5e\x96\xf0\x96\x9e",          // ペンタ役満
    "\x83\x77\x83\x4c\x83\x54\x96\xf0\x96\x9e",          // ヘキサ役満
    "\x83\x77\x83\x76\x83\x5e\x96\xf0\x96\x9e",          // ヘプタ役満
    "\x83\x49\x83\x4e\x83\x67\x96\xf0\x96\x9e",          // オクト役満
};

bool IsYakuIndex(int yaku) {
    return yaku >= 0 && yaku < YAKU_COUNT;
}

}  // namespace

// Out-of-range ids give 0 han; concealed selects the closed column.
int YakuHan(int yaku, bool concealed) {
    if (!IsYakuIndex(yaku)) {
        return 0;
    }
    return concealed ? kYakuTable[yaku].closed : kYakuTable[yaku].open;
}

const char* YakuName(int yaku) {
    return IsYakuIndex(yaku) ? kYakuTable[yaku].name : "";
}

// Only the closed column decides, so a yakuman with open value 0 still counts.
bool IsYakumanYaku(int yaku) {
    return IsYakuIndex(yaku) && kYakuTable[yaku].closed >= 13;
}

// Bits below YAKU_NAGASHI_MANGAN are skipped. A set bit counts only if it is worth han in the
// hand's column, which is closed when i_mzn is set, so an open hand with only closed-only yaku has
// none.
bool HasYaku(const CHandResult& result) {
    for (int bit = YAKU_NAGASHI_MANGAN; bit < YAKU_COUNT; ++bit) {
        if ((result.yaku & YakuBit(bit)) != 0 && YakuHan(bit, result.i_mzn != 0) > 0) return true;
    }
    return false;
}

const char* ScoreClassName(int scoreId) {
    // Only classes from SCORE_MANGAN up have a name; lower or invalid ids give an empty string.
    if (scoreId < SCORE_MANGAN || scoreId >= SCORE_CLASS_COUNT) {
        return "";
    }
    return kScoreClassNames[scoreId - SCORE_MANGAN];
}

// Thresholds are checked from the top. 13 han gives class 21 and 26 gives 22, capped at the last
// class. 11–12, 8–10, 6–7 and 5 han map to the named limit classes, and 0 or less to SCORE_NONE.
int ScoreClass(int fu, int han, bool sevenPairs) {
    if (han >= 13) {
        int scoreId = 20 + han / 13;
        return scoreId < SCORE_CLASS_COUNT ? scoreId : SCORE_CLASS_COUNT - 1;
    }
    if (han >= 11) return SCORE_SANBAIMAN;
    if (han >= 8) return SCORE_BAIMAN;
    if (han >= 6) return SCORE_HANEMAN;
    if (han == 5) return SCORE_MANGAN;
    if (han <= 0) return SCORE_NONE;
    if (sevenPairs) {
        return kSevenPairsRow[han - 1];
    }
    // Fu is rounded up to a ten and mapped to rows 20..110, clamped at both ends. 32 fu becomes
    // row 2 (40 fu), so 3 han gives class 12, and a child's ron then pays 52, that is 5200.
    int row = (fu + 9) / 10 - 2;
    row = row < 0 ? 0 : row > 9 ? 9 : row;
    return kBelowManganTable[row][han - 1];
}

int PointsForScoreId(int scoreId, bool tsumo, bool dealer) {
    if (scoreId < 0 || scoreId >= SCORE_CLASS_COUNT) {
        return 0;
    }
    // Ron reads row 0 or 1 by the dealer flag. Self-draw reads row 2 when the dealer is on either
    // side of the payment and row 3 otherwise, giving one payer's share.
    if (!tsumo) {
        return PointsTable[dealer ? 0 : 1][scoreId];
    }
    return PointsTable[dealer ? 2 : 3][scoreId];
}

// Returns the total the winner collects. A dealer's self-draw is three dealer-rate shares; a
// child's is the dealer's share plus two child shares, so mangan gives 40 + 2 × 20 = 80, the same
// as a child's ron.
int PaymentForScoreId(int scoreId, bool tsumo, bool dealer) {
    if (scoreId < 0 || scoreId >= SCORE_CLASS_COUNT) {
        return 0;
    }
    if (!tsumo) {
        return PointsTable[dealer ? 0 : 1][scoreId];
    }
    if (dealer) {
        return 3 * PointsTable[2][scoreId];
    }
    return PointsTable[2][scoreId] + 2 * PointsTable[3][scoreId];
}

bool ClearNonYakumanIfYakuman(uint64_t& yaku) {
    // Mask of every yaku whose closed han is 13 or more, built at compile time from the table.
    constexpr uint64_t yakuman = [] {
        uint64_t bits = 0;
        for (int bit = 0; bit < YAKU_COUNT; ++bit) {
            if (kYakuTable[bit].closed >= 13) bits |= YakuBit(bit);
        }
        return bits;
    }();
    // Without any yakuman bit, yaku is left untouched and false is returned.
    if ((yaku & yakuman) == 0) {
        return false;
    }
    yaku &= yakuman;
    return true;
}

void ComputeFu(CHandResult& result) {
    bool pinfu = (result.yaku & YakuBit(YAKU_PINFU)) != 0;
    // Seven pairs takes its fixed fu and skips every other rule.
    if (result.yaku & YakuBit(YAKU_CHIITOITSU)) {
        result.fu = kSevenPairsFu;
        return;
    }
    int fu;
    // Thirteen orphans and a self-drawn pinfu are a flat 20 fu.
    if ((result.yaku &
         (YakuBit(YAKU_THIRTEEN_ORPHANS) | YakuBit(YAKU_THIRTEEN_ORPHANS_13_SIDED))) ||
        (result.i_tsm && pinfu)) {
        fu = 20;
    } else {
        // Tanki, penchan, kanchan and an undecided wait add two fu.
        fu = (result.machi == 2 || result.machi == 1) ? 20 : 22;
        // i_mzr adds 10, i_tsm and i_fnh add 2 each, and each of the four mentsu slots adds its
        // own fu. For example, machi 1 with i_tsm and one 8-fu meld gives 30.
        if (result.i_mzr) fu += 10;
        if (result.i_tsm) fu += 2;
        if (result.i_fnh) fu += 2;
        for (int slot = 0; slot < 4; ++slot) {
            fu += result.mentsu[slot].fu;
        }
    }
    // A non-pinfu total of exactly 20 is raised to 30 and sets i_kui; thirteen orphans takes this
    // branch too.
    if (!pinfu && fu == 20) {
        fu = 30;
        result.i_kui = 1;
    }
    result.fu = fu;
}

void ComputeHan(CHandResult& result) {
    result.i_ykm = 0;
    int sum = 0;
    // Masks off bits at or above YAKU_COUNT; each pass pops the lowest set bit.
    uint64_t bits = result.yaku & (YakuBit(YAKU_COUNT) - 1);
    while (bits != 0) {
        int bit = __builtin_ctzll(bits);
        bits &= bits - 1;
        // Han comes from the closed column when i_mzn is set and from the open one otherwise; any
        // value of 13 or more marks the hand yakuman.
        int han = result.i_mzn ? kYakuTable[bit].closed : kYakuTable[bit].open;
        if (han >= 13) {
            result.i_ykm = 1;
        }
        sum += han;
        // Chankan clears i_tsm so the robbed kan is not treated as a self-draw.
        if (bit == YAKU_CHANKAN) {
            result.i_tsm = 0;
        }
    }
    // Dora only add to a hand that has a yaku.
    if (sum > 0 && sum < 13) {
        // 3 han with 2 dora and 1 aka makes 6, while 12 han with 3 dora is capped at 13. Sums of
        // 13 or more take no dora at all.
        sum += result.dora + result.ura + result.aka;
        if (sum > 13) {
            sum = 13;
        }
    }
    result.han = sum;
}

// Builds a seven pairs result with every flag cleared except i_chi and i_mzn, and no head or wait.
// The class comes from the seven pairs row instead of fu, and the function returns it.
int SevenPairsResult(CHandResult& result, uint64_t situationYaku, int dora, int ura, int aka) {
    result.dora = dora;
    result.ura = ura;
    result.aka = aka;
    result.i_kui = result.i_tsm = result.i_mzr = result.i_fnh = 0;
    result.machi = 0;
    result.i_chi = 1;
    result.head = 255;
    result.yaku = situationYaku | YakuBit(YAKU_CHIITOITSU);
    result.i_mzn = 1;
    ComputeFu(result);
    ComputeHan(result);
    result.scalias = ScoreClass(kSevenPairsFu, result.han, true);
    result.sp_type = SHAPE_SEVEN_PAIRS;
    return result.scalias;
}

// Zeroes dora, so only situationYaku counts toward han, and the class is taken at a fixed 20 fu
// whatever ComputeFu stores.
int ThirteenOrphansResult(CHandResult& result, uint64_t situationYaku) {
    result.i_chi = 1;
    result.dora = result.ura = result.aka = 0;
    result.i_kui = result.i_tsm = result.i_mzr = result.i_fnh = 0;
    result.head = 255;
    result.machi = 0;
    result.yaku = situationYaku;
    result.i_mzn = 1;
    ComputeFu(result);
    ComputeHan(result);
    result.scalias = ScoreClass(20, result.han, false);
    result.sp_type = SHAPE_THIRTEEN_ORPHANS;
    return result.scalias;
}

// Sets a fixed mangan self-draw with no dora and the other flags cleared; mentsu and any field not
// set here keep their old values.
void NagashiManganResult(CHandResult& result) {
    result.yaku = YakuBit(YAKU_NAGASHI_MANGAN);
    result.fu = 20;
    result.han = 5;
    result.scalias = SCORE_MANGAN;
    result.sp_type = SHAPE_NAGASHI_MANGAN;
    result.i_tsm = result.i_mzn = 1;
    result.i_chi = result.i_kui = result.i_mzr = result.i_fnh = result.i_ykm = 0;
    result.dora = result.ura = result.aka = 0;
    result.head = 255;
    result.machi = 0;
}
