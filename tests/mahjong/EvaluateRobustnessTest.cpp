/*
 * Feeds the evaluator 5000 dealt hands, each broken in one to three random ways. It checks that
 * every call either returns an error status and leaves the result default-constructed, or scores
 * within range. Spoil picks one of nine changes: it overwrites or adds a tile, winning tile, wind,
 * indicator or meld, or drops a concealed tile. The dealer and the spoiling generator start from
 * one seed, so each run repeats the same cases.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "tests/mahjong/RandomHands.h"

namespace {

// Spoils one field of a good hand at random; the sanitizer build watches every table read.
void Spoil(RandomHand& deal, std::mt19937& rng) {
    // A value in 0..n-1 taken as one draw modulo n; n must be positive.
    auto below = [&](int n) { return static_cast<int>(rng() % static_cast<uint32_t>(n)); };
    // Spans -10..309, so it reaches negative values, values past one byte and every value between.
    auto anyValue = [&]() { return below(320) - 10; };
    // Nine branches: 0..7 below, and 8 falls into the default, which drops a concealed tile.
    switch (below(9)) {
        case 0:
            // Overwrites a random concealed tile; the concealed list must not be empty here, since
            // below needs a positive size.
            deal.hand.concealed[below(static_cast<int>(deal.hand.concealed.size()))] = anyValue();
            break;
        case 1:
            deal.hand.win = anyValue();
            break;
        case 2:
            // 0..39, so the wind may be in range or not.
            deal.situation.win.roundWind = below(40);
            break;
        case 3:
            deal.situation.win.seatWind = below(40);
            break;
        case 4:
            deal.situation.dora.push_back(anyValue());
            break;
        case 5:
            deal.situation.ura.push_back(anyValue());
            // Riichi is set together with the extra ura indicator.
            deal.situation.win.riichiKind = RIICHI_SINGLE;
            break;
        case 6:
            deal.hand.concealed.push_back(anyValue());
            break;
        case 7: {
            CMentsu meld;
            // The cast gives typ -1..4. max is then min, min + 2 or an unrelated value, and frm
            // and red each lie in -1..5.
            meld.typ = static_cast<MeldKind>(below(6) - 1);
            meld.min = anyValue();
            meld.max = below(2) ? meld.min + 2 * below(2) : anyValue();
            meld.frm = below(7) - 1;
            meld.red = below(7) - 1;
            deal.hand.melds.push_back(meld);
            break;
        }
        default:
            if (!deal.hand.concealed.empty()) deal.hand.concealed.pop_back();
            break;
    }
}

TEST(EvaluateRobustness, SpoiledHandsFailCleanlyOrScoreInRange) {
    const uint32_t seed = 1103;
    CRandomHandDealer dealer(seed);
    std::mt19937 rng(seed);
    CHandResult fresh;
    CHandResult result;
    for (int i = 0; i < 5000; ++i) {
        RandomHand deal = dealer.Deal();
        // One to three spoils per deal.
        int spoils = 1 + static_cast<int>(rng() % 3);
        for (int n = 0; n < spoils; ++n) Spoil(deal, rng);
        SCOPED_TRACE("seed " + std::to_string(seed) + " case " + std::to_string(i));
        int status = EvaluateTestHand(result, deal.hand, deal.situation);
        // Every status must fall between EVAL_OK and EVAL_BAD_TILE_COUNT, which the test takes as
        // the bounds of the status values.
        ASSERT_GE(status, EVAL_OK);
        ASSERT_LE(status, EVAL_BAD_TILE_COUNT);
        if (status != EVAL_OK) {
            // result is reused, so this proves a refused call resets values that an earlier round
            // may have written.
            ASSERT_EQ(fresh, result);
            continue;
        }
        ASSERT_GE(result.scalias, 0);
        ASSERT_LT(result.scalias, SCORE_CLASS_COUNT);
        ASSERT_GE(result.han, 0);
        // Class 0 must occur exactly when han is 0.
        ASSERT_EQ(result.scalias == 0, result.han == 0);
    }
}

}  // namespace
