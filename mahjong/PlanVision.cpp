/*
 * Chooses a discard plan for a CPU seat and scores every concealed tile under it; the lowest score
 * is discarded first. It first counts kinds and suits (each meld adds three to its suit), dora
 * kinds and the seat's own discarded kinds. The shanten of the regular, thirteen-orphans and
 * seven-pairs forms then picks the plan, and a flush check can claim the status text first. Each
 * tile is removed in turn and scored from the rest; for a ready hand, each completing kind's
 * expected payment is subtracted. The status text is cleared on entry, and the first name written
 * stays, apart from the final mixed-triple rename.
 */
#include "mahjong/PlanVision.h"

#include <algorithm>
#include <string>

#include "mahjong/CpuHandChecks.h"
#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "mahjong/Shanten.h"
#include "mahjong/TableState.h"

const char* const kPlanFlushCharacters = "\xE4\xDD\x8E\x71\x90\xF5\x82\xDF";
const char* const kPlanFlushCircles = "\x93\x9B\x8E\x71\x90\xF5\x82\xDF";
const char* const kPlanFlushBamboos = "\x8D\xF5\x8E\x71\x90\xF5\x82\xDF";
const char* const kPlanSets = "\x96\xCA\x8E\x71\x8E\xE8\x83\x72\x83\x57\x83\x87\x83\x93";
const char* const kPlanOrphans = "\x8D\x91\x8E\x6D\x83\x72\x83\x57\x83\x87\x83\x93";
const char* const kPlanSevenPairs = "\x8E\xB5\x91\xCE\x8E\x71\x83\x72\x83\x57\x83\x87\x83\x93";
const char* const kPlanReadyExchange =
    "\x92\xAE\x94\x76\x8E\xE8\x91\xD6\x82\xED\x82\xE8\x8B\xE1\x96\xA1";
const char* const kPlanMixedTriple =
    "\x8E\x4F\x90\x46\x8A\xF1\x82\xE8\x83\x72\x83\x57\x83\x87\x83\x93";

namespace {

enum Plan { PLAN_KIND_SETS, PLAN_KIND_ORPHANS, PLAN_KIND_SEVEN_PAIRS, PLAN_KIND_READY };

// A flush plan needs this many live tiles left, a number suit holding at least suitTiles and
// the other two number suits holding at most otherTiles together; the first rule whose live
// tiles are reached is the one that holds.
struct FlushRule {
    int liveTiles;
    int suitTiles;
    int otherTiles;
};
// With 30 live tiles the first rule is skipped, and the second needs a suit of at least three
// tiles with at most three in the other two suits; under 25 live tiles no flush is tried.
constexpr FlushRule kFlushRules[] = {{49, 7, 4}, {25, 3, 3}};

// The score of a tile the flush plan throws first: one off the flush suit, or a live honour.
constexpr int kOffFlushScore = 272;
// The shanten a form counts as when the hand cannot take it (any meld, or a missing terminal
// or honour kind all seen); seven pairs counts its shanten twice.
constexpr int kOutOfReach = 10;
// A tile starts at kShantenWeight per shanten of the rest, plus kBaseScore.
constexpr int kShantenWeight = 24;
constexpr int kBaseScore = 32;
// The suits holding the tile's number times those holding a neighbour number: from this
// spread on the hand leans to a mixed triple sequence.
constexpr int kMixedTripleSpread = 8;

// Writes only into an empty status, so a flush name written earlier keeps the plan name out.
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
    // The kind becomes a tile through MakeTile(1, x) on a copy of the rest. No riichi or ura
    // indicators are passed and the status is not checked, so a refused or non-winning hand reads
    // as class 0.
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
                const std::array<int, kTileKindCount>& visibleCounts) {
    TableStatusText().clear();
    // Every table below is indexed by kind: a hand holding anything but dealt tiles gets no
    // preferences rather than reads past them.
    for (Tile tile : hand) {
        if (!IsDealtKind(KindOf(tile))) {
            // This early exit replaces scores outright, while the normal path appends to it.
            scores.assign(hand.size(), 0);
            return;
        }
    }
    const HandCounts all = Count(hand);
    const int meldCount = static_cast<int>(melds.size());
    int suitTotals[kCountedSuitCount] = {all.suits[0], all.suits[1], all.suits[2], all.suits[3]};
    for (const CMentsu& meld : melds) suitTotals[SuitOf(meld.min) & 3] += 3;
    int doraCount[kTileKindCount] = {};
    // Repeated indicators add up; a derived kind outside the dealt kinds is dropped.
    for (Tile indicator : doraIndicators) {
        const int dora = DoraOf(KindOf(indicator));
        if (IsDealtKind(dora)) ++doraCount[dora];
    }
    auto doraAt = [&](int kind) { return IsDealtKind(kind) ? doraCount[kind] : 0; };
    std::array<bool, kTileKindCount> discarded{};
    for (Tile tile : ownDiscards) {
        if (IsDealtKind(KindOf(tile))) discarded[KindOf(tile)] = true;
    }
    auto visible = [&](int kind) { return visibleCounts[kind]; };
    auto allSeen = [&](int kind) { return visible(kind) == kKindCopies; };

    // Flush plan.
    const int numberTiles = suitTotals[0] + suitTotals[1] + suitTotals[2];
    int flushSuit = -1;
    // Only the first rule whose live-tile threshold is reached is tried: the break ends the loop
    // whether or not a suit qualified, and the first qualifying suit wins.
    for (const FlushRule& rule : kFlushRules) {
        if (liveTiles < rule.liveTiles) continue;
        for (int suit = 0; suit < kNumberSuitCount && flushSuit < 0; ++suit) {
            if (suitTotals[suit] >= rule.suitTiles &&
                numberTiles - suitTotals[suit] <= rule.otherTiles) {
                flushSuit = suit;
            }
        }
        break;
    }
    const int otherTiles = flushSuit < 0 ? 0 : numberTiles - suitTotals[flushSuit];

    const int regular = RegularShanten(meldCount, all.suits, all.kinds.data());
    const int orphans = ThirteenOrphansShanten(meldCount, all.suits, all.kinds.data());
    const int sevenPairs = SevenPairsShanten(meldCount, all.suits, all.kinds.data());
    const bool ready = regular == 0 || (meldCount == 0 && (orphans == 0 || sevenPairs == 0));
    static const char* const kFlushNames[kNumberSuitCount] = {kPlanFlushCharacters,
                                                              kPlanFlushCircles, kPlanFlushBamboos};
    // A ready hand never gets a flush name; because WriteStatus keeps the first name, a flush name
    // here holds over the plan name below.
    if (!ready && flushSuit >= 0) WriteStatus(kFlushNames[flushSuit]);
    int orphansValue = meldCount > 0 ? kOutOfReach : orphans;
    // A missing terminal or honour kind with all four copies seen rules orphans out, but this is
    // checked only when orphans beat the regular form.
    if (orphansValue < regular) {
        for (int kind : OrphanKinds) {
            if (all.kinds[kind] == 0 && allSeen(kind)) orphansValue = kOutOfReach;
        }
    }
    // Doubling makes seven pairs lose to an equal or slightly lower regular shanten: seven-pairs
    // shanten 2 counts as 4, so a regular 3 wins. Ties go to sets, then orphans.
    const int sevenPairsValue = 2 * (meldCount > 0 ? kOutOfReach : sevenPairs);
    const int value = std::min({regular, orphansValue, sevenPairsValue});
    Plan plan = PLAN_KIND_READY;
    // A best value of 0 or below keeps the ready-exchange plan.
    if (value > 0) {
        plan = value == regular        ? PLAN_KIND_SETS
               : value == orphansValue ? PLAN_KIND_ORPHANS
                                       : PLAN_KIND_SEVEN_PAIRS;
    }
    static const char* const kPlanNames[4] = {kPlanSets, kPlanOrphans, kPlanSevenPairs,
                                              kPlanReadyExchange};
    WriteStatus(kPlanNames[plan]);

    bool mixedTriple = false;
    for (size_t i = 0; i < hand.size(); ++i) {
        const Tile tile = hand[i];
        const int kind = KindOf(tile);
        // Every held() count below is taken from the rest, so a heldCount of 1 means the hand had
        // a pair of this kind.
        std::vector<Tile> rest(hand);
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        const HandCounts without = Count(rest);
        auto held = [&](int other) { return IsDealtKind(other) ? without.kinds[other] : 0; };
        auto dead = [&](int other) { return allSeen(other) && held(other) == 0; };
        const bool honour = IsHonour(kind);
        const int number = honour ? 0 : NumberOf(kind) + 1;  // as printed, 1..9
        const int suitBase = SuitBase(SuitOf(kind));
        // Number suits holding number m (1..9), and whether none of its kinds is dead.
        auto suitsHolding = [&](int m, bool skipOwn) {
            int count = 0;
            for (int suit = 0; suit < kNumberSuitCount; ++suit) {
                if (skipOwn && suit == SuitOf(kind)) continue;
                count += held(SuitKind(suit, m)) > 0 ? 1 : 0;
            }
            return count;
        };
        auto noneDead = [&](int m) {
            return !dead(SuitKind(SUIT_CHARACTERS, m)) && !dead(SuitKind(SUIT_CIRCLES, m)) &&
                   !dead(SuitKind(SUIT_BAMBOOS, m));
        };
        // One, plus the suits holding each neighbour number whose three kinds are all alive.
        auto neighbourSuits = [&]() {
            int count = 1;
            if (number >= 2 && noneDead(number - 1)) count += suitsHolding(number - 1, false);
            if (number <= 8 && noneDead(number + 1)) count += suitsHolding(number + 1, false);
            return count;
        };

        // In a flush plan that still holds off-suit number tiles, tiles of the flush suit get the
        // fixed score and skip all further scoring. So do honours that are neither in the seat's
        // discards nor all seen.
        if (!ready && flushSuit >= 0 && otherTiles > 0 &&
            ((!honour && SuitOf(kind) == flushSuit) ||
             (honour && !discarded[kind] && visible(kind) < kKindCopies))) {
            scores.push_back(kOffFlushScore);
            continue;
        }
        int planShanten = -1;
        if (plan == PLAN_KIND_SETS) {
            planShanten = RegularShanten(0, without.suits, without.kinds.data());
        }
        if (plan == PLAN_KIND_ORPHANS) {
            planShanten = ThirteenOrphansShanten(0, without.suits, without.kinds.data());
        }
        if (plan == PLAN_KIND_SEVEN_PAIRS) {
            planShanten = SevenPairsShanten(0, without.suits, without.kinds.data());
        }
        // Example: a rest at shanten 2 and a kind not in the seat's discards give 48 + 32 + 3 =
        // 83; a rest at shanten 0 gives 32 + 3 - 16 = 19.
        int score = kShantenWeight * planShanten + kBaseScore + (discarded[kind] ? 0 : 3) -
                    (planShanten <= 0 ? 16 : 0);
        const int heldCount = held(kind);

        if (plan == PLAN_KIND_SETS) {
            score += 3 * doraAt(kind);
            if (honour) {
                // Holding two East with one more visible elsewhere gives a visible count of 3, so
                // this adds 1.
                if (heldCount == 1) score += kKindCopies - visible(kind);
                if (heldCount == 2) score += 5;
                if (heldCount == 3) score -= 12;
                // When visible copies exceed those still held by at most one, each matching role
                // adds twice the held count plus one. For example, a seat East that is also the
                // round wind, held as a pair, gains 3 twice.
                if (visible(kind) - heldCount <= 1) {
                    const int bonus = 2 * heldCount + 1;
                    if (IsDragon(kind)) score += bonus;
                    if (kind == roundWind) score += bonus;
                    if (kind == seatWind) score += bonus;
                }
                scores.push_back(score);
                continue;
            }
            if (IsRedFive(tile)) score += 4;
            // A copy from a pair in a bare run such as 3-44-5, with single neighbours and nothing
            // two away, is marked down by 8 and scored no further.
            if (heldCount == 1 && number >= 2 && number <= 8 && held(kind - 1) == 1 &&
                held(kind + 1) == 1 && (number == 2 || held(kind - 2) == 0) &&
                (number == 8 || held(kind + 2) == 0)) {
                scores.push_back(score - 8);
                continue;
            }
            if (heldCount == 1) score += kKindCopies - visible(kind);
            if (heldCount == 2) score += 3;
            // A 4 held in all three suits, with 3s in two suits and a 5 in one, all alive, gives a
            // spread of (1+2+1) times 3 = 12. That adds 2 and sets mixedTriple.
            if (heldCount != 1) {
                const int sameNumberSuits = 1 + suitsHolding(number, true);
                const int spread = neighbourSuits() * sameNumberSuits;
                if (spread >= kMixedTripleSpread) {
                    score += 2 * (spread / kMixedTripleSpread);
                    mixedTriple = true;
                }
            }
            // holds(n) looks only in the tile's own suit and is false outside 1..9; unseen(n) is
            // four less the visible copies of that number.
            auto holds = [&](int n) {
                return n >= 1 && n <= kSuitKindCount && held(suitBase + n - 1) > 0;
            };
            auto unseen = [&](int n) { return kKindCopies - visible(suitBase + n - 1); };
            // Each neighbour shape adds twice the unseen copies of the kind that would extend it:
            // a 5 with a 4 held adds twice the unseen 3s and twice the unseen 6s.
            if (holds(number - 1) && number >= 3) score += 2 * unseen(number - 2);
            if ((holds(number - 2) || holds(number + 1)) && number >= 2) {
                score += 2 * unseen(number - 1);
            }
            if ((holds(number - 1) || holds(number + 2)) && number <= 8) {
                score += 2 * unseen(number + 1);
            }
            if (holds(number + 1) && number <= 7) score += 2 * unseen(number + 2);
            if (number == 2 || number == 8) score += 1;
            if (number >= 3 && number <= 7) score += 2;
        } else if (plan == PLAN_KIND_SEVEN_PAIRS || plan == PLAN_KIND_ORPHANS) {
            const bool pairs = plan == PLAN_KIND_SEVEN_PAIRS;
            if (pairs) {
                score += 3 * doraAt(kind);
                // A lone copy with three visible has one copy left to pair with and loses 5; with
                // all four seen it can never pair and loses 20.
                if (heldCount == 0 && visible(kind) == 3 && !honour) score -= 5;
                if (heldCount == 0 && allSeen(kind)) score -= 20;
            } else if (doraAt(kind) == 0) {
                score += 3;
            }
            if (heldCount == 1) score += 5;
            if (heldCount == 2) score -= 3;
            if (heldCount == 3) score -= 5;
            const int unseenOthers = visible(kind) - heldCount;
            if (unseenOthers == 0) score += 4;
            if (unseenOthers == 2) score -= 1;
            if (unseenOthers == 3) score -= 6;
            if (honour || number == 1 || number == 9) score += 3;
            if (number == 2 || number == 3 || number == 7 || number == 8) score += 2;
            if (number == 4 || number == 6) score += 1;
            // A five is kept under seven pairs and marked down under orphans, by 7 when red and by
            // 3 otherwise.
            if (number == 5) score += (pairs ? 1 : -1) * (IsRedFive(tile) ? 7 : 3);
        } else {
            // Ready plan: lighter dora and number adjustments, then the value of the waits the
            // rest leaves.
            score += 3 * doraAt(kind);
            if (!honour) {
                if (IsRedFive(tile)) score += 3;
                if (number == 2 || number == 8) score += 1;
                if (number >= 3 && number <= 7) score += 2;
                const int sameNumberSuits = suitsHolding(number, false);
                // Here the own suit counts like the others, and at least two suits must hold the
                // number.
                if (heldCount != 1 && sameNumberSuits >= 2) {
                    const int spread = neighbourSuits() * sameNumberSuits;
                    if (spread >= kMixedTripleSpread) score += spread / kMixedTripleSpread;
                }
            }
            // One trailing slot is reused for each candidate kind; a kind whose probe reaches
            // shanten -1 completes the hand.
            std::vector<Tile> probe(rest);
            probe.push_back(kNoTile);
            for (int wait = 0; wait < kTileKindCount; ++wait) {
                if (visible(wait) >= kKindCopies) continue;
                probe.back() = MakeTile(1, wait);
                if (CalcShanten(probe) != -1) continue;
                const int unseen = kKindCopies - visible(wait);
                TileCounts with = without.kinds;
                ++with[wait];
                // Each wait weighs unseen copies times the payment of its win, counted only when a
                // yaku allows that win; kinds in the seat's own discards get no ron value.
                const int drawValue =
                    CanWinWithYakuOnDraw(wait, with, melds, seatWind, roundWind)
                        ? unseen * PaymentForScoreId(WinClass(rest, wait, melds, true, roundWind,
                                                              seatWind, doraIndicators),
                                                     true, false)
                        : 0;
                int ronValue = 0;
                if (!discarded[wait] &&
                    CanWinWithYakuOnDiscard(wait, with, melds, seatWind, roundWind)) {
                    ronValue =
                        unseen * PaymentForScoreId(WinClass(rest, wait, melds, false, roundWind,
                                                            seatWind, doraIndicators),
                                                   false, false);
                }
                // Ron value counts double and both lower the score, so discards that keep rich
                // waits come first; a wait worth nothing adds 5.
                score -= drawValue + 2 * ronValue;
                if (drawValue == 0 && ronValue == 0) score += 5;
            }
        }
        scores.push_back(score);
    }
    // The comparison is by text, so a flush name written first stays; otherwise a sets plan where
    // any tile met the spread is renamed.
    if (mixedTriple && TableStatusText() == kPlanSets) TableStatusText() = kPlanMixedTriple;
}
