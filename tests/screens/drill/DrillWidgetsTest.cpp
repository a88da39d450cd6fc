// The drill widgets in the running program: the tile widget's tint and backs, the meld widget's
// turned and face-down tiles, the riichi stick of the question and the view title plate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "draw/FastPlane.h"
#include "draw/SurfaceInfo.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "mahjong/Tile.h"
#include "screens/drill/DrillWidgets.h"
#include "tests/app/TableHarness.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

constexpr int kFillRect = 2;  // CDrawItem::FILLED_RECT
constexpr int kSubtract = 3;  // the style that subtracts the colour

class DrillWidgetsTest : public ::testing::Test {
protected:
    void TearDown() override { GlobalTableState().faceDownStyle = 0; }
    CImageManager& Images() { return app.App().GetImageManager(); }
    // Sprites of the layer sorted by x.
    std::vector<AppHarness::Sprite> ByX(int layer) {
        std::vector<AppHarness::Sprite> row = SpritesOnLayer(app, layer);
        std::sort(
            row.begin(), row.end(),
            [](const AppHarness::Sprite& a, const AppHarness::Sprite& b) { return a.x < b.x; });
        return row;
    }

    TableHarness harness;
    AppHarness& app = harness.app;
};

TEST_F(DrillWidgetsTest, ATileWidgetSubtractsTheInvertedTintOneLayerAboveItsFace) {
    // clang-format off
    struct Row { uint32_t request; uint32_t tint; int tile; int faceDownStyle; };
    const Row rows[] = {
        {0,          0,          MakeTile(1, 4),  0},
        {0xFF0000,   0x0000FFFF, MakeTile(1, 4),  0},  // the colour inverted, alpha kept (none)
        {0x80112233, 0x80EEDDCC, MakeTile(0, 4),  0},  // the red five
        {0xFF000000, 0xFFFFFFFF, kNoTile,         0},  // the green back
        {0x00FFFFFF, 0,          kNoTile,         1},  // inverted white is no tint; blue back
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.request);
        GlobalTableState().faceDownStyle = row.faceDownStyle;
        CTileWidget* widget = harness.Attach(new CTileWidget(row.request, 200, 300, row.tile));
        EXPECT_EQ(widget->tint, row.tint);
        EXPECT_EQ(widget->layer, 520);
        ASSERT_TRUE(app.RunFrames(1));
        const std::vector<AppHarness::Sprite> faces = SpritesOnLayer(app, 520);
        ASSERT_EQ(faces.size(), 1u);
        EXPECT_EQ(faces[0].x, 200);
        EXPECT_EQ(faces[0].y, 300);
        CFastPlane* expected = row.tile == kNoTile
                                   ? Images().Get(5, row.faceDownStyle != 0 ? 255 : 254, 0)
                                   : Images().Get(5, row.tile == MakeTile(0, 4) ? 251 : 4, 0);
        EXPECT_EQ(faces[0].plane, expected);
        const std::vector<AppHarness::Sprite> tints = SpritesOnLayer(app, 521);
        if (row.tint == 0) {
            EXPECT_TRUE(tints.empty());
        } else {
            ASSERT_EQ(tints.size(), 1u);
            EXPECT_EQ(tints[0].kind, kFillRect);
            EXPECT_EQ(tints[0].style, kSubtract);
            EXPECT_EQ(tints[0].colour, row.tint);
            EXPECT_EQ(tints[0].x, 201);
            EXPECT_EQ(tints[0].y, 301);
        }
        widget->Kill();
        ASSERT_TRUE(app.RunFrames(1));
    }
}

TEST_F(DrillWidgetsTest, AMeldWidgetTurnsTheCalledTileAndHidesAClosedQuadsEnds) {
    // Tiles are 30 wide; a turned one takes 40 and lies 42 lower. Each row: the meld, then per
    // tile its x offset from the widget's x, whether it is turned, and whether it is a back.
    // clang-format off
    struct Tile { int dx; bool turned; bool back; };
    struct Row { const char* meld; std::vector<Tile> tiles; int width; };
    const Row rows[] = {
        {"pon2:777z",   {{15, false, false}, {45, true,  false}, {85, false, false}},  100},
        {"pon:777z",    {{15, false, false}, {45, false, false}, {75, true,  false}},  100},
        {"chi:312s",    {{15, true,  false}, {55, false, false}, {85, false, false}},  100},
        {"kan2:2222z",  {{0, false, false}, {30, true, false}, {70, false, false}, {100, false, false}}, 130},
        {"ankan:1111z", {{5, false, true}, {35, false, false}, {65, false, false}, {95, false, true}}, 120},
        // Sets of the concealed hand, as the fu page shows them: none turned, from 20 right.
        {"777z",        {{20, false, false}, {50, false, false}, {80, false, false}},  90},
        {"312s",        {{20, false, false}, {50, false, false}, {80, false, false}},  90},
        {"55p",         {{0, false, false}, {30, false, false}},                       60},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.meld);
        CMentsu meld;
        if (std::string(row.meld).find(':') != std::string::npos) {
            const TestHand hand = ParseHand(std::string("11m ") + row.meld, "1m");
            ASSERT_EQ(hand.melds.size(), 1u);
            meld = hand.melds[0];
        } else {
            const auto tiles = ParseTiles(row.meld);
            meld.Set(tiles[0], tiles[1], tiles.size() > 2 ? tiles[2] : kNoTile, kNoTile, 0);
        }
        CMeldTilesWidget* widget = harness.Attach(new CMeldTilesWidget(meld, 100, 400));
        ASSERT_TRUE(app.RunFrames(1));
        const std::vector<AppHarness::Sprite> sprites = ByX(521);
        ASSERT_EQ(sprites.size(), row.tiles.size());
        int right = 0;
        for (size_t i = 0; i < sprites.size(); ++i) {
            const AppHarness::Sprite& sprite = sprites[i];
            const Tile& tile = row.tiles[i];
            EXPECT_EQ(sprite.x, 100 + tile.dx) << i;
            EXPECT_EQ(sprite.y, tile.turned ? 442 : 400) << i;
            const Extent extent = ExtentOf(sprite);
            EXPECT_EQ(extent.right - extent.left, tile.turned ? 40 : 30) << i;
            EXPECT_EQ(sprite.plane == Images().Get(5, 254, 0), tile.back) << i;
            right = extent.right;
        }
        EXPECT_EQ(right - (100 + row.tiles[0].dx), row.width) << "the row's width";
        widget->Kill();
        ASSERT_TRUE(app.RunFrames(1));
    }
}

TEST_F(DrillWidgetsTest, TheQuestionsRiichiStickTurnsInPlaceAndSettlesWithOneClick) {
    CRiichiStickWidget* stick = harness.Attach(new CRiichiStickWidget);
    CFastPlane* thousand = Images().Get(27, 1, 0);
    std::vector<int> angles;
    std::vector<int> phases;
    int soundFrame = -1;
    for (int frame = 1; frame <= 20; ++frame) {
        app.ClearSounds();
        ASSERT_TRUE(app.RunFrames(1));
        const std::vector<AppHarness::Sprite> sprites = SpritesOnLayer(app, 100);
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0].plane, thousand);
        // Never away from the point 70 below the table's centre.
        EXPECT_EQ(sprites[0].x, 384) << frame;
        EXPECT_EQ(sprites[0].y, 454) << frame;
        angles.push_back(sprites[0].angle);
        phases.push_back(stick->phase);
        for (int sound : app.Sounds()) {
            EXPECT_EQ(sound, 85) << frame;
            EXPECT_EQ(soundFrame, -1) << "a second click";
            soundFrame = frame;
        }
    }
    // Turned from 0 to half a turn give or take 8 over six frames (2 to 7), then still.
    EXPECT_EQ(angles[0], 0);
    for (int f = 1; f < 6; ++f) EXPECT_LT(angles[f], angles[f + 1]) << f;
    EXPECT_GE(angles[6], 512 - 8);
    EXPECT_LE(angles[6], 512 + 8);
    for (int f = 7; f < 20; ++f) EXPECT_EQ(angles[f], angles[6]) << f;
    // Phases 2 to 6 take a frame each, phase 7 clicks and the stick rests in phase 8.
    ASSERT_GT(soundFrame, 7);
    for (int f = soundFrame - 6; f < soundFrame - 1; ++f) {
        EXPECT_EQ(phases[f] + 1, phases[f + 1]) << f;
    }
    EXPECT_EQ(phases[soundFrame - 2], 7);
    EXPECT_EQ(phases[soundFrame - 1], 8);
    EXPECT_EQ(phases.back(), 8);
}

TEST_F(DrillWidgetsTest, AViewTitlePlateIs41HighAnd32WiderThanItsTitle) {
    for (const char* title : {" 結果表示 ", " 符計算表示 ", " 問題表示 "}) {
        SCOPED_TRACE(title);
        CTextFastPlane text;
        CFontSettings& font = text.GetFont();
        font.SetFontName(SjisText("ＭＳ Ｐゴシック"));
        font.SetText(SjisText(title));
        font.SetSize(30);
        text.UpdateTextARGB();
        int textWidth = 0;
        int textHeight = 0;
        text.GetSize(textWidth, textHeight);
        ASSERT_GT(textWidth, 0);
        CViewTitlePlate* plate = harness.Attach(new CViewTitlePlate(576, 728, SjisText(title)));
        int width = 0;
        int height = 0;
        ASSERT_EQ(plate->plate->GetSize(width, height), 0);
        EXPECT_EQ(width, textWidth + 32);
        EXPECT_EQ(height, 41);
        // Shaded from the light top-left to the dark bottom-right (inside the bevel).
        uint32_t topLeft = 0;
        uint32_t bottomRight = 0;
        plate->plate->GetSurfaceInfo()->GetPixel(8, 8, &topLeft);
        plate->plate->GetSurfaceInfo()->GetPixel(width - 9, height - 9, &bottomRight);
        EXPECT_GT(topLeft & 0xFF, bottomRight & 0xFF);
        ASSERT_TRUE(app.RunFrames(1));
        const std::vector<AppHarness::Sprite> sprites = SpritesOnLayer(app, 100);
        ASSERT_EQ(sprites.size(), 1u);
        EXPECT_EQ(sprites[0].plane, plate->plate.get());
        EXPECT_EQ(sprites[0].x, 576);
        EXPECT_EQ(sprites[0].y, 728);
        plate->Kill();
        ASSERT_TRUE(app.RunFrames(1));
    }
}

}  // namespace
