/*
 * Builds the test table: seeds and resets the wall, optionally replaces its tiles, creates the
 * controllers, fixes the seat order, broadcasts the starts, breaks at index 0, then deals and
 * broadcasts each seat's hand. Draw takes replacement tiles while rinshan is set and live-wall
 * tiles otherwise.
 */
#include "tests/mahjong/TableFixture.h"

CTableFixture::CTableFixture(int mode, const std::vector<Tile>& wall) {
    table.mode = mode;
    table.CreateWall()->Seed(1);
    table.wall->Reset();
    if (!wall.empty()) table.wall->wallTiles = wall;
    table.CreateAllSeatControllers();
    for (int i = 0; i < 4; ++i) table.referee.seatOrder[i] = i;
    table.BroadcastRoundStart();
    table.BroadcastGameStart();
    table.BroadcastRoundStart();
    table.observer.SetWallBreakIndex(0);
    table.wall->Deal(dealt);
    table.BroadcastHandBegin();
    for (int k = 0; k < 4; ++k)
        table.BroadcastDeal(table.stats[table.referee.dealer].seatAt[k], dealt[k]);
}

Tile CTableFixture::Draw(int seat) {
    Tile tile;
    if (table.referee.rinshan) {
        // Replacement and live draws use separate counters, so a replacement draw does not move
        // the live-wall position.
        tile = table.wall->rinshanTiles[replacementDraws++];
    } else {
        tile = table.wall->wallTiles[WrapWallIndex(53 + normalDraws++)];
    }
    table.BroadcastDraw(seat, tile);
    return tile;
}

Tile CTableFixture::DrawAndDiscard(int seat) {
    const Tile tile = Draw(seat);
    Discard(seat, tile);
    return tile;
}
