/*
 * Builds and animates the result panel of a judged hand. First the yaku and their han appear, one
 * line per wait; then come the fu and han, the payment, honba, deposit, total and the hand's class
 * name. The constructor fixes every input from the hand result, the wall view and the table's
 * referee state, queues the yaku ids to show and places the dora and ura indicator tiles. Update
 * takes one step whenever its countdown runs out: it calls AddNextLine until that has nothing
 * left, then calls ShowScore once. Each text lives in its own plane, which Show re-renders; Draw
 * places the planes over the gradient panel.
 */
#include "screens/drill/ResultPage.h"

#include <algorithm>
#include <string>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "data/ParamTable.h"
#include "draw/TextFastPlane.h"
#include "mahjong/Scoring.h"
#include "mahjong/TableState.h"
#include "screens/drill/DrillCommon.h"
#include "screens/drill/DrillWidgets.h"
#include "screens/table/WallView.h"

namespace {

// Each honba adds 300 points and each deposit stick adds 1000.
constexpr int kHonbaPoints = 300;
constexpr int kDepositPoints = 1000;
// Names shorter than this many bytes are padded with spaces so that the han column lines up.
constexpr size_t kNameField = 9;
// For a yakuman hand, hanTotal divided by 13 gives the yakuman count, so 26 gives 2.
constexpr int kYakumanHan = 13;
constexpr int kYakumanClass = 6;  // MANGAN_NAME of a yakuman
constexpr int kSeLine = 2;
constexpr int kPanelLayer = 500;
constexpr uint32_t kPanelColour = 0xC0000000;
constexpr int kPanelCorner = 128;
constexpr int kPanelSize = 512;
constexpr int kClassX = 406;
constexpr int kClassY = 490;
constexpr int kClassSize = 48;
constexpr int kIndicatorRows = 5;
constexpr int kIndicatorLabelLayer = 800;
// The queue entry of the 役なし line (yaku ids are 0..55).
constexpr int kNoYakuLine = -1;

std::unique_ptr<CTextFastPlane> MakePlane(int size) {
    // Every plane gets the same font in white with a one-pixel shadow; only the size differs.
    auto plane = std::make_unique<CTextFastPlane>();
    CFontSettings& font = plane->GetFont();
    font.SetFontName(SjisText("ＭＳ 明朝"));
    font.SetSize(size);
    font.SetColor(0xFFFFFF);
    font.SetShadowColor(0);
    font.SetShadowOffset(1, 1);
    return plane;
}

}  // namespace

std::string PadNumber(int n, int width) {
    // Digits of n up to eight; a larger number counts none.
    int digits = 0;
    int64_t limit = 10;
    // d is the smallest digit count with n below 10 to the d. For 8000 that is 4, so a width of 10
    // returns six spaces; zero and negative numbers count as one digit.
    for (int d = 1; d <= 8; ++d, limit *= 10) {
        if (n < limit) {
            digits = d;
            break;
        }
    }
    return digits >= width ? std::string() : std::string(static_cast<size_t>(width - digits), ' ');
}

int ResultClassIndex(const CHandResult& result, int points) {
    // k is 1 only when the points are exactly 12000 for a dealer, or 8000 otherwise, and it is
    // used only when none of the han rules below applies.
    const int k = points == (result.i_oya != 0 ? 12000 : 8000) ? 1 : 0;
    if (result.i_ykm != 0) return kYakumanClass;
    // Han of 13 or more gives 5, 11 to 12 gives 4, 8 to 10 gives 3, and 6 to 7 gives 2; the
    // yakuman flag above overrides them all with 6.
    if (result.han >= 13) return 5;
    if (result.han >= 11) return 4;
    if (result.han >= 8) return 3;
    if (result.han >= 6) return 2;
    return k;
}

CResultPage::CResultPage(const CHandResult& handResult, const CWallView& wallView, bool tsumo)
    : headBumpPending(wallView.headBump),
      tsumo(tsumo),
      noYaku(!HasYaku(handResult)),
      fuShown(handResult.i_chi != 0 ? handResult.fu : RoundFuUp(handResult.fu)),
      honba(GlobalTableState().referee.honba),
      depositPoints(kDepositPoints * (GlobalTableState().referee.poolSticks +
                                      GlobalTableState().referee.handSticks)),
      result(handResult),
      listPlane(MakePlane(handResult.i_ykm != 0 ? 48 : 32)),
      scorePlane(MakePlane(36)),
      totalPlane(MakePlane(48)),
      classPlane(MakePlane(kClassSize)),
      classY(kClassY) {
    if (noYaku) {
        // Dora only add to a yaku: listed here they would read as han the hand scores.
        yakuQueue.push_back(kNoYakuLine);
    } else {
        // Yaku are queued in id order, and the three kinds of dora are appended after them so that
        // they come last in the list.
        for (int id = YAKU_NAGASHI_MANGAN; id < YAKU_COUNT; ++id) {
            if ((result.yaku & YakuBit(id)) != 0) yakuQueue.push_back(id);
        }
        for (int id : {YAKU_DORA, YAKU_AKA_DORA, YAKU_URA_DORA}) {
            if ((result.yaku & YakuBit(id)) != 0) yakuQueue.push_back(id);
        }
    }
    const uint64_t nineGatesOrOrphans =
        YakuBit(YAKU_PURE_NINE_GATES) | YakuBit(YAKU_THIRTEEN_ORPHANS_13_SIDED);
    // A hand with either of these yaku gets no indicator labels or tiles.
    if ((result.yaku & nineGatesOrOrphans) != 0) return;
    AddSharedText(this, SjisText("ドラ表示"), 388, 162, 20, FACE_MINCHO, kIndicatorLabelLayer);
    AddSharedText(this, SjisText("      裏"), 388, 202, 20, FACE_MINCHO, kIndicatorLabelLayer);
    for (int i = 0; i < kIndicatorRows; ++i) {
        const bool turned = i < wallView.indicatorCount;
        // Indicator i lies 2 i places before kFirstIndicatorIndex, and its ura tile is at the next
        // place.
        const size_t place = static_cast<size_t>(CWallView::kFirstIndicatorIndex - 2 * i);
        const int indicator = turned ? wallView.codes[place] : kNoTile;
        // The ura tile shows only when i_rch is set; otherwise, like an unturned indicator, it is
        // kNoTile.
        const int ura = turned && result.i_rch != 0 ? wallView.codes[place + 1] : kNoTile;
        AttachTo(this, new CTileWidget(0, 472 + 30 * i, 152, indicator));
        AttachTo(this, new CTileWidget(0, 472 + 30 * i, 192, ura));
    }
}

CResultPage::~CResultPage() = default;

void CResultPage::Show(CTextFastPlane& plane, const std::string& text) {
    // Drops the old picture, sets the new text, then renders the plane again from it.
    plane.Release();
    plane.GetFont().SetText(text);
    plane.UpdateTextARGB();
}

void CResultPage::Update() {
    if (finished != 0) return;
    // Waits out the countdown that the previous step set before showing the next line or the
    // score.
    if (countdown > 0) {
        --countdown;
        return;
    }
    if (AddNextLine()) {
        PlaySe(GetOwner(), kSeLine);
    } else {
        ShowScore();
        finished = 1;
    }
    ++steps;
    // After the last queued yaku the longer kScoreWait applies before the head-bump line or the
    // score. steps also raises the list and score layers in Draw.
    countdown = yakuQueue.empty() ? kScoreWait : kLineWait;
}

bool CResultPage::AddNextLine() {
    if (yakuQueue.empty()) {
        // The head-bump line is added once, after all the yaku; the next call then returns false
        // and the score follows.
        if (headBumpPending == 0) return false;
        headBumpPending = 0;
        listText += SjisText("（頭ハネ）") + "\n";
        Show(*listPlane, listText);
        return true;
    }
    const int id = yakuQueue.front();
    if (id == kNoYakuLine) {
        listText += SjisText("役なし") + "\n";
        yakuQueue.pop_front();
        Show(*listPlane, listText);
        return true;
    }
    const std::string name = YakuName(id);
    const int value = id == YAKU_DORA       ? result.dora
                      : id == YAKU_AKA_DORA ? result.aka
                      : id == YAKU_URA_DORA ? result.ura
                                            : YakuHan(id, result.i_mzn != 0);
    if (result.i_ykm != 0) {
        // A yakuman name is typed one double-byte character at a time.
        typed += 2;
        listText += name.substr(static_cast<size_t>(typed - 2), 2);
        if (typed >= static_cast<int>(name.size())) {
            listText += "\n";
            hanTotal += value;
            typed = 0;
            yakuQueue.pop_front();
        }
    } else {
        // A name of six bytes gets three spaces before its han.
        const std::string pad(name.size() < kNameField ? kNameField - name.size() : 0, ' ');
        listText += name + pad + HanText(value) + SjisText("飜") + "\n";
        hanTotal += value;
        yakuQueue.pop_front();
        // The running total is shown again after each non-yakuman line.
        scoreText = SjisText("合計  ") + HanText(hanTotal) + SjisText("飜") + "\n";
        Show(*scorePlane, scoreText);
    }
    Show(*listPlane, listText);
    return true;
}

void CResultPage::ShowScore() {
    // A hand without a yaku wins nothing: no points, honba or deposit.
    points = noYaku ? 0 : PaymentForScoreId(result.scalias, tsumo, result.i_oya != 0) * 100;
    const int honbaWon = noYaku ? 0 : honba;
    const int depositWon = noYaku ? 0 : depositPoints;
    if (noYaku) {
        scoreText = SjisText("役なし") + "\n";
    } else if (result.i_ykm != 0) {
        // For a yakuman, the name is chosen by the yakuman count, hanTotal / 13.
        scoreText = CParamTable::GetStringIndexed("YAKUMAN_NAME", hanTotal / kYakumanHan) + "\n";
    } else {
        scoreText =
            std::to_string(fuShown) + SjisText("符  ") + HanText(hanTotal) + SjisText("飜") + "\n";
    }
    // PadNumber right-aligns the points in a field of ten characters.
    scoreText += PadNumber(points, 10) + std::to_string(points) + SjisText("点") + "\n";
    if (honbaWon > 0) {
        const int honbaPoints = kHonbaPoints * honbaWon;
        scoreText += HanText(honbaWon) + SjisText("本場") + "\n" + PadNumber(honbaPoints, 10) +
                     std::to_string(honbaPoints) + SjisText("点") + "\n";
    }
    if (depositWon > 0) {
        scoreText += SjisText("供託") + "\n" + PadNumber(depositWon, 10) +
                     std::to_string(depositWon) + SjisText("点") + "\n";
    }
    Show(*scorePlane, scoreText);
    // The total adds the honba points to the payment; the deposit is shown on its own line but not
    // added. For example, 8000 points with 2 honba gives a total of 8600.
    total = points + kHonbaPoints * honbaWon;
    totalText = std::to_string(total) + SjisText("点");
    Show(*totalPlane, totalText);
    // A hand without a yaku always gets class 0.
    classIndex = noYaku ? 0 : ResultClassIndex(result, points);
    // A multiple yakuman is named as its total is, not as one yakuman.
    classText = classIndex == kYakumanClass && hanTotal / kYakumanHan > 1
                    ? CParamTable::GetStringIndexed("YAKUMAN_NAME", hanTotal / kYakumanHan)
                    : CParamTable::GetStringIndexed("MANGAN_NAME", classIndex);
    Show(*classPlane, classText);
    FitClassLine();
}

void CResultPage::FitClassLine() {
    // A name too long for the panel at the line's size (a multiple yakuman's) is set smaller,
    // until it ends inside the panel, its foot where the line's foot is.
    constexpr int kRoom = kPanelCorner + kPanelSize - kGradientFrameFade - kClassX;
    int width = 0;
    int height = 0;
    PlaneSize(classPlane.get(), width, height);
    // The height at the full size is kept so that a smaller line can be lowered to the same foot.
    const int lineHeight = height;
    int size = kClassSize;
    while (width > kRoom && size > 1) {
        // Shrinks in proportion to the overflow, but by at least one point each time: a line twice
        // as wide as the room at size 48 tries 24 next. The size never goes below 1.
        size = std::max(1, std::min(size - 1, size * kRoom / width));
        classPlane->GetFont().SetSize(size);
        Show(*classPlane, classText);
        PlaneSize(classPlane.get(), width, height);
    }
    // Lowers the line by the height it lost, so its foot stays at kClassY plus the full-size
    // height.
    classY = kClassY + lineHeight - height;
}

void CResultPage::Draw() {
    CSpriteRenderer& renderer = GetOwner()->GetSpriteRenderer();
    DrawGradientFrame(renderer, kPanelCorner, kPanelCorner, kPanelSize, kPanelSize, kPanelColour,
                      kPanelLayer);
    // The list and score layers rise with each step.
    renderer.AddRotatedSprite(listPlane.get(), 160, 160, 0, 501 + steps, 1);
    // The score frame shows only when the hand earned points.
    if (points > 0) DrawFrameBox(renderer, 384, 240, 240, 240, 0x40101010, 0xFF808080, 1, 501);
    renderer.AddRotatedSprite(scorePlane.get(), 400, 256, 0, 503 + steps, 1);
    // The class and total appear only with a positive total. The total is centred in the 240 by 80
    // box, so a plane 100 wide sits at x 454.
    if (total > 0) {
        renderer.AddFillRect(384, 540, 240, 80, 0x4000FF00, 4, 501);
        renderer.AddRotatedSprite(classPlane.get(), kClassX, classY, 0, 502, 1);
        int width = 0;
        int height = 0;
        PlaneSize(totalPlane.get(), width, height);
        renderer.AddRotatedSprite(totalPlane.get(), 384 + (240 - width) / 2,
                                  540 + (80 - height) / 2, 0, 503, 1);
    }
}
