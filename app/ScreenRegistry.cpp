/*
 * Holds the makers and hooks the program registers and falls back to placeholders when none is
 * set. CreateScreen and CreateMenuIntro return new unattached tasks from the registered makers.
 * The placeholder screen only paints its background picture once, and the placeholder intro is
 * done from the start, so the menu launcher moves straight on to the menu.
 */
#include "app/ScreenRegistry.h"

#include "app/GameApp.h"

namespace {

// One maker per kind, all null until registered; out-of-range kinds are ignored both when
// registering and when creating.
ScreenMaker g_makers[SCREEN_KIND_COUNT] = {};
MenuIntroMaker g_introMaker = nullptr;
PlayerCardHook g_buildCards = nullptr;
PlayerCardHook g_releaseCards = nullptr;

constexpr int kTitlePictureSet = 0;
constexpr int kBackgroundSet = 48;
// The title picture fills the rounded title window.
constexpr int32_t kTitleCorner = 120;

// A scene whose screen is not built: it shows its background picture and nothing else.
class CPlaceholderScreen : public CTaskObject {
public:
    explicit CPlaceholderScreen(ScreenKind kind) {
        CGameApp* app = GetOwner();
        const bool title = kind == SCREEN_TITLE;
        CFastPlane* picture =
            app->GetImageManager().Get(title ? kTitlePictureSet : kBackgroundSet, 0, 0);
        if (picture == nullptr) return;
        CSpriteRenderer& renderer = app->GetSpriteRenderer();
        const int32_t corner = title ? kTitleCorner : 0;
        // Painted once into the background plane with a full refresh requested; a missing picture
        // leaves the screen blank.
        renderer.background.BltPlane(picture, corner, corner);
        renderer.fullRefresh = 1;
    }
};

// An intro that is over at once.
class CPlaceholderIntro : public CMenuIntroTask {
public:
    CPlaceholderIntro() { done = 1; }
};

}  // namespace

void RegisterScreen(ScreenKind kind, ScreenMaker maker) {
    if (kind >= 0 && kind < SCREEN_KIND_COUNT) g_makers[kind] = maker;
}

void RegisterMenuIntro(MenuIntroMaker maker) {
    g_introMaker = maker;
}

void RegisterPlayerCards(PlayerCardHook build, PlayerCardHook release) {
    g_buildCards = build;
    g_releaseCards = release;
}

void BuildPlayerCards() {
    if (g_buildCards != nullptr) g_buildCards();
}

void ReleasePlayerCards() {
    if (g_releaseCards != nullptr) g_releaseCards();
}

CTaskObject* CreateScreen(ScreenKind kind, int argument) {
    if (kind >= 0 && kind < SCREEN_KIND_COUNT && g_makers[kind] != nullptr) {
        return g_makers[kind](argument);
    }
    return new CPlaceholderScreen(kind);
}

CMenuIntroTask* CreateMenuIntro() {
    if (g_introMaker != nullptr) return g_introMaker();
    return new CPlaceholderIntro;
}
