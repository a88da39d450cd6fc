// The options screen in the running program: the boxes of erasing the records, each over a
// window painted again where the box before it stood, and the volume text clear of the focus
// arrow at every level. Frame dumps go to $MJ_FRAME_DUMPS (or the scratch folder):
// options_volume_<n>.png.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Button.h"
#include "app/ButtonGroup.h"
#include "app/GameApp.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "data/PlayStats.h"
#include "draw/FastDraw.h"
#include "draw/TextFastPlane.h"
#include "platform/video/KeyCodes.h"
#include "platform/video/MessageBox.h"
#include "platform/video/Presenter.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/OptionScene.h"
#include "tests/app/AppHarness.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

class OptionSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDrillScreens();
        app.Start();
    }
    void TearDown() override {
        platform::SetQuestionBoxHandler({});
        platform::SetMessageBoxHandler({});
    }
    COptionScene* Options() { return dynamic_cast<COptionScene*>(app.Manager()->GetSceneTask()); }
    // 設定 is two down from 試験開始.
    bool ToTheOptions() {
        if (!ToTheMenu(app)) return false;
        app.Tap(DIK_DOWN);
        app.Tap(DIK_DOWN);
        app.Tap(DIK_RETURN);
        if (!app.RunUntil([&] { return Options() != nullptr; }, 300)) return false;
        return app.RunFrames(2);
    }

    AppHarness app;
};

TEST_F(OptionSceneTest, EachBoxOfErasingTheRecordsOpensOverTheScreenNotOverTheBoxBefore) {
    ASSERT_TRUE(ToTheOptions());
    app.Folder().Put(kPlayStatsFileName, std::vector<uint8_t>(PlayStatsRecord::kSize, 0));
    // A box the system draws takes the window's pixels under it; the window must paint them
    // again once the box has gone, before the next box opens. It did not, so "消去しました。"
    // opened over the remains of the question.
    platform::Presenter* screen = app.App().GetDraw()->GetPresenter();
    const platform::PresentRect boxArea{300, 250, 700, 420};
    std::vector<uint32_t> underQuestion;
    std::vector<uint32_t> underNotice;
    std::vector<std::string> asked;
    platform::SetQuestionBoxHandler([&](const std::string&, const std::string& text) {
        int w = 0, h = 0;
        screen->ReadFrame(underQuestion, w, h);
        screen->Fill(boxArea, 0xC0C0C0);
        screen->Flush();
        asked.push_back(text);
        return true;
    });
    platform::SetMessageBoxHandler(
        [&](const std::string&, const std::string& text, platform::MessageBoxIcon) {
            int w = 0, h = 0;
            screen->ReadFrame(underNotice, w, h);
            asked.push_back(text);
            return 0;
        });
    // 成績をクリアする: one down from the volume buttons.
    app.Tap(DIK_DOWN);
    app.Tap(DIK_RETURN);
    app.RunFrames(1);
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_EQ(asked[1], "消去しました。");
    EXPECT_FALSE(app.Folder().Exists(kPlayStatsFileName));
    ASSERT_FALSE(underQuestion.empty());
    EXPECT_EQ(FrameDifferences(underQuestion, underNotice), "")
        << "the second box opened over the first one's remains";
}

TEST_F(OptionSceneTest, TheFocusArrowKeepsClearOfTheVolumeAtEveryLevel) {
    ASSERT_TRUE(ToTheOptions());
    COptionScene* options = Options();
    for (int i = 0; i < COptionScene::kMaxVolume; ++i) app.Tap(DIK_LEFT);
    // The mouse on 音量を上げる gives it the focus, and its arrow points at the volume text;
    // the player turns the volume up from 0 with →.
    CButton* louder = options->choice->GetButton(1);
    ASSERT_NE(louder, nullptr);
    app.MoveMouse(louder->GetX() + 100, louder->GetY() + 24);
    app.RunFrames(1);
    app.MoveMouse(louder->GetX() + 110, louder->GetY() + 24);
    app.RunFrames(2);
    CFastPlane* arrow = app.App().GetImageManager().Get(37, 2, 0);
    for (int level = 0; level <= COptionScene::kMaxVolume; ++level) {
        SCOPED_TRACE("音量 " + std::to_string(level));
        ASSERT_EQ(options->volumeLevel, level);
        // The arrow sways a pixel to and fro over 20 frames.
        for (int frame = 0; frame < 20; ++frame) {
            ASSERT_TRUE(app.RunFrames(1));
            Extent text{};
            bool textShown = false;
            std::vector<Extent> arrows;
            for (const AppHarness::Sprite& sprite : app.Sprites()) {
                if (sprite.plane == options->volumePlane.get()) {
                    text = InkOf(sprite);
                    textShown = true;
                }
                if (sprite.plane == arrow) arrows.push_back(InkOf(sprite));
            }
            ASSERT_TRUE(textShown);
            bool pointsAtTheText = false;
            for (const Extent& pointer : arrows) {
                // Clear of the text on whichever side, by a few pixels.
                EXPECT_TRUE(pointer.right + 6 <= text.left || pointer.left >= text.right + 6)
                    << "frame " << frame << ": the arrow at " << pointer.left << ".."
                    << pointer.right << ", the text at " << text.left << ".." << text.right;
                pointsAtTheText = pointsAtTheText || pointer.left >= text.right;
            }
            ASSERT_TRUE(pointsAtTheText) << "no focus on 音量を上げる";
        }
        app.DumpFrame("options_volume_" + std::to_string(level) + ".png");
        app.Tap(DIK_RIGHT);
    }
}

}  // namespace
