/*
 * Shows the end-of-game overlay on the table as a state machine that Update steps once a frame.
 * The constructor maps placings to seats. On the normal path the first frame plays a sound and
 * announces the winner, then the experience rows follow, then the continue/lobby/end choices with
 * the point balance and a count badge. A substitute result goes straight to the rows and a
 * lobby-only choice. Continuing from a placing below first runs the balance down by the cost
 * before the result is published, and CPointsNotice covers the buttons when the balance falls
 * short. Points requests from every screen share one static timestamp that limits how often they
 * are sent.
 */
#include "screens/table/PostMatchScreen.h"

#include <algorithm>
#include <cstdio>

#include "app/Button.h"
#include "app/ButtonGroup.h"
#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/BoxedLabel.h"
#include "screens/table/CountBadge.h"
#include "screens/table/ExperienceRow.h"
#include "screens/table/InfoPanel.h"
#include "screens/table/TableCommon.h"

namespace {

constexpr int kTextLayer = 800;
constexpr int kFrameLayer = 500;
constexpr uint32_t kFrameColour = 0xC0000000u;
constexpr int kFrameLeft = 44;
constexpr int kFrameSize = 680;
// Texts are kept inside the frame with this margin.
constexpr int kTextMargin = 4;

// Milliseconds of TableClockMs between the winner's announcement and the experience rows, then
// between the rows and the choices.
constexpr uint32_t kWinnerPause = 3000;
constexpr uint32_t kRowsPause = 2000;
// Seconds on std::time that the substitute choice waits before auto-play picks the lobby.
constexpr int kSubstituteDeadline = 30;
constexpr int kQuickCount = 10;
// The continue cost is taken off in steps of a twentieth of the cost, so the run-down lasts about
// twenty frames plus a final snap.
constexpr int kPayingFrames = 20;
// Frames between reads of the live balance while the refresh button exists.
constexpr int kRefreshEvery = 8;
constexpr int kRequestKind = 4;

constexpr int kWinSound = 109;
constexpr int kPaySound = 111;

// The placings, the rows and their highlight.
constexpr int kRowTop = 352;
constexpr int kRowPitch = 40;
constexpr uint32_t kHighlightEdge = 0xFFFFFFFFu;
constexpr uint32_t kHighlightFill = 0x80009900u;
constexpr int kHighlightLayer = 501;
constexpr int kDecisionX = 610;

// The choice buttons and the points display.
constexpr uint32_t kButtonColourA = 0x7E9E72;
constexpr uint32_t kButtonColourB = 0x435F39;
constexpr int kPointsX = 104;
constexpr int kSubstituteShift = 32;
constexpr int kPointsY = 604;
constexpr int kPointsSize = 32;

struct ChoiceRow {
    const char* label;
    int style;
    int y;
};
// Each row's index is the Choice value its button reports: 0 continue, 1 lobby, 2 end.
constexpr ChoiceRow kChoiceRows[3] = {
    {"ゲーム続行", 1, 560},
    {"ロビーに戻る", 3, 608},
    {"ゲーム終了", 3, 656},
};
constexpr int kChoiceX = 264;
constexpr int kSubstituteChoiceX = 360;

// The notice of too few points covers the winner's announcement above the rows.
constexpr int kNoticeLeft = 52;
constexpr int kNoticeTop = 60;
constexpr int kNoticeWidth = 664;
constexpr int kNoticeHeight = 240;
constexpr int kNoticeLayer = 900;
constexpr uint32_t kNoticeColour = 0xF0000000u;

CFontTextWidget* AddText(CTaskObject* parent, const std::string& text, int x, int y, int size,
                         int lineHeight = 0, int layer = kTextLayer) {
    CFontTextWidget::Options options;
    options.layer = layer;
    options.fontSize = size;
    options.lineHeight = lineHeight;
    options.faceIndex = FACE_MINCHO;
    return CTaskObject::AttachTo(parent, new CFontTextWidget(text, x, y, options));
}

// The font size at which a line of n Shift-JIS bytes (half the size wide each) fits the frame.
int FittedSize(int bytes, int size) {
    const int room = kFrameSize - 2 * kTextMargin;
    // Example: the room is 680 - 8 = 672, and a 40-byte name at size 72 needs 1440, so the size
    // falls to 2 * 672 / 40 = 33; very long lines keep a size of at least 1.
    return bytes * size / 2 <= room ? size : std::max(1, 2 * room / bytes);
}

// The x that centres such a line on the table area.
int CentredX(int bytes, int size) {
    return (TABLE_SIZE - bytes * size / 2) / 2;
}

TextStyle PointsStyle() {
    return LabelStyle(kPointsSize, FACE_GOTHIC, 0);
}

}  // namespace

// A function-local static shared by every screen, so the request interval holds across screens
// that follow one another.
PointsRequestState& PointsRequests() {
    static PointsRequestState state;
    return state;
}

CPointsNotice::CPointsNotice() {
    // The game data's modal-box flag stays raised for as long as the notice lives.
    if (CGameApp* app = GetOwner()) app->GetGameData()->modalBox = 1;
    AddText(this, SjisText("ポイント不足"), kNoticeLeft + 40, kNoticeTop + 30, 32, 0,
            kNoticeLayer + 10);
    AddText(this, SjisText("ゲーム続行に必要なポイントがありません"), kNoticeLeft + 40,
            kNoticeTop + 90, 24, 0, kNoticeLayer + 10);
    const ButtonSize size{200, 44};
    AttachTo(this, new CButtonSized({kTableCentre - size.width / 2, kNoticeTop + 164},
                                    SjisText("ＯＫ (Enter)"), DIK_RETURN, &m_pressed, nullptr,
                                    &size, 24, kButtonColourA, kButtonColourB));
}

CPointsNotice::~CPointsNotice() {
    if (CGameApp* app = GetOwner()) app->GetGameData()->modalBox = 0;
}

void CPointsNotice::Update() {
    // m_pressed is written by the OK button; m_closed makes the kill happen once and lets the
    // screen see through IsClosed that the notice has gone.
    if (m_pressed == 0 || m_closed) return;
    m_closed = true;
    Kill();
}

void CPointsNotice::Draw() {
    DrawGradientFrame(GetOwner()->GetSpriteRenderer(), kNoticeLeft, kNoticeTop, kNoticeWidth,
                      kNoticeHeight, kNoticeColour, kNoticeLayer);
}

CPostMatchScreen::CPostMatchScreen(CInfoPanel* infoPanel, bool substituteResult)
    : m_pointsPlane(std::make_unique<CTextFastPlane>()),
      m_substitute(substituteResult),
      m_infoPanel(infoPanel) {
    // BuildPlacings must run before any Show method, because they all index m_seatByPlacing.
    NewDeadline();
    BuildPlacings();
}

CPostMatchScreen::~CPostMatchScreen() = default;

void CPostMatchScreen::NewDeadline() {
    // Three to seven seconds from now for a non-negative random value; the auto-decision waits
    // until it passes.
    m_deadline = std::time(nullptr) + platform::Rand() % 5 + 3;
}

int CPostMatchScreen::PointsX() const {
    return kPointsX + (m_substitute ? kSubstituteShift : 0);
}

void CPostMatchScreen::BuildPlacings() {
    const CTableState& table = GlobalTableState();
    const int viewpoint = ViewpointSeat(table);
    // -1 marks an unassigned slot in both maps.
    m_seatByPlacing.fill(-1);
    m_placingBySeat.fill(-1);
    for (int placing = 0; placing < 4; ++placing) {
        for (int seat = 0; seat < 4; ++seat) {
            // The first seat with this placing takes it; seats already placed are skipped, so a
            // duplicated placing leaves a gap for the second pass.
            if (table.stats[seat].placing != placing || m_placingBySeat[seat] >= 0) continue;
            m_seatByPlacing[placing] = seat;
            m_placingBySeat[seat] = placing;
            break;
        }
    }
    // Placings that are no permutation: the seats left over take the placings left over in
    // seat order, so every index names a seat.
    for (int placing = 0; placing < 4; ++placing) {
        // Example: placings 0, 0, 2, 3 for seats 0 to 3 give placing 0 to seat 0 in the first
        // pass, and this pass gives the left-over placing 1 to seat 1.
        if (m_seatByPlacing[placing] >= 0) continue;
        for (int seat = 0; seat < 4; ++seat) {
            if (m_placingBySeat[seat] >= 0) continue;
            m_seatByPlacing[placing] = seat;
            m_placingBySeat[seat] = placing;
            break;
        }
    }
    // Both passes together place all four seats, so the viewpoint seat always gets a placing.
    m_ownPlacing = m_placingBySeat[viewpoint];
}

CButton* CPostMatchScreen::GetChoiceButton(int choice) const {
    return m_choices != nullptr && choice >= 0 && choice < m_choices->GetCount()
               ? m_choices->GetButton(choice)
               : nullptr;
}

void CPostMatchScreen::Update() {
    // Counts from -1, so the first Update sees frame 0; CommonTail uses the count for the periodic
    // balance read.
    ++m_frameCounter;
    const uint32_t now = TableClockMs();
    switch (m_state) {
        // The first frame chooses the path: a substitute result goes straight to its header, the
        // rows and the lobby-only choice, while others announce the winner first; the placings are
        // shown on both paths.
        case STATE_START:
            if (m_substitute) {
                ShowSubstituteHeader();
                ShowExperienceRows();
                m_state = STATE_SUBSTITUTE;
            } else {
                PlaySe(GetOwner(), kWinSound);
                ShowWinner();
                m_stateTimer = now;
                m_state = STATE_WINNER;
            }
            ShowPlacings();
            break;
        case STATE_WINNER:
            // Unsigned subtraction keeps the elapsed time right across a wrap of the millisecond
            // clock.
            if (now - m_stateTimer > kWinnerPause) {
                // Each stage restarts the deadline, so the auto-decision counts from when the
                // choices appear.
                NewDeadline();
                ShowExperienceRows();
                m_state = STATE_ROWS;
                m_stateTimer = now;
            }
            break;
        case STATE_ROWS:
            if (now - m_stateTimer > kRowsPause) {
                NewDeadline();
                m_state = STATE_OFFER;
            }
            break;
        case STATE_OFFER:
            // Asks the service for the current balance as the choices appear; the shared interval
            // may drop the request.
            RequestPointsUpdate(1, 0);
            NewDeadline();
            ShowChoices();
            m_state = STATE_DECIDE;
            break;
        case STATE_SUBSTITUTE:
            // The substitute choice waits a fixed 30 seconds instead of the random deadline.
            m_deadline = std::time(nullptr) + kSubstituteDeadline;
            RebuildPlayerCards();
            m_decided = false;
            ShowChoices();
            m_state = STATE_DECIDE_SUBSTITUTE;
            break;
        case STATE_DECIDE:
            NormalDecision();
            CommonTail();
            break;
        case STATE_DECIDE_SUBSTITUTE:
            SubstituteDecision();
            CommonTail();
            break;
        case STATE_PAYING:
            PayingCountdown();
            break;
        case STATE_FINAL:
            // The result is published only here, so a creator polling GetResult sees -1 until
            // then; the choice buttons are removed at the same time.
            m_result = m_choice;
            if (m_choices != nullptr) m_choices->Kill();
            m_choices = nullptr;
            m_state = STATE_DONE;
            break;
        default:
            break;
    }
}

int CPostMatchScreen::TakePressedChoice() {
    if (m_choices == nullptr) return CHOICE_NONE;
    if (m_notice != nullptr) {
        // The Enter or click that closes the notice is not a choice.
        if (m_notice->IsClosed()) CloseNotice();
        // Clearing pressed keeps a click made while the notice was up from turning into a choice
        // later.
        m_choices->pressed = CHOICE_NONE;
        return CHOICE_NONE;
    }
    return m_choices->pressed;
}

void CPostMatchScreen::NormalDecision() {
    const TableSwitches& flags = TableFlags();
    m_choice = TakePressedChoice();
    // m_decided with no press means the count badge ran out, so the lobby is chosen, or with quick
    // decisions a coin flip may pick continue.
    if (m_choice < 0 && m_decided) {
        m_choice = CHOICE_LOBBY;
        if (flags.quickDecision != 0 && platform::Rand() % 2 == 0) m_choice = CHOICE_CONTINUE;
    }
    // Only the first placing continues for free; the others need the shown balance to cover the
    // cost.
    const bool cannotPay = m_ownPlacing != 0 && m_shownPoints < m_continueCost;
    if (flags.transitionLog != 0) {
        // Logging mode decides in every frame: lobby when the cost cannot be paid, otherwise lobby
        // for random bytes 0 to 63 of 0 to 255 (one in four) and continue for the rest.
        if (cannotPay || (platform::Rand() & 0xFF) <= 63) {
            m_choice = CHOICE_LOBBY;
            AppendTransitionLog(SjisText("遷移⑨\n"));
        } else {
            m_choice = CHOICE_CONTINUE;
            AppendTransitionLog(SjisText("遷移⑧\n"));
        }
    } else if ((flags.autoPlay != 0 || flags.autoContinue != 0) && m_choice < 0 &&
               std::time(nullptr) >= m_deadline) {
        if (cannotPay) {
            m_choice = CHOICE_LOBBY;
        } else if (flags.autoContinue != 0) {
            m_choice = CHOICE_CONTINUE;
        } else {
            // Plain auto-play goes to the lobby one time in four.
            m_choice = platform::Rand() % 4 == 0 ? CHOICE_LOBBY : CHOICE_CONTINUE;
        }
    }
    switch (m_choice) {
        case CHOICE_CONTINUE:
            // The winner continues without paying, so no countdown runs.
            if (m_ownPlacing == 0) {
                m_state = STATE_FINAL;
                m_decided = true;
            } else if (m_shownPoints >= m_continueCost) {
                PlaySe(GetOwner(), kPaySound);
                // Example: a shown 1000 and a cost of 300 give a target of 700 and a step of 15.
                m_countdownTarget = m_shownPoints - m_continueCost;
                // A cost below 20 still takes at least a point a frame.
                m_countdownStep = std::max(1, m_continueCost / kPayingFrames);
                m_state = STATE_PAYING;
                m_decided = true;
            } else {
                // When the balance falls short the choice is undone and the notice opens; the
                // pressed index is cleared so the next frame does not repeat it.
                if (flags.transitionLog == 0) OpenNotice();
                m_choice = CHOICE_NONE;
                if (m_choices != nullptr) m_choices->pressed = CHOICE_NONE;
            }
            break;
        case CHOICE_LOBBY:
        case CHOICE_END:
            m_state = STATE_FINAL;
            m_decided = true;
            break;
        default:
            break;
    }
}

void CPostMatchScreen::SubstituteDecision() {
    const TableSwitches& flags = TableFlags();
    m_choice = TakePressedChoice();
    if (flags.transitionLog != 0) {
        m_choice = CHOICE_LOBBY;
    } else if (flags.autoPlay != 0 && m_choice < 0 && std::time(nullptr) >= m_deadline) {
        m_choice = CHOICE_LOBBY;
    }
    // Only the lobby button exists in this mode, so that is the one choice acted on.
    if (m_choice == CHOICE_LOBBY) {
        m_state = STATE_FINAL;
        m_decided = true;
    }
}

void CPostMatchScreen::CommonTail() {
    // Once decided, the info panel's message is cleared and the refresh button goes; that also
    // stops the periodic balance read below, so it cannot overwrite the paying countdown.
    if (m_decided && m_refresh != nullptr) {
        if (m_infoPanel != nullptr) m_infoPanel->ShowMessage(false, std::string());
        m_refresh->Kill();
        m_refresh = nullptr;
    } else if (m_refreshPressed != 0) {
        RequestPointsUpdate(1, 0);
        m_refreshPressed = 0;
    }
    // A choice made while the notice is up (the count ran out) closes it; the count itself
    // ends on the decided flag.
    if (m_decided) CloseNotice();
    // Every eighth frame the live balance replaces the shown one if it has changed.
    if (m_refresh != nullptr && m_frameCounter % kRefreshEvery == 0) {
        const int balance = GetOwner()->GetGameData()->pointBalance;
        if (balance != m_shownPoints) SetPoints(balance);
    }
}

void CPostMatchScreen::PayingCountdown() {
    // Continuing the example of a 300 cost from 1000: the display drops by 15 a frame until 15 is
    // left, snaps to 700, and the next frame moves to STATE_FINAL.
    if (m_shownPoints <= m_countdownTarget) {
        m_state = STATE_FINAL;
    } else if (m_shownPoints - m_countdownTarget < 2 * m_countdownStep) {
        SetPoints(m_countdownTarget);
    } else {
        SetPoints(m_shownPoints - m_countdownStep);
    }
}

void CPostMatchScreen::OpenNotice() {
    // Only one notice is open at a time.
    if (m_notice != nullptr) return;
    m_notice = AttachTo(this, new CPointsNotice);
    // The notice takes the choice buttons' place until it closes.
    for (int i = 0; m_choices != nullptr && i < m_choices->GetCount(); ++i) {
        if (CButton* button = m_choices->GetButton(i)) button->SetHidden(true);
    }
}

void CPostMatchScreen::CloseNotice() {
    if (m_notice == nullptr) return;
    // A notice that closed itself has already called Kill, so it is not killed again.
    if (!m_notice->IsClosed()) m_notice->Kill();
    m_notice = nullptr;
    for (int i = 0; m_choices != nullptr && i < m_choices->GetCount(); ++i) {
        if (CButton* button = m_choices->GetButton(i)) button->SetHidden(false);
    }
}

void CPostMatchScreen::SetPoints(int value) {
    char text[24];
    if (value < 0) {
        // A negative value shows as dashes; the value is stored either way.
        std::snprintf(text, sizeof text, "------P");
    } else {
        // Right-aligned in six places, so 1500 renders as two spaces, 1500 and P.
        std::snprintf(text, sizeof text, "%6dP", value);
    }
    m_shownPoints = value;
    // The plane is rendered again only when the text changes.
    if (m_pointsText == text) return;
    m_pointsText = text;
    RenderText(*m_pointsPlane, m_pointsText, PointsStyle());
    // Each new render moves the points sprite between layers 800 and 801.
    m_pointsLayer ^= 1;
}

void CPostMatchScreen::RequestPointsUpdate(uint8_t b0, uint8_t b1) {
    PointsRequestState& shared = PointsRequests();
    const uint32_t now = TableClockMs();
    // A request within kRequestInterval of the last one sent by any screen is dropped; the
    // unsigned difference survives a clock wrap.
    if (shared.lastSent.has_value() && now - *shared.lastSent <= kRequestInterval) return;
    CLockedOwningPtr<CGameData> data = GetOwner()->GetGameData();
    const uint8_t bytes[2] = {b0, b1};
    const int32_t value = data->eventValue;
    // A refused message is not recorded as sent, so the next call may try again at once.
    if (!AppendEventMessage(data->recordText, kRequestKind, value, nullptr, bytes)) return;
    if (value == 0) EventMessageNumber() = 0;
    shared.lastSent = now;
}

void CPostMatchScreen::ShowWinner() {
    const CTableState& table = GlobalTableState();
    // m_seatByPlacing[0] always names a seat after BuildPlacings.
    const CSeatStats& winner = table.stats[m_seatByPlacing[0]];
    AddText(this, SjisText("優勝"), 80, 80, 64);
    const int nameBytes = static_cast<int>(winner.name.size());
    const int nameSize = FittedSize(nameBytes, 72);
    AddText(this, winner.name, CentredX(nameBytes, nameSize), 180, nameSize);
    // An rp_bk above 1 selects the second streak counter; streaks under 2 are not announced.
    const int streak = table.rp_bk > 1 ? winner.winStreak2 : winner.winStreak;
    if (streak < 2) return;
    // This line is fitted and centred by its byte length, as the name is.
    const std::string text = SjisText("★") + IntToString(streak) + SjisText("連勝達成！★");
    const int bytes = static_cast<int>(text.size());
    const int size = FittedSize(bytes, 24);
    AddText(this, text, CentredX(bytes, size), 152, size);
}

void CPostMatchScreen::ShowPlacings() {
    const CTableState& table = GlobalTableState();
    std::string text;
    for (int placing = 0; placing < 4; ++placing) {
        // Each row holds a full-width digit, the placing mark and the seat's name, one row per
        // kRowPitch.
        text += FullWidthDigit(placing + 1) + SjisText("位 ") +
                table.stats[m_seatByPlacing[placing]].name + "\n";
    }
    AddText(this, text, 60, kRowTop, 32, kRowPitch);
    if (m_ownPlacing < 0) return;
    // The highlight covers the viewpoint's row: for placing 2 its top is 352 - 5 + 80 = 427.
    AttachTo(this,
             new CTextBoxWidget(54, kRowTop - 5 + kRowPitch * m_ownPlacing, 660, kRowPitch + 1,
                                kHighlightLayer, kHighlightEdge, kHighlightFill));
}

void CPostMatchScreen::ShowSubstituteHeader() {
    AddText(this, SjisText("代走結果"), 80, 88, 48);
    AddText(this, SjisText("前回のゲームの結果をお知らせします。"), 80, 152, 28);
    AddText(this,
            SjisText("※前回はゲーム途中で終了しましたので、\n"
                     "　コンピュータが代わりに試合を続行しました。"),
            80, 200, 20);
    const std::time_t start = static_cast<std::time_t>(GlobalTableState().referee.startTime);
    std::tm local{};
    // localtime_r gives the start time in the local zone; tm_year counts from 1900 and tm_mon from
    // 0, hence the additions below.
    localtime_r(&start, &local);
    char text[96];
    // text holds 96 bytes, and snprintf truncates a longer line.
    std::snprintf(text, sizeof text, "%d%s%d%s%d%s%d%s%d%s", local.tm_year + 1900,
                  SjisText("年").c_str(), local.tm_mon + 1, SjisText("月").c_str(), local.tm_mday,
                  SjisText("日").c_str(), local.tm_hour, SjisText("時").c_str(), local.tm_min,
                  SjisText("分開始のゲーム】").c_str());
    AddText(this, SjisText("【") + text, 80, 256, 32);
}

void CPostMatchScreen::ShowExperienceRows() {
    AddText(this, SjisText("経験値"), 430, 324, 20);
    AddText(this, SjisText("フラッグ"), 520, 324, 20);
    const CTableState& table = GlobalTableState();
    for (int placing = 0; placing < 4; ++placing) {
        const int gain = table.stats[m_seatByPlacing[placing]].expGained;
        // The rows are placed in placing order on the placing rows, and the viewpoint's own row is
        // flagged.
        m_rows[placing] = AttachTo(this, new CExperienceRow(402, kRowTop + kRowPitch * placing,
                                                            gain, placing == m_ownPlacing));
        if (m_infoPanel != nullptr) m_infoPanel->RefreshLevelLabel(placing);
    }
}

void CPostMatchScreen::ShowChoices() {
    // The group has three slots even in substitute mode, where only the lobby slot is filled.
    m_choices = AttachTo(this, new CButtonGroup(3, true, false));
    const ButtonSize size{240, 48};
    for (int index = 0; index < 3; ++index) {
        // index equals the Choice value, so the group's pressed index is the choice itself.
        if (m_substitute && index != CHOICE_LOBBY) continue;
        const ChoiceRow& row = kChoiceRows[index];
        const ButtonPosition at{m_substitute ? kSubstituteChoiceX : kChoiceX, row.y};
        CButton* button = AttachTo(
            m_choices, new CButton(at, SjisText(row.label), kNoKey, kNoKey,
                                   m_choices->ClickedByte(index), m_choices->HoverByte(index),
                                   &size, 24, row.style, kButtonColourA, kButtonColourB));
        m_choices->AddButton(button, index);
    }
    const int shift = m_substitute ? kSubstituteShift : 0;
    AddText(this, SjisText("現在のポイント"), 80 + shift, 568, 24, 24);
    CFontTextWidget::Options boxed;
    boxed.layer = kTextLayer;
    boxed.fontSize = kPointsSize;
    boxed.lineHeight = kPointsSize;
    boxed.frame = true;
    boxed.frameColour = 0xD0000000u;
    // A blank boxed text draws the frame behind the points sprite that Draw adds.
    AttachTo(this, new CFontTextWidget("       ", kPointsX + shift, 600, boxed));
    // The lock on the game data is held only while the cost and the balance are read.
    const int balance = [&] {
        CLockedOwningPtr<CGameData> data = GetOwner()->GetGameData();
        m_continueCost = data->continueCost;
        return data->pointBalance;
    }();
    RenderText(*m_pointsPlane, " ", PointsStyle());
    // Emptying the stored text forces SetPoints to render, even when the balance matches the last
    // text shown.
    m_pointsText.clear();
    m_pointsLayer = 0;
    SetPoints(balance);
    const ButtonSize refreshSize{128, 44};
    m_refresh = AttachTo(this, new CButtonSized({kPointsX + shift, 648}, SjisText("更新 (R)"),
                                                DIK_R, &m_refreshPressed, nullptr, &refreshSize, 20,
                                                kButtonColourA, kButtonColourB));
    if (m_substitute) return;
    const CTableState& table = GlobalTableState();
    AddText(this,
            SjisText("１位 無料で続行\n２～４位") + IntToString(table.rp_py) + SjisText("P必要"),
            520, 568, 20, 24);
    // The badge counts kQuickCount seconds with quick decisions and rp_ll otherwise; it is given
    // m_decided, which it sets when its time runs out, and the lobby button.
    const int seconds = TableFlags().quickDecision != 0 ? kQuickCount : table.rp_ll;
    m_badge = AttachTo(this, new CCountBadge(seconds, &m_badge, 600, 664, &m_decided, false,
                                             nullptr, GetChoiceButton(CHOICE_LOBBY)));
    if (m_infoPanel != nullptr) m_infoPanel->ShowInputHint(0);
}

void CPostMatchScreen::RebuildPlayerCards() {
    const CTableState& table = GlobalTableState();
    for (int position = 0; position < 4; ++position) {
        // Each relative position is rebuilt from the stats of the seat shown there.
        BuildSeatCard(position, table.stats[SeatAtPosition(table, position)]);
    }
}

void CPostMatchScreen::ShowSeatDecision(int relativeSeat, bool continued) {
    // Example: a seat that finished third gets its label on the row at 352 + 80 = 432, and the
    // first placing is flagged.
    const int seat = SeatAtPosition(GlobalTableState(), relativeSeat);
    const int placing = m_placingBySeat[seat];
    AttachTo(this, new CSeatDecisionLabel(kDecisionX, kRowTop + kRowPitch * placing, continued,
                                          placing == 0));
}

void CPostMatchScreen::Draw() {
    CSpriteRenderer& renderer = GetOwner()->GetSpriteRenderer();
    DrawGradientFrame(renderer, kFrameLeft, kFrameLeft, kFrameSize, kFrameSize, kFrameColour,
                      kFrameLayer);
    // No points are drawn until ShowChoices has rendered a balance.
    if (m_pointsText.empty()) return;
    renderer.AddRotatedSprite(m_pointsPlane.get(), PointsX(), kPointsY, 0,
                              kTextLayer + m_pointsLayer, 1);
}
