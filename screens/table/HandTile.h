#pragma once

#include <cstdint>

#include "app/TaskObject.h"

class CHandPanel;

// One concealed tile of the hand panel: draws itself, raises itself under the mouse, can be
// picked up and dragged, and slides when the panel asks. It talks to the panel only through
// its slot's entries of the panel's per-slot arrays.
class CHandTile : public CTaskObject {
public:
    static constexpr int kLayer = 210;

    CHandTile(CHandPanel* panel, int slot, int tile);
    // Clears the panel's dragging and selected bytes when this tile held them.
    ~CHandTile() override;

    void Update() override;
    void Draw() override;

    void SetPosition(int newPosition);
    void ReturnHome();
    void Raise();
    void Lower() { raised = 0; }
    void DropBack();
    bool WantsDiscard() const;
    void RebindSlot(int newSlot) { slot = newSlot; }
    // The tile left the hand (or the panel goes): it no longer reads or writes the panel.
    void DetachPanel() { m_panel = nullptr; }
    int HomeX() const { return baseX + width * position; }

    int32_t tile;
    int32_t shownTile;
    int32_t aboveRow = 0;
    int32_t slot;
    uint8_t hoverLatched = 0;
    uint8_t raised = 0;
    uint8_t pickedUp = 0;
    uint8_t followsMouse = 0;
    uint8_t moving = 0;
    uint8_t backStyle = 0;
    uint8_t discardRequest = 0;
    uint8_t hoverArmed = 1;
    uint8_t outsideWindow = 0;
    int32_t position;
    int32_t dragStartPos = 0;
    int32_t height = 0, width = 0;
    int32_t liftHeight = 0, liftWidth = 0;
    int32_t latchX = 0, latchY = 0;
    int32_t x = 0, y = 0;
    int32_t drawX = 0, drawY = 0;
    int32_t baseX = 0, baseY = 0;
    int32_t markLevel = 0;
    int32_t doraCount = 0;
    int32_t steps = 0;
    int32_t targetX = 0;

private:
    void FollowMouse(int mx, int my);
    void HandlePickedUp(int mx, int my, bool leftClick, bool rightClick, bool leftHeld);
    void HandleHover(int mx, int my, bool leftClick, bool rightClick, bool leftHeld);

    CHandPanel* m_panel;
};
