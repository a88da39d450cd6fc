// The fu page in the running program: the row of the score table it lights for a hand past
// 4 han, read off the table text the page shows, against the class and payment it writes.
#include <gtest/gtest.h>

#include <initializer_list>
#include <sstream>
#include <string>

#include "app/SjisText.h"
#include "mahjong/Scoring.h"
#include "screens/drill/FuPage.h"
#include "tests/app/TableHarness.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

// The leading decimal number of a text, -1 when it starts with none.
long LeadingNumber(const std::string& text) {
    size_t digits = 0;
    while (digits < text.size() && text[digits] >= '0' && text[digits] <= '9') ++digits;
    return digits == 0 ? -1 : std::stol(text.substr(0, digits));
}

class FuPageTest : public ::testing::Test {
protected:
    TableHarness harness;
    AppHarness& app = harness.app;
};

TEST_F(FuPageTest, TheLitLimitRowNamesTheClassAndThePaymentTheTotalShows) {
    // clang-format off
    struct Row { const char* what; std::initializer_list<int> yaku; int han; const char* name; };
    const Row rows[] = {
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
    for (const Row& row : rows) {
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

}  // namespace
