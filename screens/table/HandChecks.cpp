// The hand panel's own checks: a win with a yaku, reach, the reach discards, the waits, a
// closed kan before and after reach, the dora counts and the marks, and the discard that
// play for the user picks.
#include <algorithm>

#include "app/ShellGlobals.h"
#include "mahjong/ComController.h"
#include "mahjong/HandEvaluation.h"
#include "mahjong/Shanten.h"
#include "mahjong/SuitDecomposition.h"
#include "mahjong/TableState.h"
#include "screens/table/HandPanel.h"
#include "screens/table/HandTile.h"
#include "screens/table/MeldView.h"
#include "screens/table/TableCommon.h"
#include "screens/table/WallView.h"

namespace {

constexpr int kFirstYakuBit = 4;  // bits 0..3 are dora, red dora, ura dora and nagashi
// Score given in ChooseAutoDiscard to a slot past the end of the scores vector, so such a slot
// wins only when no earlier enabled slot scored lower.
constexpr int kNoScore = 65536;
// ReloadIndicators loads at most this many dora/ura pairs, whichever source it reads.
constexpr int kDoraPairs = 5;
// Distance in CWallView::codes from a dora indicator to its ura indicator.
constexpr int kUraOffset = 1;

// A meld counts as open when its frm field is nonzero; with no melds the result is false, so a
// fully closed hand passes the reach and reach-discard checks.
bool HasOpenMeld(const std::deque<CMentsu>& melds) {
    for (const CMentsu& meld : melds) {
        if (meld.frm != 0) return true;
    }
    return false;
}

// Takes the vector by value, so each kind is tested on a fresh copy and the caller's list stays
// unchanged.
std::vector<int> WithKind(std::vector<int> tiles, int kind) {
    tiles.push_back(kind);
    return tiles;
}

}  // namespace

// counts is the hand before the draw and melds the number of declared melds. A kind is kept only
// if it holds exactly three, is not itself a wait, and in no complete reading tried below serves
// as the pair or lies inside a sequence. Each reading adds one wait w, removes a pair u, and
// splits the rest with DecomposeSuit; only the single split it returns per suit is checked.
HandKindSet ReachKanKinds(const std::array<int, kTileKindCount>& counts, int melds) {
    // Expands counts into a flat list of kinds, which is the form CalcShanten takes.
    std::vector<int> tiles;
    for (int kind = 0; kind < kTileKindCount; ++kind) {
        for (int n = 0; n < counts[kind]; ++n) tiles.push_back(kind);
    }
    HandKindSet waits;
    for (int kind = 0; kind < kTileKindCount; ++kind) {
        // Kinds already held four times are skipped, because no fifth copy can complete the hand.
        // A shanten of -1 is the value CheckWin treats as complete.
        if (counts[kind] < 4 && CalcShanten(WithKind(tiles, kind)) == -1) waits.set(kind);
    }
    HandKindSet kans;
    for (int kind = 0; kind < kTileKindCount; ++kind) {
        if (counts[kind] == 3 && !waits.test(kind)) kans.set(kind);
    }
    // work is a scratch copy. Each trial adds w and takes out the pair u, and both are undone
    // before the next trial, so work is back to counts between trials.
    std::array<int, kTileKindCount> work = counts;
    // Both loops stop early once no kan candidate remains.
    for (int w = 0; w < kTileKindCount && kans.any(); ++w) {
        if (!waits.test(w)) continue;
        ++work[w];
        for (int u = 0; u < kTileKindCount && kans.any(); ++u) {
            // u needs two copies, the added wait included, to stand as the pair.
            if (work[u] < 2) continue;
            work[u] -= 2;
            KindList sequences;
            KindList triplets;
            // Each number suit is split from its own base and the honours from KIND_EAST.
            // Sequences and triplets collect across all calls.
            for (int suit = 0; suit < kNumberSuitCount; ++suit) {
                DecomposeSuit(&work[SuitBase(suit)], SuitBase(suit), sequences, triplets);
            }
            DecomposeSuit(&work[KIND_EAST], KIND_EAST, sequences, triplets);
            // Only a split that makes four sets together with the declared melds is a complete
            // reading; a partial split leaves kans unchanged. Example: with one meld, three
            // concealed sets are needed.
            if (sequences.count + triplets.count + melds == 4) {
                kans.reset(u);
                for (int i = 0; i < sequences.count; ++i) {
                    for (int k = 0; k < 3; ++k) {
                        const int kind = sequences.kinds[i] + k;
                        // The bound check stops a sequence near the end of the range from indexing
                        // past the set.
                        if (kind < kTileKindCount) kans.reset(kind);
                    }
                }
            }
            work[u] += 2;
        }
        --work[w];
    }
    return kans;
}

// withoutLast skips the highest slot, where DealTile puts the newest tile, giving the counts
// before the draw. The modulo keeps each index inside the array.
std::array<int, kTileKindCount> CHandPanel::CountKinds(bool withoutLast) const {
    std::array<int, kTileKindCount> counts{};
    const int last = withoutLast ? tileCount - 1 : tileCount;
    for (int slot = 0; slot < last; ++slot) {
        if (tiles[slot] != nullptr) ++counts[KindOf(tiles[slot]->tile) % kTileKindCount];
    }
    return counts;
}

// Needs a complete hand and exactly kWinningHandTiles tiles, each meld counted as three, so a kan
// counts the same as a pon. handResult is reset, then filled from this panel's flags, the table
// winds and both indicator lists. The result is true only if a bit at or above kFirstYakuBit is
// set, so dora alone never make a win.
bool CHandPanel::CheckWin() {
    const std::vector<int> hand = SlotTiles();
    if (CalcShanten(hand) != -1 ||
        tileCount + 3 * static_cast<int>(melds.size()) != kWinningHandTiles)
        return false;
    const CTableState& table = GlobalTableState();
    const std::vector<CMentsu> meldList(melds.begin(), melds.end());
    const std::vector<Tile> concealed(hand.begin(), hand.end());
    const std::vector<Tile> dora(doraIndicators.begin(), doraIndicators.end());
    const std::vector<Tile> ura(uraIndicators.begin(), uraIndicators.end());
    handResult = CHandResult();
    EvaluateHandWrapper(handResult, static_cast<Tile>(winTile), concealed, meldList, reachKind,
                        ippatsu != 0, tsumo != 0, chankan != 0, rinshan != 0, houtei != 0,
                        haitei != 0, firstTurn != 0, table.referee.roundWind,
                        table.melds[ViewpointSeat(table)].seatWind, dora, ura);
    return (handResult.yaku >> kFirstYakuBit) != 0;
}

// Stores the shanten of the current slots in shantenAfterDiscard as a side effect; DiscardSlot
// calls this only to refresh that field. Any value of 0 or less allows reach, so a complete hand
// qualifies too.
bool CHandPanel::CanDeclareReach() {
    if (HasOpenMeld(melds)) return false;
    shantenAfterDiscard = CalcShanten(SlotTiles());
    return shantenAfterDiscard <= 0;
}

// Tests the hand with the tile at slot taken out. This assumes no null slot below tileCount, as
// CheckInvariants requires, so that the SlotTiles index equals slot. A result below 1 means the
// remaining tiles are ready or complete.
bool CHandPanel::IsReachDiscard(int slot) const {
    if (HasOpenMeld(melds) || slot < 0 || slot >= tileCount) return false;
    std::vector<int> rest = SlotTiles();
    rest.erase(rest.begin() + slot);
    return CalcShanten(rest) < 1;
}

// Rebuilt from scratch on every call: a kind is set when one more copy completes the hand. Unlike
// ReachKanKinds, kinds already held four times are not skipped.
void CHandPanel::ComputeWaits() {
    waitKinds.reset();
    const std::vector<int> hand = SlotTiles();
    for (int kind = 0; kind < kTileKindCount; ++kind) {
        if (CalcShanten(WithKind(hand, kind)) == -1) waitKinds.set(kind);
    }
}

// Before reach, any kind held four times allows a kan, and the reach cache is marked stale so the
// first call after reach rebuilds it. After reach, only the drawn tile in the last slot may form
// the kan: its kind must have held three before the draw and passed ReachKanKinds.
bool CHandPanel::CanClosedKan() {
    if (reachDeclared == 0) {
        reachKanStale = 1;
        const std::array<int, kTileKindCount> counts = CountKinds(false);
        return std::any_of(counts.begin(), counts.end(), [](int n) { return n >= 4; });
    }
    if (reachKanStale != 0) RebuildReachKan();
    if (tileCount <= 0 || tiles[tileCount - 1] == nullptr) return false;
    const int kind = KindOf(tiles[tileCount - 1]->tile) % kTileKindCount;
    if (kindCountsBeforeDraw[kind] < 3) return false;
    return reachKanKinds.test(kind);
}

void CHandPanel::RebuildReachKan() {
    reachKanStale = 0;
    kindCountsBeforeDraw = CountKinds(true);
    // The meld count comes from the tile count. 14 tiles with no melds gives 14/3 = 4, so 0 melds;
    // 11 tiles gives 3, so 1 meld. Integer division makes 13 and 14 tiles give the same count.
    reachKanKinds = ReachKanKinds(kindCountsBeforeDraw, 4 - tileCount / 3);
}

// Counts one for a red five plus one per indicator whose DoraOf kind matches, so two equal
// indicators count twice. Ura indicators count only once reach has been declared.
int CHandPanel::DoraCount(int tile) const {
    const int kind = KindOf(tile);
    int count = IsRedFive(static_cast<Tile>(tile)) ? 1 : 0;
    for (int indicator : doraIndicators) count += DoraOf(KindOf(indicator)) == kind ? 1 : 0;
    if (reachDeclared != 0) {
        for (int indicator : uraIndicators) count += DoraOf(KindOf(indicator)) == kind ? 1 : 0;
    }
    return count;
}

// Both lists are rebuilt from empty. With no view given, the table's wall is read: one pair per
// doraShown entry, capped at kDoraPairs, skipping any index either list lacks; with no table wall
// the lists stay empty. With a view, pairs are read from codes stepping down by two from
// kFirstIndicatorIndex.
void CHandPanel::ReloadIndicators(CWallView* wall) {
    doraIndicators.clear();
    uraIndicators.clear();
    if (wall == nullptr) {
        const CTableState& table = GlobalTableState();
        if (table.wall == nullptr) return;
        // last is -1 when nothing is shown, so the loop adds nothing.
        const int last =
            std::min(static_cast<int>(table.observer.doraShown.size()) - 1, kDoraPairs - 1);
        for (int i = 0; i <= last; ++i) {
            if (i < static_cast<int>(table.wall->doraIndicators.size()))
                doraIndicators.push_back(table.wall->doraIndicators[i]);
            if (i < static_cast<int>(table.wall->uraIndicators.size()))
                uraIndicators.push_back(table.wall->uraIndicators[i]);
        }
        return;
    }
    for (int i = 0; i < std::min(wall->indicatorCount, kDoraPairs); ++i) {
        doraIndicators.push_back(wall->codes[CWallView::kFirstIndicatorIndex - 2 * i]);
        uraIndicators.push_back(wall->codes[CWallView::kFirstIndicatorIndex - 2 * i + kUraOffset]);
    }
}

// The indicators must be reloaded before any count. With a view given, the win is rechecked so
// that handResult uses the new indicators. Empty places in a meld view get 0.
void CHandPanel::RefreshTileInfo(CWallView* wall) {
    ReloadIndicators(wall);
    if (wall != nullptr) CheckWin();
    for (int slot = 0; slot < tileCount; ++slot) {
        if (tiles[slot] != nullptr) tiles[slot]->doraCount = DoraCount(tiles[slot]->tile);
    }
    for (CMeldView* view : meldViews) {
        for (int i = 0; i < 4; ++i)
            view->doraCounts[i] = view->tiles[i] == kNoTile ? 0 : DoraCount(view->tiles[i]);
    }
}

// Appends without the kDoraPairs cap that ReloadIndicators applies.
void CHandPanel::AddIndicator(bool isDora, int tile) {
    (isDora ? doraIndicators : uraIndicators).push_back(tile);
}

// With marks hidden, every tile's level is set to 0 while kindMarks keeps the stored levels for
// later.
void CHandPanel::ShowMarks() {
    for (int slot = 0; slot < tileCount; ++slot) {
        if (tiles[slot] == nullptr) continue;
        tiles[slot]->markLevel =
            marksShown != 0 ? kindMarks[KindOf(tiles[slot]->tile) % kTileKindCount] : 0;
    }
}

// Reach is copied only for table values 0 to 2; any other value leaves reachKind and reachDeclared
// as they were. After reach the kan cache is rebuilt at once. Marks show only when the seat's
// controller has a meld log in mode 2. Each held kind takes its mark from the controller; kinds
// not in hand keep their old level.
void CHandPanel::SyncWithTable() {
    ComputeWaits();
    CTableState& table = GlobalTableState();
    const int seat = ViewpointSeat(table);
    const CSeatMeldLog& log = table.melds[seat];
    if (log.reach >= 0 && log.reach <= 2) {
        reachKind = log.reach;
        reachDeclared = log.reach != 0 ? 1 : 0;
    }
    if (reachDeclared != 0) RebuildReachKan();
    callRequested = log.noCall ? 0 : 1;
    const CComController* controller = table.controllers[seat].get();
    marksShown =
        controller != nullptr && controller->meldLog != nullptr && controller->meldLog->mode == 2
            ? 1
            : 0;
    for (int slot = 0; slot < tileCount; ++slot) {
        if (tiles[slot] == nullptr) continue;
        const int kind = KindOf(tiles[slot]->tile) % kTileKindCount;
        if (controller != nullptr) kindMarks[kind] = controller->marks[kind];
        tiles[slot]->markLevel = marksShown != 0 ? kindMarks[kind] : 0;
    }
}

// Returns a slot, not a position, or -1. If the tiles before the newest one are already ready and
// the newest slot is enabled, the newest tile goes out directly. Otherwise ChooseDiscard fills
// scores indexed by slot, and positions are walked left to right. Because the test is <=, a tie
// goes to the rightmost tied position.
int CHandPanel::ChooseAutoDiscard() const {
    if (tileCount <= 0) return -1;
    std::vector<int> bySlot = SlotTiles();
    const std::vector<int> beforeDraw(bySlot.begin(), bySlot.end() - 1);
    if (CalcShanten(beforeDraw) == 0 && disabled[tileCount - 1] == 0) return tileCount - 1;
    std::vector<int> scores;
    const std::vector<Tile> hand(bySlot.begin(), bySlot.end());
    CComPlayer::ChooseDiscard(scores, hand);
    int best = -1;
    // Scores above the start value still leave some enabled tile chosen: the lowest one wins.
    int64_t bestScore = INT64_MAX;
    for (int pos = 0; pos < tileCount; ++pos) {
        const int slot = FindSlotAtPosition(pos);
        if (slot < 0 || disabled[slot] != 0) continue;
        const int64_t score = slot < static_cast<int>(scores.size()) ? scores[slot] : kNoScore;
        if (score <= bestScore) {
            bestScore = score;
            best = slot;
        }
    }
    return best;
}
