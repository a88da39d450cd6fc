/*
 * Shows two notices while play waits for the game state. Each draws a dark box and two centred
 * texts through DrawResumeNotice in PreDraw. The first renders its texts small and offers an end
 * button that Esc also presses. The second renders them larger, repaints the table background from
 * two images, plays a sound and attaches the in-game menu.
 */
#include "screens/table/ResumeWaitDialog.h"

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/InGameMenu.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr char kTitle[] = "再開待ち";
constexpr char kExplanation[] =
    "ゲームの状態を受信中です。\n\n　次のツモ番から\n　ゲームを再開します。";
constexpr int kTextLayer = 600;
constexpr int kTitleY = 264;
constexpr int kOpenSound = 99;

TextStyle NoticeStyle(int size, int face) {
    TextStyle style;
    style.size = size;
    style.face = face;
    return style;
}

}  // namespace

void DrawResumeNotice(CTaskObject* task, CTextFastPlane& title, CTextFastPlane& message,
                      int messageY) {
    CSpriteRenderer& renderer = task->GetOwner()->GetSpriteRenderer();
    DrawGradientFrame(renderer, 160, 160, 448, 448, 0xC0000000u, 400);
    int width = 0;
    int height = 0;
    // TextSize leaves 0 on failure, so a plane without a size is drawn with its left edge at the
    // centre.
    TextSize(title, width, height);
    renderer.AddRotatedSprite(&title, kTableCentre - width / 2, kTitleY, 0, kTextLayer, 1);
    TextSize(message, width, height);
    renderer.AddRotatedSprite(&message, kTableCentre - width / 2, messageY, 0, kTextLayer, 1);
}

CResumeWaitDialog::CResumeWaitDialog()
    : m_title(std::make_unique<CTextFastPlane>()), m_message(std::make_unique<CTextFastPlane>()) {
    RenderText(*m_title, SjisText(kTitle), NoticeStyle(36, FACE_P_GOTHIC));
    RenderText(*m_message, SjisText(kExplanation), NoticeStyle(28, FACE_P_GOTHIC));
    const ButtonSize size{350, 50};
    m_endButton =
        AttachTo(this, new CButtonSized({209, 424}, SjisText("ゲームを終了する"), DIK_ESCAPE,
                                        &m_pressed, &m_hovered, &size, 20, 0xCBD4DC, 0x67717B));
}

CResumeWaitDialog::~CResumeWaitDialog() = default;

void CResumeWaitDialog::Update() {
    // While the flag is set, the quit-abort scene is requested on every update.
    if (m_pressed != 0) RequestScene(GetOwner(), QUIT_ABORT);
}

void CResumeWaitDialog::PreDraw() {
    DrawResumeNotice(this, *m_title, *m_message, 374);
}

CResumeWaitMenuDialog::CResumeWaitMenuDialog()
    : m_title(std::make_unique<CTextFastPlane>()), m_message(std::make_unique<CTextFastPlane>()) {
    RenderText(*m_title, SjisText(kTitle), NoticeStyle(64, FACE_P_GOTHIC));
    TextStyle message = NoticeStyle(32, FACE_P_MINCHO);
    // The line height and weight apply only to this larger message; the first dialog keeps the
    // style's defaults.
    message.lineHeight = 36;
    message.weight = 700;
    RenderText(*m_message, SjisText(kExplanation), message);
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    // The two images are copied side by side onto the background, the second starting at
    // TABLE_SIZE, and fullRefresh is raised after the repaint.
    BlitPlaneAt(&renderer.background, images.Get(4, 0, 0), BlitEffect::Copy, 0, 0);
    BlitPlaneAt(&renderer.background, images.Get(30, 0, 0), BlitEffect::Copy, TABLE_SIZE, 0);
    renderer.fullRefresh = 1;
    PlaySe(app, kOpenSound);
    AttachTo(this, new CInGameMenu(true));
}

CResumeWaitMenuDialog::~CResumeWaitMenuDialog() = default;

void CResumeWaitMenuDialog::PreDraw() {
    // The message sits 20 pixels lower than in the first dialog, below the larger title.
    DrawResumeNotice(this, *m_title, *m_message, 394);
}
