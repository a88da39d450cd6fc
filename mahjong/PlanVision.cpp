#include "mahjong/PlanVision.h"

#include <algorithm>
#include <string>

#include "mahjong/CpuHandChecks.h"
#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "mahjong/Shanten.h"
#include "mahjong/TableState.h"

const char* const PLAN_FLUSH_CHARACTERS = "\xE4\xDD\x8E\x71\x90\xF5\x82\xDF";
const char* const PLAN_FLUSH_CIRCLES = "\x93\x9B\x8E\x71\x90\xF5\x82\xDF";
const char* const PLAN_FLUSH_BAMBOOS = "\x8D\xF5\x8E\x71\x90\xF5\x82\xDF";
const char* const PLAN_SETS = "\x96\xCA\x8E\x71\x8E\xE8\x83\x72\x83\x57\x83\x87\x83\x93";
const char* const PLAN_ORPHANS = "\x8D\x91\x8E\x6D\x83\x72\x83\x57\x83\x87\x83\x93";
const char* const PLAN_SEVEN_PAIRS = "\x8E\xB5\x91\xCE\x8E\x71\x83\x72\x83\x57\x83\x87\x83\x93";
const char* const PLAN_READY_EXCHANGE =
    "\x92\xAE\x94\x76\x8E\xE8\x91\xD6\x82\xED\x82\xE8\x8B\xE1\x96\xA1";
const char* const PLAN_MIXED_TRIPLE =
    "\x8E\x4F\x90\x46\x8A\xF1\x82\xE8\x83\x72\x83\x57\x83\x87\x83\x93";

namespace {

enum Plan { PLAN_KIND_SETS, PLAN_KIND_ORPHANS, PLAN_KIND_SEVEN_PAIRS, PLAN_KIND_READY };

void WriteStatus(const char* name) {
    std::string& status = TableStatusText();
    if (status.empty()) status = name;
}

struct HandCounts {
    TileCounts kinds{};
    int suits[4] = {0, 0, 0, 0};
};

HandCounts Count(const std::vector<Tile>& tiles) {
    HandCounts c;
    CountTiles(tiles.data(), static_cast<int>(tiles.size()), c.kinds, c.suits);
    return c;
}

// The payment class of a win on kind x with the rest of the hand.
int WinClass(const std::vector<Tile>& rest, int x, std::span<const CMentsu> melds, bool tsumo,
             int roundWind, int seatWind, std::span<const Tile> dora) {
    std::vector<Tile> tiles(rest);
    const Tile win = MakeTile(1, x);
    tiles.push_back(win);
    WinSituation situation;
    situation.Set(WIN_TSUMO, tsumo);
    situation.roundWind = roundWind;
    situation.seatWind = seatWind;
    CHandResult result;
    EvaluateHand(result, win, tiles, melds, situation, dora, {});
    return result.scalias;
}

}  // namespace

void PlanVision(std::vector<int>& scores, const std::vector<Tile>& hand,
                std::span<const CMentsu> melds, int roundWind, int seatWind,
                std::span<const Tile> doraIndicators, int liveTiles,
                std::span<const Tile> ownDiscards,
                const std::array<int, TILE_KIND_COUNT>& visibleCounts) {
    TableStatusText().clear();
    // Every table below is indexed by kind: a hand holding anything but dealt tiles gets no
    // preferences rather than reads past them.
    for (Tile tile : hand) {
        if (!IsDealtKind(KindOf(tile))) {
            scores.assign(hand.size(), 0);
            return;
        }
    }
    const HandCounts all = Count(hand);
    const int meldCount = static_cast<int>(melds.size());
    int suitTotals[4] = {all.suits[0], all.suits[1], all.suits[2], all.suits[3]};
    for (const CMentsu& meld : melds) suitTotals[SuitOf(meld.min) & 3] += 3;
    int doraCount[TILE_KIND_COUNT] = {};
    for (Tile indicator : doraIndicators) {
        const int dora = DoraOf(KindOf(indicator));
        if (IsDealtKind(dora)) ++doraCount[dora];
    }
    auto doraAt = [&](int kind) { return IsDealtKind(kind) ? doraCount[kind] : 0; };
    std::array<bool, TILE_KIND_COUNT> discarded{};
    for (Tile tile : ownDiscards) {
        if (IsDealtKind(KindOf(tile))) discarded[KindOf(tile)] = true;
    }
    auto vis = [&](int x) { return visibleCounts[x]; };

    // Flush plan.
    int flushSuit = -1;
    if (liveTiles >= 25) {
        const int need = liveTiles >= 49 ? 7 : 3;
        const int others = liveTiles >= 49 ? 4 : 3;
        for (int suit = 0; suit < 3 && flushSuit < 0; ++suit) {
            const int rest = suitTotals[0] + suitTotals[1] + suitTotals[2] - suitTotals[suit];
            if (suitTotals[suit] >= need && rest <= others) flushSuit = suit;
        }
    }
    const int otherTiles =
        flushSuit < 0 ? 0 : suitTotals[0] + suitTotals[1] + suitTotals[2] - suitTotals[flushSuit];

    const int regular = RegularShanten(meldCount, all.suits, all.kinds.data());
    int orphans = ThirteenOrphansShanten(meldCount, all.suits, all.kinds.data());
    const int sevenPairs = SevenPairsShanten(meldCount, all.suits, all.kinds.data());
    const bool ready = regular == 0 || (meldCount == 0 && (orphans == 0 || sevenPairs == 0));
    static const char* const kFlushNames[3] = {PLAN_FLUSH_CHARACTERS, PLAN_FLUSH_CIRCLES,
                                               PLAN_FLUSH_BAMBOOS};
    if (!ready && flushSuit >= 0) WriteStatus(kFlushNames[flushSuit]);
    int u = meldCount > 0 ? 10 : orphans;
    if (u < regular) {
        for (int kind : OrphanKinds) {
            if (all.kinds[kind] == 0 && vis(kind) == 4) u = 10;
        }
    }
    const int v = meldCount > 0 ? 20 : 2 * sevenPairs;
    const int value = std::min({regular, u, v});
    Plan plan = PLAN_KIND_READY;
    if (value > 0) {
        plan = value == regular ? PLAN_KIND_SETS
               : value == u     ? PLAN_KIND_ORPHANS
                                : PLAN_KIND_SEVEN_PAIRS;
    }
    static const char* const kPlanNames[4] = {PLAN_SETS, PLAN_ORPHANS, PLAN_SEVEN_PAIRS,
                                              PLAN_READY_EXCHANGE};
    WriteStatus(kPlanNames[plan]);

    bool mixedTriple = false;
    for (size_t i = 0; i < hand.size(); ++i) {
        const Tile t = hand[i];
        const int k = KindOf(t);
        std::vector<Tile> rest(hand);
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        const HandCounts without = Count(rest);
        auto held = [&](int x) { return x >= 0 && x < TILE_KIND_COUNT ? without.kinds[x] : 0; };
        auto dead = [&](int x) { return vis(x) == 4 && held(x) == 0; };
        const bool honour = IsHonour(k);
        const int n = honour ? 0 : NumberOf(k) + 1;
        const int suitBase = SuitBase(SuitOf(k));
        // Number suits holding number m (1..9), and whether none of its kinds is dead.
        auto suitsHolding = [&](int m, bool skipOwn) {
            int count = 0;
            for (int suit = 0; suit < kNumberSuitCount; ++suit) {
                if (skipOwn && suit == SuitOf(k)) continue;
                count += held(SuitKind(suit, m)) > 0 ? 1 : 0;
            }
            return count;
        };
        auto noneDead = [&](int m) {
            return !dead(SuitKind(SUIT_CHARACTERS, m)) && !dead(SuitKind(SUIT_CIRCLES, m)) &&
                   !dead(SuitKind(SUIT_BAMBOOS, m));
        };

        if (!ready && flushSuit >= 0 && otherTiles > 0 &&
            ((!honour && SuitOf(k) == flushSuit) || (honour && !discarded[k] && vis(k) < 4))) {
            scores.push_back(272);
            continue;
        }
        int s = -1;
        if (plan == PLAN_KIND_SETS) s = RegularShanten(0, without.suits, without.kinds.data());
        if (plan == PLAN_KIND_ORPHANS)
            s = ThirteenOrphansShanten(0, without.suits, without.kinds.data());
        if (plan == PLAN_KIND_SEVEN_PAIRS)
            s = SevenPairsShanten(0, without.suits, without.kinds.data());
        int score = 24 * s + 32 + (discarded[k] ? 0 : 3) - (s <= 0 ? 16 : 0);
        const int h = held(k);

        if (plan == PLAN_KIND_SETS) {
            score += 3 * doraAt(k);
            if (honour) {
                if (h == 1) score += 4 - vis(k);
                if (h == 2) score += 5;
                if (h == 3) score -= 12;
                if (vis(k) - h <= 1) {
                    const int bonus = 2 * h + 1;
                    if (IsDragon(k)) score += bonus;
                    if (k == roundWind) score += bonus;
                    if (k == seatWind) score += bonus;
                }
                scores.push_back(score);
                continue;
            }
            if (IsRedFive(t)) score += 4;
            if (h == 1 && n >= 2 && n <= 8 && held(k - 1) == 1 && held(k + 1) == 1 &&
                (n == 2 || held(k - 2) == 0) && (n == 8 || held(k + 2) == 0)) {
                scores.push_back(score - 8);
                continue;
            }
            if (h == 1) score += 4 - vis(k);
            if (h == 2) score += 3;
            if (h != 1) {
                const int m = 1 + suitsHolding(n, true);
                int e = 1;
                if (n >= 2 && noneDead(n - 1)) e += suitsHolding(n - 1, false);
                if (n <= 8 && noneDead(n + 1)) e += suitsHolding(n + 1, false);
                if (e * m >= 8) {
                    score += 2 * (e * m / 8);
                    mixedTriple = true;
                }
            }
            auto in = [&](int number) { return number >= 1 && number <= 9; };
            auto heldN = [&](int number) { return in(number) && held(suitBase + number - 1) > 0; };
            auto open = [&](int number) { return 4 - vis(suitBase + number - 1); };
            if (heldN(n - 1) && n >= 3) score += 2 * open(n - 2);
            if ((heldN(n - 2) || heldN(n + 1)) && n >= 2) score += 2 * open(n - 1);
            if ((heldN(n - 1) || heldN(n + 2)) && n <= 8) score += 2 * open(n + 1);
            if (heldN(n + 1) && n <= 7) score += 2 * open(n + 2);
            if (n == 2 || n == 8) score += 1;
            if (n >= 3 && n <= 7) score += 2;
        } else if (plan == PLAN_KIND_SEVEN_PAIRS || plan == PLAN_KIND_ORPHANS) {
            const bool pairs = plan == PLAN_KIND_SEVEN_PAIRS;
            if (pairs) {
                score += 3 * doraAt(k);
                if (h == 0 && vis(k) == 3 && !honour) score -= 5;
                if (h == 0 && vis(k) == 4) score -= 20;
            } else if (doraAt(k) == 0) {
                score += 3;
            }
            if (h == 1) score += 5;
            if (h == 2) score -= 3;
            if (h == 3) score -= 5;
            const int unseenOthers = vis(k) - h;
            if (unseenOthers == 0) score += 4;
            if (unseenOthers == 2) score -= 1;
            if (unseenOthers == 3) score -= 6;
            if (honour || n == 1 || n == 9) score += 3;
            if (n == 2 || n == 3 || n == 7 || n == 8) score += 2;
            if (n == 4 || n == 6) score += 1;
            if (n == 5) score += (pairs ? 1 : -1) * (IsRedFive(t) ? 7 : 3);
        } else {
            score += 3 * doraAt(k);
            if (!honour) {
                if (IsRedFive(t)) score += 3;
                if (n == 2 || n == 8) score += 1;
                if (n >= 3 && n <= 7) score += 2;
                const int own = suitsHolding(n, false);
                if (h != 1 && own >= 2) {
                    int f = 1;
                    if (n >= 2 && noneDead(n - 1)) f += suitsHolding(n - 1, false);
                    if (n <= 8 && noneDead(n + 1)) f += suitsHolding(n + 1, false);
                    if (f * own >= 8) score += f * own / 8;
                }
            }
            std::vector<Tile> probe(rest);
            probe.push_back(NO_TILE);
            for (int x = 0; x < TILE_KIND_COUNT; ++x) {
                if (vis(x) >= 4) continue;
                probe.back() = MakeTile(1, x);
                if (CalcShanten(probe) != -1) continue;
                const int c = 4 - vis(x);
                TileCounts with = without.kinds;
                ++with[x];
                const int w = CanWinWithYakuOnDraw(x, with, melds, seatWind, roundWind)
                                  ? c * PaymentForScoreId(WinClass(rest, x, melds, true, roundWind,
                                                                   seatWind, doraIndicators),
                                                          true, false)
                                  : 0;
                int ron = 0;
                if (!discarded[x] && CanWinWithYakuOnDiscard(x, with, melds, seatWind, roundWind)) {
                    ron = c * PaymentForScoreId(WinClass(rest, x, melds, false, roundWind, seatWind,
                                                         doraIndicators),
                                                false, false);
                }
                score -= w + 2 * ron;
                if (w == 0 && ron == 0) score += 5;
            }
        }
        scores.push_back(score);
    }
    if (mixedTriple && TableStatusText() == PLAN_SETS) TableStatusText() = PLAN_MIXED_TRIPLE;
}
