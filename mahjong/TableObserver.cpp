/*
 * Follows what the whole table sees of the wall: where it was broken, where drawing goes on, the
 * dora indicators turned up, the live tiles left and the kans made. table must be set before any
 * event arrives. OnRoundStart resets the counters, deals reveal the first indicator, draws use up
 * live tiles, and each kan reveals the next indicator.
 */
#include "mahjong/TableObserver.h"

#include "mahjong/TableState.h"

void CTableObserver::SetWallBreak(bool byHandNumber) {
    const int s = table->referee.dice[0] + table->referee.dice[1];
    const int h = table->referee.handNumber;
    // The +4 and second % 4 keep the side in 0..3. Example: dice 3 and 4 give s = 7; with hand
    // number 2, side = (2 + 7 - 1) % 4 = 0.
    int side = ((h + s - 1) % 4 + 4) % 4;
    // Only a table with mode >= 0 and byHandNumber false uses the dice alone.
    if (!byHandNumber && table->mode >= 0) {
        side = ((s - 1) % 4 + 4) % 4;
    }
    breakPosition = CWallPosition(side, s, true);
    // Drawing continues 52 positions past the break.
    drawPosition = breakPosition.Moved(52);
}

void CTableObserver::SetWallBreakIndex(int index) {
    breakPosition = CWallPosition::FromIndex(index);
    drawPosition = breakPosition.Moved(52);
}

void CTableObserver::OnRoundStart() {
    wallMarks.assign(kWallTileCount, 0);
    doraShown.clear();
    replacementDraws = 0;
    kanCount = 0;
    kansBySeveralSeats = false;
    liveTiles = kLiveTilesAfterDeal;
    firstKanSeat = -1;
}

void CTableObserver::ShowFirstDora() {
    const CWallState* wall = table->wall.get();
    if (wall != nullptr && !wall->doraIndicators.empty()) {
        // assign(1, ...) makes repeated deal events leave just the first indicator instead of
        // appending copies.
        doraShown.assign(1, wall->doraIndicators[0]);
    }
}

void CTableObserver::OnDealCount(int, bool, int) {
    ShowFirstDora();
}
void CTableObserver::OnDeal(int, bool, const std::vector<Tile>&) {
    ShowFirstDora();
}

void CTableObserver::OnDraw(int, bool, Tile) {
    --liveTiles;
    // The referee's rinshan flag at the time of the draw decides whether it counts as a
    // replacement draw.
    if (table->referee.rinshan) {
        ++replacementDraws;
    }
}

void CTableObserver::CountKan(int seat) {
    const CWallState* wall = table->wall.get();
    // The next indicator's index equals the number already shown; once every indicator in the wall
    // is shown, nothing more is added.
    if (wall != nullptr && doraShown.size() < wall->doraIndicators.size()) {
        doraShown.push_back(wall->doraIndicators[doraShown.size()]);
    }
    ++kanCount;
    // The first kan records its seat; any later kan by another seat sets kansBySeveralSeats.
    if (firstKanSeat == -1) {
        firstKanSeat = seat;
    } else if (firstKanSeat != seat) {
        kansBySeveralSeats = true;
    }
}

void CTableObserver::OnClosedKan(int seat, bool, int, const Tile*) {
    CountKan(seat);
}
void CTableObserver::OnAddedKan(int seat, bool, int, Tile) {
    CountKan(seat);
}
void CTableObserver::OnOpenKan(int seat, bool, Tile, int, const Tile*) {
    CountKan(seat);
}
