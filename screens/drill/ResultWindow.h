#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/TaskObject.h"
#include "mahjong/HandResult.h"

class CButtonSized;
class CQuestionHand;
class CFuPage;
class CResultPage;
class CTextFastPlane;
class CViewTitlePlate;
class CWallPage;
class CWallView;

// The way a hand ended.
enum HandOutcome : int32_t {
    OUTCOME_NONE = 0,
    OUTCOME_NINE_TERMINALS = 1,
    OUTCOME_RON = 2,
    OUTCOME_TSUMO = 3,
    OUTCOME_FOUR_WINDS = 4,
    OUTCOME_FOUR_KANS = 5,
    OUTCOME_NAGASHI_MANGAN = 6,
    OUTCOME_EXHAUSTIVE_DRAW = 7,
};

// The result window's tabs.
enum ResultTab : int32_t {
    TAB_RESULT = 0,
    TAB_WALL = 1,
    TAB_DISCARDS = 2,
    TAB_FU = 3,
};

// The round and seat wind kinds of the hand the result window shows (0 before any window set
// them); the fu page reads them to tell the kind of a pair.
struct ResultWinds {
    int32_t round = 0;
    int32_t seat = 0;
};
ResultWinds& ShownWinds();

// The text of an outcome that is no win, drawn large in the middle of the table.
class COutcomePage : public CTaskObject {
public:
    explicit COutcomePage(int outcome);
    ~COutcomePage() override;
    void Draw() override;

    std::unique_ptr<CTextFastPlane> textPlane;
};

// The answer window: the engine's evaluation of a hand on up to four pages, one per tab. It
// tells its owner when the result page has finished revealing (ready) and, when it offers its
// own next button, that the user wants to go on (the owner's advance flag).
class CResultWindow : public CTaskObject {
public:
    static constexpr int kPlateTopX = 8;
    static constexpr int kPlateTopY = 3;
    static constexpr int kPlateBottomX = 576;
    static constexpr int kPlateBottomY = 728;

    // The judging form: stores the winds first.
    CResultWindow(CWallView* wallView, int outcome, const CHandResult& result,
                  const uint32_t (&winningKinds)[2], uint8_t* advanceFlag, bool selfAdvance,
                  int roundWind, int seatWind);
    // The calculator form: the winds are left as they are.
    CResultWindow(CWallView* wallView, int outcome, const CHandResult& result,
                  const uint32_t (&winningKinds)[2], uint8_t* advanceFlag, bool selfAdvance);

    void Update() override;
    void SelectTab(int tab);

    // Builds, unseen, every picture the judging form's window would show for the hand on its
    // result and fu tabs (titles, texts, the next button), so that the window opened later
    // only places them. The question scene calls it while the player reads the question.
    static void BuildPictures(CWallView* wallView, int outcome, const CHandResult& result,
                              int roundWind, int seatWind);

    int32_t currentTab = TAB_RESULT;
    uint8_t ready = 0;
    bool advanced = false;
    uint8_t badgeWanted;
    uint8_t nextButtonWanted;
    uint8_t autoAdvance = 0;
    uint8_t* advanceFlag;
    uint32_t winningKinds[2];
    CHandResult result;
    int32_t outcome;
    CWallView* wallView;
    CViewTitlePlate* plates[2] = {};
    CButtonSized* nextButton = nullptr;
    uint8_t nextPressed = 0;
    CResultPage* resultPage = nullptr;
    CWallPage* wallPage = nullptr;
    CFuPage* fuPage = nullptr;
    COutcomePage* outcomePage = nullptr;

private:
    void BuildNextButton();
    bool IsWin() const { return outcome == OUTCOME_RON || outcome == OUTCOME_TSUMO; }
};

// The title of a tab, blanks included (Shift-JIS).
std::string ResultTabTitle(int tab);

// Whether the pages show the hand as won by tsumo (its table and the payers' shares). The
// engine clears the tsumo flag of seven pairs and thirteen orphans, whose ron and tsumo
// totals are equal; for those shapes the way the hand ended decides.
bool ShownAsTsumo(const CHandResult& result, int outcome);
// The question's own way of winning (the hand result has no tsumo flag for seven pairs or
// thirteen orphans).
int OutcomeOf(const CQuestionHand& hand);
