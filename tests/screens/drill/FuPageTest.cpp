// The fu page in the running program: the row of the score table it lights for a hand past
// 4 han, read off the table text the page shows, against the class and payment it writes; and
// each class name drawn inside its panel, there and on the result page.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "app/SjisText.h"
#include "draw/TextFastPlane.h"
#include "mahjong/Scoring.h"
#include "screens/drill/FuPage.h"
#include "screens/drill/ResultPage.h"
#include "screens/table/WallView.h"
#include "tests/app/TableHarness.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

// The leading decimal number of a text, -1 when it starts with none.
long LeadingNumber(const std::string& text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return digits == 0 ? -1 : std::stol(text.substr(0, digits));
}

// A hand of each limit class the judge gives, with the name the fu page's lit row shows.
// clang-format off
struct ClassRow { const char* what; std::initializer_list<int> yaku; int han; const char* name; };
const ClassRow kClassRows[] = {
    {"mangan",          {YAKU_RIICHI, YAKU_CHINITSU},                             5,  "満貫"},
    {"haneman",         {YAKU_RIICHI, YAKU_CHINITSU},                             6,  "跳満"},
    {"baiman",          {YAKU_RIICHI, YAKU_CHINITSU, YAKU_ITTSU},                 8,  "倍満"},
    {"sanbaiman",       {YAKU_RIICHI, YAKU_CHINITSU, YAKU_RYANPEIKOU},            11, "三倍満"},
    {"counted yakuman", {YAKU_RIICHI, YAKU_CHINITSU, YAKU_RYANPEIKOU, YAKU_DORA}, 13, "数え役満"},
    {"yakuman",         {YAKU_DAISANGEN},                                         13, "役満"},
    // A multiple yakuman lit the 役満 row over a total of twice its figure.
    {"double yakuman",  {YAKU_DAISANGEN, YAKU_TSUUIISOU},                         26, "ダブル役満"},
    {"triple yakuman",  {YAKU_DAISANGEN, YAKU_TSUUIISOU, YAKU_SUUANKOU},          39, "トリプル役満"},
    {"fourfold",        {YAKU_DAISUUSHII, YAKU_TSUUIISOU, YAKU_SUUANKOU},         52, "四倍役満"},
    // The table has no row for more: nothing is lit rather than a row of another figure.
    {"fivefold",        {YAKU_DAISUUSHII, YAKU_TSUUIISOU, YAKU_SUUANKOU_TANKI},   65, nullptr},
};
// clang-format on

class FuPageTest : public ::testing::Test {
protected:
    TableHarness harness;
    AppHarness& app = harness.app;
};

TEST_F(FuPageTest, TheLitLimitRowNamesTheClassAndThePaymentTheTotalShows) {
    for (const ClassRow& row : kClassRows) {
        for (const bool tsumo : {false, true}) {
            for (const bool dealer : {false, true}) {
                SCOPED_TRACE(std::string(row.what) + (dealer ? " dealer" : " child") +
                             (tsumo ? " tsumo" : " ron"));
                const CHandResult result = WithYaku(row.yaku, 30, row.han, true, tsumo, dealer);
                CFuPage* page = harness.Attach(new CFuPage(result, tsumo));
                ASSERT_TRUE(app.RunFrames(1));
                const std::string lit = LitLimitRow(app, *page);
                if (row.name == nullptr) {
                    EXPECT_EQ(lit, "");
                } else {
                    std::istringstream cell(lit);
                    std::string name;
                    std::string figure;
                    cell >> name >> figure;
                    EXPECT_EQ(name, SjisText(row.name));
                    EXPECT_EQ(LeadingNumber(figure), LeadingNumber(page->paymentText))
                        << "the lit row against the total shown";
                }
                page->Kill();
                ASSERT_TRUE(app.RunFrames(1));
            }
        }
    }
}

// A fixed fault: the result page drew its class line at 48 points from x = 406, and
// "トリプル役満" ran past the panel's right edge (x = 640), its last character cut. Each class
// name is drawn on the result page and on the fu page, and its ink (the drawn pixels of its
// picture where it is queued) ends inside the page's panel; so do the fu page's score table and
// payment line, the texts that name the class there.
TEST_F(FuPageTest, EveryClassNameEndsInsideItsPanelOnTheResultAndFuPages) {
    constexpr int kResultPanelLeft = 128;
    constexpr int kResultPanelRight = 640;
    constexpr int kResultClassLayer = 502;
    constexpr int kFuPanelLeft = 48;
    constexpr int kFuPanelRight = 720;
    constexpr int kFuTextLayer = 530;
    CWallView* view = harness.Attach(new CWallView(0));
    view->SetAlive(false);
    for (const ClassRow& row : kClassRows) {
        for (const bool tsumo : {false, true}) {
            for (const bool dealer : {false, true}) {
                const std::string what = std::string(row.what) + (dealer ? " dealer" : " child") +
                                         (tsumo ? " tsumo" : " ron");
                SCOPED_TRACE(what);
                const CHandResult result = WithYaku(row.yaku, 30, row.han, true, tsumo, dealer);
                CResultPage* page = harness.Attach(new CResultPage(result, *view, tsumo));
                while (page->AddNextLine()) {
                }
                page->ShowScore();
                page->finished = 1;
                ASSERT_TRUE(app.RunFrames(1));
                if (row.name != nullptr) {
                    EXPECT_EQ(page->classText, SjisText(row.name));
                }
                int drawn = 0;
                for (const AppHarness::Sprite& sprite : SpritesOnLayer(app, kResultClassLayer)) {
                    if (sprite.plane != page->classPlane.get()) continue;
                    ++drawn;
                    const Extent ink = InkOf(sprite);
                    EXPECT_GE(ink.left, kResultPanelLeft);
                    EXPECT_LE(ink.right, kResultPanelRight) << "the class line runs off";
                }
                // Set smaller only where it must: a name of four characters keeps its size.
                if (page->classText.size() <= 8) {
                    EXPECT_EQ(page->classPlane->GetFont().GetFontHeight(), 48);
                }
                EXPECT_EQ(drawn, 1) << "the class line is drawn once";
                if (dealer && tsumo)
                    app.DumpFrame("class_" + std::string(row.what) + "_result.png");
                page->Kill();
                CFuPage* fu = harness.Attach(new CFuPage(result, tsumo));
                ASSERT_TRUE(app.RunFrames(1));
                const std::vector<AppHarness::Sprite> texts = SpritesOnLayer(app, kFuTextLayer);
                EXPECT_EQ(texts.size(), 2u) << "the score table and the payment";
                for (const AppHarness::Sprite& sprite : texts) {
                    const Extent ink = InkOf(sprite);
                    EXPECT_GE(ink.left, kFuPanelLeft);
                    EXPECT_LE(ink.right, kFuPanelRight) << "a text of the fu page runs off";
                }
                if (!dealer && tsumo) app.DumpFrame("class_" + std::string(row.what) + "_fu.png");
                fu->Kill();
                ASSERT_TRUE(app.RunFrames(1));
            }
        }
    }
}

}  // namespace
