// The hand panel: call candidates, the swap-call table, the reach kan, the auto-sort order
// and, in the running program, a scripted hand and random input with the slot invariants
// checked every frame.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/HandPanel.h"
#include "screens/table/HandTile.h"
#include "screens/table/InfoPanel.h"
#include "screens/table/MeldView.h"
#include "tests/app/TableHarness.h"

namespace {

// Kinds of a compact hand "23m56m" as tiles of copy 1.
std::vector<int> Tiles(const std::string& text) {
    std::vector<int> tiles;
    std::vector<int> digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits.push_back(c - '0');
            continue;
        }
        const int base = c == 'm' ? 0 : c == 'p' ? 9 : c == 's' ? 18 : 27;
        for (int d : digits) tiles.push_back(MakeTile(1, base + d - 1));
        digits.clear();
    }
    return tiles;
}

std::vector<int> KindsOf(const Candidate& c) {
    std::vector<int> kinds;
    for (int t : c) kinds.push_back(KindOf(t));
    return kinds;
}

}  // namespace

TEST(HandCalls, ChiOffersTheShapesInOrder) {
    const std::vector<Candidate> got = ChiCandidates(Tiles("2356m"), MakeTile(1, 3));
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(KindsOf(got[0]), (std::vector<int>{1, 2}));
    EXPECT_EQ(KindsOf(got[1]), (std::vector<int>{2, 4}));
    EXPECT_EQ(KindsOf(got[2]), (std::vector<int>{4, 5}));
    EXPECT_TRUE(ChiCandidates(Tiles("11z"), MakeTile(1, 27)).empty()) << "honours have no chi";
    EXPECT_TRUE(ChiCandidates(Tiles("89m"), MakeTile(1, 9)).empty()) << "no chi across suits";
}

TEST(HandCalls, PonOffersEveryPairOfThree) {
    const std::vector<int> three = {MakeTile(0, 4), MakeTile(1, 4), MakeTile(2, 4)};
    EXPECT_EQ(PonCandidates(three, MakeTile(3, 4)).size(), 3u);
    EXPECT_EQ(PonCandidates({MakeTile(1, 4), MakeTile(2, 4)}, MakeTile(3, 4)).size(), 1u);
    EXPECT_TRUE(PonCandidates({MakeTile(1, 4)}, MakeTile(3, 4)).empty());
}

// clang-format off
struct SwapRow { const char* call; int offered; bool chi; std::vector<int> banned; };
const SwapRow kSwapRows[] = {
    {"45m", 2, true, {2, 5}},     // 3m with 4-5m: neither 3m nor 6m
    {"56m", 6, true, {6, 3}},     // 7m with 5-6m: neither 7m nor 4m
    {"24m", 2, true, {2}},        // 3m in the middle: only 3m
    {"78m", 5, true, {5, 8}},     // 6m low with 7-8m: 6m and 9m
    {"89m", 6, true, {6}},        // 7m low with 8-9m: no tile three above
    {"12p", 11, true, {11}},      // 3p high with 1-2p: 0 is below the limit
    {"55m", 4, false, {4}},       // pon
};
// clang-format on

TEST(HandCalls, SwapCallTable) {
    for (const SwapRow& row : kSwapRows) {
        const HandKindSet got = SwapCallKinds(MakeTile(1, row.offered), Tiles(row.call), row.chi);
        HandKindSet want;
        for (int k : row.banned) want.set(k);
        EXPECT_EQ(got, want) << row.call << " " << row.offered;
    }
}

TEST(HandChecks, ReachKanOnlyWhenTheWaitsStay) {
    auto counts = [](const std::string& text) {
        std::array<int, kTileKindCount> c{};
        for (int t : Tiles(text)) ++c[KindOf(t)];
        return c;
    };
    // 111m 456p 789s 22z + 3m3m? The three 1m are a set of their own: kan allowed.
    EXPECT_TRUE(ReachKanKinds(counts("111m456p789s22z55s"), 0).test(0));
    // 111m23m: 1m may be the pair of the 1-4m wait reading: no kan.
    EXPECT_FALSE(ReachKanKinds(counts("11123m456p789s55s"), 0).test(0));
}

TEST(HandOrdering, SuitOrderFollowsWhereTheSuitsStand) {
    EXPECT_EQ(ChooseSuitOrder(Tiles("123s456p789m1z")), 1) << "bamboos, circles, characters";
    EXPECT_EQ(ChooseSuitOrder(Tiles("123m456p789s1z")), 0);
    EXPECT_LT(SortKeyOf(18, 1), SortKeyOf(9, 1));
    EXPECT_GT(SortKeyOf(27, 0), SortKeyOf(26, 0)) << "honours follow the suits";
}

class HandPanelRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        CTableState& table = GlobalTableState();
        table.mode = 0;
        table.rp_ld = 5;
        table.rp_ls = 5;
        info = harness.Attach(new CInfoPanel(false, &phase, &rolling, dice, true));
    }

    CHandPanel* NewPanel(const std::string& hand, int mode) {
        panel = harness.Attach(new CHandPanel(info, &turn, mode));
        for (int t : Tiles(hand)) panel->DealTile(t);
        panel->autoSort = 0;
        panel->SetLocked(false);
        return panel;
    }

    bool RunChecked(int frames) {
        for (int i = 0; i < frames; ++i) {
            if (!app.RunFrames(1)) return false;
            EXPECT_TRUE(panel->CheckInvariants()) << "frame " << i;
            if (!panel->CheckInvariants()) return false;
        }
        return true;
    }

    TableHarness harness;
    AppHarness& app = harness.app;
    int32_t phase = 0;
    uint8_t rolling = 0;
    int32_t dice[2] = {1, 1};
    uint8_t turn = 0;
    CInfoPanel* info = nullptr;
    CHandPanel* panel = nullptr;
};

TEST_F(HandPanelRunTest, ADoraOnlyHandIsNotOfferedTsumo) {
    // An open pon of 1m, then 234p 678s 789m 9s and a drawn 9s: complete, no yaku but dora.
    NewPanel("234p678s789m9s", 1);
    panel->AddMeld(CMentsu(MakeTile(1, 0), MakeTile(2, 0), MakeTile(3, 0), 2));
    panel->AddIndicator(true, MakeTile(2, 9));  // 1p: 2p is dora
    panel->firstTurn = 0;                       // a call was made: no first-turn win
    panel->OnOwnDraw(MakeTile(2, 26), true, false, false, false);
    EXPECT_TRUE(panel->handResult.yaku != 0) << "the dora are counted";
    EXPECT_EQ(panel->menuCount, 0) << "dora alone make no win";
    // The same hand closed (menzen tsumo) is offered the win.
    NewPanel("234p678s789m111m9s", 1);
    panel->firstTurn = 0;
    panel->OnOwnDraw(MakeTile(2, 26), true, false, false, false);
    ASSERT_GT(panel->menuCount, 0);
    EXPECT_EQ(panel->menu[panel->menuSel], HAND_TSUMO);
}

TEST_F(HandPanelRunTest, DealCallReachTsumo) {
    NewPanel("345m456p23s5566z1z", 1);
    ASSERT_TRUE(RunChecked(3));
    // A pon offer of 5z: the menu ends with cancel and the highlight starts on it.
    panel->OnCallOffer(MakeTile(3, 31), 2, (1 << HAND_PON) | (1 << HAND_CANCEL));
    EXPECT_EQ(panel->state, CHandPanel::STATE_MENU);
    EXPECT_EQ(panel->menuSel, 1);
    app.Tap(DIK_UP);
    EXPECT_EQ(panel->menuSel, 0);
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(RunChecked(30));
    ASSERT_EQ(panel->melds.size(), 1u);
    EXPECT_EQ(panel->melds[0].typ, KOUTSU);
    EXPECT_EQ(panel->tileCount, 11);
    EXPECT_EQ(panel->state, CHandPanel::STATE_HAND);
    // The called kind may not be discarded next.
    for (int slot = 0; slot < panel->tileCount; ++slot) {
        if (KindOf(panel->tiles[slot]->tile) == 31) {
            EXPECT_EQ(panel->disabled[slot], 1);
        }
    }
    turn = 1;
    app.Tap(DIK_RIGHT);
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(RunChecked(20));
    EXPECT_EQ(panel->tileCount, 10);
    EXPECT_EQ(turn, 0);
}

TEST_F(HandPanelRunTest, RandomInputKeepsTheSlotsSound) {
    NewPanel("1234567m123p99s1z", 1);
    platform::Srand(7);
    const int keys[] = {DIK_LEFT, DIK_RIGHT,    DIK_A,      DIK_S,      DIK_1,  DIK_5,   DIK_Q,
                        DIK_E,    DIK_LCONTROL, DIK_LSHIFT, DIK_RETURN, DIK_UP, DIK_DOWN};
    int frame = 0;
    int draws = 0;
    while (frame < 10000) {
        const int r = platform::Rand() % 10;
        if (r < 4) {
            app.MoveMouse(platform::Rand() % 1024, 560 + platform::Rand() % 208);
        } else if (r < 6) {
            app.MouseButton(platform::Rand() % 2 == 0);
        } else {
            const int key = keys[platform::Rand() % 13];
            if (platform::Rand() % 2 == 0)
                app.KeyDown(key);
            else
                app.KeyUp(key);
        }
        if (turn == 0 && panel->tileCount == 13 && platform::Rand() % 8 == 0) {
            panel->OnOwnDraw(MakeTile(2, draws++ % 27), true, false, false, false);
            turn = 1;
        }
        if (panel->tileCount < 13 && turn == 0) panel->DealTile(MakeTile(3, 30));
        const int step = 1 + platform::Rand() % 4;
        ASSERT_TRUE(RunChecked(step));
        frame += step;
    }
    for (int key : keys) app.KeyUp(key);
    app.MouseButton(false);
}

TEST_F(HandPanelRunTest, ScansOverADisabledHandFindNoSlotAndRefuseMinusOne) {
    NewPanel("1234567m123p99s1z", 1);
    panel->OnOwnDraw(MakeTile(2, 5), true, false, false, false);
    turn = 1;
    ASSERT_TRUE(RunChecked(2));
    ASSERT_EQ(panel->tileCount, 14);
    for (int slot = 0; slot < panel->tileCount; ++slot) panel->disabled[slot] = 1;
    panel->selected = 0;
    panel->selectedTile = nullptr;
    EXPECT_EQ(panel->ChooseAutoDiscard(), -1) << "no enabled tile to throw";
    // The arrow scan once went round for ever when every tile was disabled.
    app.Tap(DIK_LEFT);
    EXPECT_TRUE(panel->CheckInvariants());
    EXPECT_EQ(panel->selectedTile, nullptr);
    // A requested discard the hand does not hold is refused; a held one goes.
    NewPanel("1234567m123p99s1z", 2);
    panel->state = CHandPanel::STATE_DRIVEN;
    ASSERT_TRUE(RunChecked(1));
    panel->RequestDiscard(MakeTile(0, 27));
    ASSERT_TRUE(RunChecked(2));
    EXPECT_EQ(panel->tileCount, 13);
    panel->RequestDiscard(MakeTile(1, 27));
    ASSERT_TRUE(RunChecked(2));
    EXPECT_EQ(panel->tileCount, 12);
    EXPECT_EQ(panel->FindSlotOfTileValue(MakeTile(1, 27)), -1);
}

// Scan codes as SDL counts them (USB usage numbers): the keys right of 0 and of P.
constexpr int kScanP = 19;
constexpr int kScanMinus = 45;
constexpr int kScanEquals = 46;
constexpr int kScanLeftBracket = 47;
constexpr int kScanRightBracket = 48;
constexpr int kScanYen = 137;

TEST_F(HandPanelRunTest, TheRowKeysReachTheirPlacesOnJapaneseAndUsLayouts) {
    // Each key as its layout sends it: where it sits and what it types. A number-row key
    // selects the tile at its place; an insert-row key moves the tile selected with 1 (place 0)
    // to just after its place.
    // clang-format off
    struct Row { const char* layout; int scancode; int keycode; int selects; int movesTo; };
    const Row rows[] = {
        {"jp", kScanMinus,        '-',  10, -1},
        {"jp", kScanEquals,       '^',  11, -1},  // ^ once selected nothing
        {"jp", kScanYen,          '\\', 12, -1},
        {"jp", kScanP,            'p',  -1,  9},
        {"jp", kScanLeftBracket,  '@',  -1, 10},  // @ once inserted after place 11
        {"jp", kScanRightBracket, '[',  -1, 11},  // [ was once ignored
        {"us", kScanMinus,        '-',  10, -1},
        {"us", kScanEquals,       '=',  -1, -1},
        {"us", kScanP,            'p',  -1,  9},
        {"us", kScanLeftBracket,  '[',  -1, 11},
        {"us", kScanRightBracket, ']',  -1, -1},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.layout) + " key " + std::to_string(row.scancode));
        NewPanel("1234567m123p99s1z", 1);
        panel->OnOwnDraw(MakeTile(2, 5), true, false, false, false);
        ASSERT_TRUE(RunChecked(30));
        ASSERT_EQ(panel->tileCount, 14);
        if (row.movesTo < 0) {
            const CHandTile* before = panel->selectedTile;
            std::vector<int> places;
            for (int slot = 0; slot < panel->tileCount; ++slot)
                places.push_back(panel->tiles[slot]->position);
            app.TapAsSent(row.scancode, row.keycode);
            ASSERT_TRUE(RunChecked(30));
            if (row.selects < 0) {
                EXPECT_EQ(panel->selectedTile, before) << "the key has no place";
                for (int slot = 0; slot < panel->tileCount; ++slot)
                    EXPECT_EQ(panel->tiles[slot]->position, places[static_cast<size_t>(slot)]);
            } else {
                ASSERT_NE(panel->selectedTile, nullptr);
                EXPECT_EQ(panel->selectedTile->position, row.selects);
            }
            continue;
        }
        app.Tap(DIK_1);
        ASSERT_NE(panel->selectedTile, nullptr);
        ASSERT_EQ(panel->selectedTile->position, 0);
        const CHandTile* moved = panel->selectedTile;
        app.TapAsSent(row.scancode, row.keycode);
        ASSERT_TRUE(RunChecked(30));
        EXPECT_EQ(moved->position, row.movesTo);
    }
}

TEST_F(HandPanelRunTest, AMeldIsPlacedByItsOwnKindNotTheLastCall) {
    // clang-format off
    struct Row { int staleCall; int meldKind; int shift; };
    const Row rows[] = {
        {KANTSU,  KOUTSU, 0},                      // a kan call left behind moved a pon
        {KOUTSU,  KANTSU, CMeldView::kTileWidth},  // a kan laid after a pon call
        {KANTSU,  KANTSU, CMeldView::kTileWidth},
    };
    // clang-format on
    for (const Row& row : rows) {
        NewPanel("1234567m", 1);
        panel->callKind = row.staleCall;
        const int k = MakeTile(0, 31);
        panel->AddMeld(row.meldKind == KANTSU
                           ? CMentsu(k, MakeTile(1, 31), MakeTile(2, 31), MakeTile(3, 31), 2)
                           : CMentsu(k, MakeTile(1, 31), MakeTile(2, 31), 2));
        ASSERT_EQ(panel->melds.back().typ, row.meldKind);
        ASSERT_EQ(panel->meldViews.size(), 1u);
        EXPECT_EQ(panel->meldViews[0]->x, panel->panelX + 552 + row.shift)
            << row.staleCall << " " << row.meldKind;
        panel->Kill();
        ASSERT_TRUE(app.RunFrames(1));
    }
}
