/*
 * Lays out where a question hand's tiles go and animates them into place. The constructor builds
 * targets in a fixed order: the concealed tiles other than the winning tile, then the winning
 * tile's place, then each meld's tiles, with each start 100 right of and 80 above its target.
 * Update steps through a staggered flight, a pause, faces up, then the winning tile lifted and
 * slammed down. Draw walks the tiles in the same order with one running index, so the constructor
 * and Draw must skip and order tiles alike.
 */
#include "screens/drill/QuestionHandPanel.h"

#include <algorithm>

#include "app/GameApp.h"
#include "app/SpriteRenderer.h"
#include "data/QuestionHand.h"

namespace {

constexpr int kTileStep = 48;
constexpr int kGap = 9;
constexpr int kCalledTileDrop = 62;
constexpr int kQuarterTurn = 256;
constexpr int kEntryDx = 100;
constexpr int kEntryDy = -80;
constexpr int kPauseFrames = 5;
constexpr int kLiftHeight = 20;
constexpr int kSlamStep = 10;
constexpr int kBandRise = 12;
constexpr int kBandHeight = 90;
constexpr int kBandInset = 8;
constexpr uint32_t kBandColour = 0xCC000000;
constexpr int kSeLanding = 55;
constexpr int kSeFacesUp = 81;
constexpr int kSeWinningTile = 0;
constexpr int kFaceDown = 255;
constexpr int kOpaque = 255;

// Every second landing clicks, counted over all panels.
int g_landingToggle = 0;

// How a meld's tiles are laid: the step of an upright and of a turned tile, and how far below
// the row's top an upright tile stands so that it rests on the line of the large tiles.
struct MeldTiles {
    int step;
    int calledStep;
    int standY;
};
constexpr MeldTiles kLargeMeldTiles = {kTileStep, 64, 0};
constexpr MeldTiles kSmallMeldTiles = {30, 40, 64 - 40};

int TilesOf(const CMentsu& meld) {
    return meld.typ == KANTSU ? 4 : 3;
}

// Tile j is turned when it equals the called tile and frm is nonzero, so a meld with frm 0 lays no
// tile turned.
bool IsTurned(const CMentsu& meld, int j) {
    return meld.ctt[static_cast<size_t>(j)] == meld.tgt && meld.frm != 0;
}

// The width starts from one gap; for example, a large meld with one turned tile measures 9 + 64 +
// 48 + 48 = 169.
int MeldWidth(const CMentsu& meld, const MeldTiles& size) {
    int width = kGap;
    for (int j = 0; j < TilesOf(meld); ++j)
        width += IsTurned(meld, j) ? size.calledStep : size.step;
    return width;
}

}  // namespace

// For example, d = 3 gives 0.45 and d = 5 gives 1.25, held at 1; a d of 0 or less gives 0.
double HandFadeFactor(int d) {
    if (d <= 0) return 0.0;
    return std::min(0.05 * d * d, 1.0);
}

CQuestionHandPanel::CQuestionHandPanel(const CQuestionHand& hand)
    : tiles(hand.concealedTiles.begin(), hand.concealedTiles.end()),
      melds(hand.melds.begin(), hand.melds.end()),
      winningTile(hand.winningTile) {
    int x = 0;
    for (int tile : tiles) {
        // Every concealed tile equal to the winning tile is skipped here, as in Draw, which keeps
        // the two indices in step.
        if (tile == winningTile) continue;
        targets.emplace_back(x, 0);
        x += kTileStep;
    }
    winningIndex = static_cast<int32_t>(targets.size());
    targets.emplace_back(x + kGap, 0);
    // x is now n * 48 + 66 for n tiles laid; with 13 it is 690, exactly kRowRoom.
    x += kGap + kTileStep + kGap;
    int largeMelds = 0;
    for (const CMentsu& meld : melds) largeMelds += MeldWidth(meld, kLargeMeldTiles);
    smallMelds = x + largeMelds > kRowRoom;
    const MeldTiles& size = smallMelds ? kSmallMeldTiles : kLargeMeldTiles;
    // Melds in list order, so each drawn tile lands on a place of its own meld.
    for (const CMentsu& meld : melds) {
        for (int j = 0; j < TilesOf(meld); ++j) {
            const bool turned = IsTurned(meld, j);
            // Upright tiles stand size.standY lower; a turned tile stays at the row's top, and
            // DrawTile drops it by 62.
            targets.emplace_back(x, turned ? 0 : size.standY);
            x += turned ? size.calledStep : size.step;
        }
        x += kGap;
    }
    rowWidth = x;
    for (const Point& target : targets) {
        starts.emplace_back(target.first + kEntryDx, target.second + kEntryDy);
    }
    current = starts;
    // Each tile begins in flight with a fade of 0, so none shows until its fade reaches 1.
    moving.assign(targets.size(), true);
    fade.assign(targets.size(), 0.0);
}

void CQuestionHandPanel::Update() {
    switch (phase) {
        case PHASE_FLYING: {
            const int t = ++counter;
            bool anyMoving = false;
            for (size_t i = 0; i < targets.size(); ++i) {
                if (!moving[i]) continue;
                anyMoving = true;
                const int d = t - static_cast<int>(i);
                int dx = 0;
                int dy = 0;
                if (d > 0) {
                    // Tile i leaves on frame i + 1. Worked: dy reaches the 80 to the target at d =
                    // 4 and is clamped; dx is -90 at d = 6 and -122 at d = 7, clamped to -100, so
                    // each tile lands on d = 7.
                    dx = static_cast<int>(-2.5 * d * d);
                    dy = 20 * d;
                }
                bool clampedX = false;
                bool clampedY = false;
                if (starts[i].first + dx <= targets[i].first) {
                    dx = targets[i].first - starts[i].first;
                    clampedX = true;
                }
                if (starts[i].second + dy >= targets[i].second) {
                    dy = targets[i].second - starts[i].second;
                    clampedY = true;
                }
                current[i] = {starts[i].first + dx, starts[i].second + dy};
                // A tile stops only when both axes have reached their target.
                if (clampedX && clampedY) {
                    moving[i] = false;
                    g_landingToggle ^= 1;
                    if (g_landingToggle == 1) PlaySe(GetOwner(), kSeLanding);
                }
                fade[i] = HandFadeFactor(d);
            }
            // anyMoving reflects the flags at the frame's start, so the pause begins on the frame
            // after the last landing.
            if (!anyMoving) {
                phase = PHASE_PAUSE;
                counter = 0;
            }
            break;
        }
        case PHASE_PAUSE:
            // The post-increment passes when counter reads 6, so the phase ends on the seventh
            // Update.
            if (counter++ > kPauseFrames) {
                phase = PHASE_FACES_UP;
                counter = 0;
                PlaySe(GetOwner(), kSeFacesUp);
            }
            break;
        case PHASE_FACES_UP:
            if (counter++ > kPauseFrames) {
                phase = PHASE_WINNING_TILE;
                current[static_cast<size_t>(winningIndex)].second =
                    targets[static_cast<size_t>(winningIndex)].second - kLiftHeight;
                counter = 0;
            }
            break;
        case PHASE_WINNING_TILE: {
            const int before = counter;
            const int c = ++counter;
            current[static_cast<size_t>(winningIndex)].second =
                targets[static_cast<size_t>(winningIndex)].second + kSlamStep * (c - 2);
            if (before >= 1) {
                phase = PHASE_LANDED;
                PlaySe(GetOwner(), kSeWinningTile);
            }
            break;
        }
        default:
            break;
    }
}

void CQuestionHandPanel::DrawTile(int tile, int x, int y, int angle, int alpha, bool small) {
    // A tile still fading in is left out until it is opaque.
    if (alpha < kOpaque) return;
    if (angle == kQuarterTurn) y += kCalledTileDrop;
    CGameApp* app = GetOwner();
    app->GetSpriteRenderer().AddRotatedSprite(
        app->GetImageManager().GetTile(tile, small ? 1 : 0, 0, 0), x, y, angle, LAYER, 1);
}

void CQuestionHandPanel::Draw() {
    const bool facesShown = phase >= PHASE_FACES_UP;
    size_t k = 0;
    // Alpha is fade times 255, so d = 4 gives 204 and the tile is still left out; it first shows
    // at d = 5.
    auto alphaOf = [this](size_t index) { return static_cast<int>(fade[index] * 255); };
    for (int tile : tiles) {
        if (tile == winningTile) continue;
        DrawTile(facesShown ? tile : kFaceDown, originX + current[k].first,
                 originY + current[k].second, 0, alphaOf(k), false);
        ++k;
    }
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    // The winning tile is drawn only from its own phase on, at full size and with no fade check.
    if (phase >= PHASE_WINNING_TILE) {
        const Point& place = current[static_cast<size_t>(winningIndex)];
        renderer.AddRotatedSprite(app->GetImageManager().GetTile(winningTile, 0, 0, 0),
                                  originX + place.first, originY + place.second, 0, LAYER, 1);
    }
    k = static_cast<size_t>(winningIndex) + 1;
    for (const CMentsu& meld : melds) {
        for (int j = 0; j < TilesOf(meld); ++j, ++k) {
            const int tile = meld.ctt[static_cast<size_t>(j)];
            int code = facesShown ? tile : kFaceDown;
            // The first and fourth tiles of a kan with frm 0 always show their backs.
            if (meld.frm == 0 && meld.typ == KANTSU && (j == 0 || j == 3)) code = kFaceDown;
            const int angle = IsTurned(meld, j) ? kQuarterTurn : 0;
            DrawTile(code, originX + current[k].first, originY + current[k].second, angle,
                     alphaOf(k), smallMelds);
        }
    }
    // The dark band rises 12 above the origin, is 90 high and lies on layer 39, beneath the tiles'
    // layer 44.
    renderer.AddFillRect(originX, originY - kBandRise, rowWidth - kBandInset, kBandHeight,
                         kBandColour, 1, kBandLayer);
}
