/*
 * Keeps a computer seat's running view of its own hand between table events and turns it into the
 * actions it may offer and the discards it may make. CComController receives each event, keeps the
 * concealed tiles in hand with the cached shanten numbers and action bits, and forwards own-seat
 * events to its CComPlayer. The player holds kind and suit counts, each suit's count modulo three,
 * a shape class, call flags and the set of winning kinds. A deal runs a full Analyse; after that,
 * draws and calls take the incremental AfterDrawOrCall, and discards and kans take Recount, which
 * counts shanten exactly only near ready. Every controller handler that changes hand does so
 * before forwarding, because the player's recounts read it, and Link must tie the player to table,
 * meld log and controller before any event.
 */
#include "mahjong/ComController.h"

#include <algorithm>

#include "mahjong/CpuHandChecks.h"
#include "mahjong/Shanten.h"
#include "mahjong/SuitDecomposition.h"
#include "mahjong/TableState.h"

// Classifies a hand by how many counted suits hold a tile count not divisible by three; a hand
// with no such suit keeps previous. Example: thirteen tiles split 5, 4, 4, 0 give remainders 2, 1,
// 1, 0, so d is 3 and the class is SMALL_TRI; fourteen split 5, 5, 4, 0 give LARGE_TRI. When every
// suit has a remainder, the count of remainder-one suits picks the A or B variant.
int ShapeClassOf(const uint8_t remainders[kCountedSuitCount], bool fourteen, int previous) {
    int d = 0;
    int ones = 0;
    for (int suit = 0; suit < kCountedSuitCount; ++suit) {
        d += remainders[suit] != 0 ? 1 : 0;
        ones += remainders[suit] == 1 ? 1 : 0;
    }
    if (d == 0) return previous;
    if (!fourteen) {
        // Indexed by d, which is below kCountedSuitCount here; entry zero is never read because d
        // == 0 already returned.
        constexpr int kThirteen[] = {QZ_ALGEBRA_NONE, SMALL_MONO, SMALL_DI, SMALL_TRI};
        if (d < kCountedSuitCount) return kThirteen[d];
        // Thirteen tiles: B only when every suit has remainder one.
        return ones == kCountedSuitCount ? SMALL_TETRA_B : SMALL_TETRA_A;
    }
    constexpr int kFourteen[] = {QZ_ALGEBRA_NONE, LARGE_MONO, LARGE_DI, LARGE_TRI};
    if (d < kCountedSuitCount) return kFourteen[d];
    // Fourteen tiles: A as soon as any suit has remainder one.
    return ones > 0 ? LARGE_TETRA_A : LARGE_TETRA_B;
}

// Fills flags one suit at a time on the suit's slice from SuitBase: number suits through
// SuitCallFlags, honours through HonourCallFlags.
void ComputeCallFlags(const TileCounts& counts, std::array<uint8_t, kTileKindCount>& flags) {
    for (int suit = 0; suit < kNumberSuitCount; ++suit) {
        SuitCallFlags(&counts[SuitBase(suit)], &flags[SuitBase(suit)]);
    }
    HonourCallFlags(&counts[SuitBase(SUIT_HONOURS)], &flags[SuitBase(SUIT_HONOURS)]);
}

// ---------------------------------------------------------------------------- CComPlayer

namespace {

// Terminal and honour kinds a first-turn hand must hold to call the abortive draw.
constexpr int kNineKindsDraw = 9;

// A cached number one step lower; "not computed" stays as it is.
void Lower(int& shanten) {
    if (shanten != kShantenNone) --shanten;
}

// The four concealed tiles, as offsets from the called kind, for which every chi leaves only
// tiles the seat may not discard right after it; with the called tile's number range.
struct ChiDeadEnd {
    // An offset listed twice means two tiles of that kind must be held.
    int offsets[4];
    // lowest and highest bound the called tile's number, 1 to 9, so every offset stays inside its
    // suit: {-1, 0, 0, 1} needs 2 to 8.
    int lowest;
    int highest;
};
// Example for {0, 1, 2, 3} with a called 2: holding 2, 3, 4, 5, the only chi is 2-3-4, which
// leaves 2 (the called kind) and 5 (three above a run starting at the called kind), both barred.
constexpr ChiDeadEnd kChiDeadEnds[] = {
    {{-1, 0, 0, 1}, 2, 8},    {{-2, -1, 0, 0}, 3, 9}, {{-3, -2, -1, 0}, 4, 9},
    {{-3, -3, -2, -1}, 4, 9}, {{0, 0, 1, 2}, 1, 7},   {{0, 1, 2, 3}, 1, 6},
    {{1, 2, 3, 3}, 1, 6},
};

// Kinds the seat may not discard after a chi of the called kind with the run's lowest kind.
KindSet ForbiddenAfterChi(int calledKind, int lowestKind) {
    KindSet forbidden;
    forbidden.set(calledKind);
    // number runs 1 to 9.
    const int number = NumberOf(calledKind) + 1;
    // Run starting at the called tile, e.g. called 3 with 4 and 5: the 6 is barred as well; from 7
    // up, three above would leave the suit.
    if (lowestKind == calledKind && number < 7) forbidden.set(calledKind + 3);
    // Run ending at the called tile, e.g. called 6 with 4 and 5: the 3 is barred; a middle call
    // bars only the called kind.
    if (lowestKind + 2 == calledKind && number > 3) forbidden.set(calledKind - 3);
    return forbidden;
}

}  // namespace

std::vector<CMentsu> CComPlayer::Melds() const {
    return std::vector<CMentsu>(meldLog->meldList.begin(), meldLog->meldList.end());
}

// Recomputes call flags for one suit from its current counts; used after counts in that suit
// changed.
void CComPlayer::RefreshCallFlags(int suit) {
    if (suit == SUIT_HONOURS) {
        HonourCallFlags(&kindCounts[SuitBase(SUIT_HONOURS)], &kindFlags[SuitBase(SUIT_HONOURS)]);
    } else {
        SuitCallFlags(&kindCounts[SuitBase(suit)], &kindFlags[SuitBase(suit)]);
    }
}

// Marks each declared pon kind with CALL_PON_DECLARED unless the log reports noCall. Recount and
// AfterOpenKan run it right after RefreshCallFlags, so the mark lands on freshly computed flags.
void CComPlayer::MarkDeclaredPons() {
    if (meldLog->noCall) return;
    for (const CMentsu& meld : meldLog->meldList) {
        if (meld.typ == KOUTSU && IsDealtKind(meld.min)) kindFlags[meld.min] |= CALL_PON_DECLARED;
    }
}

// Kind of a declared pon whose fourth tile is still concealed (count exactly one), so an added kan
// is possible; -1 if none, and the last such meld if several.
int CComPlayer::AddedKanKind() const {
    int kind = -1;
    for (const CMentsu& meld : meldLog->meldList) {
        if (meld.typ == KOUTSU && kindCounts[meld.min] == 1) kind = meld.min;
    }
    return kind;
}

// Only ever sets reachFuriten; Analyse and Recount clear it before their waits are joined.
void CComPlayer::JoinWinning(const KindSet& kinds) {
    winningTiles |= kinds;
    if ((kinds & meldLog->ownDiscardKinds).any()) controller->reachFuriten = true;
}

// Waits of a ready thirteen-tile regular hand, read from the suit remainders. A suit with
// remainder one holds its whole wait and is scanned on its own. With two remainder-two suits, one
// must be complete with a pair and the other's waits are marked; if each can be, both are marked.
// The first remainder-two suit ends the scan.
KindSet CComPlayer::RegularWaits() const {
    KindSet waits;
    for (int suit = 0; suit < kCountedSuitCount; ++suit) {
        const int base = SuitBase(suit);
        if (suitRemainders[suit] == 1) {
            MarkGroupWaits(&kindCounts[base], base, true, waits);
            continue;
        }
        if (suitRemainders[suit] != 2) continue;
        for (int other = suit + 1; other < 4; ++other) {
            if (suitRemainders[other] != 2) continue;
            const int otherBase = SuitBase(other);
            if (IsGroupCompleteWithPair(&kindCounts[otherBase], otherBase, suitCounts[other]))
                MarkGroupWaits(&kindCounts[base], base, false, waits);
            if (IsGroupCompleteWithPair(&kindCounts[base], base, suitCounts[suit]))
                MarkGroupWaits(&kindCounts[otherBase], otherBase, false, waits);
            break;
        }
        break;
    }
    return waits;
}

// The seven-pairs wait is the first kind held once; empty if no kind is single.
KindSet CComPlayer::SevenPairsWait() const {
    KindSet wait;
    for (int kind = 0; kind < kTileKindCount; ++kind) {
        if (kindCounts[kind] == 1) {
            wait.set(kind);
            break;
        }
    }
    return wait;
}

// A missing orphan kind is the only wait (the last missing one found). With all thirteen present,
// one of them doubled, every orphan kind is marked.
KindSet CComPlayer::OrphansWaits() const {
    KindSet waits;
    int missing = -1;
    for (int kind : OrphanKinds) {
        if (kindCounts[kind] == 0) missing = kind;
    }
    if (missing >= 0) {
        waits.set(missing);
    } else {
        for (int kind : OrphanKinds) waits.set(kind);
    }
    return waits;
}

// Full recount from the concealed tiles in controller->hand, used on a deal. It rebuilds counts,
// remainders, shape class, call flags and all three shanten numbers, and clears furiten and
// actions. With fourteen tiles it offers tsumo for a complete hand (any count below zero), kan for
// a kind held four times and the nine-kinds draw, and computes no waits. With thirteen, an orphans
// wait is taken alone; otherwise seven-pairs and regular waits are joined.
void CComPlayer::Analyse(bool fourteen) {
    const std::vector<Tile>& hand = controller->hand;
    winningTiles.reset();
    kindCounts.fill(0);
    CountTiles(hand.data(), static_cast<int>(hand.size()), kindCounts, suitCounts);
    for (int suit = 0; suit < kCountedSuitCount; ++suit) {
        suitRemainders[suit] = static_cast<uint8_t>(suitCounts[suit] % 3);
    }
    // tileCount is 2 while the seat holds a drawn or called tile and 1 after a discard.
    tileCount = fourteen ? 2 : 1;
    shapeClass = ShapeClassOf(suitRemainders, fourteen, shapeClass);
    ComputeCallFlags(kindCounts, kindFlags);
    const int declared = static_cast<int>(meldLog->meldList.size());
    RefreshRegularShanten(hand, declared, controller->regularShanten);
    // The library count: five pairs and a kind held four times are not a ready hand.
    controller->sevenPairsShanten = SevenPairsShanten(declared, suitCounts, kindCounts.data());
    controller->orphansShanten = ThirteenOrphansShanten(declared, suitCounts, kindCounts.data());
    controller->reachFuriten = false;
    controller->tempFuriten = false;
    controller->actions = 0;
    if (fourteen) {
        if (std::min({controller->regularShanten, controller->sevenPairsShanten,
                      controller->orphansShanten}) < 0) {
            controller->actions |= ACTION_TSUMO;
        }
        if (std::find(kindCounts.begin(), kindCounts.end(), 4) != kindCounts.end()) {
            controller->actions |= ACTION_KAN;
        }
        if (OrphanKindsHeld(kindCounts.data()) >= kNineKindsDraw)
            controller->actions |= ACTION_NINE_KINDS;
        return;
    }
    if (controller->orphansShanten == 0) {
        winningTiles = OrphansWaits();
        return;
    }
    if (controller->sevenPairsShanten == 0) winningTiles |= SevenPairsWait();
    if (controller->regularShanten == 0) winningTiles |= RegularWaits();
}

// Clears the player's per-round state; lastDrawnKind is 255 whenever the last tile gained was not
// drawn, here and after a call.
void CComPlayer::OnRoundStart() {
    tileCount = 0;
    std::fill(std::begin(suitRemainders), std::end(suitRemainders), 0);
    std::fill(std::begin(suitCounts), std::end(suitCounts), 0);
    kindCounts.fill(0);
    shapeClass = QZ_ALGEBRA_NONE;
    lastSuit = -1;
    lastDrawnKind = 255;
    classBeforeDraw = QZ_ALGEBRA_NONE;
    kindFlags.fill(0);
    winningTiles.reset();
    reachKanKinds.reset();
}

// Own seat only; fourteen tiles are analysed as a hand that still has to discard.
void CComPlayer::OnDealCount(int, bool mine, int count) {
    if (mine) Analyse(count == 14);
}

void CComPlayer::OnDeal(int, bool mine, const std::vector<Tile>& tiles) {
    if (mine) Analyse(tiles.size() == 14);
}

// Kinds IsDealtKind rejects are ignored by every own-hand handler of the player. The controller
// has already appended the tile to hand.
void CComPlayer::OnDraw(int, bool mine, Tile tile) {
    if (!mine || !IsDealtKind(KindOf(tile))) return;
    ++kindCounts[KindOf(tile)];
    ++suitCounts[SuitOfTile(tile)];
    AfterDrawOrCall(tile, true, -1);
}

// Incremental step after the seat gains a tile by draw or by pon or chi, instead of a full
// Analyse. Shape class and remainder move through lookup tables keyed by the suit's remainder
// before the change, and the old class is saved so a discard of the drawn tile can restore it. For
// a call, counts have already lost two concealed tiles, which moves the remainder as adding one
// would: 5 tiles (remainder 2) minus 2 leaves 3, as 5 + 1 = 6 would.
void CComPlayer::AfterDrawOrCall(Tile tile, bool ownDraw, int lowestKind) {
    const int kind = KindOf(tile);
    const int suit = SuitOfTile(tile);
    classBeforeDraw = shapeClass;
    shapeClass = kShapeClassTransition[shapeClass][suitRemainders[suit]];
    suitRemainders[suit] = static_cast<uint8_t>(kRemainderAfterAdd[suitRemainders[suit]]);
    tileCount = 2;
    controller->tempFuriten = false;
    if (ownDraw) {
        const CReferee& referee = table->referee;
        int actions = 0;
        if (winningTiles.test(kind)) {
            // Tsumo only when a yaku is sure: noCall, first turn, rinshan, haitei, or
            // CanWinWithYakuOnDraw on the counts and melds.
            const bool yaku = meldLog->noCall || referee.firstTurn || referee.rinshan ||
                              referee.haitei ||
                              CanWinWithYakuOnDraw(kind, kindCounts, Melds(), meldLog->seatWind,
                                                   referee.roundWind);
            if (yaku) actions |= ACTION_TSUMO;
        }
        // No kan once live tiles run out. Under reach only kinds ComputeReachKanKinds approved
        // qualify, otherwise any kind held four times; in both cases also a pon whose fourth tile
        // is concealed.
        if (table->observer.liveTiles > 0) {
            bool kan = meldLog->reach != 0
                           ? reachKanKinds.test(kind)
                           : std::find(kindCounts.begin(), kindCounts.end(), 4) != kindCounts.end();
            if (kan || AddedKanKind() >= 0) actions |= ACTION_KAN;
        }
        // Tested only on the first turn, against the terminal and honour kinds held.
        if (referee.firstTurn && OrphanKindsHeld(kindCounts.data()) >= kNineKindsDraw)
            actions |= ACTION_NINE_KINDS;
        controller->actions = actions;
    } else {
        // After a call the seat may not discard the called kind, and after a chi also the kind
        // ForbiddenAfterChi adds; pons and honour calls bar just the called kind. Seven pairs and
        // orphans are dropped once a meld is called.
        controller->noDiscardKinds |= lowestKind < 0 || IsHonour(kind)
                                          ? KindSet().set(kind)
                                          : ForbiddenAfterChi(kind, lowestKind);
        controller->sevenPairsShanten = kShantenNone;
        controller->orphansShanten = kShantenNone;
    }
    lastSuit = suit;
    // After a call the stored 255 keeps the next discard on Recount's full path.
    lastDrawnKind = ownDraw ? kind : 255;
}

// Two concealed tiles of the called kind join the meld; the called tile was never counted, so only
// they are removed.
void CComPlayer::OnPon(int, bool mine, Tile called, int, const Tile*) {
    if (!mine || !IsDealtKind(KindOf(called))) return;
    kindCounts[KindOf(called)] -= 2;
    suitCounts[SuitOfTile(called)] -= 2;
    AfterDrawOrCall(called, false, -1);
}

// The two concealed tiles leave, and suitCounts of the called tile's suit drops by two. lowest is
// the run's first kind, which ForbiddenAfterChi needs.
void CComPlayer::OnChi(int, bool mine, Tile called, int, const Tile* two) {
    if (!mine || !IsDealtKind(KindOf(called))) return;
    --kindCounts[KindOf(two[0])];
    --kindCounts[KindOf(two[1])];
    suitCounts[SuitOfTile(called)] -= 2;
    const int lowest = std::min({KindOf(called), KindOf(two[0]), KindOf(two[1])});
    AfterDrawOrCall(called, false, lowest);
}

// Own discards of kinds IsDealtKind rejects change nothing; for other seats AfterOtherDiscard
// itself clears actions on such kinds.
void CComPlayer::OnDiscard(int, bool mine, int, Tile tile) {
    if (mine) {
        if (!IsDealtKind(KindOf(tile))) return;
        AfterOwnDiscard(tile);
    } else {
        AfterOtherDiscard(tile);
    }
}

// ComputeReachKanKinds runs after Recount because it reads the waits Recount has just rebuilt, and
// only while a reach stick is pending.
void CComPlayer::AfterOwnDiscard(Tile tile) {
    const int kind = KindOf(tile);
    controller->actions = 0;
    --kindCounts[kind];
    --suitCounts[SuitOf(kind)];
    Recount(kind, true);
    if (meldLog->reachStickPending) ComputeReachKanKinds();
}

// Updates the player after a concealed tile leaves by discard or kan; discard false rules out the
// drawn-tile shortcut. Both per-turn discard limits are cleared first.
void CComPlayer::Recount(int kind, bool discard) {
    const int suit = SuitOf(kind);
    controller->reachDiscards.reset();
    controller->noDiscardKinds.reset();
    // Counts are back to what they were before the draw, and AfterDrawOrCall changed neither
    // flags, waits nor shanten, so those stay valid and only class, remainder and tileCount are
    // rolled back.
    if (discard && controller->regularShanten > 0 && kind == lastDrawnKind) {
        // The drawn tile went straight out: the hand is the one before the draw.
        shapeClass = classBeforeDraw;
        tileCount = 1;
        suitRemainders[suit] = static_cast<uint8_t>(kRemainderAfterRemove[suitRemainders[suit]]);
        controller->tempFuriten = false;
        // A seven-pairs or orphans wait thrown away is a wait among the own discards.
        if (winningTiles.test(kind)) controller->reachFuriten = true;
        return;
    }
    // Rebuilt from scratch by the JoinWinning calls below.
    controller->reachFuriten = false;
    shapeClass = kShapeClassTransition[shapeClass][suitRemainders[suit]];
    tileCount = 1;
    suitRemainders[suit] = static_cast<uint8_t>(kRemainderAfterRemove[suitRemainders[suit]]);
    // lastSuit is the suit of the last draw or call, whose counts changed without a flag refresh;
    // the discarded suit changed now.
    if (lastSuit >= 0) RefreshCallFlags(lastSuit);
    RefreshCallFlags(suit);
    MarkDeclaredPons();
    winningTiles.reset();

    // The cached numbers are lower bounds: a draw and a discard bring a hand at most one
    // step nearer, so only a bound near ready needs the exact count.
    const int declared = static_cast<int>(meldLog->meldList.size());
    int& sevenPairs = controller->sevenPairsShanten;
    Lower(sevenPairs);
    if (sevenPairs <= 0) {
        sevenPairs = SevenPairsShanten(declared, suitCounts, kindCounts.data());
        if (sevenPairs == 0) JoinWinning(SevenPairsWait());
    }
    int& orphans = controller->orphansShanten;
    Lower(orphans);
    if (orphans <= 0) {
        orphans = ThirteenOrphansShanten(declared, suitCounts, kindCounts.data());
        if (orphans == 0) JoinWinning(OrphansWaits());
    }
    int& regular = controller->regularShanten;
    Lower(regular);
    // Example: a cached regular count of 2 is lowered to 1 and so recounted exactly, and a result
    // of 0 joins its waits; a cached 3 just becomes 2 with no recount.
    if (regular <= 1) {
        RefreshRegularShanten(controller->hand, declared, regular);
        if (regular <= 0) JoinWinning(RegularWaits());
    }
    // Waits are kept only while at least one of the three counts is ready.
    if (regular > 0 && sevenPairs > 0 && orphans > 0) winningTiles.reset();
}

// Under reach, kinds for which a concealed kan is offered: a triplet kind that is not a wait and
// that no reading of the hand with any winning tile uses as the pair or inside a run. Example:
// 1112 plus complete sets waits on 2 and 3; with 3 the reading 11 + 123 uses 1 as pair and in a
// run, so a quad of 1 is refused.
void CComPlayer::ComputeReachKanKinds() {
    reachKanKinds.reset();
    KindSet candidates;
    for (int kind = 0; kind < kTileKindCount; ++kind) {
        if (kindCounts[kind] == 3 && !winningTiles.test(kind)) candidates.set(kind);
    }
    if (candidates.none()) return;
    // Kinds some complete reading of the hand and a winning tile takes as the pair or
    // inside a run: a quad of them would change the hand's shape.
    KindSet shaped;
    TileCounts counts = kindCounts;
    KindList sequences;
    KindList triplets;
    // counts gets each wait added in turn and each possible pair taken out, and is restored after
    // each try.
    for (int win = 0; win < kTileKindCount; ++win) {
        if (!winningTiles.test(win)) continue;
        ++counts[win];
        for (int pair = 0; pair < kTileKindCount; ++pair) {
            if (counts[pair] < 2) continue;
            counts[pair] -= 2;
            sequences.Clear();
            triplets.Clear();
            bool complete = true;
            for (int suit = 0; suit < kCountedSuitCount && complete; ++suit) {
                complete =
                    DecomposeSuit(&counts[SuitBase(suit)], SuitBase(suit), sequences, triplets);
            }
            counts[pair] += 2;
            if (!complete) continue;
            shaped.set(pair);
            for (int i = 0; i < sequences.count; ++i) {
                // Each run is stored by its lowest kind, so it marks that kind and the next two.
                for (int k = 0; k < 3; ++k) shaped.set(sequences.kinds[i] + k);
            }
        }
        --counts[win];
    }
    reachKanKinds = candidates & ~shaped;
}

// All four tiles leave the concealed counts, then the full recount runs.
void CComPlayer::OnClosedKan(int, bool mine, int, const Tile* four) {
    if (!mine || !IsDealtKind(KindOf(four[0]))) return;
    const int kind = KindOf(four[0]);
    kindCounts[kind] -= 4;
    suitCounts[SuitOf(kind)] -= 4;
    Recount(kind, false);
}

// Only the fourth tile was concealed; the pon's three are already declared.
void CComPlayer::OnAddedKan(int, bool mine, int, Tile tile) {
    if (!mine || !IsDealtKind(KindOf(tile))) return;
    const int kind = KindOf(tile);
    --kindCounts[kind];
    --suitCounts[SuitOf(kind)];
    Recount(kind, false);
}

void CComPlayer::OnOpenKan(int, bool mine, Tile called, int, const Tile*) {
    if (!mine || !IsDealtKind(KindOf(called))) return;
    kindCounts[KindOf(called)] -= 3;
    suitCounts[SuitOfTile(called)] -= 3;
    AfterOpenKan(called);
}

// Seven pairs and orphans are dropped. The regular count is recomputed only when it was ready (0);
// any other cached value is kept, and waits are rebuilt only while it stays ready.
void CComPlayer::AfterOpenKan(Tile tile) {
    controller->sevenPairsShanten = kShantenNone;
    controller->orphansShanten = kShantenNone;
    RefreshCallFlags(SuitOfTile(tile));
    MarkDeclaredPons();
    const int declared = static_cast<int>(meldLog->meldList.size());
    if (controller->regularShanten == 0)
        RefreshRegularShanten(controller->hand, declared, controller->regularShanten);
    winningTiles.reset();
    if (controller->regularShanten <= 0) JoinWinning(RegularWaits());
}

// Whether the chi on the run low to low+2 leaves at least one concealed tile the seat may discard
// afterwards; false also when the two needed tiles are not held.
bool CComPlayer::ChiLeavesDiscard(int calledKind, int low) const {
    TileCounts rest = kindCounts;
    for (int k = low; k < low + 3; ++k) {
        if (k == calledKind) continue;
        if (rest[k] == 0) return false;
        --rest[k];
    }
    const KindSet forbidden = ForbiddenAfterChi(calledKind, low);
    for (int k = 0; k < kTileKindCount; ++k) {
        if (rest[k] > 0 && !forbidden.test(k)) return true;
    }
    return false;
}

// True when every chi of the called kind would leave only barred tiles, so the offer is withheld.
// Four concealed tiles are matched against kChiDeadEnds: each entry's kind must be held exactly as
// often as its offset is listed, and since the listings add to four, the hand is exactly that
// shape. Seven tiles try each flagged run with ChiLeavesDiscard; other sizes never withhold.
bool CComPlayer::ChiWithheld(int calledKind) const {
    const int concealed = static_cast<int>(controller->hand.size());
    if (concealed == 4) {
        const int number = NumberOf(calledKind) + 1;
        for (const ChiDeadEnd& shape : kChiDeadEnds) {
            if (number < shape.lowest || number > shape.highest) continue;
            int matched = 0;
            for (int i = 0; i < 4; ++i) {
                const int kind = calledKind + shape.offsets[i];
                int wanted = 0;
                for (int offset : shape.offsets) wanted += offset == shape.offsets[i] ? 1 : 0;
                matched += kindCounts[kind] == wanted ? 1 : 0;
            }
            if (matched == 4) return true;
        }
        return false;
    }
    // Seven tiles can also leave five tiles all barred after the only run they allow.
    if (concealed != 7) return false;
    const uint8_t f = kindFlags[calledKind];
    const bool open = ((f & CALL_CHI_LOW) && ChiLeavesDiscard(calledKind, calledKind)) ||
                      ((f & CALL_CHI_MIDDLE) && ChiLeavesDiscard(calledKind, calledKind - 1)) ||
                      ((f & CALL_CHI_HIGH) && ChiLeavesDiscard(calledKind, calledKind - 2));
    return !open;
}

// Actions offered on another seat's discard. Under reach only ron is considered, with no yaku
// test. Otherwise no call is offered on houtei; chi needs the discarder to be this seat's previous
// seat and ChiWithheld not to bar it, and open kan needs live tiles.
void CComPlayer::AfterOtherDiscard(Tile tile) {
    const CReferee& referee = table->referee;
    const int c = KindOf(tile);
    int actions = 0;
    if (!IsDealtKind(c)) {
        controller->actions = 0;
        return;
    }
    const bool winning = winningTiles.test(c) && !controller->Furiten();
    if (meldLog->reach != 0) {
        if (winning) actions |= ACTION_RON;
    } else {
        if (!referee.houtei) {
            const uint8_t f = kindFlags[c];
            if ((f & (CALL_CHI_LOW | CALL_CHI_MIDDLE | CALL_CHI_HIGH)) &&
                referee.discarder == table->stats[meldLog->seat].previousSeat && !ChiWithheld(c)) {
                actions |= ACTION_CHI;
            }
            if (f & CALL_PON) actions |= ACTION_PON;
            if ((f & CALL_OPEN_KAN) && table->observer.liveTiles > 0) actions |= ACTION_KAN;
        }
        if (winning) {
            TileCounts with = kindCounts;
            ++with[c];
            bool allEven = true;
            for (int count : with) allEven = allEven && count % 2 == 0;
            // Ron needs a sure yaku: orphans ready, houtei, first turn, CanWinWithYakuOnDiscard on
            // the counts with the tile added, or seven pairs ready with every kind count even
            // after adding it. Example: six pairs and a single 7 taking a 7 leaves all counts
            // even.
            const bool yaku =
                controller->orphansShanten <= 0 || referee.houtei || referee.firstTurn ||
                CanWinWithYakuOnDiscard(c, with, Melds(), meldLog->seatWind, referee.roundWind) ||
                (controller->sevenPairsShanten <= 0 && allEven);
            if (yaku) actions |= ACTION_RON;
        }
    }
    // ACTION_ON_DISCARD rides only on some other offer, so a seat with nothing to do gets 0.
    if (actions != 0) actions |= ACTION_ON_DISCARD;
    controller->actions = actions;
}

// After a reach declaration, marks the kinds whose discard leaves the hand ready, checking seven
// pairs, then orphans, then regular. For seven pairs a triplet kind must go (five pairs, a triplet
// and a single become six pairs and a single), else either single; with neither, every kind is
// marked and the search ends. Otherwise the later checks may add more kinds.
void CComPlayer::ReachCandidates() {
    KindSet& marked = controller->reachDiscards;
    marked.reset();
    const std::vector<Tile>& hand = controller->hand;
    if (controller->sevenPairsShanten <= 0) {
        int triplet = -1;
        int firstSingle = -1;
        int lastSingle = -1;
        for (Tile tile : hand) {
            const int kind = KindOf(tile);
            if (kindCounts[kind] == 3) triplet = kind;
            if (kindCounts[kind] == 1) {
                if (firstSingle < 0) firstSingle = kind;
                if (kind != firstSingle) lastSingle = kind;
            }
        }
        if (triplet >= 0) {
            marked.set(triplet);
        } else if (firstSingle >= 0) {
            marked.set(firstSingle);
            if (lastSingle >= 0) marked.set(lastSingle);
        } else {
            for (Tile tile : hand) marked.set(KindOf(tile));
            return;
        }
    }
    if (controller->orphansShanten <= 0) {
        // Only the kinds whose discard keeps the orphans hand ready: all of them for a
        // complete hand, else the tile outside the thirteen kinds or one of a doubled kind.
        TileCounts counts = kindCounts;
        int suits[kCountedSuitCount] = {suitCounts[0], suitCounts[1], suitCounts[2], suitCounts[3]};
        for (Tile tile : hand) {
            const int kind = KindOf(tile);
            --counts[kind];
            --suits[SuitOf(kind)];
            // Each tile is taken out, tested with no declared melds, and put back.
            if (ThirteenOrphansShanten(0, suits, counts.data()) <= 0) marked.set(kind);
            ++counts[kind];
            ++suits[SuitOf(kind)];
        }
        return;
    }
    if (controller->regularShanten <= 0) RegularReachCandidates(marked);
}

// Regular-ready discards. A complete hand marks all its kinds. LARGE_MONO grades its remainder-two
// suit (2 complete with a pair, 1 waiting, 0 neither) and works on the last suit left incomplete.
// LARGE_DI and LARGE_TRI mark removals in their remainder-one suits; other classes mark nothing.
void CComPlayer::RegularReachCandidates(KindSet& marked) const {
    const int* honours = &kindCounts[SuitBase(SUIT_HONOURS)];
    // A complete hand keeps a wait whatever it throws.
    bool complete = true;
    bool numberPair = false;
    // Only one number suit may hold the pair; a second remainder-two number suit makes the hand
    // incomplete.
    for (int suit = 0; suit < kNumberSuitCount && complete; ++suit) {
        const int* counts = &kindCounts[SuitBase(suit)];
        switch (suitRemainders[suit]) {
            case 0:
                complete = suitCounts[suit] == 0 || IsSuitComplete(counts);
                break;
            case 1:
                complete = false;
                break;
            default:
                complete = !numberPair && IsSuitCompleteWithPair(counts, suitCounts[suit]);
                numberPair = true;
                break;
        }
    }
    if (complete) {
        // Honours must be triplets plus at most one pair, and no pair at all if a number suit
        // already holds it.
        int honourPairs = 0;
        for (int k = 0; k < kHonourKindCount; ++k) {
            if (honours[k] == 2) {
                ++honourPairs;
            } else if (honours[k] != 0 && honours[k] != 3) {
                complete = false;
            }
        }
        complete =
            complete && suitRemainders[SUIT_HONOURS] != 1 && honourPairs <= (numberPair ? 0 : 1);
    }
    if (complete) {
        for (Tile tile : controller->hand) marked.set(KindOf(tile));
        return;
    }
    if (shapeClass == LARGE_MONO) {
        int pairGroup = 0;
        while (suitRemainders[pairGroup] != 2) ++pairGroup;
        bool bad[kCountedSuitCount] = {false, false, false, false};
        for (int suit = 0; suit < kCountedSuitCount; ++suit) {
            if (suit == pairGroup) continue;
            bad[suit] = suit == SUIT_HONOURS ? !IsHonourComplete(honours)
                                             : !IsSuitComplete(&kindCounts[SuitBase(suit)]);
        }
        int grade = 0;
        if (pairGroup == SUIT_HONOURS) {
            grade = PairHonourClass(honours) == SUIT_PAIR_COMPLETE ? 2 : 0;
        } else {
            const int* counts = &kindCounts[SuitBase(pairGroup)];
            if (IsSuitCompleteWithPair(counts, suitCounts[pairGroup])) {
                grade = 2;
            } else if (IsSuitWaiting(counts)) {
                grade = 1;
            }
        }
        bad[pairGroup] = grade == 0;
        int g = -1;
        for (int suit = 0; suit < kCountedSuitCount; ++suit) {
            if (bad[suit]) g = suit;
        }
        // A waiting pair suit with every other suit complete: the triplet kinds of the other suits
        // are marked.
        if (grade == 1 && g < 0) {
            for (int suit = 0; suit < kCountedSuitCount; ++suit) {
                if (suit != pairGroup)
                    MarkTripletKinds(&kindCounts[SuitBase(suit)], SuitBase(suit), marked);
            }
            return;
        }
        // No incomplete suit at all: nothing more to mark.
        if (g < 0) return;
        // Honours: each rule takes the honours held once or four times.
        const int base = SuitBase(g);
        const int* counts = &kindCounts[base];
        const int tiles = suitCounts[g];
        switch (grade) {
            case 2:
                MarkWaitingRemovals(counts, base, marked);
                break;
            case 1:
                MarkKinds(counts, base, marked, 5, IsOnceOrFour,
                          [counts](int k) { return IsSuitCompleteWithPairRemoved(counts, k); });
                break;
            default:
                MarkKinds(counts, base, marked, 5, IsOnceOrFour, [counts, tiles](int k) {
                    return IsSuitCompleteButOneWithRemoved(counts, k) ||
                           IsSuitWaitingWithPairAndRemoved(counts, tiles, k);
                });
                break;
        }
        return;
    }
    if (shapeClass == LARGE_DI || shapeClass == LARGE_TRI) {
        for (int suit = 0; suit < kCountedSuitCount; ++suit) {
            if (suitRemainders[suit] == 1)
                MarkCompletingRemovals(&kindCounts[SuitBase(suit)], SuitBase(suit), marked);
        }
    }
}

void CComPlayer::OnReach(int, bool mine) {
    if (mine) ReachCandidates();
}

// Appends one score per tile of hand, in hand order, without clearing scores. The base is 24 times
// the shanten of the hand without that tile plus 16, then bonuses for middle numbers, red fives, a
// third copy, and neighbours within two. Example: a plain 5 held once whose removal leaves shanten
// 1, with 3, 4 and 6 held: 40 + 3 + 12 + 4 = 59.
void CComPlayer::ChooseDiscard(std::vector<int>& scores, const std::vector<Tile>& hand) {
    TileCounts counts{};
    int suits[kCountedSuitCount];
    CountTiles(hand.data(), static_cast<int>(hand.size()), counts, suits);
    std::vector<Tile> rest;
    // Tiles of one kind leave the same rest: its shanten is worked out once.
    KindSet worked;
    std::array<int, kTileKindCount> shanten{};
    for (size_t i = 0; i < hand.size(); ++i) {
        const Tile tile = hand[i];
        const int kind = KindOf(tile);
        if (!worked.test(kind)) {
            rest.assign(hand.begin(), hand.end());
            rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
            shanten[kind] = CalcShanten(rest);
            worked.set(kind);
        }
        int score = 24 * shanten[kind] + 16;
        const int remaining = counts[kind] - 1;
        if (IsHonour(kind)) {
            if (remaining >= 2) score += 2;
        } else {
            // n runs 1 to 9; terminals get no number bonus.
            const int n = NumberOf(kind) + 1;
            if (n == 2 || n == 8) score += 1;
            if (n == 3 || n == 4 || n == 6 || n == 7) score += 2;
            if (n == 5) score += 3 + (IsRedFive(tile) ? 4 : 0);
            // remaining counts the other copies: two or more of them add a flat 2 in place of the
            // neighbour bonus.
            if (remaining >= 2) {
                score += 2;
            } else {
                auto held = [&](int offset) {
                    const int m = n + offset;
                    // The range check keeps offsets from reaching into the next suit.
                    return m >= 1 && m <= 9 && counts[kind + offset] > 0;
                };
                score += 6 * ((held(-1) ? 1 : 0) + (held(1) ? 1 : 0));
                score += 4 * ((held(-2) ? 1 : 0) + (held(2) ? 1 : 0));
            }
        }
        scores.push_back(score);
    }
}

// ------------------------------------------------------------------------- CComController

CComController::CComController(CTableState* owner, CSeatMeldLog* log, int seatIndex) {
    Link(owner, log, seatIndex);
}

// Wires the player to the table, the meld log and this controller, through which the player reads
// hand and writes shanten, furiten and actions.
void CComController::Link(CTableState* owner, CSeatMeldLog* log, int seatIndex) {
    table = owner;
    meldLog = log;
    seat = seatIndex;
    player.table = owner;
    player.meldLog = log;
    player.controller = this;
}

// Plain assignment copies other's table, log, seat and the player's pointers, which all point at
// other's objects; relinking restores this controller's own.
void CComController::CopyStateFrom(const CComController& other) {
    CTableState* const ownTable = table;
    CSeatMeldLog* const ownLog = meldLog;
    const int ownSeat = seat;
    *this = other;
    Link(ownTable, ownLog, ownSeat);
}

// Removes one copy of tile from hand, if present. Controllers call this before the player's
// handler lowers its counts, so the kindPresent test reads counts that still include the tile.
void CComController::RemoveTile(Tile tile) {
    const auto found = std::find(hand.begin(), hand.end(), tile);
    if (found != hand.end()) hand.erase(found);
    const int kind = KindOf(tile);
    if (IsDealtKind(kind) && player.kindCounts[kind] <= 1) kindPresent[kind] = 0;
}

// Game-level reset: also clears counters and hand, which OnRoundStart leaves; the player's own
// state is not reset here.
void CComController::OnGameStart() {
    counters[0] = counters[1] = 0;
    drawCount = 0;
    actions = 0;
    reachFuriten = tempFuriten = false;
    hand.clear();
    kindPresent.fill(0);
    regularShanten = sevenPairsShanten = orphansShanten = kShantenNone;
}

void CComController::OnRoundStart() {
    kindPresent.fill(0);
    regularShanten = sevenPairsShanten = orphansShanten = kShantenNone;
    drawCount = 0;
    actions = 0;
    reachFuriten = tempFuriten = false;
    noDiscardKinds.reset();
    reachDiscards.reset();
    player.OnRoundStart();
}

// The dealt tiles replace hand before the player analyses it.
void CComController::OnDeal(int s, bool mine, const std::vector<Tile>& tiles) {
    if (!mine) return;
    kindPresent.fill(0);
    hand = tiles;
    player.OnDeal(s, mine, tiles);
}

void CComController::OnDraw(int s, bool mine, Tile tile) {
    if (!mine) return;
    ++drawCount;
    hand.push_back(tile);
    player.OnDraw(s, mine, tile);
}

void CComController::OnDiscard(int s, bool mine, int spare, Tile tile) {
    if (mine) RemoveTile(tile);
    player.OnDiscard(s, mine, spare, tile);
}

// A call lowers the cached regular count as a draw would and drops seven pairs and orphans.
void CComController::AfterCall() {
    Lower(regularShanten);
    sevenPairsShanten = orphansShanten = kShantenNone;
}

// Only the two concealed tiles leave hand; the called tile never entered it.
void CComController::OnPon(int s, bool mine, Tile called, int spare, const Tile* two) {
    if (!mine) return;
    AfterCall();
    RemoveTile(two[0]);
    RemoveTile(two[1]);
    player.OnPon(s, mine, called, spare, two);
}

void CComController::OnChi(int s, bool mine, Tile called, int spare, const Tile* two) {
    if (!mine) return;
    AfterCall();
    RemoveTile(two[0]);
    RemoveTile(two[1]);
    player.OnChi(s, mine, called, spare, two);
}

// A closed kan drops seven pairs and orphans; the regular count is left to the player's Recount.
void CComController::OnClosedKan(int s, bool mine, int spare, const Tile* four) {
    if (!mine) return;
    sevenPairsShanten = orphansShanten = kShantenNone;
    for (int i = 0; i < 4; ++i) RemoveTile(four[i]);
    player.OnClosedKan(s, mine, spare, four);
}

void CComController::OnAddedKan(int s, bool mine, int spare, Tile tile) {
    if (!mine) return;
    RemoveTile(tile);
    player.OnAddedKan(s, mine, spare, tile);
}

void CComController::OnOpenKan(int s, bool mine, Tile called, int spare, const Tile* three) {
    if (!mine) return;
    sevenPairsShanten = orphansShanten = kShantenNone;
    for (int i = 0; i < 3; ++i) RemoveTile(three[i]);
    player.OnOpenKan(s, mine, called, spare, three);
}

void CComController::OnReach(int s, bool mine) {
    if (mine) player.OnReach(s, mine);
}
