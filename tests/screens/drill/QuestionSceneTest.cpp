// The question scene as a player meets it: the rules page, the keys that take the answer back
// digit by digit, the widest hand the problem file holds laid out on the table, and the
// result views of a ron with nothing of the table's centre behind them. Frame dumps go to
// $MJ_FRAME_DUMPS (or the scratch folder): rules.png, question_widest.png, result_ron.png,
// fu_ron.png, and key_frame_*.png, the frame that reads a typed key.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/GameApp.h"
#include "app/GameData.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "draw/FastPlane.h"
#include "draw/TextFastPlane.h"
#include "mahjong/Scoring.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillButton.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/ProblemPicker.h"
#include "screens/drill/QuestionHandPanel.h"
#include "screens/drill/QuestionPanels.h"
#include "screens/drill/ResultPage.h"
#include "screens/drill/ResultWindow.h"
#include "screens/drill/TableScene.h"
#include "tests/app/AppHarness.h"
#include "tests/mahjong/HandNotation.h"
#include "tests/screens/drill/DrillPieces.h"

namespace {

constexpr int kFeltRight = 728;
constexpr int kStartButtonTop = 540;

// The key a script letter stands for: a digit of the main row (of the keypad when asked),
// B BackSpace, D Delete, E Enter, K keypad Enter.
int ScriptKey(char c, bool keypad) {
    static const int kPad[10] = {DIK_NUMPAD0, DIK_NUMPAD1, DIK_NUMPAD2, DIK_NUMPAD3, DIK_NUMPAD4,
                                 DIK_NUMPAD5, DIK_NUMPAD6, DIK_NUMPAD7, DIK_NUMPAD8, DIK_NUMPAD9};
    if (c >= '0' && c <= '9') return keypad ? kPad[c - '0'] : c == '0' ? DIK_0 : DIK_1 + (c - '1');
    switch (c) {
        case 'B':
            return DIK_BACK;
        case 'D':
            return DIK_DELETE;
        case 'E':
            return DIK_RETURN;
        case 'K':
            return DIK_NUMPADENTER;
        default:
            ADD_FAILURE() << "no key for " << c;
            return DIK_ESCAPE;
    }
}

class QuestionSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDrillScreens();
        app.Start();
    }

    CTableScene* Scene() { return dynamic_cast<CTableScene*>(app.Manager()->GetSceneTask()); }
    bool WaitState(int state, int frames = 400) {
        return app.RunUntil([&] { return Scene() != nullptr && Scene()->state == state; }, frames);
    }
    // The texts of the text planes drawn in the last frame, with where they stand.
    struct Shown {
        std::string text;
        CTextFastPlane* plane;
        int x;
        int y;
    };
    std::vector<Shown> Texts() {
        std::vector<Shown> texts;
        for (const AppHarness::Sprite& sprite : app.Sprites()) {
            auto* plane = dynamic_cast<CTextFastPlane*>(sprite.plane);
            if (plane != nullptr) {
                texts.push_back({plane->GetFont().GetText(), plane, sprite.x, sprite.y});
            }
        }
        return texts;
    }
    // Sprites of the table centre's pictures (the plates, the lamps, the compass) drawn in the
    // last frame.
    int CentreSprites() {
        CImageManager& images = app.App().GetImageManager();
        int count = 0;
        for (const AppHarness::Sprite& sprite : app.Sprites()) {
            for (int sub = 0; sub < 4; ++sub) {
                if (sprite.plane == images.Get(22, 0, 0) || sprite.plane == images.Get(22, 1, 0) ||
                    sprite.plane == images.Get(22, 2, sub) ||
                    sprite.plane == images.Get(23, 2, sub)) {
                    ++count;
                    break;
                }
            }
        }
        return count;
    }
    void Type(const std::string& digits) {
        for (char c : digits) app.Tap(ScriptKey(c, false));
    }

    AppHarness app;
};

TEST_F(QuestionSceneTest, TheRulesSayThatRedFivesAreDoraAndFitAboveTheStartButton) {
    ASSERT_TRUE(ToTheRules(app));
    app.DumpFrame("rules.png");
    const Shown* rules = nullptr;
    const std::vector<Shown> texts = Texts();
    for (const Shown& text : texts) {
        if (text.text.find(SjisText("点数申告テストです")) != std::string::npos) rules = &text;
    }
    ASSERT_NE(rules, nullptr);
    EXPECT_NE(rules->text.find(SjisText("赤ドラ")), std::string::npos);
    int width = 0;
    int height = 0;
    ASSERT_EQ(rules->plane->GetSize(width, height), 0);
    EXPECT_LE(rules->y + height, kStartButtonTop) << "the rules run into the start button";
    EXPECT_LE(rules->x + width, 96 + 576) << "past the panel";
    // The table behind the translucent page carries no centre.
    EXPECT_EQ(CentreSprites(), 0);
}

// A hand evaluated by the judge, as EvaluateTestHand leaves it.
CHandResult Judged(const char* hand, const char* win, const char* situation) {
    CHandResult result;
    EXPECT_EQ(EvaluateTestHand(result, ParseHand(hand, win), ParseSituation(situation)), EVAL_OK)
        << hand;
    return result;
}

bool HasYakuBit(const CHandResult& result, int yaku) {
    return (result.yaku & YakuBit(yaku)) != 0;
}

// Whether the judge scores a double yakuman shape won in the first turn as its single form:
// won later in the same situation the hand holds `twice`, in the first turn `once` instead.
bool FirstTurnTurns(const char* hand, const char* win, const std::string& situation, int twice,
                    int once) {
    const CHandResult first = Judged(hand, win, ("first " + situation).c_str());
    return HasYakuBit(Judged(hand, win, situation.c_str()), twice) && HasYakuBit(first, once) &&
           !HasYakuBit(first, twice) && YakuHan(once, true) == 13;
}

TEST_F(QuestionSceneTest, TheRulesNameEveryConventionOfTheJudgeWhereRuleSetsDiffer) {
    // Each row: what the judge does where common rule sets differ, shown on a hand it judges,
    // and the words of the rules page that tell the player so.
    // clang-format off
    struct Row { const char* words; bool judged; };
    const CHandResult doubleWindPair = Judged("123m456p789s234s11z", "4s", "seat:E");
    const CHandResult pinfuTsumo = Judged("123m456p789s234s55p", "4s", "tsumo");
    const CHandResult dealerFirstRon = Judged("123m456p789s234s55p", "4s", "first seat:E");
    // A closed full flush whose yaku and dora come to more than 13 han.
    const CHandResult dora = Judged("123456789m12355m", "3m", "riichi dora:9m9m9m");
    int uncapped = dora.dora + dora.ura + dora.aka;
    for (int yaku = YAKU_NAGASHI_MANGAN; yaku < YAKU_COUNT; ++yaku) {
        if (HasYakuBit(dora, yaku)) uncapped += YakuHan(yaku, dora.i_mzn != 0);
    }
    const Row rows[] = {
        {"４飜３０符、３飜６０符も満貫",
         ScoreClass(30, 4, false) == SCORE_MANGAN && ScoreClass(60, 3, false) == SCORE_MANGAN},
        {"１３飜以上は数え役満", PaymentForScoreId(ScoreClass(20, 13, false), false, false) == 320},
        {"ドラを足しても役満止まり", uncapped > 13 && dora.han == 13 && dora.i_ykm == 0},
        {"四暗刻単騎", YakuHan(YAKU_SUUANKOU_TANKI, true) == 26 &&
                      HasYakuBit(Judged("111m444p777s999s55z", "5z", ""), YAKU_SUUANKOU_TANKI)},
        {"国士無双十三面", Judged("119m19p19s1234567z", "1m", "").han == 26},
        {"純正九蓮宝燈", Judged("11123455678999m", "5m", "").han == 26},
        {"大四喜", Judged("222333444z55m pon:111z", "5m", "").han == 26},
        {"それぞれダブル役満", PaymentForScoreId(ScoreClass(20, 26, false), false, false) == 640},
        {"人和は役満", Judged("123m456p789s234s55p", "4s", "first").han == 13},
        // Where rule sets give a dealer's first-turn ron nothing, the judge gives it 人和.
        {"親の第一巡のロンも人和",
         HasYakuBit(dealerFirstRon, YAKU_RENHOU) && dealerFirstRon.han == 13 &&
         PaymentForScoreId(dealerFirstRon.scalias, false, true) == 480},
        // The first-turn wins that make a double yakuman shape a single one.
        {"天和・地和の四暗刻単騎は四暗刻",
         FirstTurnTurns("111m444p777s999s55z", "5z", "tsumo seat:E", YAKU_SUUANKOU_TANKI, YAKU_SUUANKOU) &&
         FirstTurnTurns("111m444p777s999s55z", "5z", "tsumo seat:W", YAKU_SUUANKOU_TANKI, YAKU_SUUANKOU) &&
         HasYakuBit(Judged("111m444p777s999s55z", "5z", "first tsumo seat:E"), YAKU_TENHOU) &&
         HasYakuBit(Judged("111m444p777s999s55z", "5z", "first tsumo seat:W"), YAKU_CHIIHOU)},
        {"天和の純正九蓮宝燈は九蓮宝燈",
         FirstTurnTurns("11123455678999m", "5m", "tsumo seat:E", YAKU_PURE_NINE_GATES, YAKU_NINE_GATES) &&
         HasYakuBit(Judged("11123455678999m", "5m", "first tsumo seat:W"), YAKU_PURE_NINE_GATES)},
        {"親の第一巡の国士無双十三面待ちは国士無双",
         FirstTurnTurns("119m19p19s1234567z", "1m", "tsumo seat:E", YAKU_THIRTEEN_ORPHANS_13_SIDED, YAKU_THIRTEEN_ORPHANS) &&
         FirstTurnTurns("119m19p19s1234567z", "1m", "seat:E", YAKU_THIRTEEN_ORPHANS_13_SIDED, YAKU_THIRTEEN_ORPHANS) &&
         HasYakuBit(Judged("119m19p19s1234567z", "1m", "first tsumo seat:S"), YAKU_THIRTEEN_ORPHANS_13_SIDED)},
        {"發なしの緑一色も役満", HasYakuBit(Judged("234234666888s44s", "4s", ""), YAKU_RYUUIISOU)},
        {"喰いタンあり", HasYakuBit(Judged("234m567p345s66s chi:678p", "2m", ""), YAKU_TANYAO)},
        {"平和のツモ和了は２０符",
         HasYakuBit(pinfuTsumo, YAKU_PINFU) && HasYakuBit(pinfuTsumo, YAKU_MENZEN_TSUMO) &&
         pinfuTsumo.fu == 20},
        // 20, 10 for the concealed ron, 2 for the pair of the seat's and the round's wind.
        {"連風牌（ダブ東など）の雀頭は２符", doubleWindPair.fu == 32},
        {"赤い５（赤ドラ）は１枚でドラ１つ", Judged("123m406p789s234s55p", "4s", "").aka == 1},
    };
    // clang-format on
    ASSERT_TRUE(ToTheRules(app));
    std::string shown;
    for (const Shown& text : Texts()) {
        if (text.text.find(SjisText("点数申告テストです")) != std::string::npos) shown = text.text;
    }
    ASSERT_FALSE(shown.empty());
    // The page's lines wrap where the text has line feeds, a continued item's lines indented
    // by a full-width blank; the words are read across them.
    const std::string indent = "\n" + SjisText("　");
    for (size_t at; (at = shown.find(indent)) != std::string::npos;) shown.erase(at, indent.size());
    shown.erase(std::remove(shown.begin(), shown.end(), '\n'), shown.end());
    for (const Row& row : rows) {
        EXPECT_TRUE(row.judged) << row.words << ": the judge does otherwise";
        EXPECT_NE(shown.find(SjisText(row.words)), std::string::npos)
            << row.words << ": not on the rules page";
    }
}

TEST_F(QuestionSceneTest, BackSpaceDeleteAndTheCButtonTakeBackTheLastDigitAndTheCKeyNothing) {
    ASSERT_TRUE(ToTheRules(app));
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    CTableScene* scene = Scene();
    // 8, 0, the key, 5. Once the README said these clear the answer: 8000, C, 1000 gave 800100.
    // clang-format off
    struct Row { const char* what; int key; bool button; int answer; };
    const Row rows[] = {
        {"BackSpace",    DIK_BACK,   false, 85},
        {"Delete",       DIK_DELETE, false, 85},
        {"the C button", -1,         true,  85},
        {"the C key",    DIK_C,      false, 805},  // the keyboard's C has no role
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        while (scene->answer != 0) app.Tap(DIK_BACK);
        Type("80");
        ASSERT_EQ(scene->answer, 80);
        app.ClearSounds();
        if (row.button) {
            app.ClickButton(*scene->keypad[KB_CLEAR]);
        } else {
            app.Tap(row.key);
        }
        const std::vector<int>& sounds = app.Sounds();
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), 113), row.key == DIK_C ? 0 : 1);
        Type("5");
        EXPECT_EQ(scene->answer, row.answer);
    }
    // On nothing typed the answer stays 0, with the sound.
    while (scene->answer != 0) app.Tap(DIK_BACK);
    app.ClearSounds();
    app.Tap(DIK_BACK);
    EXPECT_EQ(scene->answer, 0);
    EXPECT_EQ(std::count(app.Sounds().begin(), app.Sounds().end(), 113), 1);
}

TEST_F(QuestionSceneTest, EveryKeyTypedIsTakenOnceInOrderHoweverManyComeInAFrame) {
    // A script: keys before each frame, "|" runs one. A key stands for a tap (down and up before
    // the frame, as a quick typist or xdotool sends it), "+" before it for down only, "-" for up
    // only, "n" before a digit for the keypad's. Sounds: d digit (102), r digit refused (115),
    // c clear (113), a answer (112).
    // The keypad read one key table a frame and took one digit a frame: a digit tapped in two
    // frames in a row counted once (the table showed it down in both), the second of two digits
    // in a frame was lost, and "12000" and Enter in one frame judged 0.
    // clang-format off
    struct Row { const char* what; const char* script; int answer; const char* sounds; bool judged; };
    const Row rows[] = {
        {"five digits 1 ms apart, one frame",     "12000",           12000,  "ddddd",     false},
        {"each tapped inside its own frame",      "1|2|0|0|0",       12000,  "ddddd",     false},
        {"the same digit twice in a frame",       "12|00|0",         12000,  "ddddd",     false},
        {"keypad digits in one frame",            "n1n6n0n0n0",      16000,  "ddddd",     false},
        {"a seventh digit, then clear and one",   "1234567B8",       123458, "ddddddrcd", false},
        {"Delete and BackSpace amid digits",      "98DB7",           7,      "ddccd",     false},
        {"a key held across frames, one press",   "+5|||-5",         5,      "d",         false},
        {"auto-repeat is no press",               "+5+5+5|+5|-5",    5,      "d",         false},
        {"down a frame, up the next, twice",      "+1|-1|+1|-1",     11,     "dd",        false},
        {"a burst ending in Enter",               "12000E34",        12000,  "ddddda",    true},
        {"a burst ending in keypad Enter",        "n8n0n0n0K5",      8000,   "dddda",     true},
    };
    // clang-format on
    ASSERT_TRUE(ToTheRules(app));
    app.Tap(DIK_RETURN);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
        CTableScene* scene = Scene();
        ASSERT_EQ(scene->answer, 0);
        app.ClearSounds();
        for (const char* step = row.script; *step != 0; ++step) {
            if (*step == '|') {
                ASSERT_TRUE(app.RunFrames(1));
                continue;
            }
            const char mode = *step == '+' || *step == '-' ? *step++ : 0;
            const bool keypad = *step == 'n';
            if (keypad) ++step;
            const int key = ScriptKey(*step, keypad);
            if (mode != '-') app.KeyDown(key);
            if (mode != '+') app.KeyUp(key);
        }
        // Taken in the frame that reads them.
        ASSERT_TRUE(app.RunFrames(1));
        std::string sounds;
        for (int number : app.Sounds()) {
            if (number == 102) sounds += 'd';
            if (number == 115) sounds += 'r';
            if (number == 113) sounds += 'c';
            if (number == 112) sounds += 'a';
        }
        EXPECT_EQ(scene->answer, row.answer);
        EXPECT_EQ(sounds, row.sounds);
        EXPECT_EQ(scene->state != QS_ENTER_ANSWER, row.judged);
        if (scene->state == QS_ENTER_ANSWER) {
            while (scene->answer != 0) app.Tap(DIK_BACK);
            continue;
        }
        ASSERT_TRUE(WaitState(QS_TAB_RESULT));
        app.Tap(DIK_RETURN);
    }
}

TEST_F(QuestionSceneTest, ATypedKeyShowsItsButtonPressedAndCountsOnce) {
    ASSERT_TRUE(ToTheRules(app));
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    CTableScene* scene = Scene();
    const CDrillButton& five = *scene->keypad[5];
    app.KeyDown(DIK_NUMPAD5);
    for (int frame = 0; frame < 3; ++frame) {
        ASSERT_TRUE(app.RunFrames(1));
        // Pressed in the frame the key went down, as a key of any button is.
        if (frame == 0) {
            EXPECT_EQ(five.GetState(), BUTTON_PRESSED);
        }
        EXPECT_EQ(scene->pressed[5], 0) << "the key is taken from the press list alone";
    }
    app.KeyUp(DIK_NUMPAD5);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(five.GetState(), BUTTON_NORMAL);
    EXPECT_EQ(scene->answer, 5);
    // A click on it is still a press of its own.
    app.ClickButton(five);
    app.RunFrames(1);
    EXPECT_EQ(scene->answer, 55);
}

TEST_F(QuestionSceneTest, TheRightAnswerTypedInOneBurstWithEnterIsJudgedRight) {
    // Typed in a burst, a right 16000 went in as "0" and was counted wrong.
    ASSERT_TRUE(ToTheRules(app));
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    CTableScene* scene = Scene();
    const int expected = CorrectAnswer(scene->handResult);
    ASSERT_GT(expected, 0);
    const auto burst = [&](const std::string& keys) {
        for (char c : keys) {
            app.KeyDown(ScriptKey(c, false));
            app.KeyUp(ScriptKey(c, false));
        }
    };
    // The digits in one frame, taken and shown in it; then Enter and a digit more in another.
    burst(std::to_string(expected));
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(scene->answer, expected);
    app.DumpFrame("question_burst.png");
    burst("E1");
    ASSERT_TRUE(WaitState(QS_TAB_RESULT));
    app.RunFrames(1);
    app.DumpFrame("result_burst.png");
    EXPECT_EQ(scene->answer, expected);
    EXPECT_EQ(scene->correct, 1);
    EXPECT_EQ(app.App().GetGameData()->playStats.Session().answered, 1);
    EXPECT_EQ(app.App().GetGameData()->playStats.Session().correct, 1);
    // The question's view shows the answer judged, also when its last digits came in the
    // frame of Enter: the display showed what it held before that frame.
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    burst("9");
    ASSERT_TRUE(app.RunFrames(2));
    burst("8E");
    ASSERT_TRUE(WaitState(QS_TAB_RESULT));
    app.Tap(DIK_UP);
    ASSERT_TRUE(app.RunFrames(1));
    ASSERT_EQ(scene->state, QS_TAB_QUESTION);
    app.DumpFrame("question_judged_burst.png");
    int shown = 0;
    for (const Shown& text : Texts()) shown += text.text == "      98" ? 1 : 0;
    EXPECT_EQ(shown, 1) << "the answer display";
}

TEST_F(QuestionSceneTest, ATypedKeyTakesEffectAndShowsInTheFrameThatReadsIt) {
    // Frames from the key's events to what it changes on the screen, against the frame that
    // lights its button. The scene took the keys a frame late (they were kept for it after its
    // logic had run) and drew the answer before taking them: a digit showed in the third frame,
    // and the judged result came a frame after the one that lit the answer button.
    // clang-format off
    struct Row { const char* what; const char* typed; int key; int button; const char* shown; const char* dump; };
    const Row rows[] = {
        {"a digit",        "",     DIK_7,           7,         "       7", "digit"},
        {"a keypad digit", "1",    DIK_NUMPAD2,     2,         "      12", "keypad_digit"},
        {"BackSpace",      "12",   DIK_BACK,        KB_CLEAR,  "       1", "backspace"},
        {"Delete",         "12",   DIK_DELETE,      KB_CLEAR,  "       1", "delete"},
        {"Enter",          "1000", DIK_RETURN,      KB_ANSWER, nullptr,    "enter"},  // the judged result
        {"keypad Enter",   "1000", DIK_NUMPADENTER, KB_ANSWER, nullptr,    "keypad_enter"},
    };
    // clang-format on
    constexpr int kFramesTried = 4;
    ASSERT_TRUE(ToTheRules(app));
    app.Tap(DIK_RETURN);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
        CTableScene* scene = Scene();
        while (scene->answer != 0) app.Tap(DIK_BACK);
        Type(row.typed);
        ASSERT_TRUE(app.RunFrames(2));
        const auto shown = [&] {
            if (row.shown != nullptr) {
                for (const Shown& text : Texts()) {
                    if (text.text == row.shown) return true;
                }
                return false;
            }
            if (scene->resultWindow == nullptr || scene->resultWindow->resultPage == nullptr) {
                return false;
            }
            const CFastPlane* list = scene->resultWindow->resultPage->listPlane.get();
            for (const AppHarness::Sprite& sprite : app.Sprites()) {
                if (sprite.plane == list) return true;
            }
            return false;
        };
        ASSERT_FALSE(shown());
        // Down and up before the frame, as a quick typist sends a key.
        app.KeyDown(row.key);
        app.KeyUp(row.key);
        const CDrillButton& button = *scene->keypad[static_cast<size_t>(row.button)];
        int lit = 0;
        int frames = 0;
        while (frames < kFramesTried && !shown()) {
            ASSERT_TRUE(app.RunFrames(1));
            ++frames;
            if (lit == 0 && button.IsAlive() && button.GetState() == BUTTON_PRESSED) lit = frames;
        }
        EXPECT_EQ(frames, 1) << "frames from the key to what it shows";
        app.DumpFrame(std::string("key_frame_") + row.dump + ".png");
        if (row.shown != nullptr) {
            EXPECT_EQ(lit, 1) << "the button lights in the frame that reads the key";
            continue;
        }
        // Judged in that frame, the answer button is gone from it.
        EXPECT_EQ(lit, 0);
        EXPECT_FALSE(button.IsAlive());
        EXPECT_EQ(scene->answer, 1000);
        EXPECT_EQ(scene->state, QS_SHOW_JUDGEMENT);
        ASSERT_TRUE(WaitState(QS_TAB_RESULT));
        app.Tap(DIK_RETURN);
    }
}

TEST_F(QuestionSceneTest, TheWidestHandStaysOnTheTableAndItsRonShowsNoCentreBehindTheViews) {
    ASSERT_TRUE(ToTheRules(app));
    app.Tap(DIK_RETURN);
    // The first question, as if the file had given the widest hand.
    ASSERT_TRUE(WaitState(QS_SHOW_QUESTION));
    CTableScene* scene = Scene();
    ASSERT_EQ(scene->questionHand.LoadProblemRecord(WidestProblemRecord().data()), PROBLEM_OK);
    ASSERT_EQ(scene->questionHand.Evaluate(scene->handResult), 0);
    scene->handPanel->Kill();
    scene->handPanel = CTaskObject::AttachTo(scene, new CQuestionHandPanel(scene->questionHand));
    scene->handPanel->originX = 43;
    scene->handPanel->originY = 170;
    ASSERT_TRUE(WaitState(QS_ENTER_ANSWER));
    // Four quads: 四槓子, a limit hand; a child's ron takes 32000 from the discarder.
    EXPECT_EQ(scene->handResult.i_ykm, 1);
    Type("32000");
    app.RunFrames(1);
    app.DumpFrame("question_widest.png");
    int tiles = 0;
    for (const AppHarness::Sprite& sprite : SpritesOnLayer(app, CQuestionHandPanel::LAYER)) {
        const Extent extent = ExtentOf(sprite);
        if (extent.top < 170 || extent.bottom > 170 + 64) continue;  // the indicators
        EXPECT_LE(extent.right, kFeltRight) << "a tile on the frame";
        ++tiles;
    }
    EXPECT_EQ(tiles, 18) << "two concealed tiles and four quads";
    EXPECT_GT(CentreSprites(), 0) << "the question shows its centre";
    app.Tap(DIK_RETURN);
    ASSERT_TRUE(WaitState(QS_TAB_RESULT));
    EXPECT_EQ(scene->correct, 1);
    app.RunFrames(1);
    app.DumpFrame("result_ron.png");
    EXPECT_EQ(CentreSprites(), 0);
    app.Tap(DIK_DOWN);
    app.RunFrames(1);
    ASSERT_EQ(scene->state, QS_TAB_FU);
    app.DumpFrame("fu_ron.png");
    EXPECT_EQ(CentreSprites(), 0);
    // Back to the question: the centre is drawn again where the scene draws it.
    app.Tap(DIK_DOWN);
    app.RunFrames(1);
    ASSERT_EQ(scene->state, QS_TAB_QUESTION);
    EXPECT_GT(CentreSprites(), 0);
}

}  // namespace
