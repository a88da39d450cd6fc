/*
 * Keeps one seat's river from table events. Each own discard goes into both the full list and the
 * shown list. When another seat calls the seat's last discard, the full list keeps that tile
 * marked DISCARD_CALLED and the shown list drops it. Nagashi stays possible until a non-terminal,
 * non-honour discard or such a call.
 */
#include "mahjong/SeatDiscards.h"

#include "mahjong/TableState.h"

void CSeatDiscards::Clear()
{
    allDiscards.clear();
    discardStates.clear();
    shownDiscards.clear();
    shownStates.clear();
    nagashiPossible = true;
}

void CSeatDiscards::OnRoundStart() { Clear(); }

void CSeatDiscards::OnDealCount(int, bool mine, int)
{
    if (mine) Clear();
}

void CSeatDiscards::OnDeal(int, bool mine, const std::vector<Tile>&)
{
    if (mine) Clear();
}

void CSeatDiscards::OnDiscard(int, bool mine, int, Tile tile)
{
    if (!mine) return;
    allDiscards.push_back(tile);
    discardStates.push_back(DISCARD_IN_RIVER);
    shownDiscards.push_back(tile);
    shownStates.push_back(DISCARD_IN_RIVER);
    if (!IsTerminalOrHonour(tile)) {
        nagashiPossible = false;
    }
}

// The called tile is the last discard of the seat that discarded it.
void CSeatDiscards::MarkCalled()
{
    // Every seat's listener hears each call, so only the seat the called tile came from acts; the
    // others return here.
    if (table->referee.discarder != seat) return;
    nagashiPossible = false;
    if (!discardStates.empty()) discardStates.back() = DISCARD_CALLED;
    if (!shownDiscards.empty()) {
        shownDiscards.pop_back();
        shownStates.pop_back();
    }
}

void CSeatDiscards::OnPon(int, bool, Tile, int, const Tile*) { MarkCalled(); }
void CSeatDiscards::OnChi(int, bool, Tile, int, const Tile*) { MarkCalled(); }
void CSeatDiscards::OnOpenKan(int, bool, Tile, int, const Tile*) { MarkCalled(); }
