/*
 * Draws one called meld as a row of tiles and animates it. SlideTo starts a slide that Update
 * eases toward the target x, and then Update counts a few more frames before marking the meld
 * landed and playing a sound. Draw lays the tiles left to right from x. Only a landed meld shows
 * its called tile turned.
 */
#include "screens/table/MeldView.h"

#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/ShellGlobals.h"
#include "app/SpriteRenderer.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr int kDoraImage = 16;
constexpr int kSlideSteps = 3;
constexpr int kCalledDrop = 63;

}  // namespace

CMeldView::CMeldView(const CMentsu& meld, int x, int y)
    : meldKind(meld.typ), calledTile(meld.tgt), fromSeat(meld.frm), x(x), y(y) {
    RefreshTiles(meld);
    backStyle = GlobalTableState().faceDownStyle != 0 ? 1 : 0;
}

void CMeldView::RefreshTiles(const CMentsu& meld) {
    tileCount = meld.typ == KANTSU ? 4 : 3;
    width = 0;
    for (int i = 0; i < 4; ++i) tiles[i] = meld.ctt[i];
    calledTile = meld.tgt;
    for (int i = 0; i < tileCount; ++i) {
        width += tiles[i] == calledTile && fromSeat != 0 ? kCalledWidth : kTileWidth;
    }
}

void CMeldView::SlideTo(int target) {
    sliding = 1;
    targetX = target;
    steps = kSlideSteps;
}

void CMeldView::Update() {
    if (sliding != 0) {
        // Each step covers 1/(steps+1) of the remaining gap. From 0 to 100 the moves are 25, 25,
        // 25 and 25, and the snap below absorbs any remainder that integer division leaves.
        x += (targetX - x) / (steps + 1);
        if (steps <= 0) {
            x = targetX;
            sliding = 0;
            steps = kSlideSteps;
        } else {
            --steps;
        }
        return;
    }
    // steps is 3 again right after a slide, so the meld lands on the third frame after it. A view
    // never given SlideTo keeps steps at 0 and never lands.
    if (steps > 0 && --steps == 0) {
        landed = 1;
        PlaySe(GetOwner(), 55 + platform::Rand() % 3);
    }
}

void CMeldView::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    const bool closedKan = fromSeat == 0 && meldKind == KANTSU;
    int runX = x;
    bool calledDone = false;
    for (int i = 0; i < tileCount; ++i) {
        int shown = tiles[i];
        if (closedKan && (i == 0 || i == 3)) shown = kNoTile;
        // Only the first tile equal to calledTile is turned, so a meld of identical tiles turns
        // just one of them.
        const bool turned = landed != 0 && fromSeat != 0 && !calledDone && tiles[i] == calledTile;
        if (doraCounts[i] > 0) {
            renderer.AddRotatedSprite(images.Get(kDoraImage, doraCounts[i] - 1, 0),
                                      runX + (turned ? 13 : 3), y - 13, 0, kLayer, 1);
        }
        if (turned) {
            calledDone = true;
            renderer.AddRotatedSprite(images.GetTile(shown, 0, 0, backStyle), runX, y + kCalledDrop,
                                      kQuarterTurn, kLayer, 1);
            runX += kCalledWidth;
        } else {
            renderer.AddRotatedSprite(images.GetTile(shown, 0, 0, backStyle), runX, y, 0, kLayer,
                                      1);
            runX += kTileWidth;
        }
    }
}
