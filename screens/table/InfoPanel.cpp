/*
 * Shows the shared table information: centre plate, wind, dice, sticks, first-dealer mark, seat
 * names and awards, scores, turn marker, result plates and a message. The setters render text into
 * the per-seat and panel planes once when called. Update follows the phase, dice and rolling
 * values read through the caller's pointers, and tracks the mouse and the five-second timer.
 * PreDraw only queues sprites from that stored state. The seat items and scores appear only after
 * RefreshSeats and SetSeatScores have run, and the turn marker box uses the name planes that
 * RefreshSeats fills.
 */
#include "screens/table/InfoPanel.h"

#include <algorithm>
#include <cstring>

#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "data/ParamTable.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/Balloon.h"
#include "screens/table/TableGeometry.h"

namespace {

// Pictures of the image store.
constexpr int kTableImage = 4;
constexpr int kRightPanelImage = 30;
constexpr int kMedalImage = 19;
constexpr int kBeltImage = 20;
constexpr int kFirstDealerImage = 21;
constexpr int kCentrePlateImage = 22;
constexpr int kWindImage = 23;
constexpr int kSmallDiceImage = 24;
constexpr int kLargeDiceImage = 25;
constexpr int kStickImage = 26;
constexpr int kNextImage = 38;
constexpr int kPlateImage = 39;
constexpr int kThinkingImage = 40;
constexpr int kFlagImage = 43;

constexpr int kCentreCorner = 304;
constexpr int kFramesPerCycle = 30;
constexpr int kBlinkFrame = 15;
constexpr uint32_t kFiveSeconds = 5000;
constexpr int kPhaseSmallDice = 0;
constexpr int kPhaseDiceAtDealer = 1;
constexpr int kPlateModeDealer = 0;
constexpr int kPlateModeNormal = 1;
constexpr int kPlateModeTurn = 2;
constexpr int kMedalCap = 999;
constexpr int kBeltCap = 99;
constexpr int kFlagIconStep = 15;
constexpr int kFlagRowStep = 17;
constexpr int kFlagsInRow = 5;

// Where the score labels react to the mouse.
constexpr int kScoresLeft = 472;
constexpr int kScoresRight = 592;
constexpr int kScoresTop = 727;

// Parameter keys for the two dice positions, read in the constructor: row 0 for the small dice,
// row 1 for the large.
const char* const kDiceKeys[2][4] = {{"DICEMINI0X", "DICEMINI0Y", "DICEMINI1X", "DICEMINI1Y"},
                                     {"DICE0X", "DICE0Y", "DICE1X", "DICE1Y"}};

CSpriteRenderer& Renderer(CTaskObject* task) {
    return task->GetOwner()->GetSpriteRenderer();
}

CFastPlane* Picture(CTaskObject* task, int image, int set, int sub = 0) {
    return task->GetOwner()->GetImageManager().Get(image, set, sub);
}

}  // namespace

// Any of phase, rolling and dice may be null. Update then treats the phase as small dice and
// rolling as off, and the dice keep their last values.
CInfoPanel::CInfoPanel(bool ownerFlag, const int32_t* phase, const uint8_t* rolling,
                       const int32_t* dice, bool windIndicator)
    : m_windIndicator(windIndicator),
      m_ownerFlag(ownerFlag),
      m_phase(phase),
      m_rollingByte(rolling),
      m_tableDice(dice),
      m_roundText(std::make_unique<CTextFastPlane>()),
      m_message(std::make_unique<CTextFastPlane>()),
      m_stickText(std::make_unique<CTextFastPlane>()) {
    for (Seat& seat : m_seats) {
        seat.name = std::make_unique<CTextFastPlane>();
        seat.level = std::make_unique<CTextFastPlane>();
        seat.medalText = std::make_unique<CTextFastPlane>();
        seat.beltText = std::make_unique<CTextFastPlane>();
        seat.flagText = std::make_unique<CTextFastPlane>();
        seat.score = std::make_unique<CTextFastPlane>();
        seat.delta = std::make_unique<CTextFastPlane>();
    }
    if (CGameApp* app = GetOwner()) {
        CSpriteRenderer& renderer = app->GetSpriteRenderer();
        CImageManager& images = app->GetImageManager();
        // Copies the table and right-panel pictures into the renderer's background once, and sets
        // fullRefresh so the whole screen is redrawn with them.
        BlitPlaneAt(&renderer.background, images.Get(kTableImage, 0, 0), BlitEffect::Copy, 0, 0);
        BlitPlaneAt(&renderer.background, images.Get(kRightPanelImage, 0, 0), BlitEffect::Copy,
                    TABLE_SIZE, 0);
        renderer.fullRefresh = 1;
    }
    for (int row = 0; row < 2; ++row) {
        for (int i = 0; i < 4; ++i) m_diceLayout[row][i] = CParamTable::GetInt(kDiceKeys[row][i]);
    }
    if (m_tableDice != nullptr) {
        m_dice[0] = m_tableDice[0];
        m_dice[1] = m_tableDice[1];
    }
    // Large-die positions per dealer, indexed by m_dealer in PreDraw; each B point is the A point
    // of the opposite dealer.
    const TablePoint a[4] = {{352, 384}, {384, 416}, {416, 384}, {384, 352}};
    const TablePoint b[4] = {{416, 384}, {384, 352}, {352, 384}, {384, 416}};
    for (int i = 0; i < 4; ++i) {
        m_bigDieA[i] = a[i];
        m_bigDieB[i] = b[i];
        m_seats[i].nextPoint = TurnLocalPoint(i, -344, 346);
        m_seats[i].platePoint = TurnLocalPoint(i, 8, 352);
    }
    // One balloon slot per position, attached as a child task and used by ShowSeatBalloon.
    for (int i = 0; i < 4; ++i) m_slots[i] = AttachTo(this, new CBalloonSlot(i));
}

CInfoPanel::~CInfoPanel() = default;

const std::string& CInfoPanel::GetMessageText() const {
    return m_message->GetFont().GetText();
}

// position & 3 wraps any int to a seat: 5 gives seat 1 and -1 gives seat 3.
CTextFastPlane* CInfoPanel::GetScorePlane(int position) const {
    return m_seats[position & 3].score.get();
}

CTextFastPlane* CInfoPanel::GetDeltaPlane(int position) const {
    return m_seats[position & 3].delta.get();
}

CTextFastPlane* CInfoPanel::GetLevelPlane(int position) const {
    return m_seats[position & 3].level.get();
}

void CInfoPanel::SetNextMark(int position, bool on) {
    m_seats[position & 3].next = on;
}

// A loser of 0 or more means a ron: the winner gets the ron plate and the loser the dealt-in
// plate. Otherwise a winner of 0 or more gets the tsumo plate. With both negative, only the result
// marks are switched on.
void CInfoPanel::SetResultPlates(int loser, int winner) {
    m_resultMarksShown = true;
    if (loser >= 0) {
        m_seats[winner & 3].plate = PLATE_RON;
        m_seats[loser & 3].plate = PLATE_DEALT_IN;
    } else if (winner >= 0) {
        m_seats[winner & 3].plate = PLATE_TSUMO;
    }
}

// Restarts the frame counter so the blink begins in the off half of its cycle.
void CInfoPanel::SetThinkingBlink(bool on) {
    m_thinkingBlink = on;
    m_frameCounter = 0;
}

void CInfoPanel::SetFirstDealerMarker(int position) {
    m_firstDealer = position;
    if (position >= 0) m_firstDealerPoint = TurnLocalPoint(position, 268, 364);
}

// From 10 sticks on, the count is rendered as text, and PreDraw draws one stick beside it. Below
// 10, PreDraw stacks one stick per count, 5 pixels apart.
void CInfoPanel::SetStickCount(int count) {
    m_stickCount = count;
    if (count >= 10) {
        TextStyle style = LabelStyle(20, FACE_GOTHIC, 0);
        style.lineHeight = 30;
        RenderText(*m_stickText, SjisText("×") + std::to_string(count), style);
    }
}

void CInfoPanel::ShowMessage(bool show, const std::string& text) {
    m_messageShown = show;
    if (!show) return;
    // Each new message flips between layers 15 and 16 in PreDraw.
    m_messageToggle ^= 1;
    TextStyle style = LabelStyle(24, FACE_P_GOTHIC, 0);
    style.lineHeight = 28;
    RenderText(*m_message, text, style);
}

void CInfoPanel::ShowInputHint(int kind) {
    static const char* const kHints[] = {
        "↑・↓キーで選択\nEnterキーで決定\n\nマウスクリックで選択",
        "←・→キーで選択\nEnterキーで決定\n\nマウスクリックで選択",
        "Enterキーで決定\n\nマウスクリックで選択",
    };
    // A kind outside 0..2 shows an empty message.
    ShowMessage(true, kind >= 0 && kind <= 2 ? SjisText(kHints[kind]) : std::string());
}

void CInfoPanel::ShowNextHandHint(int winner, int loser) {
    ShowTurnMarker(false, 0);
    ShowMessage(true,
                SjisText("↑・↓キーで切替\nEnterキーで次へ\n全員が次へを押すと\n次の局へ進みます"));
    SetResultPlates(loser, winner);
}

// Also clears the game data's turn byte, restarts the five-second timer and stops the blink. The
// turn plate replaces the plate only outside the dealer dice phase, where the dealer plate stays.
void CInfoPanel::ShowTurnMarker(bool show, int seat) {
    if (CGameApp* app = GetOwner()) app->GetGameData()->turnByte = 0;
    m_timerOn = true;
    m_thinkingBlink = false;
    m_timerStart = TableClockMs();
    if (show) {
        static const TablePoint kEdges[4] = {{384, 758}, {758, 384}, {384, 10}, {10, 384}};
        m_turnEdge = kEdges[seat & 3];
        m_turnMarkerShown = true;
        m_turnSeat = seat & 3;
        m_turnTarget = TurnLocalPoint(m_turnSeat, 259, 346);
        if (m_lastPhase != kPhaseDiceAtDealer) {
            m_plateSub = m_turnSeat;
            m_plateMode = kPlateModeTurn;
        }
    } else {
        m_plateMode = kPlateModeNormal;
        m_plateSub = 0;
        m_turnMarkerShown = false;
    }
}

void CInfoPanel::UpdateRoundText() {
    static const char* const kWinds[] = {"東", "南", "西", "北"};
    static const char* const kNumerals[] = {"一", "二", "三", "四"};
    m_roundTextShown = true;
    const CReferee& referee = GlobalTableState().referee;
    // Wind and hand number are clamped to 0..3 to index the tables. Honba below 10 is a full-width
    // digit; 10 and above uses plain digits.
    const int wind = std::clamp(referee.roundWind - KIND_EAST, 0, 3);
    const int hand = std::clamp(referee.handNumber, 0, 3);
    const int honba = std::max(referee.honba, 0);
    std::string text = SjisText(kWinds[wind]) + SjisText(kNumerals[hand]) + SjisText("局\n");
    text += honba < 10 ? FullWidthDigit(honba) : std::to_string(honba);
    text += SjisText("本場");
    TextStyle style = LabelStyle(20, FACE_GOTHIC, 0);
    style.lineHeight = 30;
    RenderText(*m_roundText, text, style);
}

void CInfoPanel::SetSeatScores(const int32_t (&scores)[4]) {
    m_scoresShown = true;
    static const char* const kPlacings[] = {"トップ", "２着", "３着", "ラス"};
    // A hidden first-dealer mark counts the seating from position 0.
    const int first = m_firstDealer >= 0 && m_firstDealer < 4 ? m_firstDealer : 0;
    int ahead = 0;
    bool metOwn = false;
    for (int k = 0; k < 4; ++k) {
        const int p = (first + k) & 3;
        if (p == 0) {
            metOwn = true;
            continue;
        }
        if (metOwn ? scores[p] > scores[0] : scores[p] >= scores[0]) ++ahead;
    }
    TextStyle style = LabelStyle(28, FACE_MINCHO, 700);
    style.shadowX = 1;
    style.shadowY = 1;
    for (int i = 0; i < 4; ++i) {
        Seat& seat = m_seats[i];
        // Flips the score layer so that each new render draws on the other of two layers.
        seat.scoreLayer ^= 1;
        RenderText(*seat.score, std::to_string(scores[i]) + SjisText("点"), style);
        std::string delta;
        if (i == 0) {
            delta = SjisText(kPlacings[ahead]);
        } else {
            // Differences are taken against position 0's score. A negative one is negated in 64
            // bits, so even the smallest int prints as a positive number.
            const int d = scores[i] - scores[0];
            if (d == 0) delta = SjisText("±0点");
            if (d > 0) delta = SjisText("＋") + std::to_string(d) + SjisText("点");
            if (d < 0)
                delta = SjisText("－") + std::to_string(-static_cast<int64_t>(d)) + SjisText("点");
        }
        RenderText(*seat.delta, delta, style);
        seat.scorePoint = TurnLocalPoint(i, 88, 352);
    }
}

void CInfoPanel::RefreshLevelLabel(int position) {
    Seat& seat = m_seats[position & 3];
    seat.toggle ^= 1;
    const CTableState& table = GlobalTableState();
    // Renders only the level label, at an x of -336, where RefreshSeats uses -304.
    const int level = table.stats[SeatAtPosition(table, position)].level;
    RenderText(*seat.level, "Lv." + std::to_string(level), LabelStyle(20, FACE_MINCHO, 700));
    seat.levelPoint = TurnLocalPoint(position, -336, 360);
}

void CInfoPanel::ShowSeatBalloon(int position, int phrase, int kind) {
    CBalloonSlot* slot = m_slots[position & 3];
    if (slot == nullptr) return;
    // Phrase 9 always shows with kind 2 and its own pair of values; every other phrase uses the
    // caller's kind.
    if (phrase == 9) {
        slot->Show(2, phrase, 90, 0);
    } else {
        slot->Show(kind, phrase, 75, 56);
    }
}

void CInfoPanel::RefreshSeats() {
    m_seatItemsShown = true;
    const CTableState& table = GlobalTableState();
    for (int i = 0; i < 4; ++i) {
        const CSeatStats& stats = table.stats[SeatAtPosition(table, i)];
        Seat& seat = m_seats[i];
        seat.toggle ^= 1;
        TextStyle nameStyle = LabelStyle(28, FACE_MINCHO, 900);
        nameStyle.shadowX = 2;
        nameStyle.shadowY = 1;
        RenderText(*seat.name, stats.name, nameStyle);
        seat.namePoint = TurnLocalPoint(i, -224, 352);
        RenderText(*seat.level, "Lv." + std::to_string(stats.level),
                   LabelStyle(20, FACE_MINCHO, 700));
        seat.levelPoint = TurnLocalPoint(i, -304, 360);

        // Medals are capped at 999 and belts at 99 for display. With 4 or more medals, the medal
        // row moves from 348 up to 342 to make room for the count text.
        seat.medals = std::min(stats.medals, kMedalCap);
        TextStyle medalStyle = LabelStyle(20, FACE_MINCHO, 700);
        medalStyle.colour = 0;
        RenderText(*seat.medalText, SjisText("×") + std::to_string(seat.medals), medalStyle);
        const int row = seat.medals >= 4 ? 342 : 348;
        for (int k = 0; k < 3; ++k) seat.medalPoints[k] = TurnLocalPoint(i, -384 + 24 * k, row);
        seat.medalTextPoint = TurnLocalPoint(i, -360, row + 12);

        seat.belts = std::min(stats.belts, kBeltCap);
        RenderText(*seat.beltText, std::to_string(seat.belts), LabelStyle(20, FACE_MINCHO, 700));
        seat.beltPoint = TurnLocalPoint(i, -311, 342);
        seat.beltTextPoint = TurnLocalPoint(i, -253, 362);

        seat.flags = stats.flags;
        seat.flagOrigin = TurnLocalPoint(i, 5, 348);
        seat.flagStep = TurnedStep(i);
        TextStyle flagStyle = LabelStyle(18, FACE_UI_GOTHIC, 900);
        flagStyle.shadowX = 1;
        flagStyle.shadowY = 1;
        // Up to 99 flags, the count gets a prefix; larger counts show digits only.
        RenderText(*seat.flagText,
                   seat.flags <= 99 ? SjisText("旗") + std::to_string(seat.flags)
                                    : std::to_string(seat.flags),
                   flagStyle);
        int w = 0;
        int h = 0;
        TextSize(*seat.flagText, w, h);
        // Places the flag text so that its right and bottom edges end at 85 and 384 in the seat's
        // turned frame, whatever its measured size.
        seat.flagTextPoint = TurnLocalPoint(i, 85 - w, 384 - h);
        seat.flagBoxCorner = TurnLocalPoint(i, 84, 383);

        BuildSeatCard(i, stats);
    }
}

void CInfoPanel::Update() {
    TableSwitches& flags = TableFlags();
    // RefreshSeats reruns every frame while the table's seatRefresh flag stays set.
    if (flags.seatRefresh != 0) RefreshSeats();
    const int phase = m_phase != nullptr ? *m_phase : kPhaseSmallDice;
    // On a phase change the dice are copied from the table, and the plate switches to the dealer
    // plate in the dealer dice phase and back to normal otherwise.
    if (phase != m_lastPhase) {
        m_lastPhase = phase;
        if (m_tableDice != nullptr) {
            m_dice[0] = m_tableDice[0];
            m_dice[1] = m_tableDice[1];
        }
        if (phase == kPhaseDiceAtDealer) {
            m_plateMode = kPlateModeDealer;
            m_plateSub = 0;
        } else {
            m_plateMode = kPlateModeNormal;
        }
    }
    const bool rollingByte = m_rollingByte != nullptr && *m_rollingByte != 0;
    // In the dealer dice phase, the rolling byte turning on starts the roll the next frame. While
    // it stays on, each die shows a random face 1..6 every frame. When it goes off, the table's
    // dice are copied and the roll stops.
    if (phase == kPhaseDiceAtDealer) {
        if (m_rolling) {
            if (rollingByte) {
                m_dice[0] = platform::Rand() % 6 + 1;
                m_dice[1] = platform::Rand() % 6 + 1;
            } else {
                if (m_tableDice != nullptr) {
                    m_dice[0] = m_tableDice[0];
                    m_dice[1] = m_tableDice[1];
                }
                m_rolling = false;
            }
        } else if (rollingByte) {
            m_rolling = true;
        }
    }
    CGameApp* app = GetOwner();
    int mx = 0;
    int my = 0;
    app->GetMouseInput().GetPos(mx, my);
    if (m_scoresShown) {
        // The score labels' strip is 472..592 by 727..768. Holding D, or the left button inside
        // the strip, makes PreDraw show the differences instead of the scores.
        const bool inside =
            kScoresLeft < mx && mx < kScoresRight && kScoresTop < my && my < TABLE_SIZE;
        if (inside) Shell().pointerOverButton = 1;
        m_scoresPressed =
            app->GetKeyInput().IsPressed(DIK_D) || (inside && app->GetMouseInput().IsLeft());
    }
    if (m_seatItemsShown) {
        // Each check covers the strip along one table edge; when more than one matches, the later
        // check wins.
        m_hoveredSeat = -1;
        if (727 < my && my < 768 && 0 < mx && mx < 384) m_hoveredSeat = 0;
        if (727 < mx && mx < 768 && 384 < my && my < 768) m_hoveredSeat = 1;
        if (0 < my && my < 41 && 384 < mx && mx < 768) m_hoveredSeat = 2;
        if (0 < mx && mx < 41 && 0 < my && my < 384) m_hoveredSeat = 3;
    }
    // The counter runs 0..29, and frames 15..29 are the blink's on half.
    if (++m_frameCounter >= kFramesPerCycle) m_frameCounter = 0;
    // Unsigned subtraction keeps the five-second test correct across a clock wrap.
    m_fiveSecondsPassed = m_timerOn && TableClockMs() - m_timerStart > kFiveSeconds;
}

void CInfoPanel::PreDraw() {
    CSpriteRenderer& renderer = Renderer(this);
    const CTableState& table = GlobalTableState();
    int mode = m_plateMode;
    int sub = m_plateSub;
    // After five seconds the turn plate flashes back to the normal plate in the on half of each
    // cycle.
    if (mode == kPlateModeTurn && m_fiveSecondsPassed && m_frameCounter >= kBlinkFrame) {
        mode = kPlateModeNormal;
        sub = 0;
    }
    renderer.AddRotatedSprite(Picture(this, kCentrePlateImage, mode, sub), kCentreCorner,
                              kCentreCorner, 0, mode, 1);
    // In turn mode the wind picture's set is taken relative to the dealer: turn seat 1 with dealer
    // 3 gives (1-3+4)&3 = 2.
    if (mode == kPlateModeTurn) sub = (sub - m_dealer + 4) & 3;
    if (m_windIndicator) {
        renderer.AddSprite(Picture(this, kWindImage, mode, sub), kTableCentre, kTableCentre,
                           m_dealer * kQuarterTurn, 2);
    }
    // The large dice lie by the dealer, turned with the dealer's seat, on a layer of face plus 2.
    if (m_lastPhase == kPhaseDiceAtDealer) {
        renderer.AddSprite(Picture(this, kLargeDiceImage, 0, m_dice[0]), m_bigDieA[m_dealer].x,
                           m_bigDieA[m_dealer].y, m_dealer * kQuarterTurn, m_dice[0] + 2);
        renderer.AddSprite(Picture(this, kLargeDiceImage, 1, m_dice[1]), m_bigDieB[m_dealer].x,
                           m_bigDieB[m_dealer].y, m_dealer * kQuarterTurn, m_dice[1] + 2);
    } else {
        const int* row = m_diceLayout[m_lastPhase == kPhaseDiceAtDealer ? 1 : 0];
        renderer.AddRotatedSprite(Picture(this, kSmallDiceImage, 0, m_dice[0]),
                                  row[0] + kCentreCorner, row[1] + kCentreCorner, 0, m_dice[0] + 2,
                                  1);
        renderer.AddRotatedSprite(Picture(this, kSmallDiceImage, 1, m_dice[1]),
                                  row[2] + kCentreCorner, row[3] + kCentreCorner, 0, m_dice[1] + 2,
                                  1);
    }
    if (m_stickCount > 0) {
        int sticks = m_stickCount;
        if (m_stickCount >= 10) {
            renderer.AddRotatedSprite(m_stickText.get(), 319, 428, 0, 4, 1);
            sticks = 1;
        }
        for (int k = 0; k < sticks; ++k) {
            renderer.AddRotatedSprite(Picture(this, kStickImage, 0), 316, 449 - 5 * k, 0, 4, 1);
        }
    }
    if (m_firstDealer >= 0) {
        // The first-dealer picture set is the round wind clamped to rp_bk-1.
        const int set =
            std::clamp(table.referee.roundWind - KIND_EAST, 0, std::max(table.rp_bk - 1, 0));
        renderer.AddSprite(Picture(this, kFirstDealerImage, set), m_firstDealerPoint.x,
                           m_firstDealerPoint.y, m_firstDealer * kQuarterTurn, 10);
    }
    if (m_seatItemsShown) DrawSeatItems();
    if (m_scoresShown) {
        for (int i = 0; i < 4; ++i) {
            const Seat& seat = m_seats[i];
            CTextFastPlane* plane = m_scoresPressed ? seat.delta.get() : seat.score.get();
            renderer.AddRotatedSprite(plane, seat.scorePoint.x, seat.scorePoint.y, i * kQuarterTurn,
                                      seat.scoreLayer + 10, 1);
        }
    }
    if (m_lastPhase == kPhaseSmallDice && m_roundTextShown) {
        renderer.AddRotatedSprite(m_roundText.get(), 354, 359, 0, 2, 1);
    }
    DrawTurnMarker();
    if (m_resultMarksShown) {
        for (int i = 0; i < 4; ++i) {
            const Seat& seat = m_seats[i];
            if (seat.next) {
                renderer.AddRotatedSprite(Picture(this, kNextImage, 0), seat.nextPoint.x,
                                          seat.nextPoint.y, i * kQuarterTurn, 100, 1);
            }
            if (seat.plate != PLATE_NONE) {
                renderer.AddRotatedSprite(Picture(this, kPlateImage, seat.plate), seat.platePoint.x,
                                          seat.platePoint.y, i * kQuarterTurn, 100, 1);
            }
        }
    }
    // Runs before the message is queued, so it may replace the message shown this frame.
    KeepRemainingDrawsMessage();
    if (m_messageShown)
        renderer.AddRotatedSprite(m_message.get(), 788, 42, 0, m_messageToggle + 15, 1);
}

void CInfoPanel::DrawSeatItems() {
    CSpriteRenderer& renderer = Renderer(this);
    for (int i = 0; i < 4; ++i) {
        const Seat& seat = m_seats[i];
        const int angle = i * kQuarterTurn;
        const int l = seat.toggle;
        renderer.AddRotatedSprite(seat.name.get(), seat.namePoint.x, seat.namePoint.y, angle,
                                  l + 10, 1);
        renderer.AddRotatedSprite(seat.level.get(), seat.levelPoint.x, seat.levelPoint.y, angle,
                                  l + 10, 1);
        // One to three medals fill the row from index 2 down. More than three show a single large
        // medal with the count text.
        if (seat.medals >= 1 && seat.medals <= 3) {
            // The row fills from its inner end.
            for (int k = 0; k < seat.medals; ++k) {
                const TablePoint& p = seat.medalPoints[2 - k];
                renderer.AddRotatedSprite(Picture(this, kMedalImage, 0), p.x, p.y, angle, l + 20,
                                          1);
            }
        } else if (seat.medals > 3) {
            renderer.AddRotatedSprite(Picture(this, kMedalImage, 1), seat.medalPoints[0].x,
                                      seat.medalPoints[0].y, angle, l + 20, 1);
            renderer.AddRotatedSprite(seat.medalText.get(), seat.medalTextPoint.x,
                                      seat.medalTextPoint.y, angle, l + 21, 1);
        }
        if (seat.belts > 0) {
            renderer.AddRotatedSprite(Picture(this, kBeltImage, 0), seat.beltPoint.x,
                                      seat.beltPoint.y, angle, l + 25, 1);
        }
        if (seat.belts > 1) {
            renderer.AddRotatedSprite(seat.beltText.get(), seat.beltTextPoint.x,
                                      seat.beltTextPoint.y, angle, l + 26, 1);
        }
        DrawFlags(i);
    }
}

void CInfoPanel::DrawFlags(int position) {
    const Seat& seat = m_seats[position];
    const int f = seat.flags;
    if (f <= 0) return;
    CSpriteRenderer& renderer = Renderer(this);
    const int angle = position * kQuarterTurn;
    const int l = seat.toggle;
    const TablePoint step = seat.flagStep;
    // Up to 9 flags draw as icons: up to 5 along the seat's step, and the rest in a second row 17
    // pixels across it. 7 flags give 5 plus 2.
    if (f <= 9) {
        CFastPlane* icon = Picture(this, kFlagImage, 0);
        for (int k = 0; k < std::min(f, kFlagsInRow); ++k) {
            renderer.AddRotatedSprite(icon, seat.flagOrigin.x + kFlagIconStep * k * step.x,
                                      seat.flagOrigin.y + kFlagIconStep * k * step.y, angle, l + 26,
                                      1);
        }
        // The second row lies nearer the table's edge.
        for (int k = 0; k < f - kFlagsInRow; ++k) {
            renderer.AddRotatedSprite(
                icon, seat.flagOrigin.x + kFlagIconStep * k * step.x - kFlagRowStep * step.y,
                seat.flagOrigin.y + kFlagIconStep * k * step.y + kFlagRowStep * step.x, angle,
                l + 26, 1);
        }
        return;
    }
    // Tiers by count: 10-19 give 1, 20-49 give 2, 50-79 give 3, 80-99 give 4, and 100 or more give
    // 5.
    const int tier = f < 20 ? 1 : f < 50 ? 2 : f < 80 ? 3 : f < 100 ? 4 : 5;
    renderer.AddRotatedSprite(Picture(this, kFlagImage, tier), seat.flagOrigin.x, seat.flagOrigin.y,
                              angle, l + 26, 1);
    renderer.AddRotatedSprite(seat.flagText.get(), seat.flagTextPoint.x, seat.flagTextPoint.y,
                              angle, l + 27, 1);
    const TablePoint text = seat.flagTextPoint;
    // The box runs from 2 pixels outside the text corner to the fixed box corner. min and abs
    // normalise it for seats whose turned frame reverses the axes.
    const int x0 = text.x + 2 * (step.y - step.x);
    const int y0 = text.y - 2 * (step.x + step.y);
    const int x1 = seat.flagBoxCorner.x;
    const int y1 = seat.flagBoxCorner.y;
    DrawFrameBox(renderer, std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0),
                 0, 0xFFFFFFFFu, 4, l + 28);
}

// The marker box is laid out at seat 0's name and turned to the turn seat by RotateTableBox. Its
// height comes from the turn seat's name plane.
void CInfoPanel::DrawTurnMarker() {
    CSpriteRenderer& renderer = Renderer(this);
    if (m_turnMarkerShown) {
        const int k = m_turnSeat;
        int nameWidth = 0;
        int nameHeight = 0;
        TextSize(*m_seats[k].name, nameWidth, nameHeight);
        int x = m_seats[0].namePoint.x - 4;
        int y = m_seats[0].namePoint.y - 4;
        int w = 232;
        int h = nameHeight + 4;
        RotateTableBox(k, x, y, w, h);
        DrawFrameBox(renderer, x, y, w, h, 0x60008000u, 0xFF808080u, 1, 2);
        DrawFrameBox(renderer, x + 1, y + 1, w - 2, h - 2, 0, 0xFFFFFFFFu, 1, 3);
        if (m_thinkingBlink && m_frameCounter >= kBlinkFrame) {
            renderer.AddRotatedSprite(Picture(this, kThinkingImage, 0), m_turnTarget.x,
                                      m_turnTarget.y, k * kQuarterTurn, 20, 1);
        }
    }
    // Thinking icons come from the game data's per-seat bytes, copied while the data is held
    // locked.
    CLockedOwningPtr<CGameData> data = GetOwner()->GetGameData();
    const std::array<uint8_t, 4> thinking = data->thinking;
    for (int i = 0; i < 4; ++i) {
        if (thinking[i] == 0) continue;
        const TablePoint p = TurnLocalPoint(i, 259, 346);
        renderer.AddRotatedSprite(Picture(this, kThinkingImage, 0), p.x, p.y, i * kQuarterTurn, 20,
                                  1);
    }
}

// Acts only while the table's remainingDraws flag is set. Another shown message is left alone, and
// the count message is re-rendered only when its text has changed.
void CInfoPanel::KeepRemainingDrawsMessage() {
    if (TableFlags().remainingDraws == 0) return;
    static const std::string kPrefix = SjisText("残り自摸牌");
    const std::string& shown = m_message->GetFont().GetText();
    if (m_messageShown && shown.compare(0, kPrefix.size(), kPrefix) != 0) return;
    const CTableState& table = GlobalTableState();
    const std::string text = SjisText("残り自摸牌：") + IntToString(table.observer.liveTiles) +
                             SjisText("牌\n") + SjisText(table.rp_bk > 1 ? "◎東南戦◎" : "●東風戦●");
    if (!m_messageShown || text != shown) ShowMessage(true, text);
}
