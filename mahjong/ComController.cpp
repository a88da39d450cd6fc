#include "mahjong/ComController.h"

#include <algorithm>

#include "mahjong/CpuHandTests.h"
#include "mahjong/Shanten.h"
#include "mahjong/TableState.h"

int ShapeClassOf(const uint8_t remainders[4], bool fourteen, int previous) {
    int d = 0;
    int ones = 0;
    for (int suit = 0; suit < 4; ++suit) {
        d += remainders[suit] != 0 ? 1 : 0;
        ones += remainders[suit] == 1 ? 1 : 0;
    }
    if (d == 0) return previous;
    if (!fourteen) {
        if (d < 4) return d;
        return ones == 4 ? 5 : 4;
    }
    if (d < 4) return 5 + d;
    return ones > 0 ? 9 : 10;
}

void ComputeCallFlags(const TileCounts& counts, std::array<uint8_t, TILE_KIND_COUNT>& flags) {
    for (int suit = 0; suit < 3; ++suit) SuitCallFlags(&counts[9 * suit], &flags[9 * suit]);
    HonourCallFlags(&counts[27], &flags[27]);
}

KindSet WinningKinds(const std::vector<Tile>& hand) {
    KindSet kinds;
    if (hand.size() % 3 != 1) return kinds;
    TileCounts counts{};
    int suits[4];
    CountTiles(hand.data(), static_cast<int>(hand.size()), counts, suits);
    std::vector<Tile> probe(hand);
    probe.push_back(NO_TILE);
    for (int kind = 0; kind < TILE_KIND_COUNT; ++kind) {
        // A kind whose four tiles the hand holds cannot be drawn or claimed.
        if (counts[kind] >= 4) continue;
        probe.back() = MakeTile(counts[kind], kind);
        if (CalcShanten(probe) == -1) kinds.set(kind);
    }
    return kinds;
}

// ---------------------------------------------------------------------------- CComPlayer

std::vector<CMentsu> CComPlayer::Melds() const {
    return std::vector<CMentsu>(meldLog->meldList.begin(), meldLog->meldList.end());
}

void CComPlayer::Analyse() {
    const std::vector<Tile>& hand = controller->hand;
    kindCounts.fill(0);
    CountTiles(hand.data(), static_cast<int>(hand.size()), kindCounts, suitCounts);
    for (int suit = 0; suit < 4; ++suit) {
        suitRemainders[suit] = static_cast<uint8_t>(suitCounts[suit] % 3);
    }
    const bool fourteen = hand.size() % 3 == 2;
    tileCount = fourteen ? 2 : 1;
    shapeClass = ShapeClassOf(suitRemainders, fourteen, shapeClass);
    ComputeCallFlags(kindCounts, kindFlags);
    if (!meldLog->noCall) {
        for (const CMentsu& meld : meldLog->meldList) {
            if (meld.typ == KOUTSU && IsDealtKind(meld.min))
                kindFlags[meld.min] |= CALL_PON_DECLARED;
        }
    }
    const int declared = static_cast<int>(meldLog->meldList.size());
    RefreshRegularShanten(hand, declared, controller->regularShanten);
    controller->sevenPairsShanten = SevenPairsShanten(declared, suitCounts, kindCounts.data());
    controller->orphansShanten = ThirteenOrphansShanten(declared, suitCounts, kindCounts.data());
    if (!fourteen) {
        const int best = std::min({controller->regularShanten, controller->sevenPairsShanten,
                                   controller->orphansShanten});
        winningTiles = best <= 0 ? WinningKinds(hand) : KindSet();
        controller->reachFuriten = (winningTiles & meldLog->ownDiscardKinds).any();
    }
}

void CComPlayer::OnRoundStart() {
    tileCount = 0;
    std::fill(std::begin(suitRemainders), std::end(suitRemainders), 0);
    std::fill(std::begin(suitCounts), std::end(suitCounts), 0);
    kindCounts.fill(0);
    shapeClass = 0;
    lastSuit = -1;
    lastDrawnKind = 255;
    classBeforeDraw = 0;
    kindFlags.fill(0);
    winningTiles.reset();
    reachKanKinds.reset();
}

namespace {

int OrphanKindsHeld(const TileCounts& counts) {
    int held = 0;
    for (int kind : OrphanKinds) held += counts[kind] > 0 ? 1 : 0;
    return held;
}

}  // namespace

void CComPlayer::OnDealCount(int, bool mine, int) {
    if (mine) Analyse();
}

void CComPlayer::OnDeal(int, bool mine, const std::vector<Tile>& tiles) {
    if (!mine) return;
    Analyse();
    controller->reachFuriten = false;
    controller->tempFuriten = false;
    controller->actions = 0;
    if (tiles.size() == 14) {
        if (std::min({controller->regularShanten, controller->sevenPairsShanten,
                      controller->orphansShanten}) < 0) {
            controller->actions |= ACTION_TSUMO;
        }
        if (std::find(kindCounts.begin(), kindCounts.end(), 4) != kindCounts.end()) {
            controller->actions |= ACTION_KAN;
        }
        if (OrphanKindsHeld(kindCounts) >= 9) controller->actions |= ACTION_NINE_KINDS;
    }
}

void CComPlayer::OnDraw(int, bool mine, Tile tile) {
    if (!mine || tile == NO_TILE) return;
    classBeforeDraw = shapeClass;
    controller->tempFuriten = false;
    Analyse();
    AfterOwnDraw(tile);
    lastSuit = SuitOfTile(tile);
    lastDrawnKind = KindOf(tile);
}

void CComPlayer::AfterOwnDraw(Tile tile) {
    const CReferee& referee = table->referee;
    const int kind = KindOf(tile);
    int actions = 0;
    if (winningTiles.test(kind)) {
        const bool yaku =
            meldLog->noCall || referee.firstTurn || referee.rinshan || referee.haitei ||
            CanWinWithYakuOnDraw(kind, kindCounts, Melds(), meldLog->seatWind, referee.roundWind);
        if (yaku) actions |= ACTION_TSUMO;
    }
    if (table->observer.liveTiles > 0) {
        bool kan = false;
        if (meldLog->reach != 0) {
            kan = reachKanKinds.test(kind) && kindCounts[kind] == 4;
        } else {
            kan = std::find(kindCounts.begin(), kindCounts.end(), 4) != kindCounts.end();
        }
        if (!kan) {
            for (const CMentsu& meld : meldLog->meldList) {
                if (meld.typ == KOUTSU && kindCounts[meld.min] == 1 && meldLog->reach == 0)
                    kan = true;
            }
        }
        if (kan) actions |= ACTION_KAN;
    }
    if (referee.firstTurn && OrphanKindsHeld(kindCounts) >= 9) actions |= ACTION_NINE_KINDS;
    controller->actions = actions;
}

void CComPlayer::AfterCall(Tile called, int lowestKind) {
    const int kind = KindOf(called);
    controller->noDiscardKinds.set(kind);
    if (lowestKind >= 0 && !IsHonour(kind)) {
        const int number = NumberOf(kind) + 1;
        if (lowestKind == kind && number < 7) controller->noDiscardKinds.set(kind + 3);
        if (lowestKind + 2 == kind && number > 3) controller->noDiscardKinds.set(kind - 3);
    }
    lastSuit = SuitOfTile(called);
    lastDrawnKind = 255;
}

void CComPlayer::OnPon(int, bool mine, Tile called, int, const Tile*) {
    if (!mine) return;
    classBeforeDraw = shapeClass;
    controller->tempFuriten = false;
    Analyse();
    AfterCall(called, -1);
}

void CComPlayer::OnChi(int, bool mine, Tile called, int, const Tile* two) {
    if (!mine) return;
    classBeforeDraw = shapeClass;
    controller->tempFuriten = false;
    Analyse();
    const int lowest = std::min({KindOf(called), KindOf(two[0]), KindOf(two[1])});
    AfterCall(called, lowest);
}

bool CComPlayer::ChiLeavesDiscard(int calledKind, int low) const {
    TileCounts rest = kindCounts;
    for (int k = low; k < low + 3; ++k) {
        if (k == calledKind) continue;
        if (rest[k] == 0) return false;
        --rest[k];
    }
    KindSet forbidden;
    forbidden.set(calledKind);
    const int number = NumberOf(calledKind) + 1;
    if (low == calledKind && number < 7) forbidden.set(calledKind + 3);
    if (low + 2 == calledKind && number > 3) forbidden.set(calledKind - 3);
    for (int k = 0; k < TILE_KIND_COUNT; ++k) {
        if (rest[k] > 0 && !forbidden.test(k)) return true;
    }
    return false;
}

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
            if (referee.discarder == table->stats[meldLog->seat].previousSeat) {
                bool chi = false;
                if ((f & CALL_CHI_LOW) && ChiLeavesDiscard(c, c)) chi = true;
                if ((f & CALL_CHI_MIDDLE) && ChiLeavesDiscard(c, c - 1)) chi = true;
                if ((f & CALL_CHI_HIGH) && ChiLeavesDiscard(c, c - 2)) chi = true;
                if (chi) actions |= ACTION_CHI;
            }
            if (f & CALL_PON) actions |= ACTION_PON;
            if ((f & CALL_OPEN_KAN) && table->observer.liveTiles > 0) actions |= ACTION_KAN;
        }
        if (winning) {
            TileCounts with = kindCounts;
            ++with[c];
            bool allEven = true;
            for (int count : with) allEven = allEven && count % 2 == 0;
            const bool yaku =
                controller->orphansShanten <= 0 || referee.houtei || referee.firstTurn ||
                CanWinWithYakuOnDiscard(c, with, Melds(), meldLog->seatWind, referee.roundWind) ||
                (controller->sevenPairsShanten <= 0 && allEven);
            if (yaku) actions |= ACTION_RON;
        }
    }
    if (actions != 0) actions |= ACTION_ON_DISCARD;
    controller->actions = actions;
}

void CComPlayer::OnDiscard(int, bool mine, int, Tile tile) {
    if (!mine) {
        AfterOtherDiscard(tile);
        return;
    }
    controller->actions = 0;
    controller->reachDiscards.reset();
    controller->noDiscardKinds.reset();
    Analyse();
    if (meldLog->reachStickPending) ComputeReachKanKinds();
}

void CComPlayer::ComputeReachKanKinds() {
    reachKanKinds.reset();
    for (int kind = 0; kind < TILE_KIND_COUNT; ++kind) {
        if (kindCounts[kind] != 3 || winningTiles.test(kind)) continue;
        std::vector<Tile> rest;
        for (Tile tile : controller->hand) {
            if (KindOf(tile) != kind) rest.push_back(tile);
        }
        if (WinningKinds(rest) == winningTiles) reachKanKinds.set(kind);
    }
}

void CComPlayer::OnClosedKan(int, bool mine, int, const Tile*) {
    if (!mine) return;
    controller->reachDiscards.reset();
    controller->noDiscardKinds.reset();
    Analyse();
}

void CComPlayer::OnAddedKan(int s, bool mine, int spare, Tile) {
    OnClosedKan(s, mine, spare, nullptr);
}

void CComPlayer::OnOpenKan(int, bool mine, Tile, int, const Tile*) {
    if (mine) Analyse();
}

void CComPlayer::ReachCandidates() {
    controller->reachDiscards.reset();
    const std::vector<Tile>& hand = controller->hand;
    for (size_t i = 0; i < hand.size(); ++i) {
        const int kind = KindOf(hand[i]);
        if (controller->reachDiscards.test(kind)) continue;
        std::vector<Tile> rest(hand);
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        if (CalcShanten(rest) <= 0) controller->reachDiscards.set(kind);
    }
}

void CComPlayer::OnReach(int, bool mine) {
    if (mine) ReachCandidates();
}

void CComPlayer::ChooseDiscard(std::vector<int>& scores, const std::vector<Tile>& hand) {
    TileCounts counts{};
    int suits[4];
    CountTiles(hand.data(), static_cast<int>(hand.size()), counts, suits);
    std::vector<Tile> rest;
    for (size_t i = 0; i < hand.size(); ++i) {
        const Tile tile = hand[i];
        const int kind = KindOf(tile);
        rest.assign(hand.begin(), hand.end());
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
        int score = 24 * CalcShanten(rest) + 16;
        const int remaining = counts[kind] - 1;
        if (IsHonour(kind)) {
            if (remaining >= 2) score += 2;
        } else {
            const int n = NumberOf(kind) + 1;
            if (n == 2 || n == 8) score += 1;
            if (n == 3 || n == 4 || n == 6 || n == 7) score += 2;
            if (n == 5) score += 3 + (IsRedFive(tile) ? 4 : 0);
            if (remaining >= 2) {
                score += 2;
            } else {
                auto held = [&](int offset) {
                    const int m = n + offset;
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

CComController::CComController(CTableState* owner, CSeatMeldLog* log, int seatIndex)
    : seat(seatIndex), table(owner), meldLog(log) {
    player.table = owner;
    player.meldLog = log;
    player.controller = this;
}

void CComController::CopyStateFrom(const CComController& other) {
    CTableState* ownTable = table;
    CSeatMeldLog* ownLog = meldLog;
    const int ownSeat = seat;
    player = other.player;
    regularShanten = other.regularShanten;
    sevenPairsShanten = other.sevenPairsShanten;
    orphansShanten = other.orphansShanten;
    result = other.result;
    counters[0] = other.counters[0];
    counters[1] = other.counters[1];
    drawCount = other.drawCount;
    actions = other.actions;
    reachFuriten = other.reachFuriten;
    tempFuriten = other.tempFuriten;
    noDiscardKinds = other.noDiscardKinds;
    reachDiscards = other.reachDiscards;
    hand = other.hand;
    kindPresent = other.kindPresent;
    table = ownTable;
    meldLog = ownLog;
    seat = ownSeat;
    player.table = ownTable;
    player.meldLog = ownLog;
    player.controller = this;
}

void CComController::RemoveTile(Tile tile) {
    const auto found = std::find(hand.begin(), hand.end(), tile);
    if (found != hand.end()) hand.erase(found);
    const int kind = KindOf(tile);
    if (IsDealtKind(kind) && player.kindCounts[kind] <= 1) kindPresent[kind] = 0;
}

void CComController::OnGameStart() {
    counters[0] = counters[1] = 0;
    drawCount = 0;
    actions = 0;
    reachFuriten = tempFuriten = false;
    hand.clear();
    kindPresent.fill(0);
    regularShanten = sevenPairsShanten = orphansShanten = 127;
}

void CComController::OnRoundStart() {
    kindPresent.fill(0);
    regularShanten = sevenPairsShanten = orphansShanten = 127;
    drawCount = 0;
    actions = 0;
    reachFuriten = tempFuriten = false;
    noDiscardKinds.reset();
    reachDiscards.reset();
    player.OnRoundStart();
}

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

void CComController::OnPon(int s, bool mine, Tile called, int spare, const Tile* two) {
    if (!mine) return;
    RemoveTile(two[0]);
    RemoveTile(two[1]);
    player.OnPon(s, mine, called, spare, two);
}

void CComController::OnChi(int s, bool mine, Tile called, int spare, const Tile* two) {
    if (!mine) return;
    RemoveTile(two[0]);
    RemoveTile(two[1]);
    player.OnChi(s, mine, called, spare, two);
}

void CComController::OnClosedKan(int s, bool mine, int spare, const Tile* four) {
    if (!mine) return;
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
    for (int i = 0; i < 3; ++i) RemoveTile(three[i]);
    player.OnOpenKan(s, mine, called, spare, three);
}

void CComController::OnReach(int s, bool mine) {
    if (mine) player.OnReach(s, mine);
}
