/*
 * Compares the evaluator with a separate reference scorer on 8000 randomly dealt hands. A fixed
 * seed makes every run deal the same hands. Each failure names the seed, the hand's index and
 * every input, so the case can be rebuilt.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "mahjong/HandEvaluation.h"
#include "tests/mahjong/RandomHands.h"
#include "tests/mahjong/ReferenceScorer.h"

namespace {

// Writes every input that reaches the evaluator: the concealed tiles, the winning tile, each
// meld's typ, min and frm, the riichi kind, the set flags (ron when tsumo is absent), both winds
// and both indicator lists.
std::string Describe(const RandomHand& deal) {
    std::ostringstream text;
    text << "tiles";
    for (Tile tile : deal.hand.concealed) text << ' ' << tile;
    text << " win " << deal.hand.win << " melds";
    for (const CMentsu& meld : deal.hand.melds) {
        text << " [" << meld.typ << ' ' << meld.min << " from " << meld.frm << ']';
    }
    const WinSituation& s = deal.situation.win;
    text << " riichi " << s.riichiKind << (s.Has(WIN_IPPATSU) ? " ippatsu" : "")
         << (s.Has(WIN_TSUMO) ? " tsumo" : " ron") << (s.Has(WIN_HAITEI) ? " haitei" : "")
         << (s.Has(WIN_HOUTEI) ? " houtei" : "") << (s.Has(WIN_RINSHAN) ? " rinshan" : "")
         << " round " << s.roundWind << " seat " << s.seatWind << " dora";
    for (Tile tile : deal.situation.dora) text << ' ' << tile;
    text << " ura";
    for (Tile tile : deal.situation.ura) text << ' ' << tile;
    return text.str();
}

TEST(EvaluateProperty, AgreesWithTheReferenceOnRandomHands) {
    const uint32_t seed = 20261214;
    CRandomHandDealer dealer(seed);
    // A single result object serves every deal.
    CHandResult result;
    for (int i = 0; i < 8000; ++i) {
        RandomHand deal = dealer.Deal();
        ReferenceScore expected = ReferenceBestScore(deal.hand, deal.situation);
        ASSERT_EQ(EVAL_OK, EvaluateTestHand(result, deal.hand, deal.situation));
        std::ostringstream trace;
        trace << "seed " << seed << " hand " << i << ": " << Describe(deal);
        // The trace is attached to every failure reported after it in this round of the loop.
        SCOPED_TRACE(trace.str());
        // ScoresAsReference decides whether the two agree; the message prints the class, han and
        // fu of both sides.
        ASSERT_TRUE(ScoresAsReference(result, expected))
            << "class " << result.scalias << " han " << result.han << " fu " << result.fu
            << "; the reference: class " << expected.scoreId << " han " << expected.han << " fu "
            << expected.fu;
    }
}

}  // namespace
