// The player cards through the running program: the title builds the four placeholder cards
// once, each rendered over the card background when it is first asked for.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/ImageManager.h"
#include "app/SceneId.h"
#include "app/ScreenRegistry.h"
#include "app/SjisText.h"
#include "draw/FastPlane.h"
#include "screens/table/PlayerCard.h"
#include "tests/app/AppHarness.h"

namespace {

TEST(PlayerCardProgramTest, TheTitleBuildsFourCardsOnce) {
    RegisterPlayerCards(BuildPlaceholderPlayerCards, DeletePlayerCards);
    {
        AppHarness app;
        app.Start();
        ASSERT_TRUE(app.RunUntil([&] { return app.Scene() == TITLE; }, 20));
        app.RunFrames(1);
        std::array<CPlayerCard*, 4>& cards = PlayerCardArray();
        // A fixed fault: the title's first frame rendered the four cards (and decoded their
        // background), which nothing on the trainer's screens shows.
        const std::vector<std::string> waiting = app.App().GetImageManager().GetPendingPaths();
        EXPECT_NE(std::find(waiting.begin(), waiting.end(), "image\\widget\\infowindow.psd"),
                  waiting.end());
        int backgroundWidth = 0;
        int backgroundHeight = 0;
        app.App().GetImageManager().Get(44, 0, 0)->GetSize(backgroundWidth, backgroundHeight);
        CPlayerCard* first = cards[0];
        for (CPlayerCard* card : cards) {
            ASSERT_NE(card, nullptr);
            ASSERT_NE(card->GetPlane(), nullptr);
            int width = 0;
            int height = 0;
            card->GetPlane()->GetSize(width, height);
            EXPECT_EQ(width, backgroundWidth);
            EXPECT_EQ(height, backgroundHeight);
            EXPECT_NE(card->text.find(SjisText("未設定")), std::string::npos);
        }
        // Back to the title: the same cards stay.
        app.App().GetGameData()->ScreenRequestQueue.push_back(TITLE);
        app.RunFrames(3);
        EXPECT_EQ(PlayerCardArray()[0], first);
        EXPECT_EQ(app.Finish(), 0);
    }
    EXPECT_EQ(PlayerCardArray()[0], nullptr);
    RegisterPlayerCards(nullptr, nullptr);
}

}  // namespace
