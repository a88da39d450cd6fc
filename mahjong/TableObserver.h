#pragma once

#include <vector>

#include "mahjong/TableListener.h"
#include "mahjong/WallState.h"

class CTableState;

// Live tiles left after the deal: 136 - 14 (dead wall) - 53 dealt.
constexpr int kLiveTilesAfterDeal = 69;

// What the whole table sees of the wall: the break, where drawing continues, the dora
// indicators turned up, live tiles left and the kans made.
class CTableObserver : public CTableListenerBase {
public:
    std::vector<int> wallMarks;
    std::vector<Tile> doraShown;
    CWallPosition drawPosition;
    CWallPosition breakPosition;
    int liveTiles = 0;
    int replacementDraws = 0;
    int kanCount = 0;
    int firstKanSeat = -1;
    bool kansBySeveralSeats = false;
    CTableState* table = nullptr;

    // Places the break from the referee's dice (and hand number unless a non-live table asks
    // for the plain dice count).
    void SetWallBreak(bool byHandNumber);
    // Places the break at a wall index directly.
    void SetWallBreakIndex(int index);

    void OnRoundStart() override;
    void OnDealCount(int seat, bool mine, int count) override;
    void OnDeal(int seat, bool mine, const std::vector<Tile>& tiles) override;
    void OnDraw(int seat, bool mine, Tile tile) override;
    void OnClosedKan(int seat, bool mine, int spare, const Tile* four) override;
    void OnAddedKan(int seat, bool mine, int spare, Tile tile) override;
    void OnOpenKan(int seat, bool mine, Tile called, int spare, const Tile* three) override;

private:
    void ShowFirstDora();
    void CountKan(int seat);
};
