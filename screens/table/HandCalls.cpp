// Calls in the hand panel: the candidates of a chi, pon or kan, choosing one, laying it down
// as a meld view, the restriction of the next discard and the calls the owner prepares.
#include <algorithm>

#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "screens/table/HandPanel.h"
#include "screens/table/HandTile.h"
#include "screens/table/InfoPanel.h"
#include "screens/table/MeldView.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr int kMeldGap = 8;
constexpr int kMeldDrop = 16;
constexpr int kAddMeldRight = 552;
constexpr int kAddMeldPitch = 144;

}  // namespace

// The four neighbour kinds are two below, one below, one above and two above the offered kind; 255
// marks a kind that has none. Every matching tile goes into a list, so duplicate kinds give
// several candidates. For example, offering 5 against a row of 3, 4 and 6 yields {3,4} and {4,6}.
std::vector<Candidate> ChiCandidates(const std::vector<int>& row, int offered) {
    const int k = KindOf(offered);
    std::vector<Candidate> out;
    // Honours and kinds that are not dealt give no chi.
    if (!IsDealtKind(k) || IsHonour(k)) return out;
    const int neighbour[4] = {SequencePrev2Table[k], SequencePrevTable[k], SequenceNextTable[k],
                              SequenceNext2Table[k]};
    std::vector<int> lists[4];
    for (int tile : row) {
        for (int i = 0; i < 4; ++i) {
            if (neighbour[i] != 255 && KindOf(tile) == neighbour[i]) lists[i].push_back(tile);
        }
    }
    const int pairs[3][2] = {{0, 1}, {1, 2}, {2, 3}};
    for (const auto& pair : pairs) {
        for (int a : lists[pair[0]]) {
            for (int b : lists[pair[1]]) out.push_back({a, b});
        }
    }
    return out;
}

std::vector<Candidate> PonCandidates(const std::vector<int>& bySlot, int offered) {
    std::vector<int> same;
    for (int tile : bySlot) {
        if (KindOf(tile) == KindOf(offered)) same.push_back(tile);
    }
    if (same.size() < 2) return {};
    // Two matching tiles give one pair. Three or more give the three pairs of the first three
    // tiles.
    if (same.size() == 2) return {{same[0], same[1]}};
    return {{same[0], same[1]}, {same[0], same[2]}, {same[1], same[2]}};
}

// The offered kind is always banned. For a chi, so is the kind three past the far end of the
// sequence: offering k with k+1 and k+2 also bans k+3 when number is below 7, and offering k with
// k-2 and k-1 also bans k-3 when number is above 3.
HandKindSet SwapCallKinds(int offered, const Candidate& candidate, bool chi) {
    HandKindSet kinds;
    const int k = KindOf(offered);
    if (k < kTileKindCount) kinds.set(k);
    if (!chi || candidate.size() != 2) return kinds;
    const int low = std::min(KindOf(candidate[0]), KindOf(candidate[1]));
    const int high = std::max(KindOf(candidate[0]), KindOf(candidate[1]));
    const int number = NumberOf(k) + 1;
    if (k < low && number < 7) kinds.set(k + 3);
    if (k > high && number > 3) kinds.set(k - 3);
    return kinds;
}

void CHandPanel::RaiseCandidate(bool raise) {
    for (int tile : currentCandidate) {
        const int slot = FindSlotOfTileValue(tile);
        if (slot < 0 || tiles[slot] == nullptr) continue;
        if (raise) {
            tiles[slot]->Raise();
        } else {
            tiles[slot]->Lower();
        }
    }
    // Lowering also clears the selection.
    if (!raise) selected = 0;
}

void CHandPanel::CandidateState() {
    if (proceedCall == 0 && proceedCall2 == 0) return;
    candidates.clear();
    // Every slot is disabled first; only the tiles of some candidate are enabled again.
    for (int slot = 0; slot < tileCount; ++slot) disabled[slot] = 1;
    const std::vector<int> bySlot = SlotTiles();
    const int offeredKind = KindOf(offeredTile);
    switch (chosenCommand) {
        case HAND_CHI:
            callKind = 1;
            candidates = ChiCandidates(RowTiles(), offeredTile);
            break;
        case HAND_PON:
            callKind = 2;
            candidates = PonCandidates(bySlot, offeredTile);
            break;
        case HAND_KAN: {
            callKind = 3;
            // With a tile count of 3n+1, the kan takes the offered tile plus the first three held
            // tiles of its kind.
            if (tileCount % 3 == 1) {
                Candidate three;
                for (int tile : bySlot) {
                    if (KindOf(tile) == offeredKind && three.size() < 3) three.push_back(tile);
                }
                if (three.size() == 3) candidates.push_back(three);
                break;
            }
            std::array<bool, kMaxTiles> used{};
            // After reach, only the last slot can start a group.
            const int first = reachDeclared != 0 ? tileCount - 1 : 0;
            for (int slot = std::max(first, 0); slot < tileCount; ++slot) {
                if (used[slot]) continue;
                Candidate group{bySlot[slot]};
                for (int other = 0; other < tileCount && group.size() < 4; ++other) {
                    if (other != slot && !used[other] &&
                        KindOf(bySlot[other]) == KindOf(bySlot[slot])) {
                        group.push_back(bySlot[other]);
                        used[other] = true;
                    }
                }
                // Four held tiles of one kind make a concealed kan. A lone tile whose kind matches
                // an open KOUTSU view adds to that meld, giving one candidate per matching view.
                if (group.size() == 4) {
                    candidates.push_back(group);
                } else if (group.size() == 1) {
                    for (CMeldView* view : meldViews) {
                        if (view->meldKind == KOUTSU &&
                            KindOf(view->tiles[0]) == KindOf(bySlot[slot]))
                            candidates.push_back(group);
                    }
                }
            }
            break;
        }
        default:
            break;
    }
    for (const Candidate& candidate : candidates) {
        for (int tile : candidate) {
            const int slot = FindSlotOfTileValue(tile);
            if (slot >= 0) disabled[slot] = 0;
        }
    }
    SetCommands(0);
    if (candidates.empty()) {
        // Nothing in the hand makes the call: the command falls back to a pass.
        for (int slot = 0; slot < tileCount; ++slot) disabled[slot] = 0;
        passed = 1;
        state = idleState;
        return;
    }
    currentIndex = 0;
    currentCandidate = candidates[0];
    callStep = 0;
    // Two or more candidates go to the choose state. The first candidate is raised, hover is
    // suppressed at the current mouse position, and the decision timer starts from rp_ls. A single
    // candidate goes straight to lay-down.
    if (candidates.size() >= 2) {
        LowerSelected();
        RaiseCandidate(true);
        int mx = 0;
        int my = 0;
        GetOwner()->GetMouseInput().GetPos(mx, my);
        ArmHoverSuppression(mx, my);
        hoverTile = candidates[0][0];
        StartDecision(GlobalTableState().rp_ls);
        if (infoPanel != nullptr) infoPanel->ShowInputHint(1);
        state = STATE_CHOOSE;
        return;
    }
    for (int slot = 0; slot < tileCount; ++slot) disabled[slot] = 0;
    state = STATE_LAY_DOWN;
}

void CHandPanel::LayDownState() {
    if (proceedCall == 0) return;
    const int size = static_cast<int>(currentCandidate.size());
    // Each update moves one candidate tile to the last position in the row. callStep advances even
    // when the tile is not found, so the step always ends.
    if (callStep < size) {
        const int slot = FindSlotOfTileValue(currentCandidate[callStep]);
        ++callStep;
        if (slot < 0) return;
        LowerSelected();
        selectedTile = tiles[slot];
        selected = 1;
        tiles[slot]->Raise();
        const int from = settledPos[slot];
        MoveTile(from, tileCount - 1);
        RefreshAll();
        return;
    }
    // Plays one of sounds 53 or 54 and one of 74 to 76.
    PlaySe(GetOwner(), 53 + platform::Rand() % 2);
    PlaySe(GetOwner(), 74 + platform::Rand() % 3);
    // x0 is where the candidate tiles sat at the right end of the row, computed before they are
    // removed.
    const int x0 = (tileCount - size) * CMeldView::kTileWidth + panelX;
    for (int tile : currentCandidate) RemoveTileAt(FindSlotOfTileValue(tile));
    // What is left of the hand takes the positions 0..tileCount-1 in row order again.
    std::vector<std::pair<int, int>> order;
    for (int slot = 0; slot < tileCount; ++slot) order.push_back({settledPos[slot], slot});
    std::sort(order.begin(), order.end());
    for (int pos = 0; pos < static_cast<int>(order.size()); ++pos) {
        const int slot = order[pos].second;
        settledPos[slot] = targetPos[slot] = tilePos[slot] = pos;
        if (tiles[slot] != nullptr) tiles[slot]->SetPosition(pos);
    }
    // Layout runs before the restriction, and both read currentCandidate before candidates is
    // cleared.
    LayOutAfterCall(size, x0);
    RestrictAfterCall(size);
    candidates.clear();
    state = idleState;
    selected = 0;
    selectedTile = nullptr;
}

void CHandPanel::LayOutAfterCall(int size, int x0) {
    // Melds start 24 pixels to the right of the remaining hand tiles.
    int a = tileCount * CMeldView::kTileWidth + 24 + panelX;
    // A single tile upgrades an existing KOUTSU. Views are walked newest first, and those newer
    // than the upgraded one stay where they are. The upgraded view's tiles are refreshed, and
    // every older view slides right of it.
    if (size == 1) {
        const int kind = currentCandidate.empty() ? -1 : KindOf(currentCandidate[0]);
        bool passedUpgraded = false;
        for (auto it = meldViews.rbegin(); it != meldViews.rend(); ++it) {
            CMeldView* view = *it;
            a += kMeldGap;
            if (passedUpgraded) {
                view->SlideTo(a);
                a += view->width;
                continue;
            }
            if (view->meldKind == KOUTSU && KindOf(view->tiles[0]) == kind) {
                for (CMentsu& meld : melds) {
                    if (meld.typ == KOUTSU && meld.min == kind) {
                        meld.MakeKan(static_cast<Tile>(currentCandidate[0]));
                        view->RefreshTiles(meld);
                        break;
                    }
                }
                passedUpgraded = true;
                a = view->x + view->width;
            }
        }
        panelWidth = a - panelX;
        return;
    }
    // A kan shifts the new meld one tile width further right.
    if (callKind == 3) a += CMeldView::kTileWidth;
    CMentsu meld;
    const int t1 = currentCandidate[0];
    const int t2 = currentCandidate.size() > 1 ? currentCandidate[1] : kNoTile;
    const int t3 = currentCandidate.size() > 2 ? currentCandidate[2] : kNoTile;
    // Size 2 is a chi or pon with the offered tile, size 3 an open kan, and size 4 a kan of four
    // held tiles.
    if (size == 2) meld = CMentsu(offeredTile, t1, t2, offerFromSeat);
    if (size == 3) meld = CMentsu(offeredTile, t1, t2, t3, offerFromSeat);
    if (size == 4) meld = CMentsu(t1, t2, t3, currentCandidate[3], offerFromSeat);
    // The new view appears where its tiles were and slides right. Older views follow it, each
    // separated by an 8-pixel gap.
    CMeldView* view = AttachTo(this, new CMeldView(meld, x0, panelY + kMeldDrop));
    view->SlideTo(a);
    melds.push_back(meld);
    a += view->width;
    for (auto it = meldViews.rbegin(); it != meldViews.rend(); ++it) {
        (*it)->SlideTo(a + kMeldGap);
        a += kMeldGap + (*it)->width;
    }
    panelWidth = a - panelX;
    meldViews.push_back(view);
}

void CHandPanel::RestrictAfterCall(int size) {
    // Only calls that take the offered tile, with 2 or 3 held tiles, restrict the next discard.
    if (size == 2 || size == 3) {
        const HandKindSet banned = SwapCallKinds(offeredTile, currentCandidate,
                                                 chosenCommand == HAND_CHI || callKind == 1);
        for (int slot = 0; slot < tileCount; ++slot) {
            if (tiles[slot] != nullptr && banned.test(KindOf(tiles[slot]->tile) % kTileKindCount))
                disabled[slot] = 1;
        }
        // A hand the restriction would leave without a discard keeps every tile.
        bool anyEnabled = false;
        for (int slot = 0; slot < tileCount; ++slot) anyEnabled |= disabled[slot] == 0;
        if (!anyEnabled) {
            for (int slot = 0; slot < tileCount; ++slot) disabled[slot] = 0;
        }
    }
    for (int slot = 0; slot < tileCount; ++slot) {
        if (tiles[slot] != nullptr) tiles[slot]->Lower();
    }
}

void CHandPanel::AddMeld(const CMentsu& meld) {
    const int count = static_cast<int>(meldViews.size());
    // The new view sits 144 pixels further left for each existing meld, with a kan one tile width
    // further right. Older views are placed directly to its right without sliding.
    int x = panelX + kAddMeldRight - kAddMeldPitch * count +
            (meld.typ == KANTSU ? CMeldView::kTileWidth : 0);
    CMeldView* view = AttachTo(this, new CMeldView(meld, x, panelY + kMeldDrop));
    view->steps = 3;
    melds.push_back(meld);
    int right = view->x + view->width;
    for (auto it = meldViews.rbegin(); it != meldViews.rend(); ++it) {
        (*it)->x = right + kMeldGap;
        right = (*it)->x + (*it)->width;
    }
    panelWidth = right - panelX;
    meldViews.push_back(view);
}

void CHandPanel::PrepareKanCall(int tile) {
    callRequested = 1;
    candidates.clear();
    // kNoTile gives an empty candidate.
    candidates.push_back(tile == kNoTile ? Candidate{} : Candidate{tile});
    currentCandidate = candidates[0];
    callKind = 3;
}

void CHandPanel::PrepareCall(const CMentsu& meld, int tile1, int tile2, int tile3, int tile4) {
    Candidate candidate;
    for (int tile : {tile1, tile2, tile3, tile4}) {
        if (tile != kNoTile) candidate.push_back(tile);
    }
    candidates.assign(1, candidate);
    currentCandidate = candidate;
    // callKind takes the meld's type directly.
    callKind = meld.typ;
    callRequested = 1;
}
