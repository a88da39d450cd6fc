/*
 * Checks the hand evaluator against scores worked out by hand. Each HandCase row is parsed through
 * the test notation helpers into a hand and a situation and passed to EvaluateTestHand. The
 * result's score class, han, fu, wait, yaku set, payment, dealer flag and tile list are then
 * compared with the row. The parameterised suite runs each row as its own named test. A second
 * test builds one hand per honour triplet and compares only the value-yaku bits of the result,
 * masking out every other yaku.
 */
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "mahjong/Wait.h"
#include "tests/mahjong/HandNotation.h"

namespace {

// Sentinel for the fu and machi fields: a row holding it skips that comparison, so yakuman rows
// need not fix a fu or a wait.
constexpr int kAny = -1;

// One hand and what it must score. Expected values are worked out by hand from the rules
// (han per yaku, fu from the melds and the wait, the standard payment of each class).
struct HandCase {
    const char* name;
    // Written in the ParseHand notation: the concealed tiles first, then zero or more meld words
    // such as chi:345p, pon:222z, kan:1111p or ankan:2222s. A 0 digit is a red five, so 234067m
    // holds a red 5m.
    const char* hand;
    // A single tile that must be among the concealed tiles; ParseHand throws otherwise, even if a
    // meld holds that kind.
    const char* win;
    // Space-separated words read by ParseSituation; an empty string sets no flag, no riichi and no
    // indicators.
    const char* situation;
    // Compared with result.scalias, the class that also selects the payment.
    int scoreId;
    int han;
    int fu;     // kAny: not checked (yakuman hands)
    int machi;  // kAny: not checked
    // Compared as a set: order and repeats do not matter, since both sides pass through YakuList
    // and this side also through BitsOf.
    std::initializer_list<int> yaku;
    // Checked by feeding the result's own class, tsumo flag and dealer flag into
    // PaymentForScoreId, so a wrong class also fails here.
    int payment;  // units of 100, what the winner receives
};

// gtest calls this overload to print a parameter in failure messages; printing only the name keeps
// that output short.
void PrintTo(const HandCase& c, std::ostream* os) {
    *os << c.name;
}

// ORs in the bit of each yaku id, so a repeated id adds nothing and an empty list gives 0.
uint64_t BitsOf(std::initializer_list<int> yaku) {
    uint64_t bits = 0;
    for (int id : yaku) bits |= YakuBit(id);
    return bits;
}

// Lists the set bits as ascending ids, each followed by a space. Bits with ids 2 and 5 set give "2
// 5 ", so a failed EXPECT_EQ names the differing yaku instead of printing two raw numbers.
std::string YakuList(uint64_t bits) {
    std::string text;
    for (int id = 0; id < 64; ++id) {
        if (bits >> id & 1) text += std::to_string(id) + " ";
    }
    return text;
}

class EvaluateHandTable : public testing::TestWithParam<HandCase> {};

TEST_P(EvaluateHandTable, ScoresTheBestReading) {
    const HandCase& c = GetParam();
    TestHand hand = ParseHand(c.hand, c.win);
    Situation situation = ParseSituation(c.situation);
    CHandResult result;
    // ASSERT rather than EXPECT: if the hand is refused, the fields below would not describe a
    // scored hand, so the test stops here.
    ASSERT_EQ(EVAL_OK, EvaluateTestHand(result, hand, situation));
    EXPECT_EQ(c.scoreId, result.scalias);
    EXPECT_EQ(c.han, result.han);
    if (c.fu != kAny) {
        EXPECT_EQ(c.fu, result.fu);
    }
    if (c.machi != kAny) {
        EXPECT_EQ(c.machi, result.machi);
    }
    // Both sides are turned into text so a mismatch shows the yaku ids themselves.
    EXPECT_EQ(YakuList(BitsOf(c.yaku)), YakuList(result.yaku));
    EXPECT_EQ(c.payment, PaymentForScoreId(result.scalias, result.i_tsm, result.i_oya));
    // The dealer flag must follow the seat wind: set exactly when the seat is east, for ron and
    // tsumo alike.
    EXPECT_EQ(situation.win.seatWind == KIND_EAST, result.i_oya != 0);
    // The evaluator must hand back the concealed tiles exactly as they were given.
    EXPECT_EQ(hand.concealed, result.c_pai);
}

// clang-format off
const HandCase kHandCases[] = {
    // Nine gates: pure when the winning kind is the doubled one.
    {"PureNineGates", "11123455678999m", "5m", "", 22, 26, kAny, kAny, {YAKU_PURE_NINE_GATES}, 640},
    {"NineGates", "11123456788999m", "9m", "", 21, 13, kAny, kAny, {YAKU_NINE_GATES}, 320},
    {"PureNineGatesCircles", "11123455678999p", "5p", "", 22, 26, kAny, kAny, {YAKU_PURE_NINE_GATES}, 640},
    {"PureNineGatesDealerTsumo", "11123456789999s", "9s", "tsumo seat:E", 22, 26, kAny, kAny, {YAKU_PURE_NINE_GATES}, 960},
    {"NineGatesWithTenhouIsNotPure", "11123455678999m", "5m", "tsumo first seat:E", 22, 26, kAny, kAny, {YAKU_TENHOU, YAKU_NINE_GATES}, 960},
    // Fu.
    {"PinfuTsumoTwentyFu", "234567m234567s22p", "2m", "tsumo", 6, 3, 20, WAIT_RYANMEN, {YAKU_MENZEN_TSUMO, YAKU_TANYAO, YAKU_PINFU}, 27},
    {"OpenHandWithoutFuIsThirty", "234m567s55p chi:345p chi:678p", "2m", "", 1, 1, 30, WAIT_RYANMEN, {YAKU_TANYAO}, 10},
    {"ValuePairSpoilsPinfu", "234567m234567s55z", "2m", "riichi", 2, 1, 32, WAIT_RYANMEN, {YAKU_RIICHI}, 13},
    {"KanchanTwoFu", "234m456p678s345s88p", "4s", "", 2, 1, 32, WAIT_KANCHAN, {YAKU_TANYAO}, 13},
    {"PenchanTwoFu", "123m456p678s345s88p", "3m", "riichi", 2, 1, 32, WAIT_PENCHAN, {YAKU_RIICHI}, 13},
    {"FuAboveOneTenAtFourHan", "234s55s ankan:1111m ankan:9999p ankan:2222z", "5s", "seat:W", 17, 4, 128, WAIT_TANKI, {YAKU_SANANKOU, YAKU_SANKANTSU}, 80},
    // Limits.
    {"FourHanThirtyFuIsMangan", "223344m567p234s66s", "5p", "riichi", 17, 4, 30, WAIT_RYANMEN, {YAKU_RIICHI, YAKU_TANYAO, YAKU_PINFU, YAKU_IIPEIKOU}, 80},
    {"ThreeHanSixtyFuIsMangan", "777z345p678s99s ankan:2222m", "9s", "riichi dora:2p", 17, 3, 56, WAIT_TANKI, {YAKU_DORA, YAKU_RIICHI, YAKU_RED}, 80},
    {"ElevenHanThreeDoraIsYakuman", "22334455566778p", "8p", "riichi tsumo dora:7p1p", 21, 13, 20, WAIT_RYANMEN, {YAKU_DORA, YAKU_RIICHI, YAKU_MENZEN_TSUMO, YAKU_TANYAO, YAKU_PINFU, YAKU_IIPEIKOU, YAKU_CHINITSU}, 320},
    {"TwelveHanFourDoraStopsAtThirteen", "22334405566778p", "8p", "riichi ippatsu tsumo dora:7p1p", 21, 13, 20, WAIT_RYANMEN, {YAKU_DORA, YAKU_AKA_DORA, YAKU_RIICHI, YAKU_IPPATSU, YAKU_MENZEN_TSUMO, YAKU_TANYAO, YAKU_PINFU, YAKU_IIPEIKOU, YAKU_CHINITSU}, 320},
    // Dora are no yaku: a hand with dora alone has no value.
    {"DoraWithoutYakuIsWorthNothing", "123m567s55p chi:345p chi:678p", "1m", "dora:4p", 0, 0, 30, WAIT_RYANMEN, {YAKU_DORA}, 0},
    // Seven pairs.
    {"SevenPairsRon", "1122m3344p5566s77z", "7z", "", 3, 2, 25, WAIT_TANKI, {YAKU_CHIITOITSU}, 16},
    {"SevenPairsTsumo", "1122m3344p5566s77z", "7z", "tsumo", 8, 3, 25, WAIT_TANKI, {YAKU_MENZEN_TSUMO, YAKU_CHIITOITSU}, 32},
    {"TwoPairsOfEachBeatSevenPairs", "22334455667788p", "2p", "", 20, 11, 30, WAIT_RYANMEN, {YAKU_TANYAO, YAKU_PINFU, YAKU_RYANPEIKOU, YAKU_CHINITSU}, 240},
    {"AllHonourSevenPairs", "11223344556677z", "7z", "tsumo", 21, 13, 25, WAIT_TANKI, {YAKU_TSUUIISOU}, 320},
    // Thirteen orphans.
    {"ThirteenSidedOrphans", "19m19p19s12345677z", "7z", "", 22, 26, kAny, WAIT_TANKI, {YAKU_THIRTEEN_ORPHANS_13_SIDED}, 640},
    {"ThirteenOrphansSingleWait", "19m19p19s12345677z", "1m", "", 21, 13, kAny, WAIT_TANKI, {YAKU_THIRTEEN_ORPHANS}, 320},
    {"DealerFirstTurnOrphans", "19m19p19s12345677z", "7z", "tsumo first seat:E", 22, 26, kAny, WAIT_TANKI, {YAKU_TENHOU, YAKU_THIRTEEN_ORPHANS}, 960},
    // Fixed: a simple as the fourteenth tile was read as thirteen orphans.
    {"SimpleFourteenthTileIsNoOrphans", "19m19p19s1234567z5m", "5m", "", 0, 0, kAny, kAny, {}, 0},
    {"NoReading", "13579m13579p1357s", "1m", "riichi", 0, 0, kAny, kAny, {}, 0},
    // Waits and concealed triplets.
    {"ShanponRonOpensTheTriplet", "555m345p234s678s88p", "5m", "", 2, 1, 32, WAIT_SHANPON, {YAKU_TANYAO}, 13},
    {"ShanponTsumoKeepsItConcealed", "555m345p234s678s88p", "5m", "tsumo", 4, 2, 26, WAIT_SHANPON, {YAKU_MENZEN_TSUMO, YAKU_TANYAO}, 20},
    {"ThreeConcealedTripletsOnKanchan", "222m444p666s345s88m", "4s", "", 14, 3, 44, WAIT_KANCHAN, {YAKU_TANYAO, YAKU_SANANKOU}, 64},
    {"TripletsReadAsSequencesWin", "222333444m567p88s", "2m", "", 10, 3, 30, WAIT_RYANMEN, {YAKU_TANYAO, YAKU_PINFU, YAKU_IIPEIKOU}, 39},
    {"TripletReadingWinsOnFuAtEqualHan", "222333444m567p88s", "5p", "tsumo dora:7s", 18, 6, 34, WAIT_RYANMEN, {YAKU_DORA, YAKU_MENZEN_TSUMO, YAKU_TANYAO, YAKU_SANANKOU}, 120},
    {"UraDoraOnConcealedQuad", "234m567p789p55s ankan:1111s", "2m", "riichi ura:9s", 17, 5, 62, WAIT_RYANMEN, {YAKU_URA_DORA, YAKU_RIICHI}, 80},
    {"UraIgnoredWithoutRiichi", "234m567p789p55s ankan:1111s", "2m", "tsumo ura:9s", 4, 1, 54, WAIT_RYANMEN, {YAKU_MENZEN_TSUMO}, 20},
    // Yakuman clear every other yaku and the dora.
    {"AllHonoursClearsTheRest", "111z555z666z44z pon:222z", "1z", "dora:4z", 21, 13, kAny, kAny, {YAKU_TSUUIISOU}, 320},
    {"FourConcealedTripletsTsumo", "111m555p999s222z33z", "1m", "tsumo", 21, 13, kAny, kAny, {YAKU_SUUANKOU}, 320},
    {"FourConcealedTripletsOnThePair", "111m555p999s222z33z", "3z", "", 22, 26, kAny, WAIT_TANKI, {YAKU_SUUANKOU_TANKI}, 640},
    {"FourTripletsRonOnATriplet", "111m555p999s222z33z", "1m", "", 17, 5, kAny, WAIT_SHANPON, {YAKU_SOUTH, YAKU_TOITOI, YAKU_SANANKOU}, 80},
    {"FirstTurnSingleWaitCountsOnce", "111m555p999s222z33z", "3z", "tsumo first", 22, 26, kAny, kAny, {YAKU_CHIIHOU, YAKU_SUUANKOU}, 640},
    {"BigFourWindsOnThePair", "111z222z333z444z55m", "5m", "", 24, 52, kAny, WAIT_TANKI, {YAKU_DAISUUSHII, YAKU_SUUANKOU_TANKI}, 1280},
    {"LittleFourWinds", "111z222z333z44z567m", "5m", "", 21, 13, kAny, kAny, {YAKU_SHOUSUUSHII}, 320},
    {"BigDragons", "555z666z777z234m44p", "4p", "", 21, 13, kAny, kAny, {YAKU_DAISANGEN}, 320},
    {"AllGreen", "223344s666s88s666z", "8s", "", 21, 13, kAny, kAny, {YAKU_RYUUIISOU}, 320},
    {"AllTerminals", "111m999m111p99p pon:999s", "9p", "", 21, 13, kAny, kAny, {YAKU_CHINROUTOU}, 320},
    {"FourQuads", "55m kan:1111p ankan:2222s kan:3333z ankan:7777z", "5m", "", 21, 13, kAny, kAny, {YAKU_SUUKANTSU}, 320},
    {"Tenhou", "234567m234567s22p", "2m", "tsumo first seat:E", 21, 13, kAny, kAny, {YAKU_TENHOU}, 480},
    {"Chiihou", "234567m234567s22p", "2m", "tsumo first", 21, 13, kAny, kAny, {YAKU_CHIIHOU}, 320},
    {"Renhou", "234567m234567s22p", "2m", "first", 21, 13, kAny, kAny, {YAKU_RENHOU}, 320},
    // Other yaku, each with as little else as the shape allows.
    {"LittleDragons", "555z666z77z234m567p", "2m", "", 17, 4, 48, WAIT_RYANMEN, {YAKU_WHITE, YAKU_GREEN, YAKU_SHOUSANGEN}, 80},
    {"DoubleEastDealerTsumo", "111z234m567p789s55m", "5m", "tsumo seat:E", 12, 3, 32, WAIT_TANKI, {YAKU_MENZEN_TSUMO, YAKU_DOUBLE_EAST}, 78},
    {"OpenThreeColours", "234m234p789s55s chi:234s", "2m", "", 1, 1, 30, WAIT_RYANMEN, {YAKU_SANSHOKU}, 10},
    {"ClosedStraight", "123456789m234p55s", "5s", "", 6, 2, 32, WAIT_TANKI, {YAKU_ITTSU}, 26},
    {"PureOutside", "123m789m123p999s11s", "9s", "", 12, 3, 34, WAIT_SHANPON, {YAKU_JUNCHAN}, 52},
    {"MixedOutside", "123m789p111z789s99s", "7s", "", 12, 3, 40, WAIT_PENCHAN, {YAKU_EAST, YAKU_CHANTA}, 52},
    {"AllTerminalsAndHonours", "111m999p111z99s pon:999m", "1z", "", 17, 5, kAny, WAIT_SHANPON, {YAKU_EAST, YAKU_TOITOI, YAKU_HONROUTOU}, 80},
    {"ThreeColourTriplets", "222m222p222s345p66s", "3p", "", 17, 5, 42, WAIT_RYANMEN, {YAKU_TANYAO, YAKU_SANSHOKU_DOUKOU, YAKU_SANANKOU}, 80},
    {"OpenHalfFlush", "234m567m99m111z pon:888m", "2m", "", 10, 3, 30, WAIT_RYANMEN, {YAKU_EAST, YAKU_HONITSU}, 39},
    {"OpenFullFlush", "234m567m99m pon:888m chi:123m", "2m", "", 17, 5, 22, WAIT_RYANMEN, {YAKU_CHINITSU}, 80},
    {"DoubleRiichiIppatsu", "234567m234567s22p", "2m", "double ippatsu", 17, 5, 30, WAIT_RYANMEN, {YAKU_DOUBLE_RIICHI, YAKU_IPPATSU, YAKU_TANYAO, YAKU_PINFU}, 80},
    {"RobbedQuadIsRon", "234567m234567s22p", "2m", "chankan", 10, 3, 30, WAIT_RYANMEN, {YAKU_CHANKAN, YAKU_TANYAO, YAKU_PINFU}, 39},
    {"HaiteiTsumo", "234567m234567s22p", "2m", "tsumo haitei", 12, 4, 20, WAIT_RYANMEN, {YAKU_MENZEN_TSUMO, YAKU_HAITEI, YAKU_TANYAO, YAKU_PINFU}, 52},
    {"HouteiRon", "234567m234567s22p", "2m", "houtei", 10, 3, 30, WAIT_RYANMEN, {YAKU_HOUTEI, YAKU_TANYAO, YAKU_PINFU}, 39},
    {"RinshanTsumo", "234567m234567s22p", "2m", "tsumo rinshan", 12, 4, 20, WAIT_RYANMEN, {YAKU_MENZEN_TSUMO, YAKU_RINSHAN, YAKU_TANYAO, YAKU_PINFU}, 52},
    {"RedFiveInHand", "234067m234567s22p", "2m", "", 10, 3, 30, WAIT_RYANMEN, {YAKU_AKA_DORA, YAKU_TANYAO, YAKU_PINFU}, 39},
    {"RedFiveInOpenMeld", "234m567s55p chi:340p chi:678p", "2m", "", 4, 2, 30, WAIT_RYANMEN, {YAKU_AKA_DORA, YAKU_TANYAO}, 20},
};
// clang-format on

std::string CaseName(const testing::TestParamInfo<HandCase>& info) {
    // Test names come from the row names, so each name must be unique and made only of letters,
    // digits and underscores, as gtest requires.
    return info.param.name;
}

// Creates one test per row of kHandCases, named Hands/EvaluateHandTable.ScoresTheBestReading/<row
// name>.
INSTANTIATE_TEST_SUITE_P(Hands, EvaluateHandTable, testing::ValuesIn(kHandCases), CaseName);

// Each honour triplet against the round and seat wind: only the yaku of that honour, doubled
// for a wind that is both.
TEST(ValueTriplets, EachHonourGivesItsOwnYaku) {
    // One honour triplet with the winds in play and the single value yaku it must produce.
    struct Row {
        const char* honour;  // the triplet
        const char* situation;
        int yaku;  // -1: no value yaku
    };
    // clang-format off
    const Row rows[] = {
        {"111z", "round:E seat:S", YAKU_EAST},         {"222z", "round:E seat:S", YAKU_SOUTH},
        {"333z", "round:S seat:W", YAKU_WEST},         {"444z", "round:N seat:E", YAKU_NORTH},
        {"111z", "round:E seat:E", YAKU_DOUBLE_EAST},  {"222z", "round:S seat:S", YAKU_DOUBLE_SOUTH},
        {"333z", "round:W seat:W", YAKU_DOUBLE_WEST},  {"444z", "round:N seat:N", YAKU_DOUBLE_NORTH},
        {"333z", "round:E seat:S", -1},                {"555z", "round:E seat:S", YAKU_WHITE},
        {"666z", "round:E seat:S", YAKU_GREEN},        {"777z", "round:E seat:S", YAKU_RED},
    };
    // clang-format on
    uint64_t valueBits = 0;
    // Collects every id from YAKU_DOUBLE_EAST to YAKU_RED, so the test counts every id between
    // those two as a value yaku. Masking the result with it keeps those yaku and drops the others,
    // which depend on the hand's shape and not on the honour.
    for (int id = YAKU_DOUBLE_EAST; id <= YAKU_RED; ++id) valueBits |= YakuBit(id);
    for (const Row& row : rows) {
        // The fixed part holds three sequences and the pair 55s; the honour word adds a concealed
        // triplet, and the win on 5s completes the pair.
        const TestHand hand = ParseHand(std::string("123m456p789s55s") + row.honour, "5s");
        CHandResult result;
        ASSERT_EQ(EVAL_OK, EvaluateTestHand(result, hand, ParseSituation(row.situation)));
        // A row with yaku -1 expects no value yaku at all, as for the 333z triplet with round E
        // and seat S.
        const uint64_t expected = row.yaku < 0 ? 0 : YakuBit(row.yaku);
        // The honour and situation words are streamed into the message so a failure names its row.
        EXPECT_EQ(YakuList(expected), YakuList(result.yaku & valueBits))
            << row.honour << " " << row.situation;
    }
}

}  // namespace
