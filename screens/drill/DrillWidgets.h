#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/TaskObject.h"
#include "draw/FastPlane.h"
#include "mahjong/Mentsu.h"

// Names the current view in two corners of the table: a shaded plate with the title. The
// plate of a title is built once per run and shared (CSharedPictures): the result window
// builds two on every change of tab.
class CViewTitlePlate : public CTaskObject {
public:
    static constexpr int LAYER = 100;
    static constexpr int HEIGHT = 41;
    static constexpr int kMargin = 32;

    CViewTitlePlate(int x, int y, const std::string& title);
    // The plate of a title, built once per run and shared by every plate that shows it (built
    // ahead this way on the spare builder's thread).
    static std::shared_ptr<CFastPlane> SharedPlate(const std::string& title);
    void Draw() override;

    std::shared_ptr<CFastPlane> plate;
    int32_t x;
    int32_t y;
};

// One small tile face (255 face down) with an optional tint.
class CTileWidget : public CTaskObject {
public:
    static constexpr int kDefaultLayer = 520;
    static constexpr int kTintWidth = 30;
    static constexpr int kTintHeight = 40;

    // A tint request of 0x00RRGGBB (alpha kept) shows that colour over the face; 0 none.
    CTileWidget(uint32_t tintRequest, int x, int y, int tile);
    void Draw() override;

    int32_t tile;
    int32_t x;
    int32_t y;
    uint32_t tint;  // what the renderer subtracts; 0 none
    int32_t layer = kDefaultLayer;
    uint8_t backFlag;
};

// The tiles of one meld as they lie on the table: a called tile turned, a closed kan with its
// outer tiles face down.
class CMeldTilesWidget : public CTaskObject {
public:
    static constexpr int LAYER = 521;

    CMeldTilesWidget(const CMentsu& meld, int x, int y);
    void Draw() override;

    int32_t meldKind;
    int32_t count;
    int32_t tiles[4] = {kNoTile, kNoTile, kNoTile, kNoTile};
    int32_t calledTile;
    int32_t fromSeat;
    int32_t x;
    int32_t y;
};

// The 1000-point stick that slides before the player of a riichi hand.
class CRiichiStickWidget : public CTaskObject {
public:
    static constexpr int kNearRadius = 70;
    static constexpr int kFarRadius = 220;
    static constexpr int kLastPhase = 8;

    // The question form: direction 0, phase 1, resting at radius 70 before the player.
    CRiichiStickWidget();
    void Update() override;
    void Draw() override;

    uint8_t moving = 0;
    uint8_t bouncePending = 0;
    int32_t x;
    int32_t y;
    int32_t targetX;
    int32_t targetY;
    int32_t angle = 0;
    int32_t targetAngle = 0;
    int32_t direction = 0;
    int32_t stepsLeft = 0;
    int32_t phase = 1;

private:
    void StartBounce();
};
