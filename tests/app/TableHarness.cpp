/*
 * Replaces the title screen with an empty screen that fills the whole window. It starts the app
 * and runs up to 20 frames until that screen exists, so tests can attach pieces to it. The screen
 * stores itself in a file-level pointer and clears it when destroyed. The destructor finishes the
 * app and unregisters the factory.
 */
#include "tests/app/TableHarness.h"

#include <gtest/gtest.h>

#include "app/GameApp.h"
#include "app/ScreenRegistry.h"

namespace {

CTaskObject* g_screen = nullptr;

// The table takes the whole window, as the table screens do: no shaped region.
class CEmptyScreen : public CTaskObject {
public:
    CEmptyScreen() {
        GetOwner()->ShowWindowWithRegion(std::nullopt);
        g_screen = this;
    }
    ~CEmptyScreen() override { g_screen = nullptr; }
};

}  // namespace

TableHarness::TableHarness() {
    RegisterScreen(SCREEN_TITLE, [](int) -> CTaskObject* { return new CEmptyScreen; });
    app.Start();
    app.RunUntil([] { return g_screen != nullptr; }, 20);
    EXPECT_NE(g_screen, nullptr);
    // Drops sounds queued during startup so tests check only sounds their own pieces cause.
    app.ClearSounds();
}

TableHarness::~TableHarness() {
    app.Finish();
    RegisterScreen(SCREEN_TITLE, nullptr);
}

CTaskObject* TableHarness::Screen() const {
    return g_screen;
}

int TableHarness::CountSprites(const CFastPlane* plane) {
    int count = 0;
    for (const AppHarness::Sprite& sprite : app.Sprites()) count += sprite.plane == plane ? 1 : 0;
    return count;
}
