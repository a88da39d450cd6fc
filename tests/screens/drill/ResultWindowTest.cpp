// The result window in the running program, hand after hand: its result (revealed to the end,
// next button shown), fu and wall tabs show the same pixels whether their pictures are shared
// or built anew for the window, and once the question scene has built a hand's pictures,
// opening its window and showing its result and fu tabs builds none. The shared frames are
// dumped to $MJ_FRAME_DUMPS (or the scratch folder) for people to look at.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/SharedPictures.h"
#include "app/ShellGlobals.h"
#include "app/SpriteRenderer.h"
#include "mahjong/TableState.h"
#include "screens/drill/ResultPage.h"
#include "screens/drill/ResultWindow.h"
#include "screens/table/WallView.h"
#include "tests/app/TableHarness.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

class ResultWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        CSharedPictures::SetSharing(true);
        CSharedPictures::Clear();
        view = harness.Attach(new CWallView(0));
        for (size_t i = 0; i < view->codes.size(); ++i) view->codes[i] = MakeTile(1, 27);
        view->codes[CWallView::kFirstIndicatorIndex] = KIND_RED;
        view->codes[CWallView::kFirstIndicatorIndex + 1] = 5;
        view->indicatorCount = 1;
        // The wall view is the windows' data; the frames show the windows alone.
        view->SetAlive(false);
        // Honba and deposit lines in every score.
        GlobalTableState().referee.honba = 1;
        GlobalTableState().referee.poolSticks = 1;
    }
    void TearDown() override {
        CSharedPictures::SetSharing(true);
        CSharedPictures::Clear();
        GlobalTableState().referee.honba = 0;
        GlobalTableState().referee.poolSticks = 0;
    }

    struct Tabs {
        std::vector<uint32_t> result;
        std::vector<uint32_t> fu;
        std::vector<uint32_t> wall;
    };
    // The window of a hand as the question scene opens it, each of its tabs in turn, dumped
    // as dump + "_result.png" and so on unless dump is empty. picturesBuilt: what
    // CSharedPictures held when the result and fu tabs had been shown.
    Tabs FramesOf(const CQuestionHand& hand, const std::string& dump, size_t& picturesBuilt) {
        CHandResult result;
        hand.Evaluate(result);
        const uint32_t kinds[2] = {0, 0};
        uint8_t advance = 0;
        CResultWindow* window =
            harness.Attach(new CResultWindow(view, OutcomeOf(hand), result, kinds, &advance, false,
                                             hand.situation.roundWind, hand.situation.seatWind));
        Tabs tabs;
        EXPECT_TRUE(app.RunUntil([&] { return window->ready != 0; }, 400));
        if (window->ready == 0) return tabs;
        window->nextButton->SetHidden(false);
        tabs.result = WholeFrame(dump, "_result.png");
        window->SelectTab(TAB_FU);
        tabs.fu = WholeFrame(dump, "_fu.png");
        picturesBuilt = CSharedPictures::Count();
        window->SelectTab(TAB_WALL);
        tabs.wall = WholeFrame(dump, "_wall.png");
        window->Kill();
        EXPECT_TRUE(app.RunFrames(1));
        return tabs;
    }
    // The next frame composed whole on a black background: what an earlier screen left
    // outside the window's changes is not part of it.
    std::vector<uint32_t> WholeFrame(const std::string& dump, const char* tab) {
        CSpriteRenderer& renderer = app.App().GetSpriteRenderer();
        renderer.background.SetFillColor(0);
        renderer.background.Clear();
        renderer.fullRefresh = 1;
        EXPECT_TRUE(app.RunFrames(1));
        if (!dump.empty()) app.DumpFrame(dump + tab);
        return app.FramePixels();
    }
    static void BuildPictures(const CQuestionHand& hand, CWallView* view) {
        CHandResult result;
        hand.Evaluate(result);
        CResultWindow::BuildPictures(view, OutcomeOf(hand), result, hand.situation.roundWind,
                                     hand.situation.seatWind);
    }

    TableHarness harness;
    AppHarness& app = harness.app;
    CWallView* view = nullptr;
};

TEST_F(ResultWindowTest, SharedPicturesShowWhatPicturesBuiltAnewShow) {
    // clang-format off
    struct Row { const char* name; const char* hand; const char* win; const char* situation; };
    const Row rows[] = {
        {"closed_tsumo_riichi_dora", "123m456p789s123s99p", "2s", "riichi tsumo dora:8p"},
        // "20符" twice, at two sizes: the base fu and the total's result.
        {"pinfu_tsumo", "123m456p789s234s55p", "4s", "tsumo"},
        {"seven_pairs_tsumo", "11m55m22p99p33s77s66z", "6z", "tsumo"},
        {"thirteen_orphans", "119m19p19s1234567z", "7z", "tsumo"},
        {"open_30_fu_ron", "456789m678s99s chi:123m", "8s", ""},
        {"no_yaku_dora", "456p789s234s05m chi:123m", "5m", "dora:4m"},
        {"four_quads", "33m ankan:1111z kan:2222m kan2:9999p kan3:7777s", "3m", ""},
        {"dealer_double_wind_pair", "123m456p789s234s11z", "4s", "seat:E riichi"},
        {"closed_wait_concealed_triplets", "123m456p777s999m22p", "2m", "seat:W riichi"},
    };
    // clang-format on
    std::vector<CQuestionHand> hands;
    for (const Row& row : rows) hands.push_back(QuestionOf(row.hand, row.win, row.situation));
    for (size_t i = 0; i < hands.size(); ++i) {
        SCOPED_TRACE(rows[i].name);
        size_t counted = 0;
        CSharedPictures::SetSharing(false);
        CSharedPictures::Clear();
        const Tabs anew = FramesOf(hands[i], "", counted);
        EXPECT_EQ(counted, 0u) << "nothing is kept while sharing is off";

        // Shared: the pictures of another hand first, then this hand's, as the question scene
        // builds them; opening the window then finds every one of them.
        CSharedPictures::SetSharing(true);
        BuildPictures(hands[(i + 1) % hands.size()], view);
        BuildPictures(hands[i], view);
        const size_t built = CSharedPictures::Count();
        const Tabs shared = FramesOf(hands[i], std::string("window_") + rows[i].name, counted);
        EXPECT_EQ(counted, built) << "opening a prepared window built a picture";
        EXPECT_EQ(FrameDifferences(shared.result, anew.result), "") << "result tab";
        EXPECT_EQ(FrameDifferences(shared.fu, anew.fu), "") << "fu tab";
        EXPECT_EQ(FrameDifferences(shared.wall, anew.wall), "") << "wall tab";
        // The frames show the window: a tab differs from the next.
        EXPECT_NE(FrameDifferences(anew.result, anew.fu), "");
        EXPECT_NE(FrameDifferences(anew.fu, anew.wall), "");
    }
}

}  // namespace
