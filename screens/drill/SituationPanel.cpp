/*
 * Builds the question's indicator rows and circumstance labels as one panel, and the centre of the
 * table with its round text, compass and blinking marker. The situation panel keeps its tile
 * widgets, stick and labels in children, because each is a separate task: SetVisible shows or
 * hides them together, and its own Draw only adds two background pictures. The centre panel
 * renders its text once in the constructor; Update advances a blink counter that Draw uses to show
 * the marker half of each period.
 */
#include "screens/drill/SituationPanel.h"

#include <string>

#include "app/GameApp.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "data/QuestionHand.h"
#include "draw/TextFastPlane.h"
#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "platform/Random.h"
#include "screens/drill/DrillCommon.h"
#include "screens/drill/DrillWidgets.h"

namespace {

constexpr int kIndicatorLayer = 44;
constexpr int kLabelLayer = 41;
constexpr int kLabelX = 86;
constexpr int kFirstLabelY = 463;
constexpr int kLabelStep = 32;
constexpr int kIndicatorX = 118;
constexpr int kIndicatorStep = 30;
constexpr int kDoraRowY = 355;
constexpr int kUraRowY = 395;
constexpr int kDrillSet = 47;
constexpr int kCentreSet = 22;
constexpr int kCompassSet = 23;
constexpr int kCentreCorner = 304;
constexpr int kCentre = 384;
constexpr int kCentreLayer = 2;
constexpr int kQuarterTurn = 256;

const char* const kWindNames[4] = {"東", "南", "西", "北"};
const char* const kHandNames[4] = {"一", "二", "三", "四"};

}  // namespace

CSituationPanel::CSituationPanel(const CQuestionHand& hand) {
    // Each row always gets five widgets: missing places hold kNoTile and indicators past the fifth
    // are not shown.
    auto addRow = [this](const std::vector<Tile>& indicators, int y) {
        for (int i = 0; i < INDICATOR_PLACES; ++i) {
            const int tile = i < static_cast<int>(indicators.size())
                                 ? indicators[static_cast<size_t>(i)]
                                 : kNoTile;
            CTileWidget* widget =
                AttachTo(this, new CTileWidget(0, kIndicatorX + kIndicatorStep * i, y, tile));
            widget->layer = kIndicatorLayer;
            children.push_back(widget);
        }
    };
    addRow(hand.doraIndicators, kDoraRowY);
    // Without riichi the ura row is still built, as five empty places.
    addRow(hand.situation.riichiKind != 0 ? hand.uraIndicators : std::vector<Tile>(), kUraRowY);

    int y = kFirstLabelY;
    // y is captured by reference, so each label goes 32 lower: the third is at 463 + 64 = 527.
    auto label = [&](const std::string& text) {
        children.push_back(AddFontText(this, text, kLabelX, y, 32, FACE_MINCHO, kLabelLayer));
        y += kLabelStep;
    };
    const WinSituation& situation = hand.situation;
    // The stick is added only for riichi kinds 1 and 2, the two kinds that have a label.
    if (situation.riichiKind == 1 || situation.riichiKind == 2) {
        children.push_back(AttachTo(this, new CRiichiStickWidget));
        label(SjisText(situation.riichiKind == 1 ? "リーチ" : "ダブリー"));
    }
    if (situation.Has(WIN_IPPATSU)) label(SjisText("一発"));
    if (situation.Has(WIN_HOUTEI)) label(SjisText("河底撈魚"));
    if (situation.Has(WIN_HAITEI)) label(SjisText("海底撈月"));
    if (situation.Has(WIN_CHANKAN)) label(SjisText("槍槓"));
    if (situation.Has(WIN_RINSHAN)) label(SjisText("嶺上開花"));
    // Named as the judge counts it: the same first turn is 天和, 地和 or 人和 by seat and way.
    if (situation.Has(WIN_FIRST_TURN)) label(YakuName(FirstTurnYaku(situation)));
    // The last label is always present: tsumo or ron.
    label(SjisText(situation.Has(WIN_TSUMO) ? "ツモ" : "ロン"));
}

void CSituationPanel::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    renderer.AddRotatedSprite(images.Get(kDrillSet, 37, 0), 60, 307, 0, 40, 1);
    renderer.AddRotatedSprite(images.Get(kDrillSet, 36, 0), 474, 265, 0, 39, 1);
}

bool CSituationPanel::SetVisible(bool visible) {
    // Children are switched before the panel itself; the return value is the panel's state before
    // the call.
    const bool before = IsAlive();
    for (CTaskObject* child : children) child->SetAlive(visible);
    SetAlive(visible);
    return before;
}

CTableCentrePanel::CTableCentrePanel(const CQuestionHand& hand, int handNumber, int honba)
    : seatTurn((31 - hand.situation.seatWind) % 4),
      discarder(hand.situation.Has(WIN_TSUMO) ? 0 : 1 + platform::Rand() % 3),
      honba(honba),
      textPlane(std::make_unique<CTextFastPlane>()) {
    // Measured from KIND_EAST and masked to 0..3 to index kWindNames; handNumber is masked the
    // same way.
    const int round = (hand.situation.roundWind - KIND_EAST) & 3;
    std::string text = SjisText(kWindNames[round]) + SjisText(kHandNames[handNumber & 3]) +
                       SjisText("局\n") + HanText(honba) + SjisText("本場");
    CFontSettings& font = textPlane->GetFont();
    font.SetFontName(SjisText("ＭＳ ゴシック"));
    font.SetText(text);
    font.SetSize(20);
    font.SetColor(0xFFFFFF);
    font.SetShadowColor(0);
    font.SetShadowOffset(0, 0);
    font.SetLineHeight(30);
    textPlane->UpdateTextARGB();
}

CTableCentrePanel::~CTableCentrePanel() = default;

void CTableCentrePanel::Update() {
    // Counts 0 to 29 and wraps; Draw shows the marker while it is below 15.
    counter = (counter + 1) % kBlinkPeriod;
}

void CTableCentrePanel::Draw() {
    // A flag apart from alive, so Update keeps the blink counting while the panel is hidden.
    if (visible == 0) return;
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    if (counter < kBlinkPeriod / 2) {
        renderer.AddRotatedSprite(images.Get(kCentreSet, 2, discarder), kCentreCorner,
                                  kCentreCorner, 0, kCentreLayer, 1);
    }
    renderer.AddRotatedSprite(images.Get(kCentreSet, 1, 0), kCentreCorner, kCentreCorner, 0,
                              kCentreLayer, 1);
    renderer.AddSprite(images.Get(kCompassSet, 2, seatTurn), kCentre, kCentre,
                       kQuarterTurn * seatTurn, kCentreLayer);
    renderer.AddRotatedSprite(textPlane.get(), 354, 359, 0, kCentreLayer, 1);
}
