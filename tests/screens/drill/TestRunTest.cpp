// A whole test through the running program, headless, with the built data files: title, menu,
// fifteen questions answered with the keyboard row, the keypad keys and the on-screen keypad,
// the results, both records pages, a test left with F4, the options with the records erased,
// and the end. Frame dumps go to $MJ_FRAME_DUMPS (or the scratch folder); nothing here looks
// at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/Button.h"
#include "app/ButtonGroup.h"
#include "app/MarkupText.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "app/Widgets.h"
#include "data/PlayStats.h"
#include "data/ProblemFile.h"
#include "data/QuestionHand.h"
#include "draw/TextFastPlane.h"
#include "platform/Files.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillButton.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/FuPage.h"
#include "screens/drill/ProblemPicker.h"
#include "screens/drill/RecordsScreen.h"
#include "screens/drill/ResultPage.h"
#include "screens/drill/ResultWindow.h"
#include "screens/drill/SituationPanel.h"
#include "screens/drill/TableScene.h"
#include "screens/drill/TestResultsScreen.h"
#include "sound/SeList.h"
#include "tests/app/AppHarness.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/platform/SteppingClock.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

enum Input { KEYBOARD_ROW, KEYPAD_KEYS, MOUSE };

// How each question is answered: the input, whether the answer is right, and an extra digit
// cleared with BackSpace before the real ones.
struct Plan {
    Input input;
    bool right;
    bool backspace;
};
// clang-format off
const Plan kPlans[15] = {
    {KEYBOARD_ROW, true, false}, {KEYBOARD_ROW, true, true}, {KEYBOARD_ROW, false, false},
    {KEYBOARD_ROW, true, false}, {KEYBOARD_ROW, true, false},
    {KEYPAD_KEYS, true, false}, {KEYPAD_KEYS, true, true}, {KEYPAD_KEYS, false, false},
    {KEYPAD_KEYS, true, false}, {KEYPAD_KEYS, true, false},
    {MOUSE, true, false}, {MOUSE, false, false}, {MOUSE, true, true},
    {MOUSE, true, false}, {MOUSE, true, false},
};
// clang-format on
constexpr int kRightAnswers = 12;

const int kRowKeys[10] = {DIK_0, DIK_1, DIK_2, DIK_3, DIK_4, DIK_5, DIK_6, DIK_7, DIK_8, DIK_9};
const int kPadKeys[10] = {DIK_NUMPAD0, DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD4,
                          DIK_NUMPAD5, DIK_NUMPAD6, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9};

// The grade texts of the results screen, by grade.
std::string GradeOf(const std::string& markup) {
    const std::string head = "<p45,";
    const size_t dan = markup.find(head);
    if (dan != std::string::npos) return std::to_string(10 + (markup[dan + head.size()] - '0'));
    const char* const kyu[10] = {"10級", "９級", "８級", "７級", "６級",
                                 "５級", "４級", "３級", "２級", "１級"};
    for (int g = 0; g < 10; ++g) {
        if (markup.find(SjisText(kyu[g])) != std::string::npos) return std::to_string(g);
    }
    return "?";
}

// The text inside a records label's markup (between the tags and "</#>").
std::string Inner(const CTextLabel* label) {
    const std::string& text = label->GetMarkup().GetText();
    const size_t start = text.find("<#000000>") + 9;
    return text.substr(start, text.find("</#>") - start);
}

std::string Printed(const char* format, double value) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A problem record of a hand in the tests' notation, won by tsumo or ron as the situation
// says; the indicators are kinds ("4p1z"), each given a copy the hand does not hold.
std::array<uint8_t, PROBLEM_RECORD_SIZE> ProblemRecord(const char* hand, const char* win,
                                                       const char* situation, const char* dora,
                                                       const char* ura) {
    const TestHand parsed = ParseHand(hand, win);
    const Situation parsedSituation = ParseSituation(situation);
    std::array<uint8_t, PROBLEM_RECORD_SIZE> record;
    record.fill(0xFF);
    int copies[kTileKindCount] = {};  // bit c: copy c is taken
    auto take = [&copies](Tile tile) {
        copies[KindOf(tile)] |= 1 << CopyOf(tile);
        return static_cast<uint8_t>(tile);
    };
    record[PR_WINNING_TILE] = static_cast<uint8_t>(parsed.win);
    record[PR_RIICHI] = static_cast<uint8_t>(parsedSituation.win.riichiKind);
    for (size_t i = 0; i < parsed.concealed.size(); ++i) {
        record[PR_CONCEALED + i] = take(parsed.concealed[i]);
    }
    record[PR_MELD_SOURCES] = 0;
    for (size_t slot = 0; slot < parsed.melds.size(); ++slot) {
        const CMentsu& meld = parsed.melds[slot];
        // A called meld's slot starts with the called tile.
        std::vector<Tile> tiles;
        if (meld.frm != 0) tiles.push_back(meld.tgt);
        for (Tile tile : meld.ctt) {
            if (tile != kNoTile && (meld.frm == 0 || tile != meld.tgt)) tiles.push_back(tile);
        }
        for (size_t i = 0; i < tiles.size(); ++i) record[PR_MELDS + 4 * slot + i] = take(tiles[i]);
        record[PR_MELD_SOURCES] |= static_cast<uint8_t>(meld.frm << (2 * slot));
    }
    record[PR_FLAGS] = parsedSituation.win.Has(WIN_TSUMO) ? PF_TSUMO : 0;
    record[PR_ROUND_WIND] = static_cast<uint8_t>(parsedSituation.win.roundWind);
    record[PR_SEAT_WIND] = static_cast<uint8_t>(parsedSituation.win.seatWind);
    auto indicators = [&](const char* kinds, int offset) {
        const std::vector<Tile> tiles = ParseTiles(kinds);
        for (size_t i = 0; i < tiles.size(); ++i) {
            const int kind = KindOf(tiles[i]);
            int copy = 3;
            while (copy > 0 && (copies[kind] & (1 << copy)) != 0) --copy;
            record[static_cast<size_t>(offset) + i] = take(MakeTile(copy, kind));
        }
    };
    indicators(dora, PR_DORA);
    indicators(ura, PR_URA_DORA);
    return record;
}

// A problem file of both pools in which every record is the same: whichever records a test
// draws, each question is that hand.
std::vector<uint8_t> ProblemFileOf(const std::array<uint8_t, PROBLEM_RECORD_SIZE>& record) {
    // As many records in the second pool as a test asks of it.
    constexpr int kRecords = PROBLEM_FIRST_POOL_SIZE + kSecondPoolQuestions;
    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(kRecords) * PROBLEM_RECORD_SIZE);
    for (int i = 0; i < kRecords; ++i) file.insert(file.end(), record.begin(), record.end());
    return file;
}

class TestRunTest : public ::testing::Test {
protected:
    TestRunTest() { NewProgram(); }
    static AppHarness::Options Options() {
        AppHarness::Options options;
        options.answerYes = true;
        return options;
    }
    void SetUp() override { RegisterDrillScreens(); }
    // A program of its own (the one before, if running, is closed first), whose problem file
    // holds only the given record when one is given.
    void NewProgram(const std::array<uint8_t, PROBLEM_RECORD_SIZE>* record = nullptr) {
        AppHarness::Options options = Options();
        if (record != nullptr) options.missingFiles = {PROBLEM_FILE_NAME};
        app.reset();
        app = std::make_unique<AppHarness>(options);
        if (record != nullptr) app->Folder().Put(PROBLEM_FILE_NAME, ProblemFileOf(*record));
    }
    // From the title to the first question of a test, ready for the answer.
    bool ToTheFirstQuestion() {
        return WaitScene(TITLE) && FromTitleToTheRules() && WaitState(QS_ENTER_ANSWER);
    }
    // The question of a file holding only the record: the first of a new program's test, or,
    // from a judged question, the next one (each question reads the file anew).
    bool ToTheQuestionOf(const std::array<uint8_t, PROBLEM_RECORD_SIZE>& record, bool first) {
        if (first) {
            NewProgram(&record);
            app->Start();
            return ToTheFirstQuestion();
        }
        app->Folder().Put(PROBLEM_FILE_NAME, ProblemFileOf(record));
        app->Tap(DIK_RETURN);
        return WaitState(QS_ENTER_ANSWER);
    }
    // Types the right answer, takes it with Enter and waits for the whole result page.
    bool AnswerRight() {
        Type(CorrectAnswer(Questions()->handResult), KEYBOARD_ROW);
        app->Tap(DIK_RETURN);
        return WaitState(QS_TAB_RESULT);
    }

    CTableScene* Questions() { return dynamic_cast<CTableScene*>(app->Manager()->GetSceneTask()); }
    template <class T>
    T* SceneTask() {
        return dynamic_cast<T*>(app->Manager()->GetSceneTask());
    }
    bool WaitScene(int scene, int frames = 300) {
        return app->RunUntil([&] { return app->Scene() == scene; }, frames);
    }
    bool WaitState(int state, int frames = 400) {
        return app->RunUntil([&] { return Questions() != nullptr && Questions()->state == state; },
                             frames);
    }
    // Enter on the title, the menu's intro and 試験開始 (which has the focus), then on the
    // rules; false when a scene did not come.
    bool FromTitleToTheRules() {
        app->Tap(DIK_RETURN);
        if (!WaitScene(MENU_WITH_INTRO)) return false;
        app->RunFrames(2);
        app->Tap(DIK_RETURN);
        app->RunFrames(2);
        app->Tap(DIK_RETURN);
        if (!WaitScene(TEST)) return false;
        app->RunFrames(2);
        app->Tap(DIK_RETURN);
        return true;
    }
    void ClickButton(CButtonBase* button) { app->ClickButton(*button); }
    void Type(int value, Input input) {
        for (char c : std::to_string(value)) {
            const int digit = c - '0';
            if (input == KEYBOARD_ROW) app->Tap(kRowKeys[digit]);
            if (input == KEYPAD_KEYS) app->Tap(kPadKeys[digit]);
            if (input == MOUSE) ClickButton(Questions()->keypad[static_cast<size_t>(digit)]);
        }
    }
    std::vector<uint8_t> StatsFile() { return app->Folder().Get(kPlayStatsFileName); }
    PlayStatsRecord DecodedStats() {
        std::vector<uint8_t> bytes = StatsFile();
        PlayStatsRecord record;
        EXPECT_EQ(bytes.size(), static_cast<size_t>(PlayStatsRecord::kSize));
        if (bytes.size() != PlayStatsRecord::kSize) return record;
        ScramblePlayStats(bytes.data(), PlayStatsRecord::kSize, kPlayStatsKey);
        record.Decode(bytes.data());
        return record;
    }
    // The scenes the run went through, each once per visit.
    std::vector<int> SceneTrail() {
        std::vector<int> trail;
        for (const AppHarness::FrameRecord& frame : app->Frames()) {
            if (trail.empty() || trail.back() != frame.scene) trail.push_back(frame.scene);
        }
        return trail;
    }

    std::unique_ptr<AppHarness> app;
};

TEST_F(TestRunTest, AWholeTestFromTheTitleToTheEnd) {
    app->Start();
    ASSERT_TRUE(WaitScene(TITLE));
    // The prompt is fully shown every 64 frames of the title.
    app->RunFrames(63);
    app->DumpFrame("title.png");
    ASSERT_TRUE(FromTitleToTheRules());

    std::vector<uint32_t> rightTimes;
    uint32_t allTimes = 0;
    for (int q = 0; q < 15; ++q) {
        const Plan& plan = kPlans[q];
        ASSERT_TRUE(WaitState(QS_ENTER_ANSWER)) << q;
        CTableScene* scene = Questions();
        const uint32_t clockAtLanding = app->App().GetPlayClockMs();
        const int expected = CorrectAnswer(scene->handResult);
        ASSERT_GT(expected, 0) << q;
        if (plan.backspace) {
            Type(7, plan.input);
            if (plan.input == MOUSE) {
                ClickButton(scene->keypad[KB_CLEAR]);
            } else {
                app->Tap(DIK_BACK);
            }
            app->RunFrames(1);
            EXPECT_EQ(scene->answer, 0) << q;
        }
        const int typed = plan.right ? expected : expected + 100;
        Type(typed, plan.input);
        app->RunFrames(1);
        EXPECT_EQ(scene->answer, typed) << q;
        if (q == 0) app->DumpFrame("question_typed.png");
        app->ClearSounds();
        // The answer is taken and judged in the frame that reads its key, and in the frame
        // after the one in which its button saw the click.
        if (plan.input == MOUSE) {
            CDrillButton* answer = scene->keypad[KB_ANSWER];
            app->MoveMouse(answer->GetX() + 20, answer->GetY() + 20);
            app->MouseButton(true);
            ASSERT_TRUE(app->RunFrames(1)) << q;
            ASSERT_EQ(scene->state, QS_ENTER_ANSWER) << q;
        } else {
            app->KeyDown(plan.input == KEYPAD_KEYS ? DIK_NUMPADENTER : DIK_RETURN);
        }
        ASSERT_TRUE(app->RunFrames(1)) << q;
        ASSERT_EQ(scene->state, QS_SHOW_JUDGEMENT) << q;
        const uint32_t elapsed = app->App().GetPlayClockMs() - clockAtLanding;
        EXPECT_EQ(scene->time, elapsed) << q;
        allTimes += elapsed;
        if (plan.right) rightTimes.push_back(elapsed);
        app->MouseButton(false);
        app->KeyUp(DIK_RETURN);
        app->KeyUp(DIK_NUMPADENTER);
        ASSERT_TRUE(WaitState(QS_TAB_RESULT)) << q;
        EXPECT_EQ(scene->correct, plan.right ? 1 : 0) << q;
        const std::vector<int>& sounds = app->Sounds();
        const int jingle = plan.right ? 119 : 120;
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), jingle), sounds.end()) << q;
        if (q == 0) {
            app->RunFrames(1);
            app->DumpFrame("result_tab.png");
            app->Tap(DIK_DOWN);
            app->RunFrames(1);
            EXPECT_EQ(scene->state, QS_TAB_FU);
            EXPECT_EQ(scene->resultWindow->currentTab, TAB_FU);
            app->DumpFrame("fu_tab.png");
            app->Tap(DIK_DOWN);
            app->RunFrames(1);
            EXPECT_EQ(scene->state, QS_TAB_QUESTION);
            app->DumpFrame("question_answered.png");
            app->Tap(DIK_DOWN);
            app->RunFrames(1);
            EXPECT_EQ(scene->state, QS_TAB_RESULT);
        }
        if (plan.input == MOUSE) {
            ClickButton(scene->keypad[KB_NEXT]);
        } else {
            app->Tap(plan.input == KEYPAD_KEYS ? DIK_NUMPADENTER : DIK_RETURN);
        }
        if (q == 14) {
            const std::vector<int>& list = scene->problemList;
            ASSERT_EQ(list.size(), 15u);
            const auto first = std::count_if(list.begin(), list.end(),
                                             [](int i) { return i < PROBLEM_FIRST_POOL_SIZE; });
            EXPECT_EQ(first, 10);
        }
    }

    ASSERT_TRUE(WaitScene(TEST_RESULTS));
    CTestResultsScreen* results = SceneTask<CTestResultsScreen>();
    ASSERT_TRUE(
        app->RunUntil([&] { return results->phase == CTestResultsScreen::PHASE_BUTTONS; }, 200));
    app->RunFrames(2);
    app->DumpFrame("results.png");
    std::string shownGrade;
    for (CTextLabel* label : results->labels) {
        const std::string& text = label->GetMarkup().GetText();
        if (text.rfind("<l0><s64>", 0) == 0) shownGrade = GradeOf(text);
    }

    // The statistics file: one set of 15 answers.
    const PlayStatsRecord stats = DecodedStats();
    EXPECT_EQ(stats.playCount, 1);
    EXPECT_EQ(stats.answered, 15);
    EXPECT_EQ(stats.correct, kRightAnswers);
    int counted = 0;
    for (int g = 0; g < 16; ++g) {
        if (stats.gradeCount[static_cast<size_t>(g)] == 1) {
            EXPECT_EQ(std::to_string(g), shownGrade);
            ++counted;
        }
    }
    EXPECT_EQ(counted, 1);
    EXPECT_FLOAT_EQ(stats.bestSetRate, kRightAnswers / 15.0f);
    uint32_t rightSum = 0;
    for (uint32_t t : rightTimes) rightSum += t;
    EXPECT_DOUBLE_EQ(stats.correctTimeMs, rightSum);
    EXPECT_DOUBLE_EQ(stats.answerTimeMs, allTimes);
    EXPECT_DOUBLE_EQ(stats.bestTimeMs, *std::min_element(rightTimes.begin(), rightTimes.end()));

    // メニューへ戻る, then 成績閲覧 (one down from 試験開始).
    ClickButton(results->buttons[1]);
    ASSERT_TRUE(WaitScene(MENU));
    app->RunFrames(2);
    app->Tap(DIK_DOWN);
    app->Tap(DIK_RETURN);
    ASSERT_TRUE(WaitScene(RECORDS));
    app->RunFrames(2);
    CRecordsLauncherScene* records = SceneTask<CRecordsLauncherScene>();
    ASSERT_NE(records->screen, nullptr);
    // Page 0: the grade counts from 免許皆伝 down to 10級, "%8d回".
    {
        const std::vector<CTextLabel*>& labels = records->screen->labels;
        ASSERT_EQ(labels.size(), 32u);
        for (int row = 0; row < 16; ++row) {
            const int grade = 15 - row;
            const std::string count = std::to_string(grade) == shownGrade ? "1" : "0";
            EXPECT_EQ(Inner(labels[static_cast<size_t>(2 * row + 1)]),
                      std::string(7, ' ') + count + SjisText("回"))
                << grade;
        }
    }
    app->DumpFrame("records_1.png");
    app->Tap(DIK_RETURN);
    app->RunFrames(2);
    ASSERT_EQ(records->page, 1);
    {
        const std::vector<CTextLabel*>& labels = records->screen->labels;
        ASSERT_EQ(labels.size(), 30u);
        const double average = static_cast<double>(rightSum) / kRightAnswers / 1000.0;
        const double best = *std::min_element(rightTimes.begin(), rightTimes.end()) / 1000.0;
        EXPECT_EQ(Inner(labels[1]), std::string(10, ' ') + "1" + SjisText("回"));
        EXPECT_EQ(Inner(labels[3]), Printed("%11.2f", average) + SjisText("秒"));
        EXPECT_EQ(Inner(labels[5]), Printed("%11.2f", best) + SjisText("秒"));
        EXPECT_EQ(Inner(labels[7]), Printed("%11.2f", 100.0 * kRightAnswers / 15) + SjisText("％"));
        EXPECT_EQ(
            Inner(labels[9]),
            Printed("%11.2f", 100.0 * static_cast<float>(kRightAnswers / 15.0f)) + SjisText("％"));
    }
    app->DumpFrame("records_2.png");
    app->Tap(DIK_ESCAPE);
    ASSERT_TRUE(WaitScene(MENU));
    app->RunFrames(2);

    // A test left with F4 in the middle changes nothing on disk.
    const std::vector<uint8_t> before = StatsFile();
    app->Tap(DIK_RETURN);
    ASSERT_TRUE(WaitScene(TEST));
    app->RunFrames(2);
    app->Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    app->Tap(DIK_5);
    app->Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_TAB_RESULT));
    app->Tap(DIK_F4);
    ASSERT_TRUE(WaitScene(MENU));
    EXPECT_EQ(StatsFile(), before);
    app->RunFrames(2);

    // 設定: the volume down and up, then the records erased (answered Yes).
    app->Tap(DIK_DOWN);
    app->Tap(DIK_DOWN);
    app->Tap(DIK_RETURN);
    ASSERT_TRUE(WaitScene(OPTIONS));
    app->RunFrames(2);
    CSeList* effects = app->App().GetSeList();
    app->Tap(DIK_LEFT);
    EXPECT_EQ(effects->volumeLevel, 8);
    app->Tap(DIK_RIGHT);
    EXPECT_EQ(effects->volumeLevel, 9);
    app->Tap(DIK_DOWN);
    app->Tap(DIK_RETURN);
    app->RunFrames(1);
    const std::vector<AppHarness::Box> boxes = app->Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].question);
    EXPECT_EQ(boxes[1].text, "消去しました。");
    EXPECT_FALSE(app->Folder().Exists(kPlayStatsFileName));
    app->Tap(DIK_ESCAPE);
    ASSERT_TRUE(WaitScene(MENU));
    app->RunFrames(2);

    // The records after erasing: zeros and the "--" forms.
    app->Tap(DIK_DOWN);
    app->Tap(DIK_RETURN);
    ASSERT_TRUE(WaitScene(RECORDS));
    app->RunFrames(2);
    app->Tap(DIK_RIGHT);
    app->RunFrames(2);
    records = SceneTask<CRecordsLauncherScene>();
    ASSERT_EQ(records->page, 1);
    {
        const std::vector<CTextLabel*>& labels = records->screen->labels;
        EXPECT_EQ(Inner(labels[1]), std::string(10, ' ') + "0" + SjisText("回"));
        EXPECT_EQ(Inner(labels[3]), SjisText("       --秒"));
        EXPECT_EQ(Inner(labels[9]), SjisText("       --％"));
        EXPECT_EQ(Inner(labels[11]), SjisText("       --％"));
    }
    app->Tap(DIK_ESCAPE);
    ASSERT_TRUE(WaitScene(MENU));
    app->RunFrames(2);

    // 終了: three down from 試験開始.
    for (int i = 0; i < 3; ++i) app->Tap(DIK_DOWN);
    app->Tap(DIK_RETURN);
    EXPECT_EQ(app->WaitForExit(), 0);
    const std::vector<int> expected = {
        BOOT, TITLE, MENU_WITH_INTRO, TEST, TEST_RESULTS, MENU, RECORDS, MENU,
        TEST, MENU,  OPTIONS,         MENU, RECORDS,      MENU, QUIT};
    std::vector<int> trail = SceneTrail();
    trail.erase(std::remove(trail.begin(), trail.end(), 0), trail.end());
    EXPECT_EQ(trail, expected);
}

TEST_F(TestRunTest, AProgramStartedAgainInTheSameProcessShowsItsParameterTexts) {
    // Riichi, tsumo and two dora on a 30-fu hand: a mangan, whose class name the result page
    // reads from the parameter files. The tables used to stay marked loaded after the first
    // program's exit had emptied them, so every later program showed blanks.
    const auto record = ProblemRecord("123m456p789s123s99p", "2s", "riichi tsumo", "8p", "1z");
    for (int run = 0; run < 2; ++run) {
        NewProgram(&record);
        app->Start();
        ASSERT_TRUE(ToTheFirstQuestion()) << run;
        ASSERT_TRUE(AnswerRight()) << run;
        const CResultPage* page = Questions()->resultWindow->resultPage;
        EXPECT_EQ(page->classText, SjisText("満貫")) << run;
        EXPECT_EQ(page->totalText, SjisText("8000点")) << run;
        EXPECT_EQ(app->Finish(), 0) << run;
    }
}

TEST_F(TestRunTest, TheResultAndFuTabsOfEachKindOfHand) {
    // One question of each kind, each from a problem file of that hand alone, answered right;
    // the texts are worked by hand from the published tables (a non-dealer in the East round).
    // clang-format off
    struct Row { const char* name; const char* hand; const char* win; const char* situation;
                 const char* dora; const char* ura; const char* lines; const char* score;
                 const char* className; const char* fuText; const char* payment; };
    const Row rows[] = {
        {"seven_pairs_tsumo", "11m55m22p99p33s77s66z", "6z", "tsumo", "9s", "8s",
         "門前自摸 １飜\n七対子   ２飜\n", "25符  ３飜\n      3200点\n", "", "25符（50符2飜相当）",
         "3200点（親1600点 子800点）"},
        {"thirteen_orphans_tsumo", "119m19p19s1234567z", "7z", "tsumo", "5m", "5p",
         "国士無双\n", "役満\n     32000点\n", "役満", "国士無双", "32000点（親16000点 子8000点）"},
        {"open_30_fu_ron", "456789m678s99s chi:123m", "8s", "", "3p", "4p",
         "一気通貫 １飜\n", "30符  １飜\n      1000点\n", "", "副露最低30符", "1000点"},
        {"closed_tsumo", "123m456p789s123s99p", "2s", "riichi tsumo", "8p", "1z",
         "リーチ   １飜\n門前自摸 １飜\nドラ     ２飜\n", "30符  ４飜\n      8000点\n", "満貫",
         "ツモ", "8000点（親4000点 子2000点）"},
        {"no_yaku_with_dora", "456p789s234s05m chi:123m", "5m", "", "4m", "1z",
         "役なし\n", "役なし\n         0点\n", "", "単騎待ち", "0点（役なし）"},
        // The widest hand a question shows: four quads, 18 tiles.
        {"four_kans", "33m ankan:1111z kan:2222m kan2:9999p kan3:7777s", "3m", "", "2p3p4p6p7p",
         "1s2s3s4s6s", "四槓子\n", "役満\n     32000点\n", "役満", "字牌 暗槓", "32000点"},
    };
    // clang-format on
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        const auto record = ProblemRecord(row.hand, row.win, row.situation, row.dora, row.ura);
        ASSERT_TRUE(ToTheQuestionOf(record, i == 0)) << row.name;
        app->DumpFrame(std::string(row.name) + "_question.png");
        ASSERT_TRUE(AnswerRight()) << row.name;
        const CResultWindow* window = Questions()->resultWindow;
        EXPECT_EQ(window->resultPage->listText, SjisText(row.lines)) << row.name;
        EXPECT_EQ(window->resultPage->scoreText, SjisText(row.score)) << row.name;
        EXPECT_EQ(window->resultPage->classText, SjisText(row.className)) << row.name;
        app->RunFrames(1);
        app->DumpFrame(std::string(row.name) + "_result.png");
        app->Tap(DIK_DOWN);
        ASSERT_EQ(Questions()->state, QS_TAB_FU) << row.name;
        const CFuPage* fu = window->fuPage;
        EXPECT_EQ(fu->paymentText, SjisText(row.payment)) << row.name;
        std::vector<std::string> texts;
        for (const CFuMeldBox* box : fu->meldBoxes)
            texts.insert(texts.end(), box->texts.begin(), box->texts.end());
        for (const CFuItemBox* box : fu->itemBoxes)
            texts.insert(texts.end(), box->texts.begin(), box->texts.end());
        EXPECT_NE(std::find(texts.begin(), texts.end(), SjisText(row.fuText)), texts.end())
            << row.name;
        app->RunFrames(1);
        app->DumpFrame(std::string(row.name) + "_fu.png");
        // Back to the result tab, where Enter goes on.
        app->Tap(DIK_DOWN);
        app->Tap(DIK_DOWN);
        ASSERT_EQ(Questions()->state, QS_TAB_RESULT) << row.name;
    }
    EXPECT_EQ(app->Finish(), 0);
}

TEST_F(TestRunTest, ShippedFirstTurnAndMultipleYakumanQuestionsShowWhatTheJudgeCounts) {
    // Questions of the shipped problem file, each from a file of that record alone, answered
    // right: what the situation panel says, the value judged, and the fu page's lit row.
    // clang-format off
    struct Row { int record; std::vector<const char*> labels; int answer; const char* litRow; };
    const Row rows[] = {
        // Read as 白 1 han 1300: the first turn was not shown.
        {8036,  {"人和", "ロン"}, 32000, "役満             32000点"},
        // A dealer's first-turn ron, 人和 here.
        {51569, {"人和", "ロン"}, 48000, "役満             48000点"},
        // 四暗刻単騎 on the dealer's draw: 役満 48000 was lit over 96000.
        {655,   {"ツモ"},         96000, "ダブル役満       96000点"},
    };
    // clang-format on
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.record);
        const std::vector<uint8_t> shipped = ShippedProblemRecord(row.record);
        ASSERT_EQ(shipped.size(), static_cast<size_t>(PROBLEM_RECORD_SIZE));
        std::array<uint8_t, PROBLEM_RECORD_SIZE> record;
        std::copy(shipped.begin(), shipped.end(), record.begin());
        ASSERT_TRUE(ToTheQuestionOf(record, i == 0));
        const std::string name = "shipped_" + std::to_string(row.record);
        app->DumpFrame(name + "_question.png");
        std::vector<std::string> labels;
        std::vector<std::string> expected;
        for (CTaskObject* child : Questions()->situationPanel->children) {
            if (auto* text = dynamic_cast<CFontTextWidget*>(child)) {
                labels.push_back(text->GetPlane()->GetFont().GetText());
            }
        }
        for (const char* label : row.labels) expected.push_back(SjisText(label));
        EXPECT_EQ(labels, expected);
        EXPECT_EQ(CorrectAnswer(Questions()->handResult), row.answer);
        ASSERT_TRUE(AnswerRight());
        EXPECT_EQ(Questions()->correct, 1);
        app->Tap(DIK_DOWN);
        ASSERT_EQ(Questions()->state, QS_TAB_FU);
        app->RunFrames(1);
        app->DumpFrame(name + "_fu.png");
        EXPECT_EQ(LitLimitRow(*app, *Questions()->resultWindow->fuPage), SjisText(row.litRow));
        app->Tap(DIK_DOWN);
        app->Tap(DIK_DOWN);
        ASSERT_EQ(Questions()->state, QS_TAB_RESULT);
    }
    EXPECT_EQ(app->Finish(), 0);
}

TEST_F(TestRunTest, AltF4AtAQuestionEndsTheProgramWhateverItsTiming) {
    // Each row: keys going down (capital) and up (small), A and R the left and right Alt, F
    // the F4 key, "|" where a frame runs. F4 alone is the question's way back to the menu.
    // A fixed bug: Alt let go before the frame that saw F4 go down read up there, so Alt+F4
    // pressed and released quickly went to the menu (3 of 17 tries in the real window).
    // clang-format off
    struct Row { const char* what; const char* keys; };
    const Row rows[] = {
        {"held as a person holds it",                 "A|F|f|a|"},
        {"pressed and released within one frame",     "AFfa|"},
        {"Alt a frame ahead, the rest within one",    "A|Ffa|"},
        {"Alt let go before F4, a frame apart",       "A|Fa|f|"},
        {"right Alt a frame ahead, the rest in one",  "R|Ffr|"},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        NewProgram();
        app->Start();
        ASSERT_TRUE(ToTheFirstQuestion());
        const size_t asked = app->Frames().size();
        bool running = true;
        for (const char* step = row.keys; *step != 0 && running; ++step) {
            if (*step == '|') {
                running = app->RunFrames(1);
                continue;
            }
            const int key = std::toupper(*step) == 'A'   ? DIK_LMENU
                            : std::toupper(*step) == 'R' ? DIK_RMENU
                                                         : DIK_F4;
            if (std::isupper(*step)) {
                app->KeyDown(key);
            } else {
                app->KeyUp(key);
            }
        }
        // The quit scene closes the window within a few frames.
        const bool ended = !(running && app->RunFrames(10));
        const std::vector<AppHarness::FrameRecord>& frames = app->Frames();
        ASSERT_GT(frames.size(), asked);
        const bool toTheMenu =
            std::any_of(frames.begin() + static_cast<std::ptrdiff_t>(asked), frames.end(),
                        [](const AppHarness::FrameRecord& frame) { return frame.scene == MENU; });
        EXPECT_FALSE(toTheMenu);
        EXPECT_EQ(frames.back().scene, QUIT);
        if (!ended) {
            ADD_FAILURE() << "still running";
            continue;  // the next program closes this one
        }
        EXPECT_EQ(app->WaitForExit(), 0);
    }
}

TEST_F(TestRunTest, AProblemFileDamagedDuringARunIsToldAndTheTestGoesBackToTheMenu) {
    // A fixed bug: the test went on with a question of no hand, judged 役なし 0点.
    // clang-format off
    struct Row { const char* what; std::vector<uint8_t> file; std::string inBrackets; };
    const Row rows[] = {
        {"one record", std::vector<uint8_t>(PROBLEM_RECORD_SIZE, 0xFF),
         "1 問。49555 問以上が必要です"},
        {"refused records", std::vector<uint8_t>(PROBLEM_RECORD_SIZE * (PROBLEM_FIRST_POOL_SIZE + 20), 0),
         "49574 問のうち出題できる問題が前半 0 問、後半 0 問。前半 10 問、後半 5 問以上が必要です"},
    };
    // clang-format on
    for (const Row& row : rows) {
        NewProgram();
        app->Start();
        ASSERT_TRUE(WaitScene(TITLE)) << row.what;
        // The link to the built file goes; the damaged file takes its place.
        std::filesystem::remove(app->Folder().Native() / PROBLEM_FILE_NAME);
        app->Folder().Put(PROBLEM_FILE_NAME, row.file);
        ASSERT_TRUE(FromTitleToTheRules()) << row.what;
        ASSERT_TRUE(WaitScene(MENU)) << row.what;
        const std::vector<AppHarness::Box> boxes = app->Boxes();
        ASSERT_EQ(boxes.size(), 1u) << row.what;
        EXPECT_EQ(boxes[0].caption, "問題ファイル");
        EXPECT_EQ(boxes[0].icon, platform::MESSAGE_BOX_ERROR);
        const std::string path = (app->Folder().Native() / PROBLEM_FILE_NAME).string();
        const std::string broken =
            "Tobi-Rekゾルフェン 無料版フォルダが壊れています。\nTobi-Rekゾルフェン "
            "無料版をインストールしなおして下さい。";
        const bool tooShort = row.file.size() < PROBLEM_RECORD_SIZE * PROBLEM_MIN_RECORDS;
        EXPECT_EQ(boxes[0].text, "問題ファイル qzs.dat が壊れています（" + row.inBrackets +
                                     "）。\n" + (tooShort ? std::string() : path + "\n") + broken)
            << row.what;
        EXPECT_EQ(app->Finish(), 0) << row.what;
    }
}

TEST_F(TestRunTest, ALargeProblemFileIsSurveyedAPieceAFrameAndOnceWhileItIsUnchanged) {
    // Fifteen chunks and a little more, every record the same hand; put in place an hour ago.
    const auto record = ProblemRecord("123m456p789s123s99p", "2s", "riichi tsumo", "8p", "1z");
    constexpr int kChunks = 16;
    constexpr int kRecords = (kChunks - 1) * CProblemFile::kSurveyChunk + 100;
    std::vector<uint8_t> file;
    file.reserve(static_cast<size_t>(kRecords) * PROBLEM_RECORD_SIZE);
    for (int i = 0; i < kRecords; ++i) file.insert(file.end(), record.begin(), record.end());
    AppHarness::Options options = Options();
    options.missingFiles = {PROBLEM_FILE_NAME};
    app.reset();
    app = std::make_unique<AppHarness>(options);
    app->Folder().Put(PROBLEM_FILE_NAME, file);
    std::filesystem::last_write_time(
        app->Folder().Native() / PROBLEM_FILE_NAME,
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    app->Start();
    ASSERT_TRUE(WaitScene(TITLE));
    app->Tap(DIK_RETURN);
    ASSERT_TRUE(WaitScene(MENU_WITH_INTRO));
    app->RunFrames(2);
    app->Tap(DIK_RETURN);
    app->RunFrames(2);
    app->Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_INTRO));
    // Start asked for in the page's first frame of waiting: the test starts once the survey is
    // done, a piece in each frame. Each chunk of records takes a piece's time here (the clock
    // moves that much at each reading), so a piece is a chunk.
    int frames = 0;
    {
        SteppingClock slow(app->Clock().NowMs(), CProblemFile::kSurveyPieceMs);
        // The harness's clock is back, where the slow one got to, however the frames end.
        struct SlowClock {
            AppHarness& app;
            SteppingClock& clock;
            ~SlowClock() {
                app.Clock().Set(clock.Peek());
                platform::SetClock(&app.Clock());
            }
        } installed{*app, slow};
        platform::SetClock(&slow);
        app->KeyDown(DIK_RETURN);
        for (; frames < 2 * kChunks && !Questions()->problemsSurveyed; ++frames) {
            ASSERT_EQ(Questions()->state, QS_INTRO) << "frame " << frames;
            app->RunFrames(1);
            app->KeyUp(DIK_RETURN);
        }
    }
    EXPECT_EQ(frames, kChunks);
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    CTableScene* scene = Questions();
    EXPECT_EQ(scene->problemFile.GetRecordCount(), kRecords);
    EXPECT_EQ(scene->problemFile.GetUsableCount(1), kRecords - PROBLEM_FIRST_POOL_SIZE);
    // The next test takes that survey in its first frame: the file has not changed since.
    app->Tap(DIK_F4);
    ASSERT_TRUE(WaitScene(MENU));
    app->RunFrames(2);
    app->Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_INTRO));
    app->RunFrames(1);
    EXPECT_TRUE(Questions()->problemsSurveyed);
    EXPECT_EQ(Questions()->surveyStatus, PROBLEM_FILE_OK);
    EXPECT_EQ(Questions()->problemFile.GetUsableCount(1), kRecords - PROBLEM_FIRST_POOL_SIZE);
    EXPECT_EQ(app->Finish(), 0);
}

TEST_F(TestRunTest, ASaveThatFailsAtTheEndOfATestSaysWhatFailedAndWhere) {
    // A folder stands where the statistics go: the save at the end of the set cannot replace it.
    std::filesystem::create_directory(app->Folder().Native() / kPlayStatsFileName);
    app->Start();
    ASSERT_TRUE(WaitScene(TITLE));
    ASSERT_TRUE(FromTitleToTheRules());
    for (int q = 0; q < 15; ++q) {
        ASSERT_TRUE(WaitState(QS_ENTER_ANSWER)) << q;
        Type(1000, KEYBOARD_ROW);
        app->Tap(DIK_RETURN);
        ASSERT_TRUE(WaitState(QS_TAB_RESULT)) << q;
        app->Tap(DIK_RETURN);
    }
    ASSERT_TRUE(WaitScene(TEST_RESULTS));
    const std::vector<AppHarness::Box> boxes = app->Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "成績保存");
    EXPECT_EQ(boxes[0].icon, platform::MESSAGE_BOX_WARNING);
    // A fixed bug: the box had nothing but "could not save" (and, without a locale, showed an
    // empty body); it says where, as the system names it, and why, naming what is in the way.
    const std::string path = (app->Folder().Native() / kPlayStatsFileName).string();
    EXPECT_EQ(boxes[0].text, "成績を保存できませんでした。\n保存先：" + path +
                                 "\nファイルの代わりにフォルダが置かれています。");
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(app->Finish(), 0);
}

}  // namespace
