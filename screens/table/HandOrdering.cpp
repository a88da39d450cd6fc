// The hand panel's slots and the moves that reorder the row: the slot protocol, MoveTile,
// the mouse drag, Ctrl with the arrows, the keyboard insert gap and the automatic sort.
#include <algorithm>
#include <numeric>

#include "app/GameApp.h"
#include "platform/Random.h"
#include "screens/table/HandPanel.h"
#include "screens/table/HandTile.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr int kNoSuitTiles = 1584;
// A suit with more than this many tiles is pulled to the front in ChooseSuitOrder.
constexpr int kManyInSuit = 8;
// AutoSortState makes a move only while its running sortSteps count stays within this limit; past
// it, each call ends the sort.
constexpr int kSortStepLimit = 30;
// The suits first, second and third of each order.
constexpr int kSuitOrders[6][3] = {{0, 1, 2}, {2, 1, 0}, {1, 2, 0},
                                   {0, 2, 1}, {2, 0, 1}, {1, 0, 2}};

}  // namespace

// A number-suit kind's key is its number plus kSuitKindCount times its suit's place in the chosen
// order, so the first suit's tiles sort first. Other kinds, or an order outside 0 to 5, keep the
// kind as key. Example: order 1 is {2,1,0}, so suit 2 gets place 0 and its key is just its number.
int SortKeyOf(int kind, int suitOrder) {
    const int suit = SuitOf(kind);
    if (suit >= kNumberSuitCount || suitOrder < 0 || suitOrder > 5) return kind;
    for (int place = 0; place < 3; ++place) {
        if (kSuitOrders[suitOrder][place] == suit) return NumberOf(kind) + kSuitKindCount * place;
    }
    return kind;
}

// Orders the suits by the mean position of their tiles in the row, times 16 to keep integer
// precision, so the sort follows how the row is already laid out. The last row entry is not
// counted. A missing suit scores 1584 and goes last; a suit with more than kManyInSuit tiles has
// 1584 subtracted and goes first. Example: suit 0 at 5 and 6 (88), suit 1 at 0 and 1 (8), suit 2
// missing gives {1,0,2}, order 5.
int ChooseSuitOrder(const std::vector<int>& row) {
    int sum[3] = {0, 0, 0};
    int count[3] = {0, 0, 0};
    for (size_t pos = 0; pos + 1 < row.size(); ++pos) {
        const int suit = SuitOf(KindOf(row[pos]));
        if (suit >= kNumberSuitCount) continue;
        sum[suit] += static_cast<int>(pos);
        ++count[suit];
    }
    int average[3];
    for (int suit = 0; suit < 3; ++suit) {
        average[suit] = count[suit] == 0 ? kNoSuitTiles : 16 * sum[suit] / count[suit];
        if (count[suit] > kManyInSuit) average[suit] -= kNoSuitTiles;
    }
    int order[3] = {0, 1, 2};
    // Equal averages keep suit-number order. The result is always one of the six permutations in
    // kSuitOrders, so the loop always returns.
    std::stable_sort(order, order + 3, [&](int a, int b) { return average[a] < average[b]; });
    for (int n = 0; n < 6; ++n) {
        if (std::equal(order, order + 3, kSuitOrders[n])) return n;
    }
    return 0;
}

// Linear search over settledPos, the position each slot is booked at; a position outside
// 0..tileCount-1 gives -1.
int CHandPanel::FindSlotAtPosition(int pos) const {
    for (int slot = 0; slot < tileCount; ++slot) {
        if (settledPos[slot] == pos) return slot;
    }
    return -1;
}

// A null argument never matches, even against an empty slot.
int CHandPanel::FindSlotOfTile(const CHandTile* tile) const {
    for (int slot = 0; slot < tileCount; ++slot) {
        if (tiles[slot] == tile && tile != nullptr) return slot;
    }
    return -1;
}

// With duplicate values, the lowest matching slot is returned.
int CHandPanel::FindSlotOfTileValue(int tile) const {
    for (int slot = 0; slot < tileCount; ++slot) {
        if (tiles[slot] != nullptr && tiles[slot]->tile == tile) return slot;
    }
    return -1;
}

// Returns tiles in slot order, not screen order. RemoveTileAt moves tiles between slots, so slot
// order is neither deal order nor row order; ChooseAutoDiscard relies on this order for its score
// indices.
std::vector<int> CHandPanel::SlotTiles() const {
    std::vector<int> out;
    for (int slot = 0; slot < tileCount; ++slot) {
        if (tiles[slot] != nullptr) out.push_back(tiles[slot]->tile);
    }
    return out;
}

// Left-to-right screen order by settled position; AutoSortState uses these indices as positions.
std::vector<int> CHandPanel::RowTiles() const {
    std::vector<int> out;
    for (int pos = 0; pos < tileCount; ++pos) {
        const int slot = FindSlotAtPosition(pos);
        if (slot >= 0 && tiles[slot] != nullptr) out.push_back(tiles[slot]->tile);
    }
    return out;
}

// The invariants: every slot below tileCount holds a tile; settledPos over those slots is a
// permutation of 0..tileCount-1; a tile that is neither sliding nor moving shows at its settled
// position; and no slot at or past tileCount holds a tile.
bool CHandPanel::CheckInvariants() const {
    if (tileCount < 0 || tileCount > kMaxTiles) return false;
    std::array<bool, kMaxTiles> seen{};
    for (int slot = 0; slot < tileCount; ++slot) {
        const int pos = settledPos[slot];
        if (tiles[slot] == nullptr || pos < 0 || pos >= tileCount || seen[pos]) return false;
        seen[pos] = true;
        if (sliding[slot] == 0 && tiles[slot]->moving == 0 && tiles[slot]->position != pos)
            return false;
    }
    for (int slot = tileCount; slot < kMaxTiles; ++slot) {
        if (tiles[slot] != nullptr) return false;
    }
    return true;
}

// Resets every per-slot field and books the tile at position equal to slot. DealTile passes
// tileCount, which is also the free rightmost position because the other tiles fill
// 0..tileCount-1. The caller raises tileCount.
void CHandPanel::CreateHandTile(int slot, int tile) {
    if (slot < 0 || slot >= kMaxTiles) return;
    disabled[slot] = sliding[slot] = slideRequest[slot] = slideDone[slot] = 0;
    gapAfter[slot] = 0;
    markRequest[slot] = 0;
    refresh[slot] = 1;
    targetPos[slot] = settledPos[slot] = tilePos[slot] = slot;
    tiles[slot] = AttachTo(this, new CHandTile(this, slot, tile));
}

// Clears the selection and the drag before killing the tile. The hole is filled by moving the last
// slot's tile and all its per-slot fields into it, so slots stay packed. Positions are not closed
// up: the moved tile keeps its settledPos, and the removed position stays empty until DiscardSlot
// shifts the others down.
void CHandPanel::RemoveTileAt(int slot) {
    if (slot < 0 || slot >= tileCount) return;
    CHandTile* tile = tiles[slot];
    if (tile != nullptr) {
        if (selectedTile == tile) {
            tile->Lower();
            selected = 0;
            selectedTile = nullptr;
        }
        if (dragTile == tile) {
            dragTile = nullptr;
            dragging = 0;
        }
        tile->raised = 0;
        tile->pickedUp = 0;
        tile->DetachPanel();
        tile->Kill();
    }
    const int last = tileCount - 1;
    if (slot != last) {
        tiles[slot] = tiles[last];
        disabled[slot] = disabled[last];
        refresh[slot] = refresh[last];
        sliding[slot] = sliding[last];
        slideRequest[slot] = slideRequest[last];
        slideDone[slot] = slideDone[last];
        targetPos[slot] = targetPos[last];
        gapAfter[slot] = gapAfter[last];
        settledPos[slot] = settledPos[last];
        tilePos[slot] = tilePos[last];
        markRequest[slot] = markRequest[last];
        // Tells the moved tile its new slot index.
        if (tiles[slot] != nullptr) tiles[slot]->RebindSlot(slot);
    }
    tiles[last] = nullptr;
    tileCount = last;
}

// Only books the slide. settledPos is set by the caller, or by Update once the slot's slideDone
// flag is set.
void CHandPanel::SetSlotMove(int slot, int target, int gap) {
    if (slot < 0 || slot >= tileCount) return;
    sliding[slot] = 1;
    slideRequest[slot] = 1;
    slideDone[slot] = 0;
    targetPos[slot] = target;
    gapAfter[slot] = gap;
}

void CHandPanel::RefreshAll() {
    for (int slot = 0; slot < tileCount; ++slot) refresh[slot] = 1;
}

// Every tile between the two positions moves one step toward from, and the moving tile goes to to.
// Example: from 2 to 5 sends the tiles at 3, 4 and 5 to 2, 3 and 4, and the tile at 2 to 5.
// movedFrom/movedTo report the move until Update clears them next frame.
void CHandPanel::MoveTile(int from, int to) {
    if (from == to) return;
    const int moving = FindSlotAtPosition(from);
    if (moving < 0 || to < 0 || to >= tileCount) return;
    movedFrom = from;
    movedTo = to;
    const int step = to > from ? 1 : -1;
    // The loop runs one step past to, so the tile at to is included.
    for (int pos = from + step; pos != to + step; pos += step) {
        const int slot = FindSlotAtPosition(pos);
        if (slot >= 0) SetSlotMove(slot, pos - step, 0);
    }
    SetSlotMove(moving, to, 0);
    // The slides are bookkept by their targets at once, so the positions stay a permutation.
    for (int slot = 0; slot < tileCount; ++slot) {
        if (sliding[slot] != 0) settledPos[slot] = targetPos[slot];
    }
}

// Runs each frame while a tile is dragged. tilePos holds the position under the dragged tile and
// settledPos where it is booked. Tiles between the two shift one place toward the old position,
// and the dragged tile is booked at the new one. The first call records the start, so EndReorder
// reports only the net move.
void CHandPanel::ReorderDrag() {
    if (dragTile == nullptr) return;
    const int slot = FindSlotOfTile(dragTile);
    if (slot < 0) return;
    if (reorderTracking == 0) {
        reorderTracking = 1;
        reorderStartPos = dragTile->position;
        reorderTrackIndex = slot;
    }
    const int newPos = tilePos[slot];
    const int oldPos = settledPos[slot];
    if (newPos == oldPos || newPos < 0 || newPos >= tileCount) return;
    // step points back toward oldPos. Example: dragging from 2 to 4 moves the tiles at 4 and 3 to
    // 3 and 2.
    const int step = oldPos > newPos ? 1 : -1;
    for (int pos = newPos; pos != oldPos; pos += step) {
        const int other = FindSlotAtPosition(pos);
        if (other >= 0 && other != slot) {
            SetSlotMove(other, pos + step, 0);
            settledPos[other] = pos + step;
        }
    }
    settledPos[slot] = newPos;
    dragTile->SetPosition(newPos);
    RefreshAll();
}

// direction is -1 for left or +1 for right; at either end nothing happens. The selected tile jumps
// at once while its neighbour slides into the vacated place.
void CHandPanel::SwapWithNeighbour(int direction) {
    if (selectedTile == nullptr) return;
    const int slot = FindSlotOfTile(selectedTile);
    if (slot < 0) return;
    if (reorderTracking == 0) {
        reorderTracking = 1;
        reorderStartPos = selectedTile->position;
        reorderTrackIndex = slot;
    }
    const int p = settledPos[slot];
    const int q = p + direction;
    if (q < 0 || q >= tileCount) return;
    const int other = FindSlotAtPosition(q);
    if (other >= 0) {
        SetSlotMove(other, p, 0);
        settledPos[other] = p;
    }
    selectedTile->SetPosition(q);
    settledPos[slot] = q;
    tilePos[slot] = q;
}

// The sound is one of 69, 70 or 71, picked at random, and plays even when nothing moved. A tile
// moved and then brought back reports nothing, because only start and end are compared.
void CHandPanel::EndReorder(bool report) {
    PlaySe(GetOwner(), 69 + platform::Rand() % 3);
    reorderTracking = 0;
    const int slot = reorderTrackIndex;
    reorderEndPos = slot >= 0 && slot < tileCount ? settledPos[slot] : reorderStartPos;
    if (report && reorderEndPos != reorderStartPos) {
        movedFrom = reorderStartPos;
        movedTo = reorderEndPos;
    }
}

// Tiles right of after are marked to slide with gapAfter set but keep their positions. key is the
// held key whose release InsertGapState waits for, and reorderEndPos keeps after for that state's
// final move.
void CHandPanel::OpenInsertGap(int after, int key) {
    reorderEndPos = after;
    insertFrom = after + 1;
    insertTo = tileCount - 1;
    insertStep = 1;
    insertKey = key;
    for (int pos = insertFrom; pos <= insertTo; ++pos) {
        const int slot = FindSlotAtPosition(pos);
        if (slot >= 0) SetSlotMove(slot, pos, 1);
    }
    RefreshAll();
    state = STATE_INSERT_GAP;
}

// Books the tiles from insertFrom on at their own positions with gapAfter cleared, which closes
// the gap.
void CHandPanel::CloseInsertGap() {
    for (int pos = insertFrom; pos < tileCount; ++pos) {
        const int slot = FindSlotAtPosition(pos);
        if (slot >= 0) SetSlotMove(slot, pos, 0);
    }
    RefreshAll();
}

// Records the selected slot and the tile count, so that when the sort ends the same tile, or a
// tile added meanwhile, can be selected again.
void CHandPanel::StartAutoSort() {
    sortStartSlot = selectedTile != nullptr ? FindSlotOfTile(selectedTile) : -1;
    sortStartCount = tileCount;
    state = STATE_AUTO_SORT;
    RefreshAll();
}

void CHandPanel::AutoSortIfEnabled() {
    if (autoSort != 0) StartAutoSort();
}

// Makes at most one MoveTile per call, and Update returns right after this state. Each call
// re-ranks the row, then picks a misplaced tile, skipping the last destination. Tiles that must go
// right and tiles that must go left are counted; the side with fewer wins, left on a tie. Right
// takes its largest move, left its most negative one. Example: keys [3,1,2] give rankOf [2,0,1];
// position 0 moves, r == n-1, so it goes to 2 and the row becomes [1,2,3].
void CHandPanel::AutoSortState() {
    const std::vector<int> row = RowTiles();
    const int n = static_cast<int>(row.size());
    // The order is chosen only while suitOrder is negative, then reused.
    if (suitOrder < 0) suitOrder = ChooseSuitOrder(row);
    std::vector<int> byRank(static_cast<size_t>(n));
    std::iota(byRank.begin(), byRank.end(), 0);
    // Equal keys keep their row order, so identical tiles are never swapped with each other.
    std::stable_sort(byRank.begin(), byRank.end(), [&](int a, int b) {
        return SortKeyOf(KindOf(row[a]), suitOrder) < SortKeyOf(KindOf(row[b]), suitOrder);
    });
    sortedOrder = byRank;
    rankOf.assign(static_cast<size_t>(n), 0);
    // rankOf maps a position to its target position; sortedOrder maps back the other way.
    for (int r = 0; r < n; ++r) rankOf[byRank[r]] = r;

    int move = -1;
    int destination = -1;
    if (++sortSteps <= kSortStepLimit) {
        int right = -1, left = -1, rightCount = 0, leftCount = 0;
        for (int i = 0; i < n; ++i) {
            if (i == sortMoveTo) continue;
            const int d = rankOf[i] - i;
            if (d > 0) {
                ++rightCount;
                if (right < 0 || d > rankOf[right] - right) right = i;
            } else if (d < 0) {
                ++leftCount;
                if (left < 0 || d <= rankOf[left] - left) left = i;
            }
        }
        if (right >= 0 || left >= 0) {
            move = (left < 0 || (right >= 0 && rightCount < leftCount)) ? right : left;
            if (right < 0) move = left;
        }
        if (move >= 0) {
            const int g = move;
            const int r = rankOf[g];
            // a and b are the current positions of the tiles ranked just before and after g, with
            // -1 and n at the ends. The cases place g next to them.
            const int a = r > 0 ? sortedOrder[r - 1] : -1;
            const int b = r + 1 < n ? sortedOrder[r + 1] : n;
            if (r > g && a < g) {
                destination = b > g ? b - 1 : r;
            } else if (r < g && b > g) {
                destination = a < g ? a + 1 : r;
            } else if (r == 0) {
                destination = b;
            } else if (r == n - 1) {
                destination = a;
            } else if (a > b && b < g && a > g) {
                destination = r;
            } else if (r > g) {
                destination = a <= b - 1 ? b - 1 : a;
            } else {
                destination = b >= a + 1 ? a + 1 : b;
            }
            // The destination is clamped into the row; a destination equal to g means no move,
            // which ends the sort the same way as a sorted row.
            destination = std::clamp(destination, 0, n - 1);
            if (destination == g) move = -1;
        }
    }
    if (move >= 0) {
        sortMoveFrom = move;
        sortMoveTo = destination;
        const int slot = FindSlotAtPosition(move);
        // The tile being moved becomes the raised selection, and any other selected tile is
        // lowered.
        if (selectedTile != nullptr && slot >= 0 && selectedTile != tiles[slot])
            selectedTile->Lower();
        if (slot >= 0 && tiles[slot] != nullptr) {
            selectedTile = tiles[slot];
            selected = 1;
            if (selectedTile->raised == 0) selectedTile->Raise();
        }
        MoveTile(move, destination);
        RefreshAll();
        return;
    }
    // At the end the selection is restored: the slot recorded at the start, else the newest tile
    // if the hand grew during the sort, else nothing.
    sortMoveFrom = sortMoveTo = -1;
    state = idleState;
    CHandTile* keep = nullptr;
    if (sortStartSlot >= 0 && sortStartSlot < tileCount) {
        keep = tiles[sortStartSlot];
    } else if (tileCount > sortStartCount && tileCount > 0) {
        keep = tiles[tileCount - 1];
    }
    if (selectedTile != nullptr && selectedTile != keep) selectedTile->Lower();
    if (keep != nullptr) {
        if (keep->raised == 0) keep->Raise();
        selectedTile = keep;
        selected = 1;
    } else {
        if (selectedTile != nullptr) selectedTile->Lower();
        selectedTile = nullptr;
        selected = 0;
    }
    sortStartSlot = -1;
    RefreshAll();
}
