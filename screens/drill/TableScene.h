#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/TaskObject.h"
#include "data/ProblemFile.h"
#include "data/QuestionHand.h"
#include "mahjong/HandResult.h"

class CAnswerTimerPanel;
class CDrillButton;
class CFontTextWidget;
class CJudgementMark;
class CQuestionCounterPanel;
class CQuestionHandPanel;
class CQuizIntroPanel;
class CResultWindow;
class CSituationPanel;
class CTabHintPanel;
class CTableCentrePanel;
class CViewTitlePlate;
class CWallView;

// The keypad of the question scene.
enum KeypadButtonId : int {
    KB_DIGIT_0 = 0,
    KB_DIGIT_9 = 9,
    KB_CLEAR = 10,
    KB_ANSWER = 11,
    KB_NEXT = 12,
    KB_TAB_RESULT = 13,
    KB_TAB_FU = 14,
    KB_TAB_QUESTION = 15,
    KB_MENU = 16,
    KB_COUNT = 17,
};

// The states of a test.
enum QuestionState : int32_t {
    QS_BUILD_SCREEN = 0,
    QS_INTRO = 1,
    QS_RESET = 2,
    QS_NEXT_QUESTION = 3,
    QS_SHOW_QUESTION = 4,
    QS_WAIT_READY = 5,
    QS_ENTER_ANSWER = 6,
    QS_JUDGE = 7,
    QS_SHOW_JUDGEMENT = 8,
    QS_TABS = 9,
    QS_TAB_RESULT = 10,
    QS_TAB_FU = 11,
    QS_TAB_QUESTION = 12,
    QS_FINISH = 13,
    QS_OPEN_RESULTS = 14,
    QS_LEAVING = 15,  // no question could be asked; the menu was requested
};

// The question scene: one test of 15 hands. Each hand is picked from the problem file,
// evaluated by the engine and laid out; the player types what it pays, the answer is judged
// and the result window opens; after the fifteenth the set is committed and the test results
// follow. The logic runs before the children's updates.
class CTableScene : public CTaskObject {
public:
    static constexpr int kAnswerLimit = 1000000;

    explicit CTableScene(int mode);
    ~CTableScene() override;

    // Queues what the frame that lays out the rules page would otherwise build to the
    // application's spare builder: the page's texts and buttons, the faces of the keypad's
    // text buttons and the view plates' title.
    static void QueueOpening(CGameApp* app);

    void PreUpdate() override { UpdateQuestionSession(); }
    void UpdateQuestionSession();

    // The record index of the current question: draws the set on its first question and
    // loads the question hand and its evaluation. kNoProblem, with problemFault saying why,
    // when the problem file gives no hand that the test has not asked yet.
    static constexpr int kNoProblem = -1;
    int ProblemPicker();
    // The next piece of the problem file's survey for the test to come.
    void SurveyProblems();

    int32_t state = QS_BUILD_SCREEN;
    int32_t questionNumber = 0;
    int32_t problemIndex = 0;
    std::vector<int> problemList;
    CProblemFile problemFile;  // surveyed while the rules page waits, for the test it starts
    // Whether problemFile was surveyed for the test to come, and with what outcome.
    bool problemsSurveyed = false;
    bool surveying = false;  // pieces of the survey are left
    int32_t surveyStatus = 0;
    int32_t surveyError = 0;
    std::string problemFault;
    CQuestionCounterPanel* counterPanel = nullptr;
    CFontTextWidget* answerDisplay = nullptr;
    std::string shownAnswer;           // the text answerDisplay shows
    bool resultPicturesBuilt = false;  // the result window's pictures for this question
    CResultWindow* resultWindow = nullptr;
    CSituationPanel* situationPanel = nullptr;
    CQuestionHandPanel* handPanel = nullptr;
    CJudgementMark* judgementMark = nullptr;
    CTableCentrePanel* centrePanel = nullptr;
    CTabHintPanel* tabHint = nullptr;
    CAnswerTimerPanel* timerPanel = nullptr;
    CViewTitlePlate* viewPlates[2] = {};
    uint32_t winningKinds[2] = {0, 0};
    CWallView* wallView = nullptr;
    CHandResult handResult;
    uint8_t advanceFlag = 0;
    int32_t handNumber = 0;
    int32_t honba = 0;
    int32_t answer = 0;
    uint32_t time = 0;
    uint8_t correct = 0;
    std::array<CDrillButton*, KB_COUNT> keypad{};
    std::array<uint8_t, KB_COUNT> pressed{};
    CQuestionHand questionHand;
    CQuizIntroPanel* introPanel = nullptr;
    int32_t mode;

private:
    void BuildSessionScreen();
    void WaitIntroPanel();
    void ResetSession();
    void NextQuestion();
    void ShowQuestion();
    void WaitQuestionReady();
    void EnterAnswer();
    void JudgeAnswer();
    void ShowJudgement();
    void HandleResultTabs();
    void OpenTestResults();

    // The menu button requests the menu (the handler goes on).
    void MenuCheck();
    void BuildWallView();
    // Shows or hides the items of the question view.
    void ShowQuestionItems(bool shown);
    void ShowButtons(int first, int last, bool shown);
    // The answer display shows the answer.
    void ShowAnswer();
    // The keypad's click of the last frame, one a frame: false when it ended the wait for the
    // answer (the answer or the menu button).
    bool TakeClick(uint32_t elapsed);
    // One press of a keypad key, typed or clicked.
    void TakeDigit(int digit);
    void TakeClear();
    void TakeAnswer(uint32_t elapsed);
    uint32_t Now() const;
    void Play(int number) const;
};
