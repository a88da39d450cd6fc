#include "screens/drill/TitleScene.h"

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"
#include "engine/TrigTables.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillButton.h"
#include "screens/drill/DrillCommon.h"
#include "screens/drill/FuPage.h"
#include "screens/drill/TableScene.h"

namespace {

constexpr int kTitleCorner = 120;
constexpr int kLogoX = 149;
constexpr int kLogoY = 152;
constexpr int kPromptRise = 40;
constexpr int kLayer = 10;
constexpr int kCoverLayer = 15;
constexpr int kSeTitle = 117;
constexpr int kTrigMask = 511;
// Image sets of the menu's intro (its background, its picture buttons and their focus arrow,
// the caption bar's banner) and of the menu (its banner; its background is the table's set),
// prewarmed first: Enter on the title opens them.
constexpr int kWelcomeSet = 48;
constexpr int kPictureButtonSet = 34;
constexpr int kFocusArrowSet = 37;
constexpr int kCaptionBannerSet = 2;
constexpr int kBannerSet = 3;
// Image sets of the test's pages, prewarmed while the title and the menu wait.
constexpr int kTablePictureSet = 4;
constexpr int kMiddleTileSet = 6;
constexpr int kSmallTileSet = 5;
constexpr int kDoraPictureSet = 16;
constexpr int kCentrePlateSet = 22;
constexpr int kCentreWindSet = 23;

std::unique_ptr<CTextFastPlane> MakeText(const std::string& text, int size, int shadow,
                                         uint32_t colour) {
    auto plane = std::make_unique<CTextFastPlane>();
    CFontSettings& font = plane->GetFont();
    font.SetText(text);
    font.SetSize(size);
    font.SetFontName(SjisText("ＭＳ Ｐゴシック"));
    font.SetShadowOffset(shadow, shadow);
    font.SetColor(TextColorRef(colour));
    plane->UpdateTextARGB();
    return plane;
}

}  // namespace

uint32_t CTitleScene::PromptCoverColour(int blink) {
    const int index = ((4 * blink) % 256 - 128) & kTrigMask;
    const uint32_t cosine = static_cast<uint32_t>(GetTrigTables().cosine[index]);
    return (cosine * 0xFF00u) | 0x00FFFFFFu;
}

CTitleScene::CTitleScene() {
    ShowTitlePicture(false);
    promptPlane = MakeText(SjisText("　マウスクリックでスタート！"), 30, 1, 0xFF0000);
    int pictureWidth = 0;
    int pictureHeight = 0;
    PlaneSize(GetOwner()->GetImageManager().Get(0, 0, 0), pictureWidth, pictureHeight);
    PlaneSize(promptPlane.get(), promptWidth, promptHeight);
    promptX = kTitleCorner + (pictureWidth - promptWidth) / 2;
    promptY = pictureHeight - kPromptRise;
    versionPlane = MakeText("Version " + GetVersionText() + "\n", 16, 0, 0);
    // While the title and the menu wait for the player, in the order the player meets them:
    // the pictures of the menu's intro and the menu, then in the order the test needs them the
    // texts and buttons of the rules page and its pictures (the table, the keypad), those of
    // the first question (the centre, the tiles, the dora indicators), then the score tables
    // of the first result window.
    GetOwner()->GetImageManager().QueuePrewarm(
        GetOwner()->GetSpareBuilder(),
        {kWelcomeSet, kPictureButtonSet, kFocusArrowSet, kCaptionBannerSet, kBannerSet});
    CTableScene::QueueOpening(GetOwner());
    GetOwner()->GetImageManager().QueuePrewarm(
        GetOwner()->GetSpareBuilder(),
        {kTablePictureSet, CDrillButton::kImageSet, kCentrePlateSet, kCentreWindSet, kMiddleTileSet,
         kSmallTileSet, kDoraPictureSet});
    CFuPage::QueueTables(GetOwner());
}

CTitleScene::~CTitleScene() = default;

void CTitleScene::ShowTitlePicture(bool withLogo) {
    CGameApp* app = GetOwner();
    app->GetSpriteRenderer().SetScreenSize(CGameApp::kScreenWidth, CGameApp::kScreenHeight);
    CopyToBackground(app, 0, 0, 0, kTitleCorner, kTitleCorner);
    if (withLogo) CopyToBackground(app, 1, 0, 0, kLogoX, kLogoY);
}

void CTitleScene::Update() {
    CGameApp* app = GetOwner();
    // The effects load behind the title picture, once a frame has shown it.
    if (++frameCounter == kSoundsFrame) EffectList(app);
    if (frameCounter == kLogoFrame) {
        PlaySe(app, kSeTitle);
        ShowTitlePicture(true);
    }
    CKeyInput& keys = app->GetKeyInput();
    const bool enter =
        (keys.IsPushed(DIK_RETURN) || keys.IsPushed(DIK_NUMPADENTER)) && !keys.IsPressed(DIK_SPACE);
    if (enter || app->GetMouseInput().IsLeftPushed()) RequestScene(app, MENU_WITH_INTRO);
    blinkCounter = (blinkCounter + 1) & 0xFFFF;
}

void CTitleScene::Draw() {
    if (frameCounter < kPromptFrame) return;
    CSpriteRenderer& renderer = GetOwner()->GetSpriteRenderer();
    renderer.AddRotatedSprite(promptPlane.get(), promptX, promptY, 0, kLayer, 1);
    renderer.AddRotatedSprite(versionPlane.get(), versionX, versionY, 0, kLayer, 1);
    renderer.AddFillRect(promptX, promptY, promptWidth, promptHeight,
                         PromptCoverColour(blinkCounter), 1, kCoverLayer);
}
