/*
 * Updates and draws the drill's keypad button and the calculator's tile button. The keypad
 * button's update runs the base button's steps in order (pointer, hover, left button, keys). It
 * then reports the press either to its clicked flag or to a throwaway one, advances its arrow
 * counter and clears the program's press request. The tile button sets its flag only on a left
 * push within its bounds, edges included.
 */
#include "screens/drill/DrillButton.h"

#include <algorithm>

#include "app/GameApp.h"
#include "app/SpriteRenderer.h"

namespace {

constexpr int kTileLayer = 200;
constexpr int kArrowCounterPeriod = 20;

}  // namespace

CDrillButton::CDrillButton(ButtonPosition position, const std::string& label, int key1, int key2,
                           uint8_t* clicked, uint8_t* hover, const ButtonSize* size, int fontSize,
                           int style, uint32_t colourA, uint32_t colourB)
    : CButton(position, label, key1, key2, clicked, hover, size, fontSize, style, colourA,
              colourB) {}

void CDrillButton::Update() {
    if (!IsAlive() || enabled == 0) return;
    *m_clicked = 0;
    m_state = BUTTON_NORMAL;
    const Pointer pointer = ReadPointer();
    const bool inside = Contains(pointer);
    TrackHover(inside, pointer);
    FollowLeftButton(inside, pointer);
    // A press that only a typed key can start is shown but not reported.
    const bool keyOnly = keysTyped != 0 && m_pressed == 0 && pressRequest == 0;
    if (m_keysEnabled != 0 && (m_key1 != kNoKey || m_key2 != kNoKey || pressRequest != 0)) {
        FollowKey(KeyHeld(), KeyPushed() || pressRequest != 0, pointer);
    }
    // A key-only press is reported into this local and dropped, so the screen's clicked flag stays
    // 0.
    uint8_t unreported = 0;
    ReportPress(keyOnly ? &unreported : m_clicked, false, m_disabled != 0);
    // Cycles through 0 to 19, one step per update.
    m_counter = (m_counter + 1) % kArrowCounterPeriod;
    pressRequest = 0;
}

void CDrillButton::Draw() {
    CGameApp* app = GetOwner();
    // States past pressed draw as pressed, so imageIndex + state stays within the three pictures.
    const int state = std::min<int>(m_state, BUTTON_PRESSED);
    if (imageIndex >= 0) {
        app->GetSpriteRenderer().AddRotatedSprite(
            app->GetImageManager().Get(kImageSet, imageIndex + state, 0), m_x, m_y, 0,
            PICTURE_LAYER, 1);
        return;
    }
    app->GetSpriteRenderer().AddRotatedSprite(GetPicture(state), m_x, m_y, 0, LABEL_LAYER, 1);
}

void CTileButton::Update() {
    // Cleared at the start of every update, so a click lasts for that one update only.
    clicked = 0;
    CMouseInput& mouse = GetOwner()->GetMouseInput();
    int mouseX = 0;
    int mouseY = 0;
    mouse.GetPos(mouseX, mouseY);
    if (x <= mouseX && mouseX <= x + width && y <= mouseY && mouseY <= y + height &&
        mouse.IsLeftPushed()) {
        clicked = 1;
    }
}

void CTileButton::Draw() {
    if (visible == 0) return;
    CGameApp* app = GetOwner();
    app->GetSpriteRenderer().AddRotatedSprite(app->GetImageManager().GetTile(tile, 0, 0, 0), x, y,
                                              0, kTileLayer, 1);
}
