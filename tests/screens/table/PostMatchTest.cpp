// The post-match screen in the running program on the harness's clock: both paths, the
// choices and the paying countdown against a model of it, too few points, the count running
// out, the refresh limit, the transition log; the experience rows, the level-up banner and the
// seat decision labels.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/Button.h"
#include "app/ButtonGroup.h"
#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "data/RecordCodec.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/BoxedLabel.h"
#include "screens/table/CountBadge.h"
#include "screens/table/ExperienceRow.h"
#include "screens/table/InfoPanel.h"
#include "screens/table/PlayerCard.h"
#include "screens/table/PostMatchScreen.h"
#include "screens/table/TableCommon.h"
#include "tests/app/TableHarness.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

// Counts a sound as played if its number appears anywhere in the harness's list; order and repeats
// do not matter.
bool Played(const std::vector<int>& sounds, int number) {
    return std::find(sounds.begin(), sounds.end(), number) != sounds.end();
}

// The messages of an event text.
std::vector<std::string> Messages(const std::string& text) {
    std::vector<std::string> found;
    // An empty text starts at nullptr, so the loop never runs and no message is returned.
    const char* at = text.empty() ? nullptr : text.c_str();
    while (at != nullptr && *at != '\0') {
        // NextEventMessage gives the start of the following message, or nullptr after the last
        // one. Each entry is therefore the bytes from one start to the next, and the last entry
        // runs to the end of the text.
        const char* next = RecordCodec::NextEventMessage(at);
        found.emplace_back(at, next != nullptr ? next : text.c_str() + text.size());
        at = next;
    }
    return found;
}

// kAnyX is only a marker for TextAt to skip the x test. A sprite really placed at x -1 cannot be
// asked for by its x.
constexpr int kAnyX = -1;

// The text of a text sprite queued at a place (x kAnyX: any) and layer, empty when there is
// none.
std::string TextAt(AppHarness& app, int x, int y, int layer) {
    // The first queued sprite at the place whose plane is a CTextFastPlane wins. Other planes at
    // the same place, such as a box behind the text, are skipped rather than ending the search.
    for (const AppHarness::Sprite& s : app.Sprites()) {
        if ((x != kAnyX && s.x != x) || s.y != y || s.layer != layer) continue;
        if (auto* text = dynamic_cast<CTextFastPlane*>(s.plane)) return text->GetFont().GetText();
    }
    return std::string();
}

// Centre of a choice button.
struct Point {
    int x;
    int y;
};
Point Centre(const CButton* button) {
    // Integer halves: an odd width or height puts the point on the pixel just left of or above the
    // true centre. That is still inside the button.
    return {button->GetX() + button->GetWidth() / 2, button->GetY() + button->GetHeight() / 2};
}

class PostMatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test starts from default switches and with no points request remembered. A request
        // left over from an earlier test would otherwise change how many messages the offer sends.
        TableFlags() = TableSwitches();
        PointsRequests().lastSent.reset();
        CTableState& table = GlobalTableState();
        table.mode = 0;
        table.rp_bk = 1;
        // 15 is the total the count badge shows and the number of one-second steps the timeout row
        // needs.
        table.rp_ll = 15;
        table.rp_py = 100;
        const char* const names[4] = {"あなた", "下家", "対面", "上家"};
        for (int seat = 0; seat < 4; ++seat) {
            CSeatStats& stats = table.stats[seat];
            stats.name = SjisText(names[seat]);
            stats.placing = seat;
            // Each seat's gain is 30 plus its seat number. The rows test uses this to tell which
            // seat a row stands for.
            stats.expGained = 30 + seat;
            stats.level = stats.levelAfter = 4;
            stats.expAfter = 10;
            stats.expNeeded = 56;
            stats.winStreak = stats.winStreak2 = 0;
            stats.sex = 1;
        }
        // The panel reads phase, rolling and dice through pointers. These are fixture fields so
        // that they live as long as every screen built on the panel.
        info = harness.Attach(new CInfoPanel(false, &phase, &rolling, dice, true));
    }
    // The transition log test turns transitionLog on. Restoring the switches keeps it from
    // carrying into later tests.
    void TearDown() override { TableFlags() = TableSwitches(); }

    // Seat 0 (the player) takes the placing, the others follow in seat order.
    static void PlacePlayer(int placing) {
        CTableState& table = GlobalTableState();
        // Example: PlacePlayer(1) gives seats 0..3 the placings 1, 2, 3, 0, so seat 3 wins.
        for (int seat = 0; seat < 4; ++seat) table.stats[seat].placing = (placing + seat) % 4;
    }
    void SetBalance(int balance, int cost) {
        // The screen reads the balance and the cost from this game data, both on opening and while
        // it is shown. Changing them later is how the tests feed a new balance.
        CLockedOwningPtr<CGameData> data = app.App().GetGameData();
        data->pointBalance = balance;
        data->continueCost = cost;
    }
    CPostMatchScreen* Open(bool substitute) {
        // Tests that loop over rows call Open again. The old screen is killed and a frame is run
        // so it is gone before the new one is attached.
        if (screen != nullptr) {
            screen->Kill();
            EXPECT_TRUE(app.RunFrames(1));
        }
        screen = harness.Attach(new CPostMatchScreen(info, substitute));
        return screen;
    }
    // Runs the normal path up to the choices: 3 s of the winner, 2 s of the rows. (A frame
    // after the clock was moved on reads it as it was left: no frame time is added.)
    void RunToChoices() {
        ASSERT_TRUE(app.RunFrames(1));
        ASSERT_EQ(screen->GetState(), CPostMatchScreen::STATE_WINNER);
        // 3001 ms is just past the 3 s of the winner view. The state changes on the next frame,
        // not on the clock move itself.
        app.Clock().Advance(3001);
        ASSERT_TRUE(app.RunFrames(1));
        ASSERT_EQ(screen->GetState(), CPostMatchScreen::STATE_ROWS);
        app.Clock().Advance(2001);
        // Two frames are run after the rows' 2 s before the choices state is checked.
        ASSERT_TRUE(app.RunFrames(2));
        ASSERT_EQ(screen->GetState(), CPostMatchScreen::STATE_DECIDE);
    }
    // The mouse comes to the button and moves on it, then clicks it: a button that takes the
    // focus ignores the mouse until it has moved from where it was.
    void ClickChoice(int choice) {
        PressChoice(choice);
        // PressChoice leaves the button down. This extra frame lets the release be seen, which
        // completes the click.
        ASSERT_TRUE(app.RunFrames(1));
    }
    // The button goes down in one frame; it comes up with the next.
    void PressChoice(int choice) {
        const Point at = Centre(screen->GetChoiceButton(choice));
        // Starting 200 pixels to the right, off the button, means the next two moves are real
        // movement over it. Without that, a focused button would not react to the mouse.
        app.MoveMouse(at.x + 200, at.y);
        ASSERT_TRUE(app.RunFrames(1));
        app.MoveMouse(at.x, at.y);
        ASSERT_TRUE(app.RunFrames(1));
        // A small move that stays within the button; it sets up a move made while the mouse is
        // already on it before the press.
        app.MoveMouse(at.x + 8, at.y + 2);
        ASSERT_TRUE(app.RunFrames(1));
        app.MouseButton(true);
        ASSERT_TRUE(app.RunFrames(1));
        // The release is not run here. Callers either run the next frame themselves or count on
        // the frames that follow.
        app.MouseButton(false);
    }
    // Returns a copy of the recorded event text, so the messages can be split after the data is
    // let go.
    std::string RecordText() { return app.App().GetGameData()->recordText; }

    TableHarness harness;
    AppHarness& app = harness.app;
    int32_t phase = 0;
    uint8_t rolling = 0;
    // Both dice are 1; the post-match tests do not look at the dice.
    int32_t dice[2] = {1, 1};
    CInfoPanel* info = nullptr;
    CPostMatchScreen* screen = nullptr;
};

TEST_F(PostMatchTest, TheNormalPathShowsTheWinnerThenTheRowsThenTheChoices) {
    CTableState& table = GlobalTableState();
    // Seat 2 gets a streak too, but it comes third. Only the winner's streak should appear on the
    // winner view.
    table.stats[2].winStreak = 2;
    PlacePlayer(1);  // seat 3 wins
    table.stats[3].winStreak = 2;
    SetBalance(1234, 80);
    Open(false);
    EXPECT_EQ(screen->GetOwnPlacing(), 1);
    EXPECT_EQ(screen->SeatByPlacing(0), 3);
    // With PlacePlayer(1), seat 2 has placing 3; SeatByPlacing and PlacingBySeat are inverse maps
    // of the same table.
    EXPECT_EQ(screen->PlacingBySeat(2), 3);
    ASSERT_TRUE(app.RunFrames(1));
    // Sound 109 comes with the winner view; the substitute path checks that it is not played
    // there.
    EXPECT_TRUE(Played(app.Sounds(), 109));
    EXPECT_EQ(TextAt(app, 80, 80, 800), SjisText("優勝"));
    // The x centres the winner's name in a 768-pixel width: (768 - 144) / 2 = 312. That allows 36
    // pixels for each of the four bytes of the name.
    EXPECT_EQ(TextAt(app, (768 - 36 * 4) / 2, 180, 800), SjisText("上家"));
    const std::string streak = SjisText("★2連勝達成！★");
    // The streak banner is centred the same way, at 12 pixels per byte of its text.
    EXPECT_EQ(TextAt(app, (768 - 12 * static_cast<int>(streak.size())) / 2, 152, 800), streak);
    EXPECT_EQ(TextAt(app, 60, 352, 800),
              SjisText("１位 上家\n２位 あなた\n３位 下家\n４位 対面\n"));
    // After 2800 ms the winner view still shows; after 200 ms more, 3000 in all, the rows take
    // over. So the switch comes at 3 s exactly.
    app.Clock().Advance(2800);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(screen->GetState(), CPostMatchScreen::STATE_WINNER);
    app.Clock().Advance(200);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(screen->GetState(), CPostMatchScreen::STATE_ROWS);
    for (int placing = 0; placing < 4; ++placing) {
        ASSERT_NE(screen->GetRow(placing), nullptr);
        // Each row counts toward its seat's gain: the row for placing p aims at 30 plus the seat
        // that took p.
        EXPECT_EQ(screen->GetRow(placing)->GetTarget(), 30 + screen->SeatByPlacing(placing));
    }
    app.Clock().Advance(2001);
    ASSERT_TRUE(app.RunFrames(2));
    EXPECT_EQ(screen->GetState(), CPostMatchScreen::STATE_DECIDE);
    ASSERT_NE(screen->GetChoiceButtons(), nullptr);
    EXPECT_EQ(screen->GetChoiceButtons()->focus, 0) << "continue takes the focus";
    ASSERT_NE(screen->GetCountBadge(), nullptr);
    // The count starts at the total from rp_ll (15).
    EXPECT_EQ(screen->GetCountBadge()->total, 15);
    EXPECT_EQ(screen->GetShownPoints(), 1234);
    // The balance is right-aligned in six places before the P, so 1234 gets two leading spaces.
    EXPECT_EQ(screen->GetPointsPlane()->GetFont().GetText(), "  1234P");
    EXPECT_EQ(info->GetMessageText(),
              SjisText("↑・↓キーで選択\nEnterキーで決定\n\nマウスクリックで選択"));
    // The offer asks the service for the balance once: kind 4 with the bytes 1 and 0.
    const std::vector<std::string> sent = Messages(RecordText());
    // Only the offer's own balance request has been recorded by now; the rows and winner views
    // send nothing.
    ASSERT_EQ(sent.size(), 1u);
    int kind = 0, a = 0, key = 0, c = 0, d = 0;
    int32_t ints[1] = {};
    uint8_t bytes[3] = {};
    char body[8] = {};
    // DecodeEventMessage is expected to return false for this message. The ints, bytes and body
    // buffers receive its fields.
    ASSERT_FALSE(RecordCodec::DecodeEventMessage(sent[0].c_str(),
                                                 static_cast<unsigned>(sent[0].size()), &kind, &a,
                                                 &key, &c, &d, ints, bytes, body));
    EXPECT_EQ(kind, 4);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 0);
    // A new balance shows within 8 frames.
    SetBalance(-1, 80);
    // The screen takes up a changed balance on its own within eight frames; a balance of -1 shows
    // as dashes rather than a number.
    ASSERT_TRUE(app.RunFrames(8));
    EXPECT_EQ(screen->GetPointsPlane()->GetFont().GetText(), "------P");
    app.DumpFrame("post_match.png");
}

// The paying countdown as the screen is meant to run it: a step of cost / 20 (at least 1),
// the last step clamped to the target.
std::vector<int> PayingModel(int balance, int cost) {
    // Example: balance 99, cost 47 gives target 52 and step max(1, 47 / 20) = 2. The shown values
    // run 97, 95, … 55. Then 55 - 52 = 3 is below 2 × 2, so the last value is 52.
    const int target = balance - cost;
    const int step = std::max(1, cost / 20);
    std::vector<int> shown;
    for (int value = balance; value > target;) {
        // Jumping to the target once it is less than two steps away makes the last step between
        // one and almost two steps long. The value never passes the target. With cost 10 the step
        // is 1 and 100 counts down to 90.
        value = value - target < 2 * step ? target : value - step;
        shown.push_back(value);
    }
    return shown;
}

// TIMEOUT lets the count run out instead of giving any input.
enum Input { CLICK_CONTINUE, CLICK_LOBBY, CLICK_END, ENTER, TIMEOUT };

// clang-format off
struct DecisionRow { const char* name; int placing; int balance; int cost; Input input; int result; int finalPoints; };
// result 0 is continue, 1 the lobby and 2 the end of the game. first place continues without
// paying, so its points stay at 0. Choices other than continue keep the balance.
const DecisionRow kDecisions[] = {
    {"first place continues free",        0, 0,   80,  CLICK_CONTINUE, 0, 0},
    {"second place pays its last points", 1, 80,  80,  CLICK_CONTINUE, 0, 0},
    {"Enter takes the focused continue",  2, 250, 100, ENTER,          0, 150},
    {"a cost below 20 once never ended",  1, 100, 10,  CLICK_CONTINUE, 0, 90},
    {"an uneven cost ends on the target", 3, 99,  47,  CLICK_CONTINUE, 0, 52},
    {"the lobby",                         3, 500, 80,  CLICK_LOBBY,    1, 500},
    {"the end of the game",               1, 500, 80,  CLICK_END,      2, 500},
    {"the count runs out: the lobby",     1, 500, 80,  TIMEOUT,        1, 500},
};
// clang-format on

TEST_F(PostMatchTest, ChoicesAndThePayingCountdown) {
    for (const DecisionRow& row : kDecisions) {
        SCOPED_TRACE(row.name);
        PlacePlayer(row.placing);
        SetBalance(row.balance, row.cost);
        Open(false);
        RunToChoices();
        // Sounds from reaching the choices are dropped, so only the pay sound (111) and the
        // timeout sound (105) are checked below.
        app.ClearSounds();
        switch (row.input) {
            case CLICK_CONTINUE:
                PressChoice(CPostMatchScreen::CHOICE_CONTINUE);
                break;
            case CLICK_LOBBY:
                PressChoice(CPostMatchScreen::CHOICE_LOBBY);
                break;
            case CLICK_END:
                PressChoice(CPostMatchScreen::CHOICE_END);
                break;
            case ENTER:
                app.KeyDown(DIK_RETURN);
                ASSERT_TRUE(app.RunFrames(1));
                app.KeyUp(DIK_RETURN);
                break;
            case TIMEOUT:
                // Fifteen one-second steps use up the count of 15 set in SetUp.
                for (int second = 0; second < 15; ++second) {
                    app.Clock().Advance(1000);
                    ASSERT_TRUE(app.RunFrames(1));
                }
                break;
        }
        EXPECT_TRUE(screen->IsDecided());
        // The balance after every frame from the decision on.
        std::vector<int> shown;
        // The loop stops once the screen has a result. The 200-frame cap ends a screen that never
        // decides. Each frame's shown balance is collected for comparison with the model.
        for (int frame = 0; frame < 200 && screen->GetResult() < 0; ++frame) {
            ASSERT_TRUE(app.RunFrames(1));
            shown.push_back(screen->GetShownPoints());
        }
        EXPECT_EQ(screen->GetResult(), row.result);
        EXPECT_EQ(screen->GetShownPoints(), row.finalPoints);
        EXPECT_EQ(screen->GetChoiceButtons(), nullptr) << "the choices go with the result";
        EXPECT_EQ(screen->GetCountBadge(), nullptr) << "the count ends with the choice";
        EXPECT_EQ(screen->GetRefreshButton(), nullptr);
        // Only continuing from a placing other than first costs points, so only that case counts
        // down and plays 111.
        const bool paid = row.placing != 0 && row.result == 0;
        EXPECT_EQ(Played(app.Sounds(), 111), paid);
        if (paid) {
            // The countdown ends one frame after the target shows; the result follows.
            std::vector<int> expected = PayingModel(row.balance, row.cost);
            // After the model's values the target shows twice more before the result stops the
            // loop above.
            expected.insert(expected.end(), 2, row.balance - row.cost);
            EXPECT_EQ(shown, expected);
            // Example: cost 47 gives step 2, and cost 10 gives 1 through the lower bound.
            EXPECT_EQ(screen->GetCountdownStep(), std::max(1, row.cost / 20));
        }
        if (row.input == TIMEOUT) {
            EXPECT_TRUE(Played(app.Sounds(), 105));
        }
    }
}

TEST_F(PostMatchTest, TooFewPointsShowAnInGameNoticeWhileTheCountRunsOn) {
    PlacePlayer(1);
    // 50 points against a cost of 80: continue cannot be paid.
    SetBalance(50, 80);
    Open(false);
    RunToChoices();
    for (int attempt = 0; attempt < 2; ++attempt) {
        ClickChoice(CPostMatchScreen::CHOICE_CONTINUE);
        // The notice comes up in the game itself, with modalBox set to 1. The state stays at
        // deciding, nothing is held as pressed, and the continue button is hidden behind it.
        ASSERT_NE(screen->GetNotice(), nullptr) << attempt;
        EXPECT_EQ(app.App().GetGameData()->modalBox, 1);
        EXPECT_EQ(screen->GetState(), CPostMatchScreen::STATE_DECIDE);
        EXPECT_EQ(screen->GetChoiceButtons()->pressed, -1);
        EXPECT_TRUE(screen->GetChoiceButton(0)->IsHidden());
        // The loop goes on: the count shows the seconds passing.
        const int before = screen->GetCountBadge()->mainLabel->GetValue();
        app.Clock().Advance(2000);
        ASSERT_TRUE(app.RunFrames(1));
        EXPECT_LE(screen->GetCountBadge()->mainLabel->GetValue(), before - 2);
        // Enter closes the notice and chooses nothing.
        app.Tap(DIK_RETURN);
        ASSERT_TRUE(app.RunFrames(1));
        EXPECT_EQ(screen->GetNotice(), nullptr);
        EXPECT_EQ(app.App().GetGameData()->modalBox, 0);
        EXPECT_FALSE(screen->GetChoiceButton(0)->IsHidden());
        EXPECT_EQ(screen->GetResult(), -1);
        EXPECT_EQ(screen->GetShownPoints(), 50);
    }
    app.DumpFrame("post_match_notice_closed.png");
    // The notice is drawn by the screen, not raised as a host box that would block the frame loop.
    EXPECT_TRUE(app.Boxes().empty()) << "no system box stops the loop";
    // The lobby still ends the screen.
    ClickChoice(CPostMatchScreen::CHOICE_LOBBY);
    // Two more frames after the click before the lobby result is checked.
    ASSERT_TRUE(app.RunFrames(2));
    EXPECT_EQ(screen->GetResult(), CPostMatchScreen::CHOICE_LOBBY);

    // The count running out while the notice is up takes the lobby and closes the notice.
    Open(false);
    RunToChoices();
    ClickChoice(CPostMatchScreen::CHOICE_CONTINUE);
    ASSERT_NE(screen->GetNotice(), nullptr);
    app.DumpFrame("post_match_notice.png");
    // Sixteen seconds covers the count of 15 with one to spare. The loop stops as soon as a result
    // is set.
    for (int second = 0; second < 16 && screen->GetResult() < 0; ++second) {
        app.Clock().Advance(1000);
        ASSERT_TRUE(app.RunFrames(1));
    }
    EXPECT_EQ(screen->GetResult(), CPostMatchScreen::CHOICE_LOBBY);
    EXPECT_EQ(screen->GetNotice(), nullptr);
    // modalBox is cleared one frame after the result, not on the same frame.
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(app.App().GetGameData()->modalBox, 0);
}

TEST_F(PostMatchTest, RefreshRequestsAreSentAtMostOnceInEightSeconds) {
    PlacePlayer(2);
    SetBalance(300, 80);
    // Cleared so the count starts with the offer's own balance request.
    app.App().GetGameData()->recordText.clear();
    Open(false);
    RunToChoices();
    ASSERT_EQ(Messages(RecordText()).size(), 1u);
    app.Tap(DIK_R);
    app.Tap(DIK_R);
    // The repeated R presses come right after the offer's request and are dropped, because fewer
    // than 8 s have passed.
    EXPECT_EQ(Messages(RecordText()).size(), 1u) << "within 8 s of the offer's request";
    app.Clock().Advance(7000);
    app.Tap(DIK_R);
    // 7 s after the offer is still inside the limit.
    EXPECT_EQ(Messages(RecordText()).size(), 1u);
    app.Clock().Advance(1000);
    app.Tap(DIK_R);
    // At 8 s a press goes through; the next press at once is inside a fresh 8 s and is dropped
    // again.
    EXPECT_EQ(Messages(RecordText()).size(), 2u);
    app.Tap(DIK_R);
    EXPECT_EQ(Messages(RecordText()).size(), 2u);
}

TEST_F(PostMatchTest, TheSubstituteResultOffersOnlyTheLobby) {
    CTableState& table = GlobalTableState();
    // The substitute result is opened with the referee's start time at 0.
    table.referee.startTime = 0;
    PlacePlayer(3);
    table.stats[1].name = SjisText("代わりの名");
    SetBalance(40, 80);
    // Open(true) takes the substitute path: no winner view, no win sound, and its own title at y
    // 88.
    Open(true);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(screen->GetState(), CPostMatchScreen::STATE_SUBSTITUTE);
    EXPECT_FALSE(Played(app.Sounds(), 109));
    EXPECT_EQ(TextAt(app, 80, 88, 800), SjisText("代走結果"));
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(screen->GetState(), CPostMatchScreen::STATE_DECIDE_SUBSTITUTE);
    // Only the lobby button (index 1) exists on this path. It sits at (360, 608), and there is no
    // count badge, so nothing runs out.
    for (int choice : {0, 2}) EXPECT_EQ(screen->GetChoiceButton(choice), nullptr) << choice;
    ASSERT_NE(screen->GetChoiceButton(1), nullptr);
    EXPECT_EQ(screen->GetChoiceButton(1)->GetX(), 360);
    EXPECT_EQ(screen->GetChoiceButton(1)->GetY(), 608);
    EXPECT_EQ(screen->GetCountBadge(), nullptr);
    // The refresh button and the balance both move to x 136. The balance plane is drawn once per
    // frame.
    EXPECT_EQ(screen->GetRefreshButton()->GetX(), 136);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(harness.CountSprites(screen->GetPointsPlane()), 1);
    for (const AppHarness::Sprite& s : app.Sprites()) {
        if (s.plane == screen->GetPointsPlane()) {
            EXPECT_EQ(s.x, 136);
        }
    }
    EXPECT_EQ(TextAt(app, 520, 568, 800), "") << "no cost text";
    // The cards show the seats again, by relative position.
    ASSERT_NE(PlayerCardArray()[1], nullptr);
    // The cards are rebuilt from the seat stats, so the name changed for seat 1 shows on card 1.
    EXPECT_NE(PlayerCardArray()[1]->text.find(SjisText("代わりの名")), std::string::npos);
    app.DumpFrame("post_match_substitute.png");
    // Enter on the focused lobby button.
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(screen->GetResult(), CPostMatchScreen::CHOICE_LOBBY);
}

TEST_F(PostMatchTest, TheTransitionLogDecidesAndWritesToTheStateFolder) {
    TableFlags().transitionLog = 1;
    PlacePlayer(1);
    // With the transition log on and 10 points against a cost of 80, the screen picks the lobby by
    // itself within two frames of the choices.
    SetBalance(10, 80);  // cannot pay: always the lobby
    Open(false);
    RunToChoices();
    ASSERT_TRUE(app.RunFrames(2));
    EXPECT_EQ(screen->GetResult(), CPostMatchScreen::CHOICE_LOBBY);
    // The log lies under the harness folder, in state/scoredrill.
    const std::string path = (app.Folder().Native() / "state" / "scoredrill" / "logintest.log");
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The log line ends in CRLF.
    EXPECT_EQ(log, SjisText("遷移⑨") + "\r\n");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    // A fixed bug: this log was made 0644, unlike the owner-only logs beside it.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(TransitionLogTest, ALinkPlantedAtItsPlaceIsNotFollowed) {
    ScratchFolder state;
    // XDG_STATE_HOME points at the scratch folder only for this test; ScopedEnvironment restores
    // it afterwards.
    ScopedEnvironment home("XDG_STATE_HOME", state.Native().c_str());
    state.Put("private.txt", std::string("the user's own"));
    std::filesystem::create_directories(state.Native() / "scoredrill");
    const std::filesystem::path log = state.Native() / "scoredrill" / kTransitionLogName;
    // A fixed bug: the line was appended to whatever file a planted link named.
    std::filesystem::create_symlink(state.Native() / "private.txt", log);
    // The append meets the planted link first. The linked file must keep its contents.
    AppendTransitionLog(SjisText("遷移⑧\n"));
    const std::vector<uint8_t> kept = state.Get("private.txt");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own");
    std::filesystem::remove(log);
    // Once the link is removed the same call creates the log itself. The '\n' in the input comes
    // out as "\r\n".
    AppendTransitionLog(SjisText("遷移⑧\n"));
    const std::vector<uint8_t> line = state.Get("scoredrill/" + std::string(kTransitionLogName));
    EXPECT_EQ(std::string(line.begin(), line.end()), SjisText("遷移⑧") + "\r\n");
}

// clang-format off
struct RowCase { const char* name; int gain; bool own; int levelAfter; int updates; bool notice; bool banner; };
// updates is the number of frames until the shown value reaches the gain. 95 in 32 frames is 31
// steps of 3 up to 93 and a last step clamped to 95; 60 in 30 frames is steps of 2. A gain of zero
// or less never counts, and levelAfter 5 brings no banner when the gain is 0.
const RowCase kRowCases[] = {
    {"gain 45 steps by 1",            45,  false, 4, 45, false, false},
    {"gain 29 steps by 1",            29,  false, 4, 29, false, false},
    {"gain 95 steps by 3, clamped",   95,  true,  4, 32, true,  false},
    {"a level gained shows a banner", 60,  true,  5, 30, true,  true},
    {"gain 0 stays",                  0,   true,  5, 0,  false, false},
    {"a loss stays",                  -40, false, 4, 0,  false, false},
};
// clang-format on

TEST_F(PostMatchTest, ExperienceRowsCountUpAndTheOwnRowTellsTheNextLevel) {
    CTableState& table = GlobalTableState();
    // The own row's notice shows expNeeded - expAfter: 56 - 17 = 39.
    table.stats[0].expAfter = 17;
    table.stats[0].expNeeded = 56;
    for (const RowCase& row : kRowCases) {
        SCOPED_TRACE(row.name);
        table.stats[0].levelAfter = row.levelAfter;
        app.ClearSounds();
        CExperienceRow* counter = harness.Attach(new CExperienceRow(402, 352, row.gain, row.own));
        int updates = 0;
        // For a gain of 0 or less the condition is already false, so updates stays 0. The cap of
        // 100 ends a counter that never arrives.
        while (counter->GetShown() < row.gain && updates < 100) {
            ASSERT_TRUE(app.RunFrames(1));
            ++updates;
        }
        // One more frame after the count arrives, for the notice, the banner and its sound to
        // appear.
        ASSERT_TRUE(app.RunFrames(1));
        EXPECT_EQ(updates, row.updates);
        char text[16];
        // The counter shows a signed six-wide number. A loss shows "    +0", not the negative
        // gain.
        std::snprintf(text, sizeof text, "%+6d", std::max(row.gain, 0));
        EXPECT_EQ(counter->GetPlane()->GetFont().GetText(), text);
        EXPECT_EQ(TextAt(app, 430, 520, 800) == SjisText("次のレベルまで、あと39です"), row.notice);
        // The banner's text is looked for at y 687 on layer 1000, at any x.
        EXPECT_EQ(TextAt(app, kAnyX, 687, 1000).empty(), !row.banner);
        EXPECT_EQ(Played(app.Sounds(), CLevelUpBanner::kSound), row.banner);
        if (row.banner) app.DumpFrame("post_match_level_up.png");
        // Killing the row and running a frame clears its sprites and the banner before the next
        // case is attached.
        counter->Kill();
        ASSERT_TRUE(app.RunFrames(1));
    }
}

TEST_F(PostMatchTest, TheFlagGridShowsWhatEachPlacingWinsOrLoses) {
    CImageManager& images = app.App().GetImageManager();
    int width = 0, height = 0;
    images.Get(42, 0, 0)->GetSize(width, height);
    // Icons of image 42 are centred in 41-pixel lines that start at 347. Each further line is 40
    // pixels lower.
    const int top = 347 + (41 - height) / 2;
    for (int rounds : {1, 2}) {
        GlobalTableState().rp_bk = rounds;
        CExperienceRow* counter = harness.Attach(new CExperienceRow(402, 352, 10, false));
        // One column a frame up to nine.
        ASSERT_TRUE(app.RunFrames(1));
        EXPECT_EQ(counter->GetIconCount(), 1);
        // After 13 frames in all the grid has its nine columns.
        ASSERT_TRUE(app.RunFrames(12));
        EXPECT_EQ(counter->GetIconCount(), 9);
        int icons[4] = {};
        for (const AppHarness::Sprite& s : app.Sprites()) {
            const bool won = s.plane == images.Get(42, 0, 0);
            const bool lost = s.plane == images.Get(42, 1, 0);
            if (!won && !lost) continue;
            // The line index comes from y. The assert rejects a y that does not sit exactly on a
            // grid line.
            const int line = (s.y - top) / 40;
            ASSERT_TRUE(line >= 0 && line < 4 && s.y == top + 40 * line) << s.y;
            EXPECT_EQ(won, line < 2) << line;
            ++icons[line];
        }
        // The counts per line grow with rp_bk: 3, 1, 2, 3 for one round, and 6, 2, 4, 6 for two.
        const int expected[4] = {3 * rounds, 1 * rounds, 2 * rounds, 3 * rounds};
        for (int line = 0; line < 4; ++line) EXPECT_EQ(icons[line], expected[line]) << rounds;
        counter->Kill();
        ASSERT_TRUE(app.RunFrames(1));
    }
}

// clang-format off
struct DecisionLabelRow { int relative; bool continued; const char* text; uint32_t box; int y; };
// With the placings set below, each label's y is 352 + 40 × placing. Relative 1 is seat 1 in
// second place (432), 3 the winner (352), 0 the player in first-after-winner (392), 2 fourth
// (472). Only the continuing seat's box has the other colour.
const DecisionLabelRow kLabels[] = {
    {1, false, " 敗走 ", 0xD0000000u, 352 + 40 * 2},  // second place leaves
    {3, false, " 退席 ", 0xD0000000u, 352},           // the winner leaves
    {0, true,  " 続行 ", 0xD0C00000u, 352 + 40 * 1},
    {2, false, " 敗走 ", 0xD0000000u, 472},           // fourth place
};
// clang-format on

TEST_F(PostMatchTest, SeatDecisionLabelsStandBesideTheirPlacings) {
    CTableState& table = GlobalTableState();
    // Seat 0 (the player) comes second and seat 3 wins.
    const int placings[4] = {1, 2, 3, 0};
    for (int seat = 0; seat < 4; ++seat) table.stats[seat].placing = placings[seat];
    Open(false);
    for (const DecisionLabelRow& row : kLabels)
        screen->ShowSeatDecision(row.relative, row.continued);
    ASSERT_TRUE(app.RunFrames(1));
    for (const DecisionLabelRow& row : kLabels) {
        // Labels are text planes at x 610 on layer 1003.
        EXPECT_EQ(TextAt(app, 610, row.y, 1003), SjisText(row.text)) << row.relative;
        bool boxed = false;
        for (const AppHarness::Sprite& s : app.Sprites()) {
            // The box's inside starts a pixel within its edge, 2 pixels above the text.
            boxed |= s.layer == CBoxedLabel::kBoxLayer && s.y == row.y - 1 && s.colour == row.box;
        }
        EXPECT_TRUE(boxed) << row.relative;
    }
}

}  // namespace
