#include <gtest/gtest.h>

#include "mahjong/HandEvaluation.h"
#include "tests/mahjong/RandomHands.h"
#include "tests/mahjong/ReferenceScorer.h"

namespace {

std::string Describe(const RandomHand& deal) {
    std::string text = "tiles";
    for (Tile tile : deal.hand.concealed) text += " " + std::to_string(tile);
    text += " win " + std::to_string(deal.hand.win) + " melds";
    for (const CMentsu& meld : deal.hand.melds) {
        text += " [" + std::to_string(meld.typ) + " " + std::to_string(meld.min) + " from " +
                std::to_string(meld.frm) + "]";
    }
    const Situation& s = deal.situation;
    text += " riichi " + std::to_string(s.riichi) + (s.ippatsu ? " ippatsu" : "") +
            (s.tsumo ? " tsumo" : " ron") + (s.haitei ? " haitei" : "") +
            (s.houtei ? " houtei" : "") + (s.rinshan ? " rinshan" : "") + " round " +
            std::to_string(s.roundWind) + " seat " + std::to_string(s.seatWind) + " dora";
    for (Tile tile : s.dora) text += " " + std::to_string(tile);
    text += " ura";
    for (Tile tile : s.ura) text += " " + std::to_string(tile);
    return text;
}

TEST(EvaluateProperty, AgreesWithTheReferenceOnRandomHands) {
    const uint32_t seed = 20261214;
    CRandomHandDealer dealer(seed);
    CHandResult result;
    for (int i = 0; i < 8000; ++i) {
        RandomHand deal = dealer.Deal();
        ReferenceScore expected = ReferenceBestScore(deal.hand, deal.situation);
        ASSERT_EQ(EVAL_OK, EvaluateTestHand(result, deal.hand, deal.situation));
        SCOPED_TRACE("seed " + std::to_string(seed) + " hand " + std::to_string(i) + ": " +
                     Describe(deal));
        ASSERT_EQ(expected.scoreId, result.scalias);
        ASSERT_EQ(expected.han, result.han);
        // Fu carry no weight from 13 han on (a counted yakuman stops at 13 han, so two
        // readings can tie there and keep either fu).
        // The engine keeps fu unrounded; readings that round alike pay alike.
        int roundedFu = result.fu == 25 ? 25 : (result.fu + 9) / 10 * 10;
        if (expected.scoreId < 21) {
            ASSERT_EQ(expected.fu, roundedFu);
        }
    }
}

}  // namespace
