#pragma once

#include <array>
#include <cstdint>

#include "app/TaskObject.h"
#include "mahjong/Mentsu.h"

// One called meld beside the hand: slides into place and, once it has settled, lays the
// called tile crosswise.
class CMeldView : public CTaskObject {
public:
    static constexpr int kLayer = 210;
    static constexpr int kTileWidth = 48;
    static constexpr int kCalledWidth = 64;

    CMeldView(const CMentsu& meld, int x, int y);

    void Update() override;
    void Draw() override;
    // Re-reads the tiles, their count and the width (after a pon became a kan).
    void RefreshTiles(const CMentsu& meld);
    void SlideTo(int target);

    int32_t meldKind;
    int32_t tileCount = 3;
    std::array<int32_t, 4> tiles{};
    int32_t calledTile;
    int32_t fromSeat;
    int32_t width = 0;
    int32_t x;
    int32_t y;
    uint8_t sliding = 0;
    int32_t targetX = 0;
    int32_t steps = 0;
    std::array<int32_t, 4> doraCounts{};
    uint8_t landed = 0;
    uint8_t backStyle = 0;
};
