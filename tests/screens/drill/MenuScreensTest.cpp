// The title and the menu's intro in the running program: the title is on the screen before the
// effects are read, and Enter on it is answered in the next frame, which decodes no picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/SceneId.h"
#include "draw/FastPlane.h"
#include "draw/SurfaceInfo.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/TitleScene.h"
#include "tests/app/AppHarness.h"

namespace {

// Bounds a wait for the spare builder, which stands for the seconds a player spends on the
// title: generous, so that a loaded machine under the sanitizers fails no run.
constexpr int kBuildWaitMs = 60000;
constexpr int kWelcomeSet = 48;

// A fixed fault: the intro's background (1024 x 768) was decoded in the frame that laid the
// intro out, 21-32 ms of that frame; the title now has it decoded beside the loop while it
// waits, with the intro's picture buttons. The frame after the one that saw Enter shows the
// intro's picture, and decodes nothing.
TEST(MenuScreensTest, TheIntroShowsInTheFrameAfterEnterOnTheTitleAndDecodesNothing) {
    RegisterDrillScreens();
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunUntil([&] { return app.Scene() == TITLE; }, 300));
    ASSERT_TRUE(app.App().GetSpareBuilder().WaitUntilBuilt(kBuildWaitMs));
    ASSERT_TRUE(app.RunFrames(1));
    CImageManager& images = app.App().GetImageManager();
    const std::vector<std::string> waiting = images.GetPendingPaths();
    EXPECT_EQ(std::count(waiting.begin(), waiting.end(), "image\\widget\\background_welcome.psd"),
              0)
        << "the intro's background waits to be decoded";
    const size_t pending = images.GetPendingCount();
    app.KeyDown(DIK_RETURN);
    ASSERT_TRUE(app.RunFrames(1));
    app.KeyUp(DIK_RETURN);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(app.Scene(), MENU_WITH_INTRO);
    EXPECT_EQ(images.GetPendingCount(), pending) << "pictures decoded in the intro's frame";

    // The frame shows the intro's background where nothing lies over it.
    constexpr int kX = 900;
    constexpr int kY = 400;
    int width = 0;
    const std::vector<uint32_t> frame = app.FramePixels(&width);
    ASSERT_FALSE(frame.empty());
    uint32_t expected = 0;
    images.Get(kWelcomeSet, 0, 0)->GetSurfaceInfo()->GetPixel(kX, kY, &expected);
    EXPECT_EQ(frame[static_cast<size_t>(kY) * static_cast<size_t>(width) + kX] & 0xFFFFFFu,
              expected & 0xFFFFFFu);
    EXPECT_EQ(app.Finish(), 0);
}

// Fixed bug: the effects were read and decoded before the first frame, so that the window
// stayed dark while they were (1.7 s with the costliest sounds the README allows). The frame
// that first shows the title has read none; the title's next frames read them behind its
// picture, and its jingle plays with the logo as before.
TEST(MenuScreensTest, TheTitleIsShownBeforeTheEffectsAreRead) {
    RegisterDrillScreens();
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunUntil([&] { return app.Scene() == TITLE; }, 300));
    EXPECT_FALSE(app.App().HasLoadedSeList());
    int width = 0;
    const std::vector<uint32_t> frame = app.FramePixels(&width);
    EXPECT_GT(std::count_if(frame.begin(), frame.end(),
                            [](uint32_t pixel) { return (pixel & 0xFFFFFFu) != 0; }),
              static_cast<long>(frame.size() / 4))
        << "the title's frame is dark";
    app.DumpFrame("title_before_effects.png");
    ASSERT_TRUE(app.RunFrames(CTitleScene::kSoundsFrame));
    EXPECT_TRUE(app.App().HasLoadedSeList());
    app.ClearSounds();
    ASSERT_TRUE(app.RunFrames(CTitleScene::kLogoFrame - CTitleScene::kSoundsFrame));
    EXPECT_EQ(app.Sounds(), std::vector<int>{117});
    EXPECT_EQ(app.Finish(), 0);
}

}  // namespace
