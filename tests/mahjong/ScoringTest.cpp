/*
 * Checks the engine's score tables against arithmetic done in the test itself. ScoreClass is
 * compared with ReferenceScoreClass and with a table of hand-worked rows. Each class's payments
 * and points are recomputed from its base points. The yaku tables are checked for their yakuman
 * set, their han columns and their CP932 names. HasYaku, ComputeHan, ClearNonYakumanIfYakuman and
 * NagashiManganResult are driven by filling CHandResult fields directly. Each parameterized suite
 * pairs a row struct with a PrintTo that prints only the row's name, and the same name becomes the
 * generated test's suffix.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mahjong/Scoring.h"
#include "tests/data/EncodingReference.h"
#include "tests/mahjong/ReferenceScorer.h"

namespace {

// Rounds up to a multiple of 100, so 240 becomes 300 and 2400 stays 2400. Payments are rounded
// this way before being divided by 100 into the engine's units.
int RoundUp100(int points) {
    return (points + 99) / 100 * 100;
}

// Standard base points of a limit class.
int LimitBase(int scoreId) {
    // Classes 17 to 20 have fixed bases. From class 21 each class adds 8000, so 21 gives 8000, 22
    // gives 16000 and 28 gives 64000.
    switch (scoreId) {
        case 17:
            return 2000;
        case 18:
            return 3000;
        case 19:
            return 4000;
        case 20:
            return 6000;
        default:
            return 8000 * (scoreId - 20);
    }
}

// Sweeps every tens step from 20 to 110 fu at 1 to 4 han. The second check takes 8 fu off, so 30
// becomes 22 and must round back into the same class. Seven pairs are checked only at their fixed
// 25 fu, with the flag set.
TEST(ScoreClass, BelowManganMatchesTheBasePointModel) {
    for (int han = 1; han <= 4; ++han) {
        for (int fu = 20; fu <= 110; fu += 10) {
            EXPECT_EQ(ReferenceScoreClass(fu, han), ScoreClass(fu, han, false))
                << fu << " fu " << han;
            // Fu are rounded up to the next ten.
            EXPECT_EQ(ReferenceScoreClass(fu, han), ScoreClass(fu - 8, han, false))
                << fu << " fu " << han;
        }
        EXPECT_EQ(ReferenceScoreClass(25, han), ScoreClass(25, han, true)) << han;
    }
}

// One row of the class table. The name labels the generated test and is all PrintTo shows when a
// row fails.
struct ClassCase {
    const char* name;
    int fu;
    int han;
    bool sevenPairs;
    int scoreId;
};

// gtest finds this overload by argument-dependent lookup and uses it instead of dumping the
// struct's bytes.
void PrintTo(const ClassCase& c, std::ostream* os) {
    *os << c.name;
}

class ScoreClassRows : public testing::TestWithParam<ClassCase> {};

// The class depends only on fu, han and the seven-pairs flag, so no hand is built. For example, 20
// fu at 4 han gives a base of 20 x 64 = 1280, which is the base of class 12 (80 fu at 2 han).
TEST_P(ScoreClassRows, Class) {
    const ClassCase& c = GetParam();
    EXPECT_EQ(c.scoreId, ScoreClass(c.fu, c.han, c.sevenPairs));
}

// clang-format off
const ClassCase kClassCases[] = {
    {"ThirtyTwoFuOneHan", 32, 1, false, 2},
    {"SevenPairsTwoHan", 25, 2, true, 3},
    {"TwentyFuFourHan", 20, 4, false, 12},
    {"ThirtyFuFourHanRoundsUp", 30, 4, false, 17},
    {"SixtyFuThreeHanRoundsUp", 60, 3, false, 17},
    {"FiveHan", 20, 5, false, 17},
    {"SevenHan", 20, 7, false, 18},
    {"TenHan", 20, 10, false, 19},
    {"TwelveHan", 20, 12, false, 20},
    {"ThirteenHan", 20, 13, false, 21},
    {"TwentySixHan", 20, 26, false, 22},
    {"ThirtyNineHan", 20, 39, false, 23},
    {"NoHan", 40, 0, false, 0},
    {"NegativeHan", 40, -3, false, 0},
    // Fixed: fu above 110 read past the end of the table; they now read the 110 row.
    {"FuAboveTableTwoHan", 130, 2, false, 15},
    {"FuFarAboveTableOneHan", 5000, 1, false, 9},
    {"FuAboveTableFourHan", 140, 4, false, 17},
    {"NegativeFuReadsLowestRow", -50, 2, false, 2},
    // Far past eight yakuman the class stops at the last row.
    {"HanBeyondEightYakuman", 20, 200, false, 28},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, ScoreClassRows, testing::ValuesIn(kClassCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Representative fu and han for each class below mangan.
const int kClassFu[17] = {0, 30, 40, 50, 60, 70, 80, 90, 100, 110, 60, 70, 80, 90, 100, 110, 120};
// Index 0 is unused. Classes 1 to 9 are 30 to 110 fu at 1 han and classes 10 to 16 are 60 to 120
// fu at 2 han, so the base rises with the class, from 240 (30 x 2^3) to 1920 (120 x 2^4).
const int kClassHan[17] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2};

// Ron is 6 x base for a dealer and 4 x base for a child, and a tsumo share is 2 x base from the
// dealer and 1 x base from a child, each rounded up to 100. For class 1, base 240 gives child ron
// 960 -> 10, a dealer share of 480 -> 5 and a child share of 240 -> 3, so a child's tsumo collects
// 5 + 2 x 3 = 11.
TEST(Payments, EveryRowMatchesTheStandardPayments) {
    for (int scoreId = 1; scoreId < SCORE_CLASS_COUNT; ++scoreId) {
        SCOPED_TRACE(scoreId);
        int base = scoreId <= 16 ? kClassFu[scoreId] * (1 << (kClassHan[scoreId] + 2))
                                 : LimitBase(scoreId);
        int dealerRon = RoundUp100(6 * base) / 100;
        int childRon = RoundUp100(4 * base) / 100;
        int dealerShare = RoundUp100(2 * base) / 100;
        int childShare = RoundUp100(base) / 100;
        EXPECT_EQ(dealerRon, PaymentForScoreId(scoreId, false, true));
        EXPECT_EQ(childRon, PaymentForScoreId(scoreId, false, false));
        // A dealer's tsumo is paid by three children, each paying the dealer share.
        EXPECT_EQ(3 * dealerShare, PaymentForScoreId(scoreId, true, true));
        EXPECT_EQ(dealerShare + 2 * childShare, PaymentForScoreId(scoreId, true, false));
        // Points are what one payer hands over: the whole ron, or a single share on a tsumo.
        EXPECT_EQ(dealerRon, PointsForScoreId(scoreId, false, true));
        EXPECT_EQ(childRon, PointsForScoreId(scoreId, false, false));
        EXPECT_EQ(dealerShare, PointsForScoreId(scoreId, true, true));
        EXPECT_EQ(childShare, PointsForScoreId(scoreId, true, false));
    }
}

struct PaymentCase {
    const char* name;
    int scoreId;
    bool tsumo;
    bool dealer;
    int payment;
    int points;
};

void PrintTo(const PaymentCase& c, std::ostream* os) {
    *os << c.name;
}

class PaymentRows : public testing::TestWithParam<PaymentCase> {};

// Classes 0, -1 and 29 lie outside the table and pay nothing in either column.
TEST_P(PaymentRows, PaysTheWinner) {
    const PaymentCase& c = GetParam();
    EXPECT_EQ(c.payment, PaymentForScoreId(c.scoreId, c.tsumo, c.dealer));
    EXPECT_EQ(c.points, PointsForScoreId(c.scoreId, c.tsumo, c.dealer));
}

// clang-format off
const PaymentCase kPaymentCases[] = {
    {"ChildRonClassOne", 1, false, false, 10, 10},
    {"ChildTsumoClassOne", 1, true, false, 11, 3},
    {"DealerTsumoClassOne", 1, true, true, 15, 5},
    {"ChildTsumoMangan", 17, true, false, 80, 20},
    {"DealerTsumoMangan", 17, true, true, 120, 40},
    {"DealerRonYakuman", 21, false, true, 480, 480},
    {"NoValue", 0, true, true, 0, 0},
    {"ClassBelowRange", -1, false, false, 0, 0},
    {"ClassAboveRange", 29, false, true, 0, 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, PaymentRows, testing::ValuesIn(kPaymentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The yakuman ids are written out by hand and compared as one bitmask, so both an extra and a
// missing yakuman id fail. Every yaku must also have closed han at least equal to its open han,
// and a non-empty name.
TEST(YakuTables, YakumanAreThoseOfThirteenHanOrMore) {
    const int yakuman[] = {12, 13, 14, 15, 16, 29, 30, 31, 32, 42, 43, 46, 47, 52, 53, 55};
    uint64_t expected = 0;
    for (int id : yakuman) expected |= YakuBit(id);
    uint64_t found = 0;
    for (int id = 0; id < YAKU_COUNT; ++id) {
        if (IsYakumanYaku(id)) found |= YakuBit(id);
        EXPECT_GE(YakuHan(id, true), YakuHan(id, false)) << id;
        EXPECT_STRNE("", YakuName(id)) << id;
    }
    EXPECT_EQ(expected, found);
    // An id past the table or a negative id gives zero han and an empty name.
    EXPECT_EQ(0, YakuHan(56, true));
    EXPECT_EQ(0, YakuHan(-1, false));
    EXPECT_STREQ("", YakuName(56));
    // Classes below mangan have no name. Classes 17 and 28 are compared byte for byte in the
    // table's own encoding, and 29 lies past the last class.
    EXPECT_STREQ("", ScoreClassName(16));
    EXPECT_STREQ("\x96\x9e\x8a\xd1", ScoreClassName(17));                          // 満貫
    EXPECT_STREQ("\x83\x49\x83\x4e\x83\x67\x96\xf0\x96\x9e", ScoreClassName(28));  // オクト役満
    EXPECT_STREQ("", ScoreClassName(29));
}

TEST(YakuTables, NamesAreWrittenAsPlayersKnowThem) {
    // By id, in UTF-8; the table holds them in Shift-JIS.
    // clang-format off
    const char* const names[YAKU_COUNT] = {
        "ドラ", "赤ドラ", "裏ドラ", "流し満貫", "リーチ", "ダブリー", "一発",
        "門前自摸",  // was written 門前自模 (模 for 摸) on every concealed tsumo
        "海底撈月", "河底撈魚", "槍槓", "嶺上開花", "純正九蓮宝燈", "国士無双十三面",
        "天和", "地和", "人和", "ダブ東", "ダブ南", "ダブ西", "ダブ北", "東", "南", "西", "北",
        "白", "發", "中", "小三元", "大三元", "小四喜", "大四喜", "字一色", "タンヤオ", "平和",
        "チャンタ", "純チャン", "一気通貫", "三色同順", "三色同刻", "対々和", "混老頭", "清老頭",
        "四槓子", "三暗刻", "三槓子", "四暗刻", "四暗刻単騎", "一盃口", "二盃口", "混一色",
        "清一色", "緑一色", "九蓮宝燈", "七対子", "国士無双",
    };
    // clang-format on
    for (int id = 0; id < YAKU_COUNT; ++id) {
        // The table's CP932 bytes are converted to UTF-8, so the expected names can be written as
        // players read them.
        EXPECT_EQ(ToUtf8(YakuName(id), "CP932"), names[id]) << id;
    }
}

// HasYaku judges the yaku bits together with the concealed flag. Dora bits never count, pinfu
// counts only on a concealed hand, and tanyao and yakuman count either way.
TEST(YakuTables, DoraAloneAreNoYaku) {
    // clang-format off
    struct Row { const char* what; uint64_t yaku; bool concealed; bool hasYaku; };
    const Row rows[] = {
        {"nothing", 0, true, false},
        {"the three dora lines", YakuBit(YAKU_DORA) | YakuBit(YAKU_AKA_DORA) | YakuBit(YAKU_URA_DORA), true, false},
        {"riichi on a closed hand", YakuBit(YAKU_RIICHI) | YakuBit(YAKU_DORA), true, true},
        {"pinfu counts nothing open", YakuBit(YAKU_PINFU) | YakuBit(YAKU_AKA_DORA), false, false},
        {"tanyao counts open too", YakuBit(YAKU_TANYAO), false, true},
        {"nagashi mangan", YakuBit(YAKU_NAGASHI_MANGAN), true, true},
        {"a yakuman", YakuBit(YAKU_THIRTEEN_ORPHANS), true, true},
    };
    // clang-format on
    for (const Row& row : rows) {
        CHandResult result;
        result.yaku = row.yaku;
        // i_mzn is the concealed flag that HasYaku and ComputeHan read; 0 means open.
        result.i_mzn = row.concealed ? 1 : 0;
        EXPECT_EQ(HasYaku(result), row.hasYaku) << row.what;
    }
}

struct HanCase {
    const char* name;
    uint64_t yaku;
    bool concealed;
    int dora;
    int han;
    bool yakumanFlag;
};

void PrintTo(const HanCase& c, std::ostream* os) {
    *os << c.name;
}

class HanRows : public testing::TestWithParam<HanCase> {};

// ComputeHan reads the yaku bits, concealment and dora, and writes han and the yakuman flag i_ykm.
// In the rows, the same chinitsu and ittsu give 6 han open and 8 closed. A closed chinitsu with
// ryanpeikou plus 5 dora passes 13 and is held at 13. A yakuman ignores its 3 dora, and two
// yakuman together reach 39.
TEST_P(HanRows, CountsHanWithDora) {
    const HanCase& c = GetParam();
    CHandResult result;
    result.yaku = c.yaku;
    result.i_mzn = c.concealed;
    result.dora = c.dora;
    ComputeHan(result);
    EXPECT_EQ(c.han, result.han);
    EXPECT_EQ(c.yakumanFlag, result.i_ykm != 0);
}

// clang-format off
const HanCase kHanCases[] = {
    {"RiichiAndTwoDora", YakuBit(YAKU_RIICHI) | YakuBit(YAKU_DORA), true, 2, 3, false},
    {"OpenColumnForOpenHand", YakuBit(YAKU_CHINITSU) | YakuBit(YAKU_ITTSU), false, 0, 6, false},
    {"ClosedColumnForConcealedHand", YakuBit(YAKU_CHINITSU) | YakuBit(YAKU_ITTSU), true, 0, 8, false},
    {"RiichiCountsNothingOpen", YakuBit(YAKU_RIICHI), false, 0, 0, false},
    // Fixed: dora alone gave a hand without yaku a value.
    {"DoraAloneAreNoYaku", YakuBit(YAKU_DORA), false, 4, 0, false},
    {"DoraStopAtThirteen", YakuBit(YAKU_CHINITSU) | YakuBit(YAKU_RYANPEIKOU), true, 5, 13, false},
    {"YakumanTakesNoDora", YakuBit(YAKU_DAISANGEN), true, 3, 13, true},
    {"DoubleYakuman", YakuBit(YAKU_DAISUUSHII) | YakuBit(YAKU_TSUUIISOU), false, 0, 39, true},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, HanRows, testing::ValuesIn(kHanCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Even with the tsumo flag set on input, a chankan result comes out of ComputeHan with i_tsm
// cleared.
TEST(HanRows, RobbedQuadClearsTsumo) {
    CHandResult result;
    result.yaku = YakuBit(YAKU_CHANKAN);
    result.i_tsm = 1;
    ComputeHan(result);
    EXPECT_EQ(0, result.i_tsm);
}

// When any yakuman bit is present, every other bit, dora included, is cleared and true is
// returned. Otherwise the mask is left untouched and false is returned.
TEST(ClearNonYakuman, KeepsOnlyYakumanWhenThereIsOne) {
    uint64_t yaku = YakuBit(YAKU_TSUUIISOU) | YakuBit(YAKU_TOITOI) | YakuBit(YAKU_DORA);
    EXPECT_TRUE(ClearNonYakumanIfYakuman(yaku));
    EXPECT_EQ(YakuBit(YAKU_TSUUIISOU), yaku);
    uint64_t plain = YakuBit(YAKU_TOITOI) | YakuBit(YAKU_DORA);
    EXPECT_FALSE(ClearNonYakumanIfYakuman(plain));
    EXPECT_EQ(YakuBit(YAKU_TOITOI) | YakuBit(YAKU_DORA), plain);
}

// The result is fixed at class 17 with 5 han and 20 fu, marked as a self-draw with no wait,
// whatever the result held before.
TEST(SpecialResults, NagashiManganIsAFixedMangan) {
    CHandResult result;
    NagashiManganResult(result);
    EXPECT_EQ(YakuBit(YAKU_NAGASHI_MANGAN), result.yaku);
    EXPECT_EQ(17, result.scalias);
    EXPECT_EQ(5, result.han);
    EXPECT_EQ(20, result.fu);
    EXPECT_EQ(SHAPE_NAGASHI_MANGAN, result.sp_type);
    EXPECT_EQ(1, result.i_tsm);
    EXPECT_EQ(0, result.machi);
}

}  // namespace
