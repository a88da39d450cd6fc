/*
 * Widgets drawn on the drill's table: the shaded title plate, single tiles with an optional tint,
 * a meld's tiles with the called one turned, and the riichi stick that is thrown out and settles.
 * Each queues sprites with the app's sprite renderer in Draw. Title plates are built once per
 * title and shared through CSharedPictures. Positions around the table come from a centre point
 * and four directions. The stick's Update walks a small phase machine that eases it toward targets
 * and plays its sounds.
 */
#include "screens/drill/DrillWidgets.h"

#include "app/GameApp.h"
#include "app/SharedPictures.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "draw/PlaneBuilders.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"

namespace {

constexpr uint32_t kPlateTopLeft = 0xA3B2C3;
constexpr uint32_t kPlateBottomRight = 0x626D77;
constexpr int kPlateBevel = 4;
constexpr int kPlateShape = 16;
constexpr int kPlateFontSize = 30;
constexpr int kQuarterTurn = 256;
constexpr int kMeldTileStep = 30;
constexpr int kTurnedTileStep = 40;
constexpr int kTurnedTileDrop = 42;
constexpr int kStickSet = 27;
constexpr int kStickIndex = 1;
constexpr int kStickLayer = 100;
constexpr int kTableCentre = 384;
constexpr int kSeStickThrown = 88;
constexpr int kSeStickThrowChoices = 4;
constexpr int kSeStickSettled = 85;

struct Direction {
    int x;
    int y;
};
// Indexed by direction; Point masks it with & 3, so any direction wraps onto these four.
constexpr Direction kDirections[4] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};

// One coordinate of the point radius away from the table centre toward the direction: radius 100
// toward direction 1 gives x 484 and y 384.
int Point(int radius, int direction, bool yAxis) {
    const Direction& d = kDirections[direction & 3];
    return kTableCentre + radius * (yAxis ? d.y : d.x);
}

// The angle of a stick lying before its seat, with a little random tilt.
int StickAngle(int direction) {
    // Faces opposite the direction in 256-unit quarter turns, tilted by 8 - Rand() % 16: for
    // direction 0 and a remainder of 0 to 15 that is 520 down to 505.
    return ((direction + 2) % 4) * kQuarterTurn + 8 - platform::Rand() % 16;
}

// The title rendered, then the shaded plate built around it.
void BuildTitlePlate(CFastPlane& plate, const std::string& title) {
    CTextFastPlane text;
    CFontSettings& font = text.GetFont();
    font.SetFontName(SjisText("ＭＳ Ｐゴシック"));
    font.SetText(title);
    font.SetSize(kPlateFontSize);
    font.SetColor(0xFFFFFF);
    font.SetShadowColor(0);
    font.SetShadowOffset(0, 0);
    // Renders the text first, so GetSize below reports its extent.
    text.UpdateTextARGB();
    int width = 0;
    int height = 0;
    text.GetSize(width, height);
    // The plate is the text's width plus the margin wide and a fixed height tall, shaded between
    // the two corner colours with the given bevel and shape.
    BuildARGBPlaneC(&plate, &text, width + CViewTitlePlate::kMargin, CViewTitlePlate::HEIGHT,
                    kPlateTopLeft, kPlateBottomRight, kPlateBevel, kPlateShape);
}

}  // namespace

CViewTitlePlate::CViewTitlePlate(int x, int y, const std::string& title)
    : plate(SharedPlate(title)), x(x), y(y) {}

std::shared_ptr<CFastPlane> CViewTitlePlate::SharedPlate(const std::string& title) {
    // Keyed by the title alone, so every plate with the same title shares one picture.
    return CSharedPictures::Get<CFastPlane>(
        title, [title](CFastPlane& picture) { BuildTitlePlate(picture, title); });
}

void CViewTitlePlate::Draw() {
    GetOwner()->GetSpriteRenderer().AddRotatedSprite(plate.get(), x, y, 0, LAYER, 1);
}

CTileWidget::CTileWidget(uint32_t tintRequest, int x, int y, int tile)
    : tile(tile),
      x(x),
      y(y),
      tint(tintRequest == 0
               ? 0
               : (0xFFFFFFu - (tintRequest & 0xFFFFFFu)) | (tintRequest & 0xFF000000u)),
      backFlag(GlobalTableState().faceDownStyle != 0 ? 1 : 0) {}

void CTileWidget::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    if (tint != 0) {
        // The tint goes on layer + 1, one pixel right and down from the tile's position.
        renderer.AddFillRect(x + 1, y + 1, kTintWidth, kTintHeight, tint, 3, layer + 1);
    }
    renderer.AddRotatedSprite(app->GetImageManager().GetTile(tile, 1, 0, backFlag), x, y, 0, layer,
                              1);
}

CMeldTilesWidget::CMeldTilesWidget(const CMentsu& meld, int x, int y)
    : meldKind(meld.typ), calledTile(meld.tgt), fromSeat(meld.frm), x(x), y(y) {
    // Sets how many tiles show and shifts the start right: a quad moves 5 only when fromSeat is 0,
    // and any other three-tile meld moves 20 from seat 0 and 15 otherwise.
    switch (meld.typ) {
        case TOITSU:
            count = 2;
            break;
        case KANTSU:
            count = 4;
            if (fromSeat == 0) this->x += 5;
            break;
        default:
            count = 3;
            this->x += fromSeat == 0 ? 20 : 15;
            break;
    }
    // Copies only the first count entries of the meld's tile list.
    for (int i = 0; i < count; ++i) tiles[i] = meld.ctt[static_cast<size_t>(i)];
}

void CMeldTilesWidget::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    int runningX = x;
    for (int i = 0; i < count; ++i) {
        int tile = tiles[i];
        // A quad with fromSeat 0 draws its first and last tiles as kNoTile.
        if (fromSeat == 0 && meldKind == KANTSU && (i == 0 || i == 3)) tile = kNoTile;
        // When fromSeat is non-zero, every tile equal to the called tile is turned a quarter,
        // dropped by 42 and stepped by 40 instead of 30; a three-tile meld with its middle tile
        // called advances runningX by 30 + 40 + 30 = 100.
        if (tile == calledTile && fromSeat != 0) {
            renderer.AddRotatedSprite(images.GetTile(tile, 1, 0, 0), runningX, y + kTurnedTileDrop,
                                      kQuarterTurn, LAYER, 1);
            runningX += kTurnedTileStep;
        } else {
            renderer.AddRotatedSprite(images.GetTile(tile, 1, 0, 0), runningX, y, 0, LAYER, 1);
            runningX += kMeldTileStep;
        }
    }
}

CRiichiStickWidget::CRiichiStickWidget()
    : x(Point(kNearRadius, 0, false)), y(Point(kNearRadius, 0, true)), targetX(x), targetY(y) {}

void CRiichiStickWidget::StartBounce() {
    targetX = x;
    targetY = y;
    // With stepsLeft 2, the bounce eases in over three updates of Update.
    stepsLeft = 2;
    moving = 1;
    // The bounce settles straight, without StickAngle's random tilt.
    targetAngle = ((direction + 2) % 4) * kQuarterTurn;
    if (direction % 2 == 0) {
        // Jitters by up to 16 along the axis the direction points on, then by up to 4 on both
        // axes.
        targetY += 16 - platform::Rand() % 32;
    } else {
        targetX += 16 - platform::Rand() % 32;
    }
    targetX += 4 - platform::Rand() % 8;
    targetY += 4 - platform::Rand() % 8;
}

void CRiichiStickWidget::Update() {
    if (moving != 0) {
        // Moves a 1/(stepsLeft + 1) share of the remaining distance: from x 0 toward 90 with
        // stepsLeft 2 it moves 30, then 60 / 2 = 30, then 30, and the last step snaps onto the
        // target to drop any remainder of the integer division.
        x += (targetX - x) / (stepsLeft + 1);
        y += (targetY - y) / (stepsLeft + 1);
        angle += (targetAngle - angle) / (stepsLeft + 1);
        if (stepsLeft > 0) {
            --stepsLeft;
        } else {
            x = targetX;
            y = targetY;
            angle = targetAngle;
            moving = 0;
            // A bounce queued by the throw starts as soon as the throw lands.
            if (bouncePending != 0) {
                StartBounce();
                bouncePending = 0;
            }
        }
    }
    // Phases advance only while the stick is still.
    if (moving != 0) return;
    switch (phase) {
        // Phase 0 throws the stick out to the far radius over five updates with a bounce queued;
        // phase 1 brings it back to the near radius over six.
        case 0:
            PlaySe(GetOwner(), kSeStickThrown + platform::Rand() % kSeStickThrowChoices);
            targetX = Point(kFarRadius, direction, false);
            targetY = Point(kFarRadius, direction, true);
            stepsLeft = 4;
            moving = 1;
            bouncePending = 1;
            targetAngle = StickAngle(direction);
            phase = 1;
            break;
        case 1:
            targetX = Point(kNearRadius, direction, false);
            targetY = Point(kNearRadius, direction, true);
            stepsLeft = 5;
            moving = 1;
            bouncePending = 0;
            targetAngle = StickAngle(direction);
            phase = 2;
            break;
        case 7:
            PlaySe(GetOwner(), kSeStickSettled);
            phase = kLastPhase;
            break;
        // Phases 2 to 6 each wait one still update before phase 7 plays the settling sound.
        default:
            if (phase >= 2 && phase < 7) ++phase;
            break;
    }
}

void CRiichiStickWidget::Draw() {
    CGameApp* app = GetOwner();
    app->GetSpriteRenderer().AddSprite(app->GetImageManager().Get(kStickSet, kStickIndex, 0), x, y,
                                       angle, kStickLayer + direction, 1);
}
