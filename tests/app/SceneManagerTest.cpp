// The scene table through the running program: requests made between frames, and after each
// frame the current scene, the window mode and whether the caption bar exists.
#include <gtest/gtest.h>

#include <vector>

#include "AppHarness.h"
#include "app/Button.h"
#include "app/CaptionBarScene.h"
#include "app/MenuLauncherScene.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/ShellGlobals.h"
#include "draw/FastDraw.h"

namespace {

struct Step {
    std::vector<int32_t> requests;  // appended after the previous frame
    bool toFront;                   // put the (single) request at the front instead
    int32_t scene;
    int32_t mode;
    bool captionBar;
};

constexpr bool kBar = true;
constexpr bool kNoBar = false;

// clang-format off
// From the title (frame 6). Each row is one frame: what was requested before it, then what
// the frame shows.
const Step kScript[] = {
    {{MENU_WITH_INTRO}, false, TITLE, WINDOW_ROUNDED, kNoBar},   // 7: the title is killed
    {{}, false, MENU_WITH_INTRO, WINDOW_CAPTIONED, kBar},        // 8: bar and launcher
    {{MENU}, false, MENU_WITH_INTRO, WINDOW_CAPTIONED, kBar},     // 9
    {{}, false, MENU, WINDOW_CAPTIONED, kBar},                    // 10: the bar stays
    {{12}, false, MENU, WINDOW_CAPTIONED, kBar},                  // 11
    {{}, false, 12, WINDOW_CAPTIONED, kBar},                      // 12: no task; boot asked for
    {{}, false, BOOT, WINDOW_BOOT, kBar},                         // 13: boot leaves the bar
    {{}, false, BOOT, WINDOW_BOOT, kBar},                         // 14: no second image load
    {{}, false, BOOT, WINDOW_BOOT, kBar},                         // 15
    {{}, false, BOOT, WINDOW_BOOT, kBar},                         // 16: the title is asked for
    {{}, false, TITLE, WINDOW_ROUNDED, kNoBar},                   // 17: the rounded window kills the bar
    {{0}, false, TITLE, WINDOW_ROUNDED, kNoBar},                  // 18: a 0 is dropped
    {{OPTIONS, RECORDS}, false, TITLE, WINDOW_ROUNDED, kNoBar},   // 19: two requests at once
    {{}, false, OPTIONS, WINDOW_CAPTIONED, kBar},                 // 20: opened and killed at once
    {{}, false, RECORDS, WINDOW_CAPTIONED, kBar},                 // 21
    {{10}, false, RECORDS, WINDOW_CAPTIONED, kBar},               // 22
    {{}, false, 10, WINDOW_CAPTIONED, kBar},                      // 23: no task; boot asked for
    {{10}, true, 10, WINDOW_CAPTIONED, kBar},                     // 24: 10 while 10: dropped
    {{}, false, BOOT, WINDOW_BOOT, kBar},                         // 25: killed, a second 4 waits
    {{TEST}, false, BOOT, WINDOW_BOOT, kBar},                     // 26: killed for the test
    {{}, false, TEST, WINDOW_BOOT, kBar},                         // 27: 21 keeps the mode
    {{77}, false, TEST, WINDOW_BOOT, kBar},                       // 28
    {{}, false, 77, WINDOW_BOOT, kBar},                           // 29: out of range: recorded, no task
    {{}, false, BOOT, WINDOW_BOOT, kBar},                         // 30
};
// clang-format on

TEST(SceneManagerTest, RequestsFollowTheSceneTableFrameByFrame) {
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunFrames(5));
    ASSERT_EQ(app.Scene(), TITLE);
    size_t frame = 7;
    for (const Step& step : kScript) {
        {
            CLockedOwningPtr<CGameData> data = app.App().GetGameData();
            for (int32_t request : step.requests) {
                if (step.toFront) {
                    data->ScreenRequestQueue.push_front(request);
                } else {
                    data->ScreenRequestQueue.push_back(request);
                }
            }
        }
        ASSERT_TRUE(app.RunFrames(1)) << "frame " << frame;
        const AppHarness::FrameRecord& record = app.Frames().back();
        EXPECT_EQ(record.frame, frame);
        EXPECT_EQ(record.scene, step.scene) << "frame " << frame;
        EXPECT_EQ(record.mode, step.mode) << "frame " << frame;
        EXPECT_EQ(record.captionBar, step.captionBar) << "frame " << frame;
        if (frame == 8) {
            // The launcher starts with the intro; the window became the full rectangle.
            auto* launcher = dynamic_cast<CMenuLauncherScene*>(app.Manager()->GetSceneTask());
            ASSERT_NE(launcher, nullptr);
            EXPECT_NE(launcher->GetIntro(), nullptr);
            EXPECT_EQ(app.App().GetWindowHandle()->GetRegion().kind,
                      platform::WindowRegion::RECTANGLE);
            EXPECT_TRUE(app.Manager()->GetCaptionBar()->IsWideDrag());
        }
        if (frame == 10) {
            auto* launcher = dynamic_cast<CMenuLauncherScene*>(app.Manager()->GetSceneTask());
            ASSERT_NE(launcher, nullptr);
            EXPECT_NE(launcher->GetMenu(), nullptr) << "scene 6 shows the menu at once";
            EXPECT_FALSE(app.Manager()->GetCaptionBar()->IsWideDrag());
            EXPECT_TRUE(app.Manager()->GetCaptionBar()->GetBanner()->IsHidden());
        }
        if (frame == 21) {
            EXPECT_FALSE(app.Manager()->GetCaptionBar()->GetBanner()->IsHidden());
        }
        ++frame;
    }
    EXPECT_EQ(app.App().GetImageManager().GetCount(), 353u) << "the image set was loaded once";
    EXPECT_EQ(app.Finish(), EXIT_NORMAL);
}

TEST(SceneManagerTest, IntroIsFollowedByTheMenuOneFrameAfterItIsDone) {
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunFrames(5));
    RequestScene(&app.App(), MENU_WITH_INTRO);
    ASSERT_TRUE(app.RunFrames(2));
    auto* launcher = dynamic_cast<CMenuLauncherScene*>(app.Manager()->GetSceneTask());
    ASSERT_NE(launcher, nullptr);
    // The placeholder intro is done at once: seen in the next update, the menu one after.
    EXPECT_EQ(launcher->GetStep(), CMenuLauncherScene::STEP_WAIT_INTRO);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(launcher->GetStep(), CMenuLauncherScene::STEP_MENU);
    EXPECT_EQ(launcher->GetMenu(), nullptr);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_NE(launcher->GetMenu(), nullptr);
    EXPECT_EQ(launcher->GetStep(), CMenuLauncherScene::STEP_DONE);
    app.DumpFrame("menu_placeholder.png");
    app.Finish();
}

}  // namespace

namespace {

TEST(CaptionBarTest, DragStripWantsTheHandAndTheCloseButtonQuits) {
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunFrames(5));
    RequestScene(&app.App(), MENU);
    ASSERT_TRUE(app.RunFrames(2));
    ASSERT_NE(app.Manager()->GetCaptionBar(), nullptr);
    // The narrow strip of the menu: x from 768.
    app.MoveMouse(700, 10);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(Shell().forcedHand, 0);
    app.MoveMouse(800, 10);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(Shell().forcedHand, 1);
    EXPECT_EQ(GetScreenCursor(), SCREEN_CURSOR_HAND);
    app.MoveMouse(800, 40);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(Shell().forcedHand, 0);
    EXPECT_EQ(GetScreenCursor(), SCREEN_CURSOR_NONE);
    // Over the close button the strip is not looked at; hovering plays 114, a press 112.
    app.ClearSounds();
    app.MoveMouse(1005, 12);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(GetScreenCursor(), SCREEN_CURSOR_HAND);
    EXPECT_EQ(app.Sounds(), std::vector<int>{kSeButtonHover});
    app.Click(1005, 12);
    EXPECT_EQ(app.Sounds(), (std::vector<int>{kSeButtonHover, kSeButtonPress}));
    EXPECT_EQ(app.WaitForExit(), EXIT_NORMAL);
    EXPECT_EQ(app.Frames().back().scene, QUIT);
}

}  // namespace
