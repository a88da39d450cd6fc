#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/TaskObject.h"

class CFontTextWidget;
class CGameApp;

// The panel that opens a test: the title, the rules, start and back to the menu.
class CQuizIntroPanel : public CTaskObject {
public:
    static constexpr int32_t kWaiting = -1;
    static constexpr int32_t kStarted = 0;
    static constexpr int32_t kToMenu = 1;

    CQuizIntroPanel();
    // Queues the page's texts and its buttons' faces to be built by the application's spare
    // builder before the page opens; the page shows the same pictures, shared.
    static void QueuePictures(CGameApp* app);
    void Update() override;
    void Draw() override;

    int32_t result = kWaiting;
    uint8_t startClicked = 0;
    uint8_t menuClicked = 0;
};

// "第 n 問" and "全15問" over the question plate.
class CQuestionCounterPanel : public CTaskObject {
public:
    explicit CQuestionCounterPanel(int questionNumber);
    void Draw() override;

    std::vector<CTaskObject*> children;
};

// The answer clock: seconds and hundredths on the time plate.
class CAnswerTimerPanel : public CTaskObject {
public:
    CAnswerTimerPanel();
    // Rebuilds the texts for the time, each only when it reads differently from the one shown
    // (drawing a text is the costliest part of a waiting question's frame). The hundredths
    // change every frame and read one of a hundred texts: each is rendered once per run and
    // its picture shared.
    void SetTime(int32_t milliseconds);
    void Draw() override;

    CFontTextWidget* secondsText = nullptr;
    CTaskObject* hundredthsText = nullptr;

private:
    std::string m_shownSeconds;
    std::string m_shownHundredths;
    bool m_shownOverAnHour = false;
};

// The correct or wrong stamp of the judged answer.
class CJudgementMark : public CTaskObject {
public:
    explicit CJudgementMark(bool correct) : correct(correct ? 1 : 0) {}
    void Draw() override;

    uint8_t correct;
};

// The hint box of the result views: which keys switch and go on, and an arrow at the view.
class CTabHintPanel : public CTaskObject {
public:
    CTabHintPanel();
    void Update() override;
    void Draw() override;
    // Kills the children and the panel.
    void Remove();

    int32_t counter = 0;
    int32_t arrowRow = 1;  // 0 question, 1 result, 2 fu calculation
    std::vector<CTaskObject*> children;
};

// Stops every effect, then the four judgement jingles.
void StopJudgementJingles(CGameApp* app);

// The seconds and hundredths texts of an answer time, as the timer shows them.
struct AnswerTimeTexts {
    std::string seconds;
    std::string hundredths;
    bool overAnHour = false;
};
AnswerTimeTexts FormatAnswerTime(int32_t milliseconds);

// Sound effects of the judgement: correct (two jingles) and wrong (two jingles).
inline constexpr int kSeCorrectA = 119;
inline constexpr int kSeCorrectB = 121;
inline constexpr int kSeWrongA = 120;
inline constexpr int kSeWrongB = 122;
