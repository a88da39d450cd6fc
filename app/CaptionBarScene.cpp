/*
 * Builds a caption bar from a minimise button, a close button and a link banner, all attached to
 * this scene and reporting through its own fields. PreUpdate clears the hover flag each frame.
 * Update then acts on the pressed flags, and only when no button is hovered does it treat the top
 * strip as a drag handle.
 */
#include "app/CaptionBarScene.h"

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/SceneManager.h"
#include "app/ShellGlobals.h"

namespace {

constexpr int kMinimizeIndex = 15;
constexpr int kCloseIndex = 16;
constexpr int kBannerSet = 2;

}  // namespace

CCaptionBarScene::CCaptionBarScene() {
    const struct {
        ButtonPosition position;
        int index;
    } buttons[] = {{{964, 1}, kMinimizeIndex}, {{992, 1}, kCloseIndex}};
    // The index is also the button's id and selects its pressed slot: 0 minimises, 1 quits, as
    // Update reads them.
    for (int id = 0; id < 2; ++id) {
        m_buttons[id] = AttachTo(
            this, new CPushButton(buttons[id].position, buttons[id].index, id, 0, kNoKey,
                                  &m_imageOffset[id], &m_pressed[id], &m_disabled, &m_buttonHover));
    }
    m_banner = AttachTo(this, new CHoverArea({816, 636}, kBannerSet, &m_bannerClicked));
}

void CCaptionBarScene::SetBannerShown(bool shown) {
    m_banner->SetHidden(!shown);
}

void CCaptionBarScene::PreUpdate() {
    m_buttonHover = 0;
}

void CCaptionBarScene::Update() {
    CGameApp* app = GetOwner();
    if (m_pressed[0] != 0) app->MinimizeWindow();
    if (m_pressed[1] != 0) RequestScene(app, QUIT);
    if (m_buttonHover == 0) {
        int x = 0;
        int y = 0;
        app->GetMouseInput().GetPos(x, y);
        // A wide strip spans x from 0 to kScreenWidth-1; a narrow one starts at 768. Either way y
        // runs from 0 to 31.
        const int left = m_wideDrag != 0 ? 0 : kNarrowStripLeft;
        const bool inStrip =
            x >= left && x <= CGameApp::kScreenWidth - 1 && y >= 0 && y <= kStripHeight - 1;
        if (inStrip) {
            Shell().forcedHand = 1;
            // The system moves the window while the button is held; the loop runs on.
            if (app->GetMouseInput().IsLeft()) app->BeginWindowDrag();
        } else {
            Shell().forcedHand = 0;
        }
    }
    if (m_bannerClicked != 0) {
        // The flag is cleared first so that one click opens the link only once.
        m_bannerClicked = 0;
        OpenWithShell(Shell().cpLink);
    }
}
