/*
 * Builds the answer window for a judged hand and the centred text for outcomes that are not wins.
 * A win gets a result page and a hidden fu page; any other outcome gets an outcome page and a next
 * button at once, so it is ready from the start. A wall page is built in every case and stays
 * hidden until its tab is chosen. Update waits for the result page to finish, then builds the next
 * button and afterwards raises the owner's advance flag. The round and seat winds live in one
 * shared static that the judging constructor writes before delegating.
 */
#include "screens/drill/ResultWindow.h"

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "data/QuestionHand.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillWidgets.h"
#include "screens/drill/FuPage.h"
#include "screens/drill/ResultPage.h"
#include "screens/drill/WallPage.h"
#include "screens/table/CountBadge.h"
#include "screens/table/WallView.h"

namespace {

constexpr int kTableSize = 768;
constexpr int kPanelLayer = 500;
constexpr uint32_t kPanelColour = 0xC0000000;

// Indexed by ResultTab value.
const char* const kTabTitles[4] = {" 結果表示 ", " 山牌表示 ", " 捨牌表示 ", "符計算表示"};

// Ron, tsumo and OUTCOME_NONE fall to なし; the four-kans text breaks onto a second line.
const char* OutcomeText(int outcome) {
    switch (outcome) {
        case OUTCOME_NINE_TERMINALS:
            return "九種九牌";
        case OUTCOME_FOUR_WINDS:
            return "四風連打";
        case OUTCOME_FOUR_KANS:
            return "四槓子\n 流れ";
        case OUTCOME_NAGASHI_MANGAN:
            return "流し満貫";
        case OUTCOME_EXHAUSTIVE_DRAW:
            return "流  局";
        default:
            return "なし";
    }
}

}  // namespace

ResultWinds& ShownWinds() {
    // A function-local static: one instance, made on the first call, so every window and page
    // reads the same winds.
    static ResultWinds winds;
    return winds;
}

namespace {

// The judging form stores the winds before anything of the window is built.
CWallView* AfterStoringWinds(CWallView* wallView, int roundWind, int seatWind) {
    // Called as the delegated constructor's argument, so the winds are stored before any member or
    // page of the window is built.
    ShownWinds() = {roundWind, seatWind};
    return wallView;
}

}  // namespace

std::string ResultTabTitle(int tab) {
    // The mask keeps the index inside the four titles: tab 5 gives the title of tab 1.
    return SjisText(kTabTitles[tab & 3]);
}

bool ShownAsTsumo(const CHandResult& result, int outcome) {
    // For these shapes the result's tsumo flag is not consulted: seven pairs with OUTCOME_TSUMO
    // shows as tsumo even when i_tsm is 0.
    if (result.sp_type == SHAPE_SEVEN_PAIRS || result.sp_type == SHAPE_THIRTEEN_ORPHANS) {
        return outcome == OUTCOME_TSUMO;
    }
    return result.i_tsm != 0;
}

int OutcomeOf(const CQuestionHand& hand) {
    return hand.situation.Has(WIN_TSUMO) ? OUTCOME_TSUMO : OUTCOME_RON;
}

// The text is rendered once here; Draw only places the plane.
COutcomePage::COutcomePage(int outcome) : textPlane(std::make_unique<CTextFastPlane>()) {
    CFontSettings& font = textPlane->GetFont();
    font.SetFontName(SjisText("ＭＳ 明朝"));
    font.SetText(SjisText(OutcomeText(outcome)));
    font.SetSize(64);
    font.SetWeight(FW_BOLD);
    font.SetColor(0xFFFFFF);
    font.SetShadowColor(0);
    font.SetShadowOffset(1, 1);
    textPlane->UpdateTextARGB();
}

COutcomePage::~COutcomePage() = default;

void COutcomePage::Draw() {
    CSpriteRenderer& renderer = GetOwner()->GetSpriteRenderer();
    // The 320-square frame at 224 is centred on the 768 table: 224 + 320 + 224 = 768.
    DrawGradientFrame(renderer, 224, 224, 320, 320, kPanelColour, kPanelLayer);
    int width = 0;
    int height = 0;
    PlaneSize(textPlane.get(), width, height);
    // Centred by the plane's measured size: a width of 256 gives x = (768 - 256) / 2 = 256.
    renderer.AddRotatedSprite(textPlane.get(), (kTableSize - width) / 2, (kTableSize - height) / 2,
                              0, kPanelLayer + 1, 1);
}

CResultWindow::CResultWindow(CWallView* wallView, int outcome, const CHandResult& result,
                             const uint32_t (&winningKinds)[2], uint8_t* advanceFlag,
                             bool selfAdvance, int roundWind, int seatWind)
    : CResultWindow(AfterStoringWinds(wallView, roundWind, seatWind), outcome, result, winningKinds,
                    advanceFlag, selfAdvance) {}

CResultWindow::CResultWindow(CWallView* wallView, int outcome, const CHandResult& result,
                             const uint32_t (&winningKinds)[2], uint8_t* advanceFlag,
                             bool selfAdvance)
    : badgeWanted(selfAdvance ? 1 : 0),
      nextButtonWanted(selfAdvance ? 1 : 0),
      advanceFlag(advanceFlag),
      winningKinds{winningKinds[0], winningKinds[1]},
      result(result),
      outcome(outcome),
      wallView(wallView) {
    // A win stays not ready until the result page finishes; other outcomes are ready with their
    // button now.
    if (IsWin()) {
        const bool tsumo = ShownAsTsumo(this->result, outcome);
        resultPage = AttachTo(this, new CResultPage(this->result, *wallView, tsumo));
        fuPage = AttachTo(this, new CFuPage(this->result, tsumo));
        fuPage->SetAlive(false);
    } else {
        outcomePage = AttachTo(this, new COutcomePage(outcome));
        BuildNextButton();
        ready = 1;
    }
    // Gets the window's own copy of the kinds.
    wallPage = AttachTo(this, new CWallPage(*wallView, this->winningKinds));
    wallPage->SetAlive(false);
    // Left at 0 when the window has no owner.
    autoAdvance = GetOwner() != nullptr ? GetOwner()->GetGameData()->resultWindowFlag : 0;
    // currentTab is already TAB_RESULT, so this call only makes the title plates; the pages keep
    // the visibility set above.
    SelectTab(TAB_RESULT);
}

void CResultWindow::BuildPictures(CWallView* wallView, int outcome, const CHandResult& result,
                                  int roundWind, int seatWind) {
    // The pictures are shared: a window built and dropped leaves them for the next one. The
    // wall tab is left out, as it marks the wall view.
    const uint32_t noKinds[2] = {0, 0};
    uint8_t advance = 0;
    // The window is never attached and is destroyed at the end of this scope.
    const std::unique_ptr<CResultWindow> unseen(new CResultWindow(
        wallView, outcome, result, noKinds, &advance, false, roundWind, seatWind));
    unseen->SelectTab(TAB_FU);
    // Called directly, as an unseen result page never reaches the point where Update would build
    // the button.
    unseen->BuildNextButton();
}

void CResultWindow::BuildNextButton() {
    // Cleared so that a press left from before does not count for the new button.
    nextPressed = 0;
    const ButtonSize size{160, 64};
    nextButton =
        AttachTo(this, new CButtonSized({814, 566}, SjisText("次へ(Enter)"), DIK_RETURN,
                                        &nextPressed, nullptr, &size, 24, 0x7E9E72, 0x435F39));
    advanced = false;
    if (badgeWanted != 0) {
        AttachTo(this, new CCountBadge(GlobalTableState().rp_ll, nullptr, 960, 607, &advanced,
                                       false, nullptr, nullptr));
    }
    // The button is always built and only hidden, so Update still reads nextPressed.
    if (nextButtonWanted == 0) nextButton->SetHidden(true);
}

void CResultWindow::SelectTab(int tab) {
    // The plates are killed and rebuilt on every call, even for the tab already shown.
    for (CViewTitlePlate*& plate : plates) {
        if (plate != nullptr) plate->Kill();
    }
    const std::string title = ResultTabTitle(tab);
    plates[0] = AttachTo(this, new CViewTitlePlate(kPlateTopX, kPlateTopY, title));
    plates[1] = AttachTo(this, new CViewTitlePlate(kPlateBottomX, kPlateBottomY, title));
    if (tab == currentTab) return;
    // Undoes the marking that MarkTiles put on the wall view.
    if (currentTab == TAB_WALL) wallView->ResetReveal();
    if (resultPage != nullptr) resultPage->SetAlive(false);
    if (fuPage != nullptr) fuPage->SetAlive(false);
    if (outcomePage != nullptr) outcomePage->SetAlive(false);
    // Everything is hidden first; the discards tab then shows no page at all.
    wallPage->SetAlive(false);
    switch (tab) {
        case TAB_RESULT:
            if (resultPage != nullptr) resultPage->SetAlive(true);
            if (outcomePage != nullptr) outcomePage->SetAlive(true);
            break;
        case TAB_WALL:
            wallView->MarkTiles(winningKinds);
            wallPage->SetAlive(true);
            break;
        case TAB_FU:
            if (fuPage != nullptr) fuPage->SetAlive(true);
            break;
        default:
            break;
    }
    currentTab = tab;
}

void CResultWindow::Update() {
    // Until ready, only the result page's end is watched and no input is read.
    if (ready == 0) {
        if (resultPage != nullptr && resultPage->finished != 0) {
            BuildNextButton();
            ready = 1;
        }
        return;
    }
    CKeyInput& keys = GetOwner()->GetKeyInput();
    // The owner switches tabs with these keys.
    if (keys.IsPushed(DIK_UP) || keys.IsPushed(DIK_DOWN)) return;
    if (nextPressed != 0 || advanced || autoAdvance != 0) {
        *advanceFlag = 1;
        advanced = true;
        if (nextButton != nullptr) {
            nextButton->Kill();
            nextButton = nullptr;
        }
    }
}
