#pragma once

#include <vector>

#include "mahjong/TableListener.h"

class CTableState;

// DiscardStates values.
enum DiscardState : int {
    DISCARD_IN_RIVER = 0,
    DISCARD_CALLED = 2,
};

// One seat's river: every discard of the hand, the ones still lying in it, and whether the
// seat can still claim nagashi mangan.
class CSeatDiscards : public CTableListenerBase {
public:
    std::vector<Tile> allDiscards;
    std::vector<int> discardStates;
    std::vector<Tile> shownDiscards;
    std::vector<int> shownStates;
    bool nagashiPossible = false;
    int seat = 0;
    CTableState* table = nullptr;

    void OnRoundStart() override;
    void OnDealCount(int seat, bool mine, int count) override;
    void OnDeal(int seat, bool mine, const std::vector<Tile>& tiles) override;
    void OnDiscard(int seat, bool mine, int spare, Tile tile) override;
    void OnPon(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnChi(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnOpenKan(int seat, bool mine, Tile called, int spare, const Tile* three) override;

private:
    void Clear();
    void MarkCalled();
};
