/*
 * Builds the thank-you dialog from a text widget and an OK button bound to Enter, both attached as
 * children, and plays its opening sound. Each frame it draws a gradient frame behind them. The
 * button writes m_pressed. The first Update that sees m_pressed nonzero sets the owner's flag,
 * clears the owner's slot and kills the dialog.
 */
#include "screens/table/FarewellDialog.h"

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/SjisText.h"
#include "app/Widgets.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr int kOpenSound = 98;

}  // namespace

CFarewellDialog::CFarewellDialog(int32_t* ownerSlot, uint8_t* closedFlag)
    : m_ownerSlot(ownerSlot), m_closedFlag(closedFlag) {
    CFontTextWidget::Options text;
    text.layer = 1010;
    text.fontSize = 48;
    text.lineHeight = 54;
    text.faceIndex = FACE_P_MINCHO;
    AttachTo(this, new CFontTextWidget(SjisText("おつかれさまでした。\n\nまたのご来店を、\nお待ち"
                                                "しております。\n\nありがとうございました。"),
                                       160, 180, text));
    const ButtonSize size{240, 64};
    // The button writes into m_pressed, which Update polls.
    AttachTo(this, new CButtonSized({264, 540}, SjisText("ＯＫ (Enter)"), DIK_RETURN, &m_pressed,
                                    nullptr, &size, 32, 0x7E9E72, 0x435F39));
    PlaySe(GetOwner(), kOpenSound);
}

void CFarewellDialog::Update() {
    if (m_pressed == 0) return;
    if (m_closedFlag != nullptr) *m_closedFlag = 1;
    // Each flag is written only when its pointer was given.
    if (m_ownerSlot != nullptr) *m_ownerSlot = 0;
    Kill();
}

void CFarewellDialog::Draw() {
    DrawGradientFrame(GetOwner()->GetSpriteRenderer(), 128, 128, 512, 512, 0xE0000000u, 1000);
}
