#include "app/BootScene.h"

#include "app/GameApp.h"
#include "app/SceneManager.h"
#include "draw/FastDraw.h"
#include "draw/FontSettings.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kTitleSet = 0;

// The fonts of the screens' texts (ＭＳ Ｐゴシック, ＭＳ 明朝, ＭＳ ゴシック), opened beside the
// boot frames.
void OpenFonts(CGameApp* app) {
    app->QueueSpareWork([] {
        for (const char* face : {kFaceNames[1], kFaceNames[2], kFaceNames[0]}) {
            CFontSettings font;
            font.SetFontName(face);
            font.SetText("0");
            int width = 0;
            int height = 0;
            font.GetTextSize(width, height);
        }
    });
}

}  // namespace

void CBootScene::Update() {
    // The text rasteriser's start (the font configuration read, each face found and opened)
    // is the most of the title's first frame: it is done while the boot frames wait.
    if (m_frame == 0) OpenFonts(GetOwner());
    if (m_frame == kSetupFrame) AttachTo(this, new CDisplaySetupScene);
    if (m_frame == kTitleFrame) RequestScene(GetOwner(), TITLE);
    ++m_frame;
}

void CBootScene::PreDraw() {
    CFastPlane* back = GetOwner()->GetDraw()->GetBackPlane();
    back->SetFillColor(kWhite);
    back->Clear();
    CFastPlane& splash = GetOwner()->GetSplashPlane();
    int width = 0;
    int height = 0;
    splash.GetSize(width, height);
    back->BltPlane(&splash, (CGameApp::kScreenWidth - width) / 2,
                   (CGameApp::kScreenHeight - height) / 2);
}

CDisplaySetupScene::CDisplaySetupScene() {
    CGameApp* app = GetOwner();
    CImageManager& images = app->GetImageManager();
    if (images.loaded == 0) images.LoadAll();
    images.loaded = 1;
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    renderer.SetScreenSize(CGameApp::kScreenWidth, CGameApp::kScreenHeight);
    if (CFastPlane* title = images.Get(kTitleSet, 0, 0)) renderer.background.BltPlane(title, 0, 0);
    renderer.fullRefresh = 1;
}
