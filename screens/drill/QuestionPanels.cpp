/*
 * Builds the small panels of a drill question: the rules page with its start and menu buttons, the
 * question counter, the answer clock, the correct-or-wrong stamp and the key-hint box of the
 * result views. Each is a task object whose constructor attaches its texts and whose Draw queues
 * plates and frames on the sprite renderer, the layer numbers deciding what lies over what. The
 * rules page reports through result, which is set from the clicked flags its buttons write. The
 * clock is driven by repeated SetTime calls, which turn milliseconds into texts through
 * FormatAnswerTime and rebuild only the texts that changed.
 */
#include "screens/drill/QuestionPanels.h"

#include <iterator>
#include <string>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "data/ParamTable.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillCommon.h"
#include "sound/SeList.h"

namespace {

// Image set of the drill's plates and stamps; the counter plate, the time plate and the two stamps
// are read from it by index.
constexpr int kDrillSet = 47;
// One layer band above kIntroPanelLayer, so the rules texts are drawn on top of the panel's frame.
constexpr int kIntroLayer = 505;
constexpr int kIntroPanelLayer = 500;
constexpr uint32_t kPanelColour = 0xC0000000;
constexpr int kCounterLayer = 41;
constexpr int kTimerLayer = 43;
constexpr int kTimerPlateLayer = 42;
constexpr int kHintLayer = 42;
constexpr int kMarkLayer = 10000;
constexpr int kHintArrowSet = 37;
constexpr int kHintArrowIndex = 2;
constexpr int kHintArrowLayer = 201;
// The hint arrow's bob: a cycle of 30 updates, and during the first 15 of them the arrow is drawn
// 2 pixels further left.
constexpr int kHintPeriod = 30;
constexpr int kHintHalf = 15;
constexpr int kOneHourMs = 3600 * 1000;

// Hundredths of the milliseconds past the second; a last digit of 5 rounds down.
int Hundredths(int32_t ms) {
    const int r = ms % 1000;
    // Rounds on the tenths of the remainder: 236 ms past the second gives 23 + 1 = 24, 235 gives
    // 23, and 999 gives 100, which FormatAnswerTime carries into the next second.
    return r / 10 + (r % 10 > 5 ? 1 : 0);
}

// The rules page's texts, from the parameter table.
struct IntroText {
    const char* key;
    int x, y, fontSize, face, lineHeight;
};
// The rules are sized so that every convention the judge uses among them fits above the start
// button.
// clang-format off
constexpr IntroText kIntroTexts[] = {
    {"SCORE_TITLE", 294, 120, 36, FACE_MINCHO, 0},
    {"SCORE_RULE", 128, 176, 20, FACE_P_MINCHO, 25},
};
// clang-format on

// The page's two buttons: start, then back to the menu.
struct IntroButton {
    const char* label;
    ButtonPosition position;
    ButtonSize size;
    int key;
    uint32_t colourA, colourB;
};
constexpr int kIntroButtonFontSize = 20;
// clang-format off
constexpr IntroButton kIntroButtons[] = {
    {"開始する(Enter)", {192, 540}, {384, 64}, DIK_RETURN, 0x798AA6, 0x43546C},
    {"メニューへ戻る(Esc)", {192, 612}, {384, 42}, DIK_ESCAPE, 0xC6B7AA, 0x857B72},
};
// clang-format on

}  // namespace

void CQuizIntroPanel::QueuePictures(CGameApp* app) {
    for (const IntroText& row : kIntroTexts) {
        // Read here: the text is rendered on the spare builder's thread.
        app->QueueSpareWork([row, text = CParamTable::GetString(row.key)] {
            PrepareSharedText(text, row.fontSize, row.face, row.lineHeight);
        });
    }
    for (const IntroButton& button : kIntroButtons) {
        // The label is converted to Shift-JIS before queueing, and the job gets the same font
        // size, button size and colours that the constructor passes to CButtonSized.
        app->QueueSpareWork([button, label = SjisText(button.label)] {
            SharedLabelFaces(label, kIntroButtonFontSize, button.size, button.colourA,
                             button.colourB);
        });
    }
}

CQuizIntroPanel::CQuizIntroPanel() {
    for (const IntroText& row : kIntroTexts) {
        AddSharedText(this, CParamTable::GetString(row.key), row.x, row.y, row.fontSize, row.face,
                      kIntroLayer, row.lineHeight);
    }
    // One flag per row of kIntroButtons, in the same order: the first button writes startClicked
    // and the second writes menuClicked, so the table must keep exactly these two rows.
    uint8_t* const clicked[] = {&startClicked, &menuClicked};
    for (size_t i = 0; i < std::size(kIntroButtons); ++i) {
        const IntroButton& button = kIntroButtons[i];
        AttachTo(this, new CButtonSized(button.position, SjisText(button.label), button.key,
                                        clicked[i], nullptr, &button.size, kIntroButtonFontSize,
                                        button.colourA, button.colourB));
    }
}

void CQuizIntroPanel::Update() {
    // Start is tested first, so if both flags are set in one update the page reports kStarted;
    // while neither flag is set, result stays kWaiting.
    if (startClicked != 0) {
        result = kStarted;
    } else if (menuClicked != 0) {
        result = kToMenu;
        RequestScene(GetOwner(), MENU);
    }
}

void CQuizIntroPanel::Draw() {
    // Covers the square from 96 to 672 on layer 500, below the texts on 505.
    DrawGradientFrame(GetOwner()->GetSpriteRenderer(), 96, 96, 576, 576, kPanelColour,
                      kIntroPanelLayer);
}

CQuestionCounterPanel::CQuestionCounterPanel(int questionNumber) {
    // The number is spliced between two Shift-JIS pieces, so question 7 reads 第 7 問.
    children.push_back(
        AddFontText(this, SjisText("第 ") + std::to_string(questionNumber) + SjisText(" 問"), 330,
                    87, 32, FACE_MINCHO, kCounterLayer));
    children.push_back(
        AddFontText(this, SjisText("全15問"), 620, 105, 22, FACE_MINCHO, kCounterLayer));
}

void CQuestionCounterPanel::Draw() {
    CGameApp* app = GetOwner();
    // The plate goes one layer below the counter texts, so the texts are drawn over it.
    app->GetSpriteRenderer().AddRotatedSprite(app->GetImageManager().Get(kDrillSet, 40, 0), 43, 44,
                                              0, kCounterLayer - 1, 1);
}

AnswerTimeTexts FormatAnswerTime(int32_t ms) {
    AnswerTimeTexts texts;
    // Carries a rounding to 100 hundredths into the seconds: 1999 ms has ms % 100 = 99, becomes
    // 2000, and reads 2 seconds and 00 rather than 1 second and 100.
    if (Hundredths(ms) == 100) ms += 100 - ms % 100;
    const int seconds = ms / 1000;
    // Negative times and times of 3600 seconds or more show dashes and leave hundredths empty;
    // SetTime lays this form out at another place and size.
    if (ms < 0 || seconds >= kOneHourMs / 1000) {
        texts.seconds = "-- -- --";
        texts.overAnHour = true;
        return texts;
    }
    // Left padding so the seconds always end at the same place: 7 gets four spaces, 1234 gets one.
    // Below an hour the seconds have at most four digits.
    const char* margin = seconds >= 1000  ? " "
                         : seconds >= 100 ? "  "
                         : seconds >= 10  ? "   "
                                          : "    ";
    // Made every frame a question waits: without the formatted output's machinery.
    texts.seconds = margin + std::to_string(seconds) + ".";
    const int hundredths = Hundredths(ms);
    // Two digits with a leading zero: 5 hundredths reads 05, and 24 reads 24.
    texts.hundredths = {static_cast<char>('0' + hundredths / 10),
                        static_cast<char>('0' + hundredths % 10)};
    return texts;
}

CAnswerTimerPanel::CAnswerTimerPanel() {
    // This first call finds no secondsText, so it builds both texts.
    SetTime(0);
}

void CAnswerTimerPanel::SetTime(int32_t milliseconds) {
    const AnswerTimeTexts texts = FormatAnswerTime(milliseconds);
    // A first call, or a switch into or out of the over-an-hour form, moves both texts to other
    // positions and sizes, so both are rebuilt even when their strings are unchanged.
    const bool moved = secondsText == nullptr || texts.overAnHour != m_shownOverAnHour;
    const bool newSeconds = moved || texts.seconds != m_shownSeconds;
    const bool newHundredths = moved || texts.hundredths != m_shownHundredths;
    // Each old text is killed before its replacement is made, so only one of each is attached at a
    // time.
    if (newSeconds && secondsText != nullptr) secondsText->Kill();
    if (newHundredths && hundredthsText != nullptr) hundredthsText->Kill();
    m_shownSeconds = texts.seconds;
    m_shownHundredths = texts.hundredths;
    m_shownOverAnHour = texts.overAnHour;
    if (texts.overAnHour) {
        if (newSeconds) {
            secondsText = AddFontText(this, texts.seconds, 835, 100, 30, FACE_MINCHO, kTimerLayer);
        }
        if (newHundredths) {
            // In the dashed form the hundredths text is empty, but it is still made so that
            // hundredthsText exists for the next change.
            hundredthsText = AddSharedText(this, "", 835, 100, 30, FACE_MINCHO, kTimerLayer);
        }
        return;
    }
    if (newSeconds) {
        secondsText = AddFontText(this, texts.seconds, 825, 95, 40, FACE_MINCHO, kTimerLayer);
    }
    if (newHundredths) {
        hundredthsText =
            AddSharedText(this, texts.hundredths, 940, 103, 30, FACE_MINCHO, kTimerLayer);
    }
}

void CAnswerTimerPanel::Draw() {
    CGameApp* app = GetOwner();
    CFastPlane* plate = app->GetImageManager().Get(kDrillSet, 42, 0);
    int width = 0;
    int height = 0;
    // The plate's own width, read from the picture, right-aligns it against the screen edge.
    PlaneSize(plate, width, height);
    app->GetSpriteRenderer().AddRotatedSprite(plate, CGameApp::kScreenWidth - width, 0, 0,
                                              kTimerPlateLayer, 1);
}

void CJudgementMark::Draw() {
    CGameApp* app = GetOwner();
    app->GetSpriteRenderer().AddRotatedSprite(
        app->GetImageManager().Get(kDrillSet, correct != 0 ? 38 : 39, 0), 155, 540, 0, kMarkLayer,
        1);
}

CTabHintPanel::CTabHintPanel() {
    children.push_back(
        AddFontText(this, SjisText("↑・↓キーで切り替え"), 787, 270, 20, FACE_GOTHIC, kHintLayer));
    children.push_back(
        AddFontText(this, SjisText("Enterキーで次へ"), 817, 300, 20, FACE_GOTHIC, kHintLayer));
}

void CTabHintPanel::Update() {
    counter = (counter + 1) % kHintPeriod;
}

void CTabHintPanel::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    const int offset = counter >= kHintHalf ? 0 : -2;
    // Rows 0 to 2 put the arrow at y 333, 389 or 445; any other arrowRow draws the box without an
    // arrow.
    if (arrowRow >= 0 && arrowRow <= 2) {
        renderer.AddRotatedSprite(app->GetImageManager().Get(kHintArrowSet, kHintArrowIndex, 0),
                                  780 + offset, 333 + 56 * arrowRow, 0, kHintArrowLayer, 1);
    }
    DrawFrameBox(renderer, 775, 255, 230, 240, 0xD0000000, 0xFFFFFFFF, 1, 5);
}

void CTabHintPanel::Remove() {
    // The children are killed first and then the list is cleared, so a second Remove finds no
    // children to kill again.
    for (CTaskObject* child : children) child->Kill();
    children.clear();
    Kill();
}

void StopJudgementJingles(CGameApp* app) {
    CSeList* list = EffectList(app);
    // Without an effect list there is nothing to stop.
    if (list == nullptr) return;
    list->StopAllSe();
    for (int number : {kSeCorrectA, kSeCorrectB, kSeWrongA, kSeWrongB}) list->StopSe(number);
}
