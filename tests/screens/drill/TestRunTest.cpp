// A whole test through the running program, headless, with the built data files: title, menu,
// fifteen questions answered with the keyboard row, the keypad keys and the on-screen keypad,
// the results, both records pages, a test left with F4, the options with the records erased,
// and the end. Frame dumps go to $MJ_FRAME_DUMPS (or the scratch folder); nothing here looks
// at them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "app/Button.h"
#include "app/ButtonGroup.h"
#include "app/MarkupText.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "data/PlayStats.h"
#include "data/QuestionHand.h"
#include "platform/Files.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillButton.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/ProblemPicker.h"
#include "screens/drill/RecordsScreen.h"
#include "screens/drill/ResultWindow.h"
#include "screens/drill/TableScene.h"
#include "screens/drill/TestResultsScreen.h"
#include "sound/SeList.h"
#include "tests/app/AppHarness.h"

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

class TestRunTest : public ::testing::Test {
protected:
    TestRunTest() : app(Options()) {}
    static AppHarness::Options Options() {
        AppHarness::Options options;
        options.answerYes = true;
        return options;
    }
    void SetUp() override { RegisterDrillScreens(); }

    CTableScene* Questions() { return dynamic_cast<CTableScene*>(app.Manager()->GetSceneTask()); }
    template <class T>
    T* SceneTask() {
        return dynamic_cast<T*>(app.Manager()->GetSceneTask());
    }
    bool WaitScene(int scene, int frames = 300) {
        return app.RunUntil([&] { return app.Scene() == scene; }, frames);
    }
    bool WaitState(int state, int frames = 400) {
        return app.RunUntil([&] { return Questions() != nullptr && Questions()->state == state; },
                            frames);
    }
    // Enter on the title, the menu's intro and 試験開始 (which has the focus), then on the
    // rules; false when a scene did not come.
    bool FromTitleToTheRules() {
        app.Tap(DIK_RETURN);
        if (!WaitScene(MENU_WITH_INTRO)) return false;
        app.RunFrames(2);
        app.Tap(DIK_RETURN);
        app.RunFrames(2);
        app.Tap(DIK_RETURN);
        if (!WaitScene(TEST)) return false;
        app.RunFrames(2);
        app.Tap(DIK_RETURN);
        return true;
    }
    void ClickButton(CButtonBase* button) { app.ClickButton(*button); }
    void Type(int value, Input input) {
        for (char c : std::to_string(value)) {
            const int digit = c - '0';
            if (input == KEYBOARD_ROW) app.Tap(kRowKeys[digit]);
            if (input == KEYPAD_KEYS) app.Tap(kPadKeys[digit]);
            if (input == MOUSE) ClickButton(Questions()->keypad[static_cast<size_t>(digit)]);
        }
    }
    std::vector<uint8_t> StatsFile() { return app.Folder().Get(kPlayStatsFileName); }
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
        for (const AppHarness::FrameRecord& frame : app.Frames()) {
            if (trail.empty() || trail.back() != frame.scene) trail.push_back(frame.scene);
        }
        return trail;
    }

    AppHarness app;
};

TEST_F(TestRunTest, AWholeTestFromTheTitleToTheEnd) {
    app.Start();
    ASSERT_TRUE(WaitScene(TITLE));
    // The prompt is fully shown every 64 frames of the title.
    app.RunFrames(63);
    app.DumpFrame("title.png");
    ASSERT_TRUE(FromTitleToTheRules());

    std::vector<uint32_t> rightTimes;
    uint32_t allTimes = 0;
    for (int q = 0; q < 15; ++q) {
        const Plan& plan = kPlans[q];
        ASSERT_TRUE(WaitState(QS_ENTER_ANSWER)) << q;
        CTableScene* scene = Questions();
        const uint32_t clockAtLanding = app.App().GetPlayClockMs();
        const int expected = CorrectAnswer(scene->handResult);
        ASSERT_GT(expected, 0) << q;
        if (plan.backspace) {
            Type(7, plan.input);
            if (plan.input == MOUSE) {
                ClickButton(scene->keypad[KB_CLEAR]);
            } else {
                app.Tap(DIK_BACK);
            }
            app.RunFrames(1);
            EXPECT_EQ(scene->answer, 0) << q;
        }
        const int typed = plan.right ? expected : expected + 100;
        Type(typed, plan.input);
        app.RunFrames(1);
        EXPECT_EQ(scene->answer, typed) << q;
        if (q == 0) app.DumpFrame("question_typed.png");
        app.ClearSounds();
        // The answer is taken in the frame after the one in which the key or click went down.
        if (plan.input == MOUSE) {
            CDrillButton* answer = scene->keypad[KB_ANSWER];
            app.MoveMouse(answer->GetX() + 20, answer->GetY() + 20);
            app.MouseButton(true);
        } else {
            app.KeyDown(plan.input == KEYPAD_KEYS ? DIK_NUMPADENTER : DIK_RETURN);
        }
        ASSERT_TRUE(app.RunUntil([&] { return scene->state == QS_JUDGE; }, 3)) << q;
        const uint32_t elapsed = app.App().GetPlayClockMs() - clockAtLanding;
        EXPECT_EQ(scene->time, elapsed) << q;
        allTimes += elapsed;
        if (plan.right) rightTimes.push_back(elapsed);
        app.MouseButton(false);
        app.KeyUp(DIK_RETURN);
        app.KeyUp(DIK_NUMPADENTER);
        ASSERT_TRUE(WaitState(QS_TAB_RESULT)) << q;
        EXPECT_EQ(scene->correct, plan.right ? 1 : 0) << q;
        const std::vector<int>& sounds = app.Sounds();
        const int jingle = plan.right ? 119 : 120;
        EXPECT_NE(std::find(sounds.begin(), sounds.end(), jingle), sounds.end()) << q;
        if (q == 0) {
            app.RunFrames(1);
            app.DumpFrame("result_tab.png");
            app.Tap(DIK_DOWN);
            app.RunFrames(1);
            EXPECT_EQ(scene->state, QS_TAB_FU);
            EXPECT_EQ(scene->resultWindow->currentTab, TAB_FU);
            app.DumpFrame("fu_tab.png");
            app.Tap(DIK_DOWN);
            app.RunFrames(1);
            EXPECT_EQ(scene->state, QS_TAB_QUESTION);
            app.DumpFrame("question_answered.png");
            app.Tap(DIK_DOWN);
            app.RunFrames(1);
            EXPECT_EQ(scene->state, QS_TAB_RESULT);
        }
        if (plan.input == MOUSE) {
            ClickButton(scene->keypad[KB_NEXT]);
        } else {
            app.Tap(plan.input == KEYPAD_KEYS ? DIK_NUMPADENTER : DIK_RETURN);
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
        app.RunUntil([&] { return results->phase == CTestResultsScreen::PHASE_BUTTONS; }, 200));
    app.RunFrames(2);
    app.DumpFrame("results.png");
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
    app.RunFrames(2);
    app.Tap(DIK_DOWN);
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitScene(RECORDS));
    app.RunFrames(2);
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
    app.DumpFrame("records_1.png");
    app.Tap(DIK_RETURN);
    app.RunFrames(2);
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
    app.DumpFrame("records_2.png");
    app.Tap(DIK_ESCAPE);
    ASSERT_TRUE(WaitScene(MENU));
    app.RunFrames(2);

    // A test left with F4 in the middle changes nothing on disk.
    const std::vector<uint8_t> before = StatsFile();
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitScene(TEST));
    app.RunFrames(2);
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    app.Tap(DIK_5);
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_TAB_RESULT));
    app.Tap(DIK_F4);
    ASSERT_TRUE(WaitScene(MENU));
    EXPECT_EQ(StatsFile(), before);
    app.RunFrames(2);

    // 設定: the volume down and up, then the records erased (answered Yes).
    app.Tap(DIK_DOWN);
    app.Tap(DIK_DOWN);
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitScene(OPTIONS));
    app.RunFrames(2);
    CSeList* effects = app.App().GetSeList();
    app.Tap(DIK_LEFT);
    EXPECT_EQ(effects->volumeLevel, 8);
    app.Tap(DIK_RIGHT);
    EXPECT_EQ(effects->volumeLevel, 9);
    app.Tap(DIK_DOWN);
    app.Tap(DIK_RETURN);
    app.RunFrames(1);
    const std::vector<AppHarness::Box> boxes = app.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_TRUE(boxes[0].question);
    EXPECT_EQ(boxes[1].text, "消去しました。");
    EXPECT_FALSE(app.Folder().Exists(kPlayStatsFileName));
    app.Tap(DIK_ESCAPE);
    ASSERT_TRUE(WaitScene(MENU));
    app.RunFrames(2);

    // The records after erasing: zeros and the "--" forms.
    app.Tap(DIK_DOWN);
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitScene(RECORDS));
    app.RunFrames(2);
    app.Tap(DIK_RIGHT);
    app.RunFrames(2);
    records = SceneTask<CRecordsLauncherScene>();
    ASSERT_EQ(records->page, 1);
    {
        const std::vector<CTextLabel*>& labels = records->screen->labels;
        EXPECT_EQ(Inner(labels[1]), std::string(10, ' ') + "0" + SjisText("回"));
        EXPECT_EQ(Inner(labels[3]), SjisText("       --秒"));
        EXPECT_EQ(Inner(labels[9]), SjisText("       --％"));
        EXPECT_EQ(Inner(labels[11]), SjisText("       --％"));
    }
    app.Tap(DIK_ESCAPE);
    ASSERT_TRUE(WaitScene(MENU));
    app.RunFrames(2);

    // 終了: three down from 試験開始.
    for (int i = 0; i < 3; ++i) app.Tap(DIK_DOWN);
    app.Tap(DIK_RETURN);
    EXPECT_EQ(app.WaitForExit(), 0);
    const std::vector<int> expected = {
        BOOT, TITLE, MENU_WITH_INTRO, TEST, TEST_RESULTS, MENU, RECORDS, MENU,
        TEST, MENU,  OPTIONS,         MENU, RECORDS,      MENU, QUIT};
    std::vector<int> trail = SceneTrail();
    trail.erase(std::remove(trail.begin(), trail.end(), 0), trail.end());
    EXPECT_EQ(trail, expected);
}

TEST_F(TestRunTest, AProblemFileCutShortDuringARunLeavesTheTableStill) {
    app.Start();
    ASSERT_TRUE(WaitScene(TITLE));
    // The link to the built file goes; a file of one record takes its place.
    std::filesystem::remove(app.Folder().Native() / PROBLEM_FILE_NAME);
    app.Folder().Put(PROBLEM_FILE_NAME, std::vector<uint8_t>(PROBLEM_RECORD_SIZE, 0xFF));
    ASSERT_TRUE(FromTitleToTheRules());
    ASSERT_TRUE(app.RunFrames(200));
    EXPECT_EQ(app.Scene(), TEST);
    EXPECT_TRUE(Questions()->problemList.empty());
    app.Tap(DIK_F4);
    EXPECT_TRUE(WaitScene(MENU));
    EXPECT_EQ(app.Finish(), 0);
}

TEST_F(TestRunTest, ASaveThatFailsAtTheEndOfATestSaysWhatFailedAndWhere) {
    // A folder stands where the statistics go: the save at the end of the set cannot replace it.
    std::filesystem::create_directory(app.Folder().Native() / kPlayStatsFileName);
    app.Start();
    ASSERT_TRUE(WaitScene(TITLE));
    ASSERT_TRUE(FromTitleToTheRules());
    for (int q = 0; q < 15; ++q) {
        ASSERT_TRUE(WaitState(QS_ENTER_ANSWER)) << q;
        Type(1000, KEYBOARD_ROW);
        app.Tap(DIK_RETURN);
        ASSERT_TRUE(WaitState(QS_TAB_RESULT)) << q;
        app.Tap(DIK_RETURN);
    }
    ASSERT_TRUE(WaitScene(TEST_RESULTS));
    const std::vector<AppHarness::Box> boxes = app.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "成績保存");
    EXPECT_EQ(boxes[0].icon, platform::MESSAGE_BOX_WARNING);
    // A fixed bug: the box had nothing but "could not save" (and, without a locale, showed an
    // empty body); it says where, as the system names it, and why.
    const std::string path = (app.Folder().Native() / kPlayStatsFileName).string();
    EXPECT_EQ(boxes[0].text, "成績を保存できませんでした。\n保存先：" + path + "\n" +
                                 platform::FileErrorText(EISDIR));
    EXPECT_TRUE(std::filesystem::is_directory(path));
    EXPECT_EQ(app.Finish(), 0);
}

}  // namespace
