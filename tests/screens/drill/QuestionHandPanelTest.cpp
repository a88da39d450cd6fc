// The question hand panel: where the tiles of a hand come to rest, that every hand the problem
// file can hold stays on the table's felt, and the deal animation frame by frame with its
// sounds, in the running program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/SpriteRenderer.h"
#include "data/QuestionHand.h"
#include "mahjong/Tile.h"
#include "screens/drill/QuestionHandPanel.h"
#include "tests/app/TableHarness.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

// Where the question scene puts the hand, and the felt of the table picture: the wooden rim
// is 40 pixels wide on each side of the 768-pixel table.
constexpr int kOriginX = 43;
constexpr int kOriginY = 170;
constexpr int kFeltLeft = 40;
constexpr int kFeltRight = 728;
constexpr int kTileLayer = 44;
constexpr int kBandLayer = 39;

// The sound numbers of the deal.
constexpr int kSeLanding = 55;
constexpr int kSeFacesUp = 81;
constexpr int kSeWinningTile = 0;

TEST(QuestionHandPanel, AClosedHandLiesInOneRowWithTheWinningTileSetApart) {
    const CQuestionHand hand = QuestionOf("123456789m12355p", "3m", "");
    const CQuestionHandPanel panel(hand);
    ASSERT_EQ(panel.targets.size(), 14u);
    // The 13 others at 0, 48, ..., 576, the winning tile 9 pixels past the last.
    for (int k = 0; k < 13; ++k) {
        EXPECT_EQ(panel.targets[static_cast<size_t>(k)], (CQuestionHandPanel::Point{48 * k, 0}))
            << k;
    }
    EXPECT_EQ(panel.winningIndex, 13);
    EXPECT_EQ(panel.targets[13], (CQuestionHandPanel::Point{633, 0}));
    EXPECT_EQ(panel.rowWidth - 8, 682) << "the band is 48 x 13 + 58 wide";
    // Every tile flies in from 100 right of and 80 above its place.
    for (size_t k = 0; k < panel.targets.size(); ++k) {
        EXPECT_EQ(panel.starts[k].first, panel.targets[k].first + 100);
        EXPECT_EQ(panel.starts[k].second, panel.targets[k].second - 80);
    }
    // Only the winning tile itself is set apart, not its twin of the same kind.
    const CQuestionHandPanel pair(QuestionOf("123456789m12355p", "5p", ""));
    EXPECT_EQ(pair.targets[12], (CQuestionHandPanel::Point{576, 0}));
    EXPECT_EQ(pair.targets[13], (CQuestionHandPanel::Point{633, 0}));
}

TEST(QuestionHandPanel, MeldsThatWouldRunOffTheTableTakeTheSmallTiles) {
    // One pon called from the right: ten tiles, the winning tile at 489, the meld from 546 in
    // 30-pixel tiles standing 24 lower, the called tile turned (40 wide) on the right.
    const CQuestionHandPanel panel(QuestionOf("234m567p789s55s pon:777z", "5s", ""));
    ASSERT_EQ(panel.targets.size(), 14u);
    EXPECT_TRUE(panel.smallMelds);
    EXPECT_EQ(panel.targets[10], (CQuestionHandPanel::Point{489, 0}));
    EXPECT_EQ(panel.targets[11], (CQuestionHandPanel::Point{546, 24}));
    EXPECT_EQ(panel.targets[12], (CQuestionHandPanel::Point{576, 24}));
    EXPECT_EQ(panel.targets[13], (CQuestionHandPanel::Point{606, 0}));
    EXPECT_EQ(panel.rowWidth, 546 + 30 + 30 + 40 + 9);
}

// Places of the tiles of one frame, and the band behind them.
struct Row {
    std::vector<Extent> tiles;
    std::vector<AppHarness::Sprite> bands;
};

class HandPanelRunTest : public ::testing::Test {
protected:
    CQuestionHandPanel* Deal(const CQuestionHand& hand) {
        if (panel != nullptr) panel->Kill();
        panel = harness.Attach(new CQuestionHandPanel(hand));
        panel->originX = kOriginX;
        panel->originY = kOriginY;
        app.ClearSounds();
        return panel;
    }
    bool RunUntilLanded() {
        return app.RunUntil([this] { return panel->phase == CQuestionHandPanel::PHASE_LANDED; },
                            100);
    }
    Row Drawn() {
        Row row;
        for (const AppHarness::Sprite& sprite : SpritesOnLayer(app, kTileLayer)) {
            row.tiles.push_back(ExtentOf(sprite));
        }
        row.bands = SpritesOnLayer(app, kBandLayer);
        std::sort(row.tiles.begin(), row.tiles.end(),
                  [](const Extent& a, const Extent& b) { return a.left < b.left; });
        return row;
    }
    int Count(int sound) const {
        return static_cast<int>(std::count(app.Sounds().begin(), app.Sounds().end(), sound));
    }

    TableHarness harness;
    AppHarness& app = harness.app;
    CQuestionHandPanel* panel = nullptr;
};

TEST_F(HandPanelRunTest, EveryHandStaysOnTheFeltWithItsTilesApart) {
    // clang-format off
    const struct { const char* what; const char* hand; const char* win; } hands[] = {
        {"closed",             "123456789m12355p",                          "3m"},
        {"one chi",            "456789m12355p chi:312s",                    "5p"},
        {"one pon",            "234m567p789s55s pon:777z",                  "5s"},
        {"one closed quad",    "456789m12355p ankan:1111z",                 "5p"},
        {"two called quads",   "456m12355p kan:1111z kan2:2222z",           "5p"},
        {"three pons",         "12355p pon:777z pon2:666z pon3:555z",       "5p"},
        {"three called quads", "12355p kan:1111z kan2:2222z kan3:3333z",    "5p"},
        {"four chis",          "55p chi:312s chi:645s chi:978s chi:423m",   "5p"},
        {"four closed quads",  "55p ankan:1111z ankan:2222z ankan:3333z ankan:4444z", "5p"},
    };
    // clang-format on
    std::vector<CQuestionHand> questions;
    for (const auto& hand : hands) questions.push_back(QuestionOf(hand.hand, hand.win, ""));
    CQuestionHand widest;
    ASSERT_EQ(widest.LoadProblemRecord(WidestProblemRecord().data()), PROBLEM_OK);
    ASSERT_EQ(widest.melds.size(), 4u);
    questions.push_back(widest);
    for (size_t q = 0; q < questions.size(); ++q) {
        SCOPED_TRACE(q < std::size(hands) ? hands[q].what : "four called quads from the file");
        Deal(questions[q]);
        ASSERT_TRUE(RunUntilLanded());
        app.RunFrames(1);
        const Row row = Drawn();
        const size_t tiles = questions[q].concealedTiles.size() + [&] {
            size_t n = 0;
            for (const CMentsu& m : questions[q].melds) n += m.typ == KANTSU ? 4 : 3;
            return n;
        }();
        ASSERT_EQ(row.tiles.size(), tiles) << "one sprite per tile";
        for (size_t i = 0; i < row.tiles.size(); ++i) {
            const Extent& tile = row.tiles[i];
            EXPECT_GE(tile.left, kFeltLeft) << i;
            EXPECT_LE(tile.right, kFeltRight) << i << ": onto the frame";
            if (i > 0) {
                EXPECT_GE(tile.left, row.tiles[i - 1].right) << i << ": tiles overlap";
            }
            // All stand on one line, inside the band.
            EXPECT_GE(tile.top, kOriginY) << i;
            EXPECT_LE(tile.bottom, kOriginY + 64) << i;
            EXPECT_GE(tile.bottom, kOriginY + 62) << i;
        }
        ASSERT_EQ(row.bands.size(), 1u);
        const AppHarness::Sprite& band = row.bands[0];
        EXPECT_EQ(band.x, kOriginX);
        EXPECT_EQ(band.y, kOriginY - 12);
        EXPECT_EQ(band.colour, 0xCC000000u);
        // As drawn: 90 high, one pixel past the last tile (W - 8, the last gap being 9).
        EXPECT_EQ(band.height, 90);
        EXPECT_EQ(band.x + band.width, row.tiles.back().right + 1);
        if (q == 0) {
            EXPECT_EQ(band.width, 682) << "48 x 13 + 58";
        }
        // The band ends one gap short of the winning tile or the last meld.
        const int bandRight = band.x + panel->rowWidth - 8;
        EXPECT_LE(bandRight, kFeltRight);
        EXPECT_GE(bandRight, row.tiles.back().right - 8);
    }
}

TEST_F(HandPanelRunTest, TheDealFliesTheTilesInTurnsThemAndSlamsTheWinningTile) {
    const CQuestionHand hand = QuestionOf("123456789m12355p", "3m", "");
    CQuestionHandPanel* dealt = Deal(hand);
    CFastPlane* back = app.App().GetImageManager().GetTile(kNoTile, 0, 0, 0);
    const int winningX = kOriginX + 633;
    std::vector<int> phases;
    std::vector<size_t> tilesDrawn;
    std::vector<int> backs;
    std::vector<int> winningY;  // -1 while the winning tile is not drawn
    for (int frame = 1; frame <= 40; ++frame) {
        ASSERT_TRUE(app.RunFrames(1));
        phases.push_back(dealt->phase);
        int faceDown = 0;
        int y = -1;
        size_t drawn = 0;
        for (const AppHarness::Sprite& sprite : SpritesOnLayer(app, kTileLayer)) {
            ++drawn;
            if (sprite.plane == back) ++faceDown;
            if (sprite.x == winningX && sprite.plane != back) y = sprite.y;
        }
        tilesDrawn.push_back(drawn);
        backs.push_back(faceDown);
        winningY.push_back(y);
    }
    // Tile i sets off in frame i + 1 and lands in frame i + 7; the fourteenth (the winning
    // tile, index 13) lands in frame 20, frame 21 finds none moving. Seven frames of pause,
    // seven face up, then the winning tile: 20 above, 10 above, landed.
    // clang-format off
    const std::vector<int> expected = {
        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // frames 1..20
        1,                                                              // 21
        1, 1, 1, 1, 1, 1, 2,                                            // 22..28
        2, 2, 2, 2, 2, 2, 3,                                            // 29..35
        3, 4, 4, 4, 4,                                                  // 36..40
    };
    // clang-format on
    EXPECT_EQ(phases, expected);
    // A tile is drawn once it is opaque, from the fifth frame of its flight: 38 pixels right
    // of its place.
    EXPECT_EQ(tilesDrawn[3], 0u);
    EXPECT_EQ(tilesDrawn[4], 1u);
    EXPECT_EQ(tilesDrawn[5], 2u);
    // Face down until the faces turn in phase 2; the winning tile shows only from phase 3.
    EXPECT_EQ(backs[26], 13) << "frame 27, still the pause";
    EXPECT_EQ(backs[27], 0) << "frame 28, faces up";
    EXPECT_EQ(tilesDrawn[33], 13u) << "frame 34: the winning tile is not drawn yet";
    EXPECT_EQ(winningY[33], -1);
    EXPECT_EQ(winningY[34], kOriginY - 20);
    EXPECT_EQ(winningY[35], kOriginY - 10);
    EXPECT_EQ(winningY[36], kOriginY);
    EXPECT_EQ(winningY[39], kOriginY);
    // Every second landing clicks (14 landings), the faces turn with 81, the winning tile
    // lands with 0.
    EXPECT_EQ(Count(kSeLanding), 7);
    EXPECT_EQ(Count(kSeFacesUp), 1);
    EXPECT_EQ(Count(kSeWinningTile), 1);
    const std::vector<int>& sounds = app.Sounds();
    ASSERT_FALSE(sounds.empty());
    EXPECT_EQ(sounds.back(), kSeWinningTile);
}

TEST_F(HandPanelRunTest, AClosedQuadShowsItsOuterTilesFaceDownInEveryPhase) {
    CQuestionHandPanel* dealt = Deal(QuestionOf("456789m12355p ankan:1111z", "5p", ""));
    CFastPlane* back = app.App().GetImageManager().GetTile(kNoTile, 0, 0, 0);
    CFastPlane* smallBack = app.App().GetImageManager().GetTile(kNoTile, 1, 0, 0);
    CFastPlane* east = app.App().GetImageManager().GetTile(MakeTile(0, KIND_EAST), 1, 0, 0);
    bool sawPhaseFour = false;
    for (int frame = 0; frame < 60 && !sawPhaseFour; ++frame) {
        ASSERT_TRUE(app.RunFrames(1));
        int faces = 0;
        int backs = 0;
        for (const AppHarness::Sprite& sprite : SpritesOnLayer(app, kTileLayer)) {
            if (sprite.plane == east) ++faces;
            if (sprite.plane == smallBack || sprite.plane == back) ++backs;
        }
        if (dealt->phase >= CQuestionHandPanel::PHASE_FACES_UP) {
            EXPECT_EQ(faces, 2) << "frame " << frame;
            EXPECT_EQ(backs, 2) << "frame " << frame;
        }
        sawPhaseFour = dealt->phase == CQuestionHandPanel::PHASE_LANDED;
    }
    EXPECT_TRUE(sawPhaseFour);
}

}  // namespace
