#include "app/BootScene.h"

#include "app/GameApp.h"
#include "app/SceneManager.h"
#include "draw/FastDraw.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kTitleSet = 0;

}  // namespace

void CBootScene::Update() {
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
