#include "screens/drill/TableScene.h"

#include <functional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/DataCheck.h"
#include "app/GameApp.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SharedPictures.h"
#include "app/SjisText.h"
#include "app/Widgets.h"
#include "data/FilePath.h"
#include "data/PlayStats.h"
#include "engine/ErrorOutput.h"
#include "platform/Random.h"
#include "platform/video/KeyCodes.h"
#include "platform/video/MessageBox.h"
#include "screens/drill/DrillButton.h"
#include "screens/drill/DrillCommon.h"
#include "screens/drill/DrillWidgets.h"
#include "screens/drill/ProblemPicker.h"
#include "screens/drill/QuestionHandPanel.h"
#include "screens/drill/QuestionPanels.h"
#include "screens/drill/ResultWindow.h"
#include "screens/drill/SituationPanel.h"
#include "screens/table/WallView.h"

namespace {

constexpr int kButtonColourA = 0x7E9E72;
constexpr int kButtonColourB = 0x435F39;
constexpr int kButtonFontSize = 20;
constexpr size_t kAnswerWidth = 8;
constexpr int kNoPicture = -1;
constexpr int kHandOriginX = 43;
constexpr int kHandOriginY = 170;
constexpr int kAnswerLayer = 41;
constexpr int kAnswerFontSize = 64;
constexpr int kHands = 4;
// Records found refused after the survey (a file changed meanwhile) before a question gives
// up.
constexpr int kReplacementTries = 16;
constexpr char kProblemFaultCaption[] = "問題ファイル";

constexpr int kSeClick = 112;
constexpr int kSeDigit = 102;
constexpr int kSeRefused = 115;
constexpr int kSeClear = 113;
constexpr int kSeTab = 104;

struct KeypadRow {
    const char* label;
    int key1;
    int key2;
    int imageIndex;
    ButtonPosition position;
    ButtonSize size;  // for the text buttons
};

// clang-format off
const KeypadRow kKeypad[KB_COUNT] = {
    {"0", DIK_NUMPAD0, DIK_0, 0, {483, 631}, {}},
    {"1", DIK_NUMPAD1, DIK_1, 3, {483, 558}, {}},
    {"2", DIK_NUMPAD2, DIK_2, 6, {557, 558}, {}},
    {"3", DIK_NUMPAD3, DIK_3, 9, {630, 558}, {}},
    {"4", DIK_NUMPAD4, DIK_4, 12, {483, 485}, {}},
    {"5", DIK_NUMPAD5, DIK_5, 15, {557, 485}, {}},
    {"6", DIK_NUMPAD6, DIK_6, 18, {630, 485}, {}},
    {"7", DIK_NUMPAD7, DIK_7, 21, {483, 412}, {}},
    {"8", DIK_NUMPAD8, DIK_8, 24, {557, 412}, {}},
    {"9", DIK_NUMPAD9, DIK_9, 27, {630, 412}, {}},
    {"C", DIK_DELETE, DIK_BACK, 30, {630, 631}, {}},
    {"解答", DIK_RETURN, DIK_NUMPADENTER, 33, {483, 346}, {}},
    {"次へ(Enter)", DIK_RETURN, DIK_NUMPADENTER, kNoPicture, {800, 500}, {200, 64}},
    {"結果表示", kNoKey, kNoKey, kNoPicture, {800, 385}, {200, 48}},
    {"符計算表示", kNoKey, kNoKey, kNoPicture, {800, 440}, {200, 48}},
    {"問題表示", kNoKey, kNoKey, kNoPicture, {800, 330}, {200, 48}},
    {"メニューへ戻る(F4)", DIK_F4, DIK_F4, kNoPicture, {800, 570}, {200, 64}},
};
// clang-format on

// The keypad's keys that are typed into: the digits, clear and the answer. Every press of
// theirs is taken; the other buttons take one press a frame.
bool IsTypedKey(int id) {
    return id <= KB_ANSWER;
}

// The typed key a key code presses, -1 for none.
int TypedKeyOf(int code) {
    for (int id = 0; IsTypedKey(id); ++id) {
        if (kKeypad[id].key1 == code || kKeypad[id].key2 == code) return id;
    }
    return -1;
}

// The keypad's text buttons: the menu button in the style of the way out.
int KeypadStyle(int id) {
    return id == KB_MENU ? 3 : 1;
}

std::string QuestionViewTitle() {
    return SjisText(" 問題表示 ");
}

// The view tabs in the order Up and Down cycle through them: question, result, fu.
struct TabRow {
    QuestionState state;
    int button;
};
const TabRow kTabs[3] = {
    {QS_TAB_QUESTION, KB_TAB_QUESTION}, {QS_TAB_RESULT, KB_TAB_RESULT}, {QS_TAB_FU, KB_TAB_FU}};

int RowOfState(int state) {
    for (int row = 0; row < 3; ++row) {
        if (kTabs[row].state == state) return row;
    }
    return -1;
}

}  // namespace

CTableScene::CTableScene(int mode) : mode(mode) {}

CTableScene::~CTableScene() = default;

uint32_t CTableScene::Now() const {
    return GetOwner()->GetPlayClockMs();
}

void CTableScene::Play(int number) const {
    PlaySe(GetOwner(), number);
}

void CTableScene::UpdateQuestionSession() {
    switch (state) {
        case QS_BUILD_SCREEN:
            BuildSessionScreen();
            break;
        case QS_INTRO:
            WaitIntroPanel();
            break;
        case QS_RESET:
            ResetSession();
            break;
        case QS_NEXT_QUESTION:
            NextQuestion();
            break;
        case QS_SHOW_QUESTION:
            ShowQuestion();
            break;
        case QS_WAIT_READY:
            WaitQuestionReady();
            break;
        case QS_ENTER_ANSWER:
            EnterAnswer();
            break;
        case QS_JUDGE:
            JudgeAnswer();
            break;
        case QS_SHOW_JUDGEMENT:
            ShowJudgement();
            break;
        case QS_TABS:
        case QS_TAB_RESULT:
        case QS_TAB_FU:
        case QS_TAB_QUESTION:
            HandleResultTabs();
            break;
        case QS_FINISH:
            state = QS_OPEN_RESULTS;
            break;
        case QS_OPEN_RESULTS:
            OpenTestResults();
            break;
        default:
            break;
    }
}

void CTableScene::MenuCheck() {
    if (pressed[KB_MENU] == 0) return;
    Play(kSeClick);
    RequestScene(GetOwner(), MENU);
}

void CTableScene::ShowButtons(int first, int last, bool shown) {
    for (int id = first; id <= last; ++id) keypad[static_cast<size_t>(id)]->SetAlive(shown);
}

void CTableScene::QueueOpening(CGameApp* app) {
    CQuizIntroPanel::QueuePictures(app);
    for (int id = 0; id < KB_COUNT; ++id) {
        const KeypadRow& row = kKeypad[id];
        // The others show the pictures of the image store.
        if (row.imageIndex != kNoPicture) continue;
        const CButton::LabelColours colours =
            CButton::ColoursOfStyle(KeypadStyle(id), kButtonColourA, kButtonColourB);
        app->QueueSpareWork([label = SjisText(row.label), size = row.size, colours] {
            SharedLabelFaces(label, kButtonFontSize, size, colours.a, colours.b);
        });
    }
    app->QueueSpareWork([title = QuestionViewTitle()] { CViewTitlePlate::SharedPlate(title); });
}

void CTableScene::BuildSessionScreen() {
    CGameApp* app = GetOwner();
    CopyToBackground(app, 4, 0, 0);
    app->GetGameData()->playStats.Load(kPlayStatsKey);
    introPanel = AttachTo(this, new CQuizIntroPanel);
    state = QS_INTRO;
    for (int id = 0; id < KB_COUNT; ++id) {
        const KeypadRow& row = kKeypad[id];
        ButtonSize size = row.size;
        if (row.imageIndex != kNoPicture) {
            PlaneSize(app->GetImageManager().Get(CDrillButton::kImageSet, row.imageIndex, 0),
                      size.width, size.height);
        }
        CDrillButton* button =
            AttachTo(this, new CDrillButton(row.position, SjisText(row.label), row.key1, row.key2,
                                            &pressed[static_cast<size_t>(id)], nullptr, &size,
                                            kButtonFontSize, KeypadStyle(id), kButtonColourA,
                                            kButtonColourB));
        button->imageIndex = row.imageIndex;
        button->keysTyped = IsTypedKey(id) ? 1 : 0;
        button->SetAlive(false);
        keypad[static_cast<size_t>(id)] = button;
    }
    for (int i = 0; i < 2; ++i) {
        viewPlates[i] = AttachTo(
            this,
            new CViewTitlePlate(i == 0 ? CResultWindow::kPlateTopX : CResultWindow::kPlateBottomX,
                                i == 0 ? CResultWindow::kPlateTopY : CResultWindow::kPlateBottomY,
                                QuestionViewTitle()));
        viewPlates[i]->SetAlive(false);
    }
}

void CTableScene::WaitIntroPanel() {
    // In the page's frames of waiting rather than in the frame of the first question, which
    // has its own work to do: a piece a frame, and the test starts once the survey is done.
    if (!problemsSurveyed) SurveyProblems();
    if (introPanel->result != CQuizIntroPanel::kStarted || !problemsSurveyed) return;
    state = QS_RESET;
    introPanel->Kill();
    introPanel = nullptr;
}

void CTableScene::ResetSession() {
    GetOwner()->GetGameData()->playStats.ResetSession();
    questionNumber = 0;
    problemList.clear();
    problemList.shrink_to_fit();
    state = QS_NEXT_QUESTION;
}

void CTableScene::SurveyProblems() {
    int error = 0;
    // A file unchanged since its last survey is taken as that survey found it.
    int status = surveying ? PROBLEM_FILE_SURVEYING
                           : problemFile.BeginSurvey(ResolvePath(PROBLEM_FILE_NAME), &error);
    if (status == PROBLEM_FILE_SURVEYING) status = problemFile.ContinueSurvey(&error);
    surveying = status == PROBLEM_FILE_SURVEYING;
    if (surveying) return;
    surveyStatus = status;
    surveyError = error;
    problemsSurveyed = true;
}

int CTableScene::ProblemPicker() {
    const std::string path = ResolvePath(PROBLEM_FILE_NAME);
    if (problemList.empty()) {
        // Surveyed for every test (again only when the file changed since): it may have been
        // replaced since start-up. A record that changed after the survey is refused when it is
        // loaded, below.
        while (!problemsSurveyed) SurveyProblems();
        problemsSurveyed = false;
        const int status = surveyStatus;
        if (status != PROBLEM_FILE_OK) {
            ErrorOut("ProblemPickerに失敗 問題ファイルが使えない(%d)", status);
            problemFault = ProblemFileFaultText(path, problemFile, status, surveyError);
            return kNoProblem;
        }
        problemList = DrawProblemSet(problemFile.GetRecordCount());
    }
    const size_t at = static_cast<size_t>(questionNumber - 1);
    // A refused record gives way to the next usable one of its pool, and no question of the
    // test is asked twice.
    const std::vector<int> asked(problemList.begin(), problemList.begin() + at);
    for (int tried = 0; tried < kReplacementTries; ++tried) {
        const int candidate = problemFile.FindUsable(problemList[at], asked);
        if (candidate < 0) break;
        if (LoadQuestion(path, candidate, questionHand)) {
            questionHand.Evaluate(handResult);
            problemList[at] = candidate;
            return candidate;
        }
        // The file changed since the survey.
        problemFile.MarkRefused(candidate);
    }
    problemFault = ProblemFileFaultText(path, problemFile, PROBLEM_FILE_TOO_FEW, 0);
    return kNoProblem;
}

void CTableScene::NextQuestion() {
    ++questionNumber;
    problemIndex = ProblemPicker();
    if (problemIndex == kNoProblem) {
        // No hand to ask: told, and back to the menu rather than an empty or repeated hand.
        platform::ShowMessageBox(kProblemFaultCaption, problemFault, platform::MESSAGE_BOX_ERROR);
        RequestScene(GetOwner(), MENU);
        state = QS_LEAVING;
        return;
    }
    handNumber = platform::Rand() % kHands;
    honba = 0;
    if (counterPanel != nullptr) counterPanel->Kill();
    counterPanel = AttachTo(this, new CQuestionCounterPanel(questionNumber));
    if (timerPanel != nullptr) {
        if (timerPanel->secondsText != nullptr) timerPanel->secondsText->Kill();
        if (timerPanel->hundredthsText != nullptr) timerPanel->hundredthsText->Kill();
        timerPanel->Kill();
    }
    timerPanel = AttachTo(this, new CAnswerTimerPanel);
    keypad[KB_MENU]->SetAlive(true);
    if (handPanel != nullptr) handPanel->Kill();
    handPanel = AttachTo(this, new CQuestionHandPanel(questionHand));
    handPanel->originX = kHandOriginX;
    handPanel->originY = kHandOriginY;
    state = QS_SHOW_QUESTION;
}

void CTableScene::BuildWallView() {
    if (wallView != nullptr) wallView->Kill();
    wallView = AttachTo(this, new CWallView(0));
    std::array<int32_t, CWallView::kSlotCount> list{};
    const std::vector<Tile>& dora = questionHand.doraIndicators;
    const std::vector<Tile>& ura = questionHand.uraIndicators;
    for (size_t i = 0; i < dora.size(); ++i) {
        const size_t place = static_cast<size_t>(CWallView::kFirstIndicatorIndex) - 2 * i;
        list[place] = dora[i];
        list[place + 1] = i < ura.size() ? ura[i] : kNoTile;
    }
    wallView->RevealAt(0, 0, dora.empty() ? kNoTile : dora[0]);
    wallView->RotateFrom(list);
    for (size_t i = 1; i < dora.size(); ++i) wallView->RevealNext(dora[i]);
    // The view serves as the data of the result window's indicator rows.
    wallView->SetAlive(false);
}

void CTableScene::ShowQuestion() {
    MenuCheck();
    if (handPanel->phase < CQuestionHandPanel::PHASE_FACES_UP) return;
    for (int id = KB_DIGIT_0; id <= KB_ANSWER; ++id) {
        keypad[static_cast<size_t>(id)]->SetAlive(true);
        keypad[static_cast<size_t>(id)]->enabled = 1;
    }
    if (situationPanel != nullptr) {
        for (CTaskObject* child : situationPanel->children) child->Kill();
        situationPanel->Kill();
    }
    situationPanel = AttachTo(this, new CSituationPanel(questionHand));
    if (centrePanel != nullptr) centrePanel->Kill();
    centrePanel = AttachTo(this, new CTableCentrePanel(questionHand, handNumber, honba));
    BuildWallView();
    resultPicturesBuilt = false;
    time = Now();
    answer = 0;
    state = QS_WAIT_READY;
}

void CTableScene::WaitQuestionReady() {
    MenuCheck();
    if (!resultPicturesBuilt) {
        // While the player reads the question, after the frame that lays it out: the window is
        // made here only to find the pictures it will show, which the spare builder then builds
        // beside the loop during the wait, so that judging opens the window without drawing and
        // no frame of the wait builds them. A picture still unbuilt at judging is built then.
        std::vector<std::function<void()>> builds;
        {
            const CSharedPictures::CDeferral deferral(builds);
            CResultWindow::BuildPictures(wallView, OutcomeOf(questionHand), handResult,
                                         questionHand.situation.roundWind,
                                         questionHand.situation.seatWind);
        }
        for (std::function<void()>& build : builds) GetOwner()->QueueSpareWork(std::move(build));
        resultPicturesBuilt = true;
    }
    if (handPanel->phase < CQuestionHandPanel::PHASE_LANDED) return;
    time = Now();
    answer = 0;
    state = QS_ENTER_ANSWER;
    // The keys this frame read are taken in it, as in every frame that awaits the answer.
    EnterAnswer();
}

void CTableScene::ShowAnswer() {
    // Eight characters, right-aligned; made every frame a question waits.
    std::string text = std::to_string(answer);
    if (text.size() < kAnswerWidth) text.insert(0, kAnswerWidth - text.size(), ' ');
    // Rendered again only when it reads differently or was hidden: a new picture every frame
    // would recompose and present its area every frame while the player thinks.
    if (answerDisplay == nullptr || !answerDisplay->IsAlive() || shownAnswer != text) {
        if (answerDisplay != nullptr) answerDisplay->Kill();
        answerDisplay =
            AddFontText(this, text, 434, 277, kAnswerFontSize, FACE_MINCHO, kAnswerLayer);
        shownAnswer = text;
    }
}

void CTableScene::EnterAnswer() {
    const uint32_t elapsed = Now() - time;
    timerPanel->SetTime(static_cast<int32_t>(elapsed));
    // The keypad's click first: its button saw it in the last frame, before the keys this
    // frame read.
    if (!TakeClick(elapsed)) return;
    // Then every key typed since the last frame, in its turn, in the frame that read it (the
    // frame that shows its button pressed); keys after the answer's are not part of it.
    for (const uint8_t code : GetOwner()->GetKeyInput().GetPresses()) {
        const int id = TypedKeyOf(code);
        if (id == KB_ANSWER) {
            TakeAnswer(elapsed);
            return;
        }
        if (id == KB_CLEAR) TakeClear();
        if (id >= KB_DIGIT_0 && id <= KB_DIGIT_9) TakeDigit(id);
    }
    // Once the keys are taken, so that what they changed shows in this frame.
    ShowAnswer();
}

bool CTableScene::TakeClick(uint32_t elapsed) {
    if (pressed[KB_ANSWER] != 0) {
        TakeAnswer(elapsed);
        return false;
    }
    if (pressed[KB_MENU] != 0) {
        Play(kSeClick);
        RequestScene(GetOwner(), MENU);
        return false;
    }
    for (int digit = KB_DIGIT_0; digit <= KB_DIGIT_9; ++digit) {
        if (pressed[static_cast<size_t>(digit)] == 0) continue;
        TakeDigit(digit);
        return true;
    }
    if (pressed[KB_CLEAR] != 0) TakeClear();
    return true;
}

void CTableScene::TakeDigit(int digit) {
    const int64_t value = static_cast<int64_t>(answer) * 10 + digit;
    if (value >= kAnswerLimit) {
        Play(kSeRefused);
        return;
    }
    Play(kSeDigit);
    answer = static_cast<int32_t>(value);
}

void CTableScene::TakeClear() {
    Play(kSeClear);
    answer /= 10;
}

void CTableScene::TakeAnswer(uint32_t elapsed) {
    // The display holds the answer judged, digits typed with the answer key too: the
    // question's view shows it again after judging.
    ShowAnswer();
    Play(kSeClick);
    time = elapsed;
    state = QS_JUDGE;
    // Judged in the frame that read the key, so the result shows in it.
    JudgeAnswer();
}

void CTableScene::JudgeAnswer() {
    keypad[KB_ANSWER]->SetAlive(false);
    keypad[KB_ANSWER]->enabled = 0;
    for (int id = KB_DIGIT_0; id <= KB_CLEAR; ++id) {
        CDrillButton* button = keypad[static_cast<size_t>(id)];
        button->enabled = 0;
        button->ResetLook();
        button->SetAlive(false);
    }
    if (answerDisplay != nullptr) answerDisplay->SetAlive(false);
    counterPanel->SetAlive(false);
    situationPanel->SetVisible(false);
    handPanel->SetAlive(false);
    centrePanel->visible = 0;

    const int expected = CorrectAnswer(handResult);
    if (resultWindow != nullptr) resultWindow->Kill();
    resultWindow = AttachTo(
        this, new CResultWindow(wallView, OutcomeOf(questionHand), handResult, winningKinds,
                                &advanceFlag, false, questionHand.situation.roundWind,
                                questionHand.situation.seatWind));
    correct = expected == answer ? 1 : 0;
    GetOwner()->GetGameData()->playStats.RecordAnswer(static_cast<int>(time), handResult,
                                                      correct != 0);
    state = QS_SHOW_JUDGEMENT;
}

void CTableScene::ShowJudgement() {
    if (pressed[KB_MENU] != 0) {
        RequestScene(GetOwner(), MENU);
        StopJudgementJingles(GetOwner());
        Play(kSeClick);
        return;
    }
    if (resultWindow->ready == 0) return;
    ShowButtons(KB_NEXT, KB_TAB_QUESTION, true);
    if (judgementMark != nullptr) judgementMark->Kill();
    judgementMark = AttachTo(this, new CJudgementMark(correct != 0));
    if (tabHint != nullptr) tabHint->Remove();
    tabHint = AttachTo(this, new CTabHintPanel);
    Play(correct != 0 ? kSeCorrectA : kSeWrongA);
    Play(correct != 0 ? kSeCorrectB : kSeWrongB);
    state = QS_TAB_RESULT;
}

void CTableScene::ShowQuestionItems(bool shown) {
    keypad[KB_ANSWER]->SetAlive(shown);
    ShowButtons(KB_DIGIT_0, KB_CLEAR, shown);
    if (answerDisplay != nullptr) answerDisplay->SetAlive(shown);
    counterPanel->SetAlive(shown);
    situationPanel->SetVisible(shown);
    handPanel->SetAlive(shown);
    centrePanel->visible = shown ? 1 : 0;
    for (CViewTitlePlate* plate : viewPlates) plate->SetAlive(shown);
}

void CTableScene::HandleResultTabs() {
    const bool anyPressed = pressed[KB_NEXT] != 0 || pressed[KB_TAB_RESULT] != 0 ||
                            pressed[KB_TAB_FU] != 0 || pressed[KB_TAB_QUESTION] != 0 ||
                            pressed[KB_MENU] != 0;
    const int row = RowOfState(state);
    if (!anyPressed && row >= 0) {
        CKeyInput& keys = GetOwner()->GetKeyInput();
        int target = -1;
        if (keys.IsPushed(DIK_UP)) {
            target = (row + 2) % 3;
        } else if (keys.IsPushed(DIK_DOWN)) {
            target = (row + 1) % 3;
        }
        if (target >= 0) {
            keypad[static_cast<size_t>(kTabs[target].button)]->pressRequest = 1;
            tabHint->arrowRow = target;
        }
    }
    if (pressed[KB_NEXT] != 0) {
        ShowButtons(KB_NEXT, KB_TAB_QUESTION, false);
        if (answerDisplay != nullptr) answerDisplay->SetAlive(false);
        judgementMark->SetAlive(false);
        resultWindow->SetAlive(false);
        for (CTaskObject* child : tabHint->children) child->SetAlive(false);
        tabHint->SetAlive(false);
        situationPanel->SetVisible(false);
        for (CViewTitlePlate* plate : viewPlates) plate->SetAlive(false);
        keypad[KB_ANSWER]->SetAlive(false);
        ShowButtons(KB_DIGIT_0, KB_CLEAR, false);
        if (questionNumber < kQuestionsPerTest) {
            StopJudgementJingles(GetOwner());
            state = QS_NEXT_QUESTION;
        } else {
            handPanel->SetAlive(false);
            CPlayStats& stats = GetOwner()->GetGameData()->playStats;
            if (stats.CommitSession() != 0) {
                platform::ShowMessageBox("成績保存", stats.SaveFailureText(),
                                         platform::MESSAGE_BOX_WARNING);
            }
            state = QS_FINISH;
        }
        Play(kSeClick);
        return;
    }
    if (pressed[KB_TAB_RESULT] != 0 && state != QS_TAB_RESULT) {
        resultWindow->SetAlive(true);
        resultWindow->SelectTab(TAB_RESULT);
        judgementMark->SetAlive(true);
        state = QS_TAB_RESULT;
        ShowQuestionItems(false);
        tabHint->arrowRow = 1;
        Play(kSeTab);
        return;
    }
    if (pressed[KB_TAB_FU] != 0 && state != QS_TAB_FU) {
        resultWindow->SetAlive(true);
        resultWindow->SelectTab(TAB_FU);
        state = QS_TAB_FU;
        ShowQuestionItems(false);
        judgementMark->SetAlive(false);
        tabHint->arrowRow = 2;
        Play(kSeTab);
        return;
    }
    if (pressed[KB_TAB_QUESTION] != 0 && state != QS_TAB_QUESTION) {
        resultWindow->SetAlive(false);
        resultWindow->SelectTab(TAB_FU);
        state = QS_TAB_QUESTION;
        ShowQuestionItems(true);
        judgementMark->SetAlive(false);
        tabHint->arrowRow = 0;
        Play(kSeTab);
        return;
    }
    if (pressed[KB_MENU] != 0) {
        RequestScene(GetOwner(), MENU);
        StopJudgementJingles(GetOwner());
        Play(kSeClick);
    }
}

void CTableScene::OpenTestResults() {
    RequestScene(GetOwner(), TEST_RESULTS);
}
