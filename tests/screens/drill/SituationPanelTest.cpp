// The situation panel and the table centre in the running program: the indicator rows and the
// labels of the win (those of the shipped first-turn questions too), the centre's text, and for
// every seat of the winner and of the discarder where the compass puts the winds and which lamp the
// marker lights, measured on the pictures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/FastPlane.h"
#include "draw/SurfaceInfo.h"
#include "draw/TextFastPlane.h"
#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "mahjong/Tile.h"
#include "platform/Random.h"
#include "screens/drill/DrillWidgets.h"
#include "screens/drill/SituationPanel.h"
#include "tests/app/TableHarness.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

constexpr int kIndicatorLayer = 44;
constexpr int kCentreLayer = 2;

class SituationTest : public ::testing::Test {
protected:
    TableHarness harness;
    AppHarness& app = harness.app;
    CImageManager& Images() { return app.App().GetImageManager(); }
};

// The text a label shows, as written here (UTF-8), and where it stands.
struct Label {
    std::string text;
    int x;
    int y;
};

TEST_F(SituationTest, IndicatorRowsAndTheWinsCircumstances) {
    // clang-format off
    struct Row {
        const char* situation;
        std::vector<const char*> dora;  // the first row; empty places follow up to five
        std::vector<const char*> ura;   // shown only for a riichi hand
        bool stick;
        std::vector<const char*> labels;  // from y 463 down, 32 apart
    };
    const Row rows[] = {
        {"dora:1m3p9s",                       {"1m", "3p", "9s"}, {},     false, {"ロン"}},
        {"tsumo dora:5z ura:7z",              {"5z"},             {},     false, {"ツモ"}},
        {"double ippatsu dora:2m ura:8p",     {"2m"},             {"8p"}, true,  {"ダブリー", "一発", "ロン"}},
        {"riichi houtei dora:1z2z3z4z5z ura:6z7z1m2m3m",
                                              {"1z", "2z", "3z", "4z", "5z"},
                                              {"6z", "7z", "1m", "2m", "3m"},
                                                                          true,  {"リーチ", "河底撈魚", "ロン"}},
        {"riichi ippatsu houtei dora:3m ura:4m", {"3m"},          {"4m"}, true,  {"リーチ", "一発", "河底撈魚", "ロン"}},
        {"tsumo haitei dora:9m",              {"9m"},             {},     false, {"海底撈月", "ツモ"}},
        {"chankan dora:9p",                   {"9p"},             {},     false, {"槍槓", "ロン"}},
        {"riichi tsumo rinshan dora:4s ura:6s", {"4s"},           {"6s"}, true,  {"リーチ", "嶺上開花", "ツモ"}},
        // A first-turn win was shown as an ordinary one: 人和 read as 白 1 han.
        {"first dora:1m",                     {"1m"},             {},     false, {"人和", "ロン"}},
        {"first seat:E dora:1m",              {"1m"},             {},     false, {"人和", "ロン"}},
        {"first tsumo seat:E dora:1m",        {"1m"},             {},     false, {"天和", "ツモ"}},
        {"first tsumo seat:N dora:1m",        {"1m"},             {},     false, {"地和", "ツモ"}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.situation);
        const CQuestionHand hand = QuestionOf("123456789m12355p", "3m", row.situation);
        CSituationPanel* panel = harness.Attach(new CSituationPanel(hand));
        ASSERT_TRUE(app.RunFrames(1));
        // Indicator places: five in each row, 30 apart from x 118; an empty place is a back.
        for (int r = 0; r < 2; ++r) {
            const std::vector<const char*>& shown = r == 0 ? row.dora : row.ura;
            for (int i = 0; i < 5; ++i) {
                CTileWidget* found = nullptr;
                for (CTaskObject* child : panel->children) {
                    auto* tile = dynamic_cast<CTileWidget*>(child);
                    if (tile != nullptr && tile->x == 118 + 30 * i && tile->y == 355 + 40 * r) {
                        EXPECT_EQ(found, nullptr) << "two tiles at one place";
                        found = tile;
                    }
                }
                ASSERT_NE(found, nullptr) << "row " << r << " place " << i;
                EXPECT_EQ(found->layer, kIndicatorLayer);
                const int expected = i < static_cast<int>(shown.size())
                                         ? KindOf(ParseTiles(shown[static_cast<size_t>(i)])[0])
                                         : -1;
                EXPECT_EQ(found->tile == kNoTile ? -1 : KindOf(found->tile), expected)
                    << "row " << r << " place " << i;
            }
        }
        // The labels, in the panel's order.
        std::vector<Label> labels;
        int sticks = 0;
        for (CTaskObject* child : panel->children) {
            if (dynamic_cast<CRiichiStickWidget*>(child) != nullptr) ++sticks;
            auto* text = dynamic_cast<CFontTextWidget*>(child);
            if (text == nullptr) continue;
            Label label{text->GetPlane()->GetFont().GetText(), -1, -1};
            for (const AppHarness::Sprite& sprite : app.Sprites()) {
                if (sprite.plane == text->GetPlane()) {
                    label.x = sprite.x;
                    label.y = sprite.y;
                }
            }
            labels.push_back(label);
        }
        EXPECT_EQ(sticks, row.stick ? 1 : 0);
        ASSERT_EQ(labels.size(), row.labels.size());
        for (size_t i = 0; i < labels.size(); ++i) {
            EXPECT_EQ(labels[i].text, SjisText(row.labels[i])) << i;
            EXPECT_EQ(labels[i].x, 86) << i;
            EXPECT_EQ(labels[i].y, 463 + 32 * static_cast<int>(i)) << i;
        }
        // Hidden with every child for the result views, and shown again.
        EXPECT_TRUE(panel->SetVisible(false));
        for (CTaskObject* child : panel->children) EXPECT_FALSE(child->IsAlive());
        EXPECT_FALSE(panel->SetVisible(true));
        for (CTaskObject* child : panel->children) EXPECT_TRUE(child->IsAlive());
        for (CTaskObject* child : panel->children) child->Kill();
        panel->Kill();
        ASSERT_TRUE(app.RunFrames(1));
    }
}

TEST_F(SituationTest, EveryShippedFirstTurnQuestionNamesItsWinAsTheJudgeScoresIt) {
    // The shipped problem file's first-turn records, worked by hand from the record: a ron is
    // 人和 whoever wins, a draw 天和 for the dealer (East) and 地和 for another seat.
    // clang-format off
    struct Row { int record; const char* seat; const char* label; const char* last; };
    const Row rows[] = {
        {8036,  "N", "人和", "ロン"}, {18608, "E", "天和", "ツモ"}, {28070, "N", "人和", "ロン"},
        {31475, "S", "地和", "ツモ"}, {35515, "S", "地和", "ツモ"}, {49554, "S", "人和", "ロン"},
        {49555, "N", "人和", "ロン"}, {51568, "W", "地和", "ツモ"}, {51569, "E", "人和", "ロン"},
        {55114, "W", "人和", "ロン"}, {58478, "N", "地和", "ツモ"},
    };
    // clang-format on
    // The rows are every first-turn record of the file.
    std::ifstream file(ShippedProblemFile(), std::ios::binary);
    std::set<int> firstTurn;
    char record[PROBLEM_RECORD_SIZE];
    int records = 0;
    for (; records < PROBLEM_MAX_RECORDS && file.read(record, sizeof record); ++records) {
        if ((static_cast<uint8_t>(record[PR_FLAGS]) & PF_FIRST_TURN) != 0)
            firstTurn.insert(records);
    }
    ASSERT_GE(records, PROBLEM_MIN_RECORDS);
    std::set<int> listed;
    for (const Row& row : rows) listed.insert(row.record);
    EXPECT_EQ(firstTurn, listed);
    const char* const winds[4] = {"E", "S", "W", "N"};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.record);
        const std::vector<uint8_t> record = ShippedProblemRecord(row.record);
        ASSERT_FALSE(record.empty());
        CQuestionHand hand;
        ASSERT_EQ(hand.LoadProblemRecord(record.data()), PROBLEM_OK);
        EXPECT_STREQ(winds[(hand.situation.seatWind - KIND_EAST) & 3], row.seat);
        CSituationPanel* panel = harness.Attach(new CSituationPanel(hand));
        ASSERT_TRUE(app.RunFrames(1));
        // The labels drawn, top to bottom.
        std::vector<Label> drawn;
        for (CTaskObject* child : panel->children) {
            auto* text = dynamic_cast<CFontTextWidget*>(child);
            if (text == nullptr) continue;
            for (const AppHarness::Sprite& sprite : app.Sprites()) {
                if (sprite.plane == text->GetPlane()) {
                    drawn.push_back({text->GetPlane()->GetFont().GetText(), sprite.x, sprite.y});
                }
            }
        }
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].text, SjisText(row.label));
        EXPECT_EQ(drawn[0].x, 86);
        EXPECT_EQ(drawn[0].y, 463);
        EXPECT_EQ(drawn[1].text, SjisText(row.last));
        EXPECT_EQ(drawn[1].y, 463 + 32);
        // The label is the yakuman the judge finds.
        CHandResult result;
        ASSERT_EQ(hand.Evaluate(result), EVAL_OK);
        int judged = -1;
        for (int yaku : {YAKU_TENHOU, YAKU_CHIIHOU, YAKU_RENHOU}) {
            if ((result.yaku & YakuBit(yaku)) != 0) judged = yaku;
        }
        ASSERT_GE(judged, 0);
        EXPECT_EQ(drawn[0].text, YakuName(judged));
        for (CTaskObject* child : panel->children) child->Kill();
        panel->Kill();
        ASSERT_TRUE(app.RunFrames(1));
    }
}

TEST_F(SituationTest, TheCentreNamesTheRoundTheHandAndTheHonba) {
    // clang-format off
    const struct { const char* round; int hand; int honba; const char* text; } rows[] = {
        {"E", 0, 0,  "東一局\n０本場"},
        {"S", 3, 9,  "南四局\n９本場"},
        {"W", 1, 10, "西二局\n10本場"},
        {"N", 2, 12, "北三局\n12本場"},
    };
    // clang-format on
    for (const auto& row : rows) {
        const CQuestionHand hand =
            QuestionOf("123456789m12355p", "3m", std::string("round:") + row.round);
        CTableCentrePanel* centre =
            harness.Attach(new CTableCentrePanel(hand, row.hand, row.honba));
        EXPECT_EQ(centre->textPlane->GetFont().GetText(), SjisText(row.text)) << row.text;
        centre->Kill();
    }
}

// Which side of a 160 x 160 centre picture a set of its pixels lies on, counted from the
// bottom (the player's side) counter-clockwise as seen on the screen: 0 bottom, 1 right, 2 top,
// 3 left; -1 when no pixel qualifies.
template <class Test>
int SideOf(CFastPlane* plane, Test test) {
    CSurfaceInfo* info = plane->GetSurfaceInfo();
    double sumX = 0;
    double sumY = 0;
    int count = 0;
    for (int y = 0; y < info->GetHeight(); ++y) {
        for (int x = 0; x < info->GetWidth(); ++x) {
            uint32_t argb = 0;
            info->GetPixel(x, y, &argb);
            const int a = static_cast<int>(argb >> 24);
            const int r = static_cast<int>(argb >> 16 & 0xFF);
            const int g = static_cast<int>(argb >> 8 & 0xFF);
            const int b = static_cast<int>(argb & 0xFF);
            if (a < 128 || !test(r, g, b)) continue;
            sumX += x - info->GetWidth() / 2.0;
            sumY += y - info->GetHeight() / 2.0;
            ++count;
        }
    }
    if (count == 0) return -1;
    const double dx = sumX / count;
    const double dy = sumY / count;
    if (std::abs(dy) >= std::abs(dx)) return dy > 0 ? 0 : 2;
    return dx > 0 ? 1 : 3;
}

// The core of a lit lamp: a warm near-white, brighter than the gold rims; a lit wind disc:
// orange; the red glyph of 東 on an unlit disc.
bool LitLamp(int r, int g, int b) {
    return r > 245 && g > 222 && b > 60 && b < 200;
}
bool LitDisc(int r, int g, int b) {
    return r > 230 && g > 150 && g < 215 && b < 90;
}
bool RedGlyph(int r, int g, int b) {
    return r > 200 && g < 130 && b < 130;
}

TEST_F(SituationTest, TheMarkerLightsTheDiscardersSideAndTheCompassPutsThePlayersWindBelow) {
    const char* const winds[4] = {"E", "S", "W", "N"};
    for (int winner = 0; winner < 4; ++winner) {
        const CQuestionHand ron =
            QuestionOf("123456789m12355p", "3m", std::string("seat:") + winds[winner]);
        std::set<int> discarders;
        for (int attempt = 0; attempt < 60 && discarders.size() < 3; ++attempt) {
            CTableCentrePanel* centre = harness.Attach(new CTableCentrePanel(ron, 0, 0));
            ASSERT_TRUE(app.RunFrames(1));
            CFastPlane* marker = nullptr;
            const AppHarness::Sprite* compass = nullptr;
            const std::vector<AppHarness::Sprite> sprites = SpritesOnLayer(app, kCentreLayer);
            for (const AppHarness::Sprite& sprite : sprites) {
                for (int sub = 0; sub < 4; ++sub) {
                    if (sprite.plane == Images().Get(22, 2, sub)) marker = sprite.plane;
                    if (sprite.plane == Images().Get(23, 2, sub)) compass = &sprite;
                }
            }
            ASSERT_NE(marker, nullptr) << "the marker shows in the first frames";
            ASSERT_NE(compass, nullptr);
            EXPECT_EQ(compass->x, 384);
            EXPECT_EQ(compass->y, 384);
            // The compass turns counter-clockwise by its angle in quarter turns; its winds go
            // round counter-clockwise in the order of play, East South West North.
            const int turn = (compass->angle & 1023) / 256;
            EXPECT_EQ(compass->angle & 255, 0);
            const int litDisc = SideOf(compass->plane, LitDisc);
            const int redEast = SideOf(compass->plane, RedGlyph);
            const int eastInArt = redEast >= 0 ? redEast : litDisc;
            ASSERT_GE(eastInArt, 0);
            auto sideOfWind = [&](int wind) { return (eastInArt + wind + turn) % 4; };
            EXPECT_EQ(sideOfWind(winner), 0) << "the player's own wind faces the player";
            EXPECT_EQ((litDisc + turn) % 4, 0) << "the lit wind is the player's";
            // Which seat dealt in: the side the marker lights, never the winner's.
            const int lamp = SideOf(marker, LitLamp);
            ASSERT_GE(lamp, 0);
            EXPECT_NE(lamp, 0) << "the marker on the winner's own seat";
            int discarder = -1;
            for (int wind = 0; wind < 4; ++wind) {
                if (sideOfWind(wind) == lamp) discarder = wind;
            }
            EXPECT_NE(discarder, winner);
            discarders.insert(discarder);
            centre->Kill();
        }
        EXPECT_EQ(discarders.size(), 3u) << "every other seat deals in now and then";
    }
    // A tsumo lights the winner's own lamp.
    const CQuestionHand tsumo = QuestionOf("123456789m12355p", "3m", "tsumo seat:W");
    CTableCentrePanel* centre = harness.Attach(new CTableCentrePanel(tsumo, 0, 0));
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(SideOf(Images().Get(22, 2, centre->discarder), LitLamp), 0);
    EXPECT_EQ(centre->discarder, 0);
}

TEST_F(SituationTest, TheMarkerBlinksFifteenFramesOnAndFifteenOff) {
    const CQuestionHand ron = QuestionOf("123456789m12355p", "3m", "seat:S");
    CTableCentrePanel* centre = harness.Attach(new CTableCentrePanel(ron, 0, 0));
    CFastPlane* marker = Images().Get(22, 2, centre->discarder);
    std::string seen;
    for (int frame = 0; frame < 60; ++frame) {
        ASSERT_TRUE(app.RunFrames(1));
        bool shown = false;
        for (const AppHarness::Sprite& sprite : SpritesOnLayer(app, kCentreLayer)) {
            shown = shown || sprite.plane == marker;
        }
        seen += shown ? '1' : '0';
    }
    // The counter starts at 0 and is 1 after the first update.
    const std::string on(14, '1');
    const std::string off(15, '0');
    EXPECT_EQ(seen, on + off + "1" + on + off + "1");
    // Hidden for the result views: nothing of the centre is drawn.
    centre->visible = 0;
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_TRUE(SpritesOnLayer(app, kCentreLayer).empty());
}

}  // namespace
