#pragma once

#include <array>
#include <vector>

#include "mahjong/TableState.h"

// A table with a wall, four controllers and a started game, dealt from a known wall with the
// break at index 0. Seat 0 deals first; draws come from the live wall in order.
class CTableFixture {
public:
    CTableState table;
    std::array<std::vector<Tile>, 4> dealt;
    int normalDraws = 0;
    int replacementDraws = 0;

    // wall: 136 tile codes by wall index; empty keeps the shuffled wall of seed 1.
    explicit CTableFixture(int mode = -1, const std::vector<Tile>& wall = {});

    // Draws the next live (or replacement) tile for the seat; returns it.
    Tile Draw(int seat);
    // Draws and throws the drawn tile away.
    Tile DrawAndDiscard(int seat);
    void Discard(int seat, Tile tile) { table.BroadcastDiscard(seat, 0, tile); }
    CComController& Controller(int seat) { return *table.controllers[seat]; }
};
