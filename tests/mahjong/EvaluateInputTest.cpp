/*
 * Checks that EvaluateHand refuses malformed input with the matching status and leaves the result
 * equal to a default-constructed CHandResult. It also checks that some unusual but acceptable
 * inputs still score. Each InputCase row starts from the same good Input, breaks one field with
 * its spoil function and runs through EvaluateTestHand. The AcceptedInputs tests cover empty
 * places in the tile lists, an unexpected riichi kind, and the overload that takes each situation
 * flag as a separate argument.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "tests/mahjong/HandNotation.h"

namespace {

// A good hand and situation that each row spoils in one way.
struct Input {
    // A hand with two chi melds that evaluates with EVAL_OK. Each row changes exactly one thing
    // about it, so the status returned must name that change.
    TestHand hand = ParseHand("234m567s55p chi:345p chi:678p", "2m");
    Situation situation = ParseSituation("riichi dora:1m ura:2m");
};

struct InputCase {
    const char* name;
    // The table's captureless lambdas convert to this plain function pointer; each one changes its
    // Input in place.
    void (*spoil)(Input&);
    int status;
};

void PrintTo(const InputCase& c, std::ostream* os) {
    *os << c.name;
}

class RefusedInputs : public testing::TestWithParam<InputCase> {};

TEST_P(RefusedInputs, FailWithAFreshResult) {
    const InputCase& c = GetParam();
    Input input;
    c.spoil(input);
    CHandResult result;
    // The result starts filled with nonzero values, so the later comparison with a fresh
    // CHandResult proves that the refused call reset it rather than left it alone.
    result.scalias = 21;
    result.han = 13;
    result.c_pai = {1, 2, 3};
    EXPECT_EQ(c.status, EvaluateTestHand(result, input.hand, input.situation));
    CHandResult fresh;
    EXPECT_EQ(fresh, result);
    // Every status a row expects must have its own text.
    EXPECT_STRNE("unknown status", EvaluateStatusText(c.status));
}

// clang-format off
const InputCase kInputCases[] = {
    {"FlowerAmongTiles", [](Input& in) { in.hand.concealed[1] = 34; }, EVAL_BAD_TILE},
    {"KindBeyondFlowers", [](Input& in) { in.hand.concealed[1] = 63; }, EVAL_BAD_TILE},
    {"FlowerWithCopyBits", [](Input& in) { in.hand.concealed[1] = 100; }, EVAL_BAD_TILE},
    {"NegativeTile", [](Input& in) { in.hand.concealed[1] = -1; }, EVAL_BAD_TILE},
    {"TileAboveByte", [](Input& in) { in.hand.concealed[1] = 256 + 3; }, EVAL_BAD_TILE},
    {"WinningFlower", [](Input& in) { in.hand.win = 35; }, EVAL_BAD_WINNING_TILE},
    {"WinningTileNotInHand", [](Input& in) { in.hand.win = 8; }, EVAL_BAD_WINNING_TILE},
    {"FiveMelds", [](Input& in) { for (int i = 0; i < 3; ++i) in.hand.melds.push_back(in.hand.melds[0]); }, EVAL_BAD_MELD},
    {"PairAsMeld", [](Input& in) { in.hand.melds[0].Set(27, 91, 255, 255, 1); }, EVAL_BAD_MELD},
    {"UnknownMeldKind", [](Input& in) { in.hand.melds[0].typ = UNKNOWN; }, EVAL_BAD_MELD},
    {"MeldOfFlowers", [](Input& in) { in.hand.melds[0].Set(34, 98, 162, 255, 1); }, EVAL_BAD_MELD},
    {"SequenceAcrossSuits", [](Input& in) { in.hand.melds[0].Set(7, 8, 9, 255, 3); }, EVAL_BAD_MELD},
    {"SequenceOfHonours", [](Input& in) { in.hand.melds[0].Set(27, 28, 29, 255, 3); }, EVAL_BAD_MELD},
    {"RoundWindBelowEast", [](Input& in) { in.situation.win.roundWind = 26; }, EVAL_BAD_WIND},
    {"SeatWindDragon", [](Input& in) { in.situation.win.seatWind = 31; }, EVAL_BAD_WIND},
    {"SeatWindZero", [](Input& in) { in.situation.win.seatWind = 0; }, EVAL_BAD_WIND},
    {"FlowerDoraIndicator", [](Input& in) { in.situation.dora.push_back(36); }, EVAL_BAD_INDICATOR},
    {"BadUraIndicator", [](Input& in) { in.situation.ura.push_back(-7); }, EVAL_BAD_INDICATOR},
    {"ThirteenTiles", [](Input& in) { in.hand.concealed.pop_back(); }, EVAL_BAD_TILE_COUNT},
    {"FifteenTiles", [](Input& in) { in.hand.concealed.push_back(26); }, EVAL_BAD_TILE_COUNT},
    // A pon of 5p beside the pair and the chi 345p: six of one kind.
    {"SixOfAKind", [](Input& in) { in.hand.melds[1].Set(77, 141, 205, 255, 1); }, EVAL_BAD_TILE_COUNT},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, RefusedInputs, testing::ValuesIn(kInputCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AcceptedInputs, EmptyPlacesAreSkipped) {
    Input input;
    // Puts a kNoTile entry among the concealed tiles and in the dora list. The call must still
    // succeed with the right tile count, so these places are skipped both in the count and among
    // the indicators.
    input.hand.concealed.insert(input.hand.concealed.begin() + 2, kNoTile);
    input.situation.dora.push_back(kNoTile);
    CHandResult result;
    EXPECT_EQ(EVAL_OK, EvaluateTestHand(result, input.hand, input.situation));
    // Tanyao, one dora (2m) and one ura-dora (3m): 3 han 30 fu.
    EXPECT_EQ(10, result.scalias);
    // The tile list is kept exactly as given.
    EXPECT_EQ(input.hand.concealed, result.c_pai);
}

TEST(AcceptedInputs, AnyNonzeroRiichiKindIsDoubleRiichi) {
    TestHand hand = ParseHand("234567m234567s22p", "2m");
    Situation situation;
    // A value that is neither RIICHI_SINGLE nor RIICHI_DOUBLE; the rest of the situation keeps its
    // defaults.
    situation.win.riichiKind = -1;
    CHandResult result;
    ASSERT_EQ(EVAL_OK, EvaluateTestHand(result, hand, situation));
    EXPECT_EQ(1, result.i_rch);
    EXPECT_EQ(17, result.scalias);  // double riichi 2, pinfu, tanyao: 4 han 30 fu
}

// The loose-argument form packs each flag into the situation it names: one flag at a time,
// both forms give the same result, and that result holds the flag's yaku.
TEST(AcceptedInputs, LooseSituationArgumentsMatchTheSituationFlags) {
    // Pairs each flag with a yaku that this flag alone must add to the hand below.
    struct FlagCase {
        WinFlag flag;
        int yaku;
    };
    // clang-format off
    const FlagCase cases[] = {
        {WIN_IPPATSU, YAKU_IPPATSU}, {WIN_TSUMO, YAKU_MENZEN_TSUMO}, {WIN_CHANKAN, YAKU_CHANKAN},
        {WIN_RINSHAN, YAKU_RINSHAN}, {WIN_HOUTEI, YAKU_HOUTEI},      {WIN_HAITEI, YAKU_HAITEI},
        {WIN_FIRST_TURN, YAKU_RENHOU},
    };
    // clang-format on
    const TestHand hand = ParseHand("234567m234567s22p", "2m");
    const std::vector<Tile> dora = ParseTiles("1m");
    const std::vector<Tile> ura = ParseTiles("1s");
    // Seven rounds, one per row of cases; on[i] marks the same flag as cases[i], so the seven
    // bools must sit in the loose form's parameter order for the two calls to agree.
    for (int i = 0; i < 7; ++i) {
        bool on[7] = {};
        on[i] = true;
        CHandResult loose;
        // Round wind south and seat wind west, as in the packed situation below.
        ASSERT_EQ(EVAL_OK, EvaluateHand(loose, hand.win, hand.concealed, hand.melds, RIICHI_SINGLE,
                                        on[0], on[1], on[2], on[3], on[4], on[5], on[6], KIND_SOUTH,
                                        KIND_WEST, dora, ura));
        WinSituation situation{.riichiKind = RIICHI_SINGLE,
                               .flags = cases[i].flag,
                               .roundWind = KIND_SOUTH,
                               .seatWind = KIND_WEST};
        CHandResult packed;
        ASSERT_EQ(EVAL_OK,
                  EvaluateHand(packed, hand.win, hand.concealed, hand.melds, situation, dora, ura));
        // Equality covers the whole result, so any field the two forms set differently fails here.
        EXPECT_EQ(packed, loose) << "flag " << i;
        EXPECT_TRUE(packed.yaku & YakuBit(cases[i].yaku)) << "flag " << i;
        // The seat wind is west, so the dealer flag must stay clear.
        EXPECT_EQ(0, packed.i_oya);
    }
}

}  // namespace
