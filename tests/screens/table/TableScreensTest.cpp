// The table pieces in the running program: info panel, balloons, dialogs, in-game menu,
// seat-value task, hand panel, through scripted input and the recorded sprites and sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/SceneId.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "data/RecordCodec.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/Balloon.h"
#include "screens/table/FarewellDialog.h"
#include "screens/table/HandPanel.h"
#include "screens/table/HandTile.h"
#include "screens/table/InGameMenu.h"
#include "screens/table/InfoPanel.h"
#include "screens/table/ResumeWaitDialog.h"
#include "screens/table/SeatValueTask.h"
#include "screens/table/TableCommon.h"
#include "sound/SeList.h"
#include "tests/app/TableHarness.h"

namespace {

// True when the number is anywhere in the recorded sounds.
bool Played(const std::vector<int>& sounds, int number) {
    return std::find(sounds.begin(), sounds.end(), number) != sounds.end();
}

class TableScreensTest : public ::testing::Test {
protected:
    void SetUp() override {
        CTableState& table = GlobalTableState();
        table.mode = 0;
        for (int seat = 0; seat < 4; ++seat) {
            table.stats[seat].sex = 1;
            table.stats[seat].level = 1;
        }
        // The round text test expects the first East hand, with honba set per check.
        table.referee.roundWind = KIND_EAST;
        table.referee.handNumber = 0;
        table.referee.honba = 0;
    }
    TableHarness harness;
    AppHarness& app = harness.app;
};

}  // namespace

// clang-format off
struct PlacingRow { int firstDealer; int32_t scores[4]; const char* placing; };
const PlacingRow kPlacings[] = {
    {0, {250, 250, 300, 200}, "２着"},  // position 1 met after 0 with an equal score is not ahead
    {1, {250, 250, 300, 200}, "３着"},  // met before 0, it is ahead
    {-1, {250, 250, 300, 200}, "２着"}, // a hidden marker once indexed -1: counts from position 0
    {0, {300, 100, 100, 100}, "トップ"},
    {2, {100, 200, 300, 400}, "ラス"},
};
// clang-format on

TEST_F(TableScreensTest, InfoPanelPlacesTiesByTheFirstDealerAndShowsItsTexts) {
    int32_t phase = 0;
    uint8_t rolling = 0;
    int32_t dice[2] = {3, 4};
    CInfoPanel* panel = harness.Attach(new CInfoPanel(false, &phase, &rolling, dice, true));
    for (const PlacingRow& row : kPlacings) {
        panel->SetFirstDealerMarker(row.firstDealer);
        // Setting the scores makes plane 0 show the own placing. Ties are broken by the first
        // dealer given just before.
        panel->SetSeatScores(row.scores);
        EXPECT_EQ(panel->GetDeltaPlane(0)->GetFont().GetText(), SjisText(row.placing))
            << row.firstDealer;
    }
    panel->SetSeatScores(kPlacings[0].scores);
    // Planes 1 to 3 show each position's score less position 0's: 250 → ±0, 300 → +50, 200 → -50.
    EXPECT_EQ(panel->GetDeltaPlane(1)->GetFont().GetText(), SjisText("±0点"));
    EXPECT_EQ(panel->GetDeltaPlane(2)->GetFont().GetText(), SjisText("＋50点"));
    EXPECT_EQ(panel->GetDeltaPlane(3)->GetFont().GetText(), SjisText("－50点"));
    panel->ShowInputHint(5);
    EXPECT_TRUE(panel->IsMessageShown());
    // The input hint shows the message box with no text of its own.
    EXPECT_EQ(panel->GetMessageText(), "");
    panel->ShowMessage(false, "x");
    EXPECT_EQ(panel->GetMessageText(), "") << "hiding keeps the text";
    GlobalTableState().referee.honba = 12;
    panel->UpdateRoundText();
    // Twelve honba is written with plain digits; zero below is written with a full-width digit.
    EXPECT_EQ(panel->GetRoundTextPlane()->GetFont().GetText(), SjisText("東一局\n12本場"));
    GlobalTableState().referee.honba = 0;
    panel->UpdateRoundText();
    EXPECT_EQ(panel->GetRoundTextPlane()->GetFont().GetText(), SjisText("東一局\n０本場"));
    // Position 2 gets the RON plate and position 3 the DEALT_IN plate.
    panel->ShowNextHandHint(2, 3);
    EXPECT_EQ(panel->GetPlate(2), CInfoPanel::PLATE_RON);
    EXPECT_EQ(panel->GetPlate(3), CInfoPanel::PLATE_DEALT_IN);
    ASSERT_TRUE(app.RunFrames(2));
    // The plates are drawn turned to their positions.
    int plates = 0;
    for (const AppHarness::Sprite& s : app.Sprites()) {
        // Exactly one sprite of image 39 frame 1 is drawn, turned two quarter turns.
        if (s.plane == app.App().GetImageManager().Get(39, 1, 0)) {
            EXPECT_EQ(s.angle, 2 * kQuarterTurn);
            ++plates;
        }
    }
    EXPECT_EQ(plates, 1);
    app.DumpFrame("info_panel.png");
}

TEST_F(TableScreensTest, InfoPanelDrawsFlagsMedalsSticksAndDiceForEverySeat) {
    CTableState& table = GlobalTableState();
    // 5 and 9 flags show as that many plain icons, in two rows for 9. 10 and 100 each show a
    // single higher-tier icon.
    const int flags[4] = {5, 9, 10, 100};
    const int medals[4] = {3, 4, 0, 1};
    for (int seat = 0; seat < 4; ++seat) {
        table.stats[seat].flags = flags[seat];
        table.stats[seat].medals = medals[seat];
        table.stats[seat].name = "CPU";
    }
    int32_t phase = 0;
    uint8_t rolling = 0;
    int32_t dice[2] = {2, 5};
    CInfoPanel* panel = harness.Attach(new CInfoPanel(false, &phase, &rolling, dice, true));
    panel->RefreshSeats();
    panel->SetStickCount(9);
    ASSERT_TRUE(app.RunFrames(2));
    CImageManager& images = app.App().GetImageManager();
    // Flags: 5 and 9 icons (two rows), one tier-1 and one tier-5 icon; per position angle.
    int flagIcons[4] = {};
    // The renderer keeps a turned sprite's angle negated.
    auto position = [](int angle) { return ((1024 - angle) & 1023) / kQuarterTurn; };
    int medalIcons = 0;
    int sticks = 0;
    for (const AppHarness::Sprite& s : app.Sprites()) {
        if (s.plane == images.Get(43, 0, 0)) ++flagIcons[position(s.angle)];
        if (s.plane == images.Get(43, 1, 0)) ++flagIcons[position(s.angle)];
        if (s.plane == images.Get(43, 5, 0)) ++flagIcons[position(s.angle)];
        if (s.plane == images.Get(19, 0, 0) || s.plane == images.Get(19, 1, 0)) ++medalIcons;
        if (s.plane == images.Get(26, 0, 0)) ++sticks;
    }
    EXPECT_EQ(flagIcons[0], 5);
    EXPECT_EQ(flagIcons[1], 9);
    EXPECT_EQ(flagIcons[2], 1);
    EXPECT_EQ(flagIcons[3], 1);
    EXPECT_EQ(medalIcons, 3 + 1 + 0 + 1);
    EXPECT_EQ(sticks, 9);
    // The last argument is the die's value: dice {2, 5} give frames 2 and 5.
    EXPECT_EQ(harness.CountSprites(images.Get(24, 0, 2)), 1) << "die 0 shows its face";
    EXPECT_EQ(harness.CountSprites(images.Get(24, 1, 5)), 1);
    panel->SetStickCount(10);
    ASSERT_TRUE(app.RunFrames(1));
    // A count of 10 sticks shows one stick icon, not ten.
    EXPECT_EQ(harness.CountSprites(images.Get(26, 0, 0)), 1);
    app.DumpFrame("info_panel_seats.png");
}

TEST_F(TableScreensTest, BalloonsReplaceInTheirSlotAndSpeakWithTheSeatsVoice) {
    EXPECT_EQ(BalloonVoiceEffect(0, 0, true), 6);
    EXPECT_EQ(BalloonVoiceEffect(0, 0, false), 24);
    EXPECT_EQ(BalloonVoiceEffect(5, 2, false), 41);
    // A first argument of 6 gives no voice (-1).
    EXPECT_EQ(BalloonVoiceEffect(6, 0, true), -1);
    // Every voice the balloons play is in the effect list with a sound of its own.
    CSeList* list = app.App().GetSeList();
    for (int n : {6, 23, 24, 41, 98, 99, 104, 105, 106, 115}) {
        // None of these numbers may map to CNullSound, which is what GetSound returns for a number
        // the list has no sound for.
        EXPECT_FALSE(dynamic_cast<CNullSound*>(list->GetSound(n).Get()) != nullptr) << n;
    }
    int32_t phase = 0;
    uint8_t rolling = 0;
    int32_t dice[2] = {1, 1};
    GlobalTableState().stats[1].sex = 2;
    CInfoPanel* panel = harness.Attach(new CInfoPanel(false, &phase, &rolling, dice, false));
    panel->ShowSeatBalloon(1, 1, 0);
    // Seat 1 is set to sex 2, so this balloon's voice is sound 27.
    EXPECT_TRUE(Played(app.Sounds(), 3 * 1 + 6 + 0 + 18));
    CBalloonSlot* slot = panel->GetBalloonSlot(1);
    CSpeechBalloon* first = slot->balloon;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(app.RunFrames(10));
    // A new balloon replaces the one in the slot rather than queuing. Kind 9 uses the large
    // balloon and stays for 60 frames, after which the slot is empty.
    panel->ShowSeatBalloon(1, 9, 0);
    EXPECT_NE(slot->balloon, first);
    EXPECT_EQ(slot->balloon->kind, 2) << "the greeting always uses the large balloon";
    EXPECT_EQ(slot->countdown, 60);
    ASSERT_TRUE(app.RunFrames(60));
    EXPECT_EQ(slot->balloon, nullptr);
    // Position 0 with a pull sits 24 pixels nearer the centre than the other positions.
    CSpeechBalloon bottom("x", 0, 1, 75, 56);
    CSpeechBalloon right("x", 1, 1, 75, 56);
    // Both balloons are built with the same size; the sum places the bottom balloon's distance
    // from the centre 24 pixels short of the right one's.
    EXPECT_EQ(kTableCentre + 24 + (bottom.y - kTableCentre), right.x);
}

TEST_F(TableScreensTest, DialogsAndMenuTakeKeysAsClicks) {
    int32_t slot = 5;
    uint8_t closed = 0;
    harness.Attach(new CFarewellDialog(&slot, &closed));
    EXPECT_TRUE(Played(app.Sounds(), 98));
    app.Tap(DIK_RETURN);
    // Enter acts as the dialog's click: it sets the closed flag and clears the slot value from 5
    // to 0.
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(slot, 0);

    CInGameMenu* menu = harness.Attach(new CInGameMenu(false));
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_NE(menu->buttons[2]->GetWidth(), 0) << "the option toggle has its pictures";
    int expected[] = {1, 2, 1};
    for (int e : expected) {
        app.Tap(DIK_F7);
        // F7 toggles state[3] between 1 and 2.
        EXPECT_EQ(menu->state[3], e);
    }
    app.Tap(DIK_F8);
    EXPECT_EQ(menu->state[3], 0);
    // F8 and F7 exclude each other: each sets its own entry and clears the other's.
    EXPECT_EQ(menu->state[4], 1);
    app.Tap(DIK_F7);
    EXPECT_EQ(menu->state[3], 1);
    EXPECT_EQ(menu->state[4], 0);
    app.Tap(DIK_F5);
    EXPECT_EQ(menu->state[2], 1);
    // F5 sets state[2] and plays sound 104; the short menu below must not play it.
    EXPECT_TRUE(Played(app.Sounds(), 104));
    menu->Kill();

    CResumeWaitMenuDialog* notice = harness.Attach(new CResumeWaitMenuDialog);
    EXPECT_TRUE(Played(app.Sounds(), 99));
    ASSERT_TRUE(app.RunFrames(1));
    app.DumpFrame("resume_menu.png");
    app.ClearSounds();
    for (int key : {DIK_F5, DIK_F7, DIK_F8, DIK_F9}) app.Tap(key);
    EXPECT_FALSE(Played(app.Sounds(), 104)) << "the short menu has no option entries";
    notice->Kill();
    ASSERT_TRUE(app.RunFrames(1));

    harness.Attach(new CResumeWaitDialog);
    app.Tap(DIK_ESCAPE);
    // Escape on the resume wait dialog sends the scene to QUIT.
    EXPECT_EQ(app.Scene(), SceneId::QUIT);
}

TEST_F(TableScreensTest, SeatValueTaskQueuesOneRequestAndCopiesPendingValues) {
    std::string before;
    {
        CLockedOwningPtr<CGameData> data = app.App().GetGameData();
        data->recordText.clear();
    }
    // The first task queues one request of kind 14 into the record text.
    harness.Attach(new CSeatValueTask);
    {
        CLockedOwningPtr<CGameData> data = app.App().GetGameData();
        before = data->recordText;
        int kind = 0, a = 0, key = 0, c = 0, d = 0;
        RecordCodec::DecodeEventHeader(before.c_str(), static_cast<unsigned>(before.size()), &kind,
                                       &a, &key, &c, &d);
        EXPECT_EQ(kind, 14);
        EXPECT_EQ(c, kEventMessageConstant);
    }
    harness.Attach(new CSeatValueTask);
    ASSERT_TRUE(app.RunFrames(1));
    {
        CLockedOwningPtr<CGameData> data = app.App().GetGameData();
        // A second task finds the request still waiting and adds nothing.
        EXPECT_EQ(data->recordText, before) << "a waiting request is left alone";
        data->seatValuesPending = 1;
        data->seatValues[1] = {7, 8, 9, 10};
    }
    ASSERT_TRUE(app.RunFrames(1));
    // The pending values are copied to the seats: seat 2 takes 9, the third entry of
    // seatValues[1].
    EXPECT_EQ(GlobalTableState().stats[2].thinkTime, 9);
}

TEST(TableEventMessage, ARefusedMessageAppendsNothing) {
    std::string text = "kept";
    EXPECT_FALSE(AppendEventMessage(text, 86, 1, nullptr, nullptr,
                                    std::string(RecordCodec::kMaxTextLength + 1, 'x')));
    EXPECT_EQ(text, "kept");
    EXPECT_TRUE(AppendEventMessage(text, 86, 1, nullptr, nullptr));
    EXPECT_GT(text.size(), 4u);
}
