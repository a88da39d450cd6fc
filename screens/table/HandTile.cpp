/*
 * Runs one concealed tile of the hand row each frame. Update first honours the panel's refresh and
 * slide requests for this slot, and returns early while a slide runs. Otherwise, unless hover is
 * latched or the slot is disabled, it turns mouse input into raising, picking up, dragging and
 * discard requests, and Draw then places the picture from the resulting flags. The tile reads and
 * writes only its own slot in the panel's per-slot arrays, plus the panel's shared dragging,
 * selected, dragTile and selectedTile fields, which a raise or pick-up on one tile changes for the
 * others.
 */
#include "screens/table/HandTile.h"

#include <cstdlib>

#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/ShellGlobals.h"
#include "app/SpriteRenderer.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/HandPanel.h"
#include "screens/table/TableCommon.h"
#include "screens/table/TableGeometry.h"

namespace {

constexpr int kShadowImage = 10;
constexpr int kMarkImage = 15;
constexpr int kDoraImage = 16;
constexpr int kRaiseSound = 63;
constexpr int kRowLift = 16;
constexpr int kTableEdge = 41;
constexpr int kTableFar = 727;
constexpr int kHoverHeight = 80;
constexpr int kGapShift = 8;

bool MouseInWindow(int mx, int my) {
    return 0 < mx && mx < 1024 && 0 < my && my < 768;
}

bool CtrlHeld(CGameApp* app) {
    return app->GetKeyInput().IsPressed(DIK_LCONTROL) || app->GetKeyInput().IsPressed(DIK_RCONTROL);
}

}  // namespace

// Falls back to a width of 48 when the tile picture is missing, so HomeX still spaces the row. The
// tile starts at its home x, drawn one kRowLift below the row, and the hover latch records the
// current mouse position.
CHandTile::CHandTile(CHandPanel* panel, int slot, int tile)
    : tile(tile), shownTile(tile), slot(slot), position(slot), m_panel(panel) {
    baseX = panel->panelX + 1;
    baseY = panel->panelY;
    CImageManager& images = GetOwner()->GetImageManager();
    if (CFastPlane* plane = images.GetTile(tile, 0, 0, 0)) plane->GetSize(width, height);
    if (CFastPlane* plane = images.GetTile(tile, 1, 0, 0)) plane->GetSize(liftWidth, liftHeight);
    if (width <= 0) width = 48;
    x = HomeX();
    y = baseY;
    drawX = x;
    drawY = y + kRowLift;
    backStyle = GlobalTableState().faceDownStyle != 0 ? 1 : 0;
    GetOwner()->GetMouseInput().GetPos(latchX, latchY);
}

// A detached tile (null panel) touches nothing; otherwise it clears only the panel fields it
// holds, so the panel keeps no pointer to this tile once it is gone.
CHandTile::~CHandTile() {
    if (m_panel == nullptr) return;
    if (pickedUp != 0) m_panel->dragging = 0;
    if (raised != 0) m_panel->selected = 0;
    if (m_panel->dragTile == this) m_panel->dragTile = nullptr;
    if (m_panel->selectedTile == this) m_panel->selectedTile = nullptr;
}

void CHandTile::SetPosition(int newPosition) {
    position = newPosition;
    x = HomeX();
    y = baseY;
}

void CHandTile::ReturnHome() {
    x = HomeX();
    y = baseY;
    aboveRow = 0;
}

void CHandTile::Raise() {
    raised = 1;
    PlaySe(GetOwner(), kRaiseSound);
}

void CHandTile::DropBack() {
    raised = 0;
    pickedUp = 0;
    followsMouse = 0;
    aboveRow = 0;
    m_panel->dragging = 0;
    hoverLatched = 1;
    x = drawX = HomeX();
    y = drawY = baseY;
}

// True only in a frame in which the tile set discardRequest (Update clears it before reading
// input), and only with the mouse strictly inside the square from 41 to 727 on both axes.
bool CHandTile::WantsDiscard() const {
    int mx = 0;
    int my = 0;
    GetOwner()->GetMouseInput().GetPos(mx, my);
    if (kTableEdge < mx && mx < kTableFar && kTableEdge < my && my < kTableFar)
        return discardRequest != 0;
    return false;
}

// Keeps the lifted picture inside the table: x is clamped to 41..727-liftWidth, and y to at least
// 41 and no lower than just above the row. E.g. with liftWidth 48, mx 50 is below 24+41, so x
// becomes 41.
void CHandTile::FollowMouse(int mx, int my) {
    const int hw = liftWidth / 2;
    const int hh = liftHeight / 2;
    x = mx < hw + kTableEdge ? kTableEdge : mx > kTableFar - hw ? kTableFar - liftWidth : mx - hw;
    y = my < hh + kTableEdge ? kTableEdge : my + liftHeight > baseY ? baseY - liftHeight : my - hh;
}

// On the player's turn, above the row the tile follows the mouse and a left click inside the
// window asks to discard; a click on the row does too. Otherwise, while the button is held, the
// cell under the mouse goes into the panel's tilePos, with left of the row giving 0 and past the
// last cell giving count-1. With baseX 42 and width 48, mx 200 gives (200-42)/48 = 3; a mouse over
// the tile's own cell writes nothing.
void CHandTile::HandlePickedUp(int mx, int my, bool leftClick, bool rightClick, bool leftHeld) {
    aboveRow = 0;
    if (m_panel->turnFlag != nullptr && *m_panel->turnFlag != 0) {
        if (my < baseY) {
            aboveRow = 1;
            FollowMouse(mx, my);
            if (leftClick && outsideWindow == 0) discardRequest = 1;
            return;
        }
        if (leftClick && outsideWindow == 0) {
            discardRequest = 1;
            return;
        }
    }
    const int count = m_panel->tileCount;
    if (leftHeld) {
        int p = -1;
        if (mx < baseX) {
            p = 0;
        } else if (mx > baseX + (count - 1) * width) {
            p = count - 1;
        } else if (mx < baseX + width * position || mx >= baseX + width * (position + 1)) {
            p = (mx - baseX) / width;
        }
        if (p >= 0) m_panel->tilePos[slot] = p;
        return;
    }
    // On release the tile snaps home. Only a right click or a changed position drops it and
    // disarms hover, so releasing in place keeps it raised and picked up.
    x = drawX = HomeX();
    y = drawY = baseY;
    if (rightClick || position != dragStartPos) {
        raised = 0;
        pickedUp = 0;
        m_panel->dragging = 0;
        m_panel->selected = 0;
        hoverArmed = 0;
    }
}

// The hover box spans the tile width and 80 pixels down from y. Leaving it re-arms the tile, while
// an unarmed tile (just dropped) ignores hovering until the mouse leaves or a left click comes.
void CHandTile::HandleHover(int mx, int my, bool leftClick, bool rightClick, bool leftHeld) {
    if (!(x < mx && mx < x + width && y < my && my < y + kHoverHeight)) {
        hoverArmed = 1;
        return;
    }
    if (hoverArmed == 0 && !leftClick) return;
    hoverArmed = 1;
    // A raised tile is picked up by a left click only while the panel has a selection; a right
    // click asks the panel to cycle this slot's mark.
    if (raised != 0) {
        if (m_panel->selected != 0 && leftClick) {
            pickedUp = 1;
            m_panel->dragging = 1;
            m_panel->dragTile = this;
            dragStartPos = position;
        } else if (rightClick) {
            m_panel->markRequest[slot] = 1;
        }
        return;
    }
    if (leftHeld) {
        if (rightClick) m_panel->markRequest[slot] = 1;
        return;
    }
    // Raising this tile first lowers the previously selected one and sends any picked-up tile
    // home, so the panel's selected and drag pointers move here together.
    if (CHandTile* other = m_panel->selectedTile; other != nullptr && other != this) {
        other->raised = 0;
        other->hoverLatched = 1;
    }
    if (CHandTile* dragged = m_panel->dragTile; dragged != nullptr && dragged->pickedUp != 0) {
        dragged->pickedUp = 0;
        dragged->ReturnHome();
        m_panel->dragging = 0;
    }
    Raise();
    m_panel->selectedTile = this;
    m_panel->selected = 1;
}

void CHandTile::Update() {
    if (m_panel == nullptr) return;
    CGameApp* app = GetOwner();
    CMouseInput& mouse = app->GetMouseInput();
    int mx = 0;
    int my = 0;
    mouse.GetPos(mx, my);
    const bool leftClick = mouse.IsLeftPushed();
    const bool rightClick = mouse.IsRightPushed();
    const bool leftHeld = mouse.IsLeft();
    // A refresh latches hover at the current mouse position. The latch holds input off until the
    // mouse moves beyond the latch point, a button is pushed or the tile is raised.
    if (m_panel->refresh[slot] != 0) {
        m_panel->refresh[slot] = 0;
        hoverLatched = 1;
        latchX = mx;
        latchY = my;
    } else if (hoverLatched != 0) {
        if (IsDragBeyond(mx, my, latchX, latchY) || leftClick || rightClick || raised != 0) {
            hoverLatched = 0;
            latchX = mx;
            latchY = my;
        }
    }
    if (m_panel->slideRequest[slot] != 0) {
        m_panel->slideRequest[slot] = 0;
        moving = 1;
        // The target is the target cell plus 8 pixels per gap. Steps grow with distance: with
        // width 48, d 8 gives 1, d 20 gives 2, d 30 gives 3 and d 60 gives 5.
        targetX = baseX + width * m_panel->targetPos[slot] + kGapShift * m_panel->gapAfter[slot];
        const int d = std::abs(targetX - x);
        steps = d <= 8 ? 1 : d <= width / 2 ? 2 : d > width ? 5 : 3;
    }
    if (moving != 0) {
        const int before = steps;
        // Each frame covers 1/(steps+1) of the rest, and the frame that starts with steps 0 snaps
        // to the target. With steps 1 and d 8 the tile moves 4, then 4 and finishes: steps+1
        // frames. The sound range depends on whether it moved more than one cell, and tilePos and
        // slideDone report the new position.
        x += (targetX - x) / (steps + 1);
        if (before <= 0) {
            x = targetX;
            const int target = m_panel->targetPos[slot];
            PlaySe(app, std::abs(position - target) > 1 ? 65 + platform::Rand() % 4
                                                        : 55 + platform::Rand() % 3);
            moving = 0;
            position = target;
            m_panel->tilePos[slot] = position;
            m_panel->slideDone[slot] = 1;
        } else {
            --steps;
        }
        return;
    }
    discardRequest = 0;
    // Outside the window only outsideWindow is set, and that blocks click-to-discard in the next
    // frame inside.
    if (hoverLatched == 0 && m_panel->disabled[slot] == 0) {
        if (!MouseInWindow(mx, my)) {
            outsideWindow = 1;
        } else {
            if (pickedUp != 0) {
                HandlePickedUp(mx, my, leftClick, rightClick, leftHeld);
            } else {
                HandleHover(mx, my, leftClick, rightClick, leftHeld);
            }
            outsideWindow = 0;
        }
    }
    followsMouse = aboveRow == 1 ? 1 : 0;
    shownTile = tile;
}

void CHandTile::Draw() {
    if (m_panel == nullptr) return;
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    drawX = x;
    drawY = y;
    // Unraised tiles sit kRowLift below the row. Raised ones sit at y, or kRowLift above the row
    // when picked up or with Ctrl held and not following the mouse.
    if (raised == 0) {
        drawY = baseY + kRowLift;
    } else if (followsMouse == 0 && (pickedUp != 0 || CtrlHeld(app))) {
        drawY = baseY - kRowLift;
    }
    const bool off = m_panel->disabled[slot] != 0;
    CFastPlane* picture = followsMouse != 0 ? images.GetTile(shownTile, 1, 0, backStyle)
                          : off             ? images.GetTile(shownTile, 0, 1, backStyle)
                                            : images.GetTile(shownTile, 0, 0, backStyle);
    // Disabled tiles draw one layer up and raised ones ten up; the shadow lies five layers below
    // the tile, offset by 5 pixels.
    const int layer = kLayer + (off ? 1 : 0) + (raised != 0 ? 10 : 0);
    renderer.AddRotatedSprite(picture, drawX, drawY, 0, layer, 1);
    if (followsMouse != 0) {
        renderer.AddRotatedSprite(images.Get(kShadowImage, 0, 0), drawX + 5, drawY + 5, 0,
                                  layer - 5, 1);
    }
    // Marks hide while the tile is picked up, and the dora picture set is doraCount-1.
    if (pickedUp == 0 && markLevel > 0) {
        renderer.AddRotatedSprite(images.Get(kMarkImage, markLevel, 0), drawX + 2, drawY - 12, 0,
                                  kLayer, 1);
    }
    if (doraCount > 0) {
        renderer.AddRotatedSprite(images.Get(kDoraImage, doraCount - 1, 0), drawX + 3, drawY - 13,
                                  0, kLayer, 1);
    }
}
