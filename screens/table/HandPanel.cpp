/*
 * Drives the player's hand panel once per frame. Update reads the mouse and keys into an Input,
 * commits finished slides, runs the turn timer and automatic play, then calls the handler for the
 * current state: hand, menu, command, candidates, choose, lay-down, auto-sort, insert-gap or
 * driven. Callers feed the panel through DealTile, OnOwnDraw, OnCallOffer and RequestDiscard,
 * which fill the hand and the command menu. The handlers turn keys, clicks and the commit flag
 * into a discard or a command. Results go out through discardedTile, commandResult,
 * movedFrom/movedTo and the mark fields, which Update clears at the start of every frame.
 */
#include "screens/table/HandPanel.h"

#include <algorithm>

#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"
#include "platform/video/KeyCodes.h"
#include "screens/table/CountBadge.h"
#include "screens/table/HandTile.h"
#include "screens/table/InfoPanel.h"
#include "screens/table/MeldView.h"
#include "screens/table/TableCommon.h"
#include "screens/table/TableGeometry.h"

namespace {

// The rows of a Japanese keyboard: the number row ends in - ^ ¥ BackSpace, the row of Q in @ [.
constexpr int kNumberRowKeys[CHandPanel::kMaxTiles] = {
    DIK_1, DIK_2, DIK_3, DIK_4,     DIK_5,          DIK_6,   DIK_7,
    DIK_8, DIK_9, DIK_0, DIK_MINUS, DIK_CIRCUMFLEX, DIK_YEN, DIK_BACK};
// Holding the key for column u opens a gap after position u. There are 12 keys, so only positions
// 0 to 11 can open one.
constexpr int kInsertRowKeys[12] = {DIK_Q, DIK_W, DIK_E, DIK_R, DIK_T,  DIK_Y,
                                    DIK_U, DIK_I, DIK_O, DIK_P, DIK_AT, DIK_LBRACKET};
// Indexed by command number. Entries 4 and 5 share V, and entry 6 is 0, which Held and Pushed
// always refuse, so that command can only be picked from the menu.
constexpr int kCommandKeys[8] = {DIK_C, DIK_X, DIK_Z, DIK_SPACE, DIK_V, DIK_V, 0, DIK_ESCAPE};

constexpr int kButtonImage = 13;
constexpr int kArrowImage = 37;
constexpr int kCancelAfterRonSet = 9;
constexpr int kCancelSet = 8;
// Each button is 45 pixels tall, stacked upward from panelY.
constexpr int kButtonHeight = 45;
// When Cancel is the last button, the buttons above it are lifted by this many pixels.
constexpr int kCancelLift = 8;
constexpr int kButtonLeft = 568;
constexpr int kButtonRight = 726;
constexpr int kArrowX = 647;
constexpr int kPanelLayer = 200;
constexpr int kArrowLayer = 210;
// frameCounter wraps every 20 frames; Draw divides it by 10, so the arrows bob by 4 or 5 pixels.
constexpr int kFrameCycle = 20;
// A held arrow waits this many frames after its push, then repeats every frame.
constexpr int kRepeatFrames = 5;
constexpr int kTableEdge = 41;
constexpr int kTableFar = 727;
constexpr int kBadgeX = 808;
// Delay from the start of the turn before automatic play commits: 1000 ms in the hand state, 1300
// ms otherwise.
constexpr uint32_t kAutoDelayHand = 1000;
constexpr uint32_t kAutoDelayOther = 1300;
constexpr int kTimeoutEventKind = 86;

constexpr int kSeMark = 86;
constexpr int kSeButton = 112;
constexpr int kSeCommand = 113;
constexpr int kSeHover = 114;
constexpr int kSePass = 116;

// The bounds are strict, so a point on the edge at 41 or 727 counts as outside.
bool TableArea(int x, int y) {
    return kTableEdge < x && x < kTableFar && kTableEdge < y && y < kTableFar;
}

}  // namespace

// One frame's snapshot, taken once by ReadInput so every handler sees the same state. keys must be
// set before Held or Pushed is called.
struct CHandPanel::Input {
    int x = 0;
    int y = 0;
    bool leftClick = false;
    bool rightClick = false;
    bool leftHeld = false;
    bool enterPushed = false;
    bool enterHeld = false;
    bool ctrl = false;
    bool shift = false;
    bool leftShift = false;
    CKeyInput* keys = nullptr;
    bool Held(int key) const { return key != 0 && keys->IsPressed(key); }
    bool Pushed(int key) const { return key != 0 && keys->IsPushed(key); }
};

// mode 2 makes the driven state the idle state. Only mode 0 creates a count badge. A pending bank
// in the game data is taken once, reset to -1, and if it lies within 0..kBankLimit it becomes the
// seat's think time, which the badge starts from.
CHandPanel::CHandPanel(CInfoPanel* infoPanel, uint8_t* turnFlag, int mode)
    : idleState(mode == 2 ? STATE_DRIVEN : STATE_HAND),
      mode(mode),
      infoPanel(infoPanel),
      turnFlag(turnFlag),
      autoPlayLabel(std::make_unique<CTextFastPlane>()) {
    kindMarks.fill(0);
    if (mode == 0) {
        CTableState& table = GlobalTableState();
        CSeatStats& stats = table.stats[ViewpointSeat(table)];
        {
            // The data handle lives only in this block, so it ends before the badge is created.
            CLockedOwningPtr<CGameData> data = GetOwner()->GetGameData();
            const int pending = data->pendingBank;
            data->pendingBank = -1;
            if (pending >= 0 && pending <= CCountBadge::kBankLimit) stats.thinkTime = pending;
        }
        countBadge =
            AttachTo(this, new CCountBadge(stats.thinkTime, &countBadge, kBadgeX, panelY - 32,
                                           &commit, true, &bankInUse, nullptr));
    }
    TextStyle label;
    label.size = 64;
    label.face = FACE_P_GOTHIC;
    RenderText(*autoPlayLabel, SjisText("代走中"), label);
}

CHandPanel::~CHandPanel() {
    // The task tree deletes the children after this body: they must not reach back.
    for (CHandTile* tile : tiles) {
        if (tile != nullptr) tile->DetachPanel();
    }
}

CHandPanel::Input CHandPanel::ReadInput() const {
    CGameApp* app = GetOwner();
    Input in;
    in.keys = &app->GetKeyInput();
    CMouseInput& mouse = app->GetMouseInput();
    mouse.GetPos(in.x, in.y);
    in.leftClick = mouse.IsLeftPushed();
    in.rightClick = mouse.IsRightPushed();
    in.leftHeld = mouse.IsLeft();
    // Enter is ignored while Space is held.
    const bool space = in.keys->IsPressed(DIK_SPACE);
    in.enterPushed =
        !space && (in.keys->IsPushed(DIK_RETURN) || in.keys->IsPushed(DIK_NUMPADENTER));
    in.enterHeld =
        !space && (in.keys->IsPressed(DIK_RETURN) || in.keys->IsPressed(DIK_NUMPADENTER));
    in.ctrl = in.keys->IsPressed(DIK_LCONTROL) || in.keys->IsPressed(DIK_RCONTROL);
    in.leftShift = in.keys->IsPressed(DIK_LSHIFT);
    in.shift = in.leftShift || in.keys->IsPressed(DIK_RSHIFT);
    return in;
}

// Returns 0 for Shift, otherwise 2 for Ctrl, otherwise 1; Shift wins when both are held.
int CHandPanel::CurrentModifier(const Input& in) const {
    return in.shift ? 0 : in.ctrl ? 2 : 1;
}

// Entry points.

void CHandPanel::DealTile(int tile) {
    // A full hand ignores the tile. Clearing discardedTile and commit makes the new tile start an
    // undecided turn.
    if (tileCount >= kMaxTiles) return;
    CreateHandTile(tileCount, tile);
    ++tileCount;
    discardedTile = kNoTile;
    commit = false;
    offerFromSeat = 0;
}

// After reach, every tile already held is disabled and lowered, so only the new one can be picked.
// With gap, the new tile moves 8 pixels right and becomes the raised selection, unless a tile is
// already selected or sortStartSlot is set.
void CHandPanel::DrawTile(int tile, bool gap) {
    if (tileCount >= kMaxTiles) return;
    if (reachDeclared != 0) {
        for (int slot = 0; slot < tileCount; ++slot) {
            disabled[slot] = 1;
            if (tiles[slot] != nullptr) tiles[slot]->Lower();
        }
        selected = 0;
        selectedTile = nullptr;
        sortStartSlot = -1;
    }
    DealTile(tile);
    if (gap) {
        CHandTile* drawn = tiles[tileCount - 1];
        drawn->x += 8;
        if (selected == 0 && sortStartSlot < 0) {
            drawn->Raise();
            selectedTile = drawn;
            selected = 1;
        }
    }
}

// Like the gap case of DrawTile, but with no reach handling and no selection; it also records the
// tile as lastDrawnTile and winTile.
void CHandPanel::AddTileWithGap(int tile) {
    lastDrawnTile = tile;
    winTile = tile;
    DealTile(tile);
    const int slot = FindSlotAtPosition(tileCount - 1);
    if (slot >= 0 && tiles[slot] != nullptr) tiles[slot]->x += 8;
}

// The flags must be set before CheckWin reads them. A win offers tsumo; without one, ippatsu is
// cleared. Reach is offered only if not yet declared, and kan by CanClosedKan's rules. A zero mask
// leaves the current menu in place.
void CHandPanel::OnOwnDraw(int tile, bool gap, bool fromDeadWall, bool lastTile,
                           bool noReachOrKan) {
    DrawTile(tile, gap);
    rinshan = fromDeadWall ? 1 : 0;
    haitei = lastTile ? 1 : 0;
    lastDrawnTile = tile;
    winTile = tile;
    tsumo = 1;
    int mask = 0;
    if (CheckWin()) {
        mask = 1 << HAND_TSUMO;
    } else {
        ippatsu = 0;
    }
    if (!noReachOrKan && reachDeclared == 0 && CanDeclareReach()) mask |= 1 << HAND_REACH;
    if (!noReachOrKan && CanClosedKan()) mask |= 1 << HAND_KAN;
    if (mask != 0) SetCommands(mask);
}

// Resets passed and commandResult so that a previous offer's answer is not read for this one.
void CHandPanel::OnCallOffer(int tile, int fromSeat, int commandMask) {
    offeredTile = tile;
    passed = 0;
    commandResult = 0;
    offerFromSeat = fromSeat;
    SetCommands(commandMask);
}

// Starts a decision: turnStart is the reference for decisionTime and for the late checks in
// Update.
void CHandPanel::StartDecision(int seconds) {
    turnActive = 1;
    commit = false;
    bankInUse = false;
    lateReported = 0;
    if (countBadge != nullptr) countBadge->Start(seconds, true);
    turnStart = TableClockMs();
    if (autoPlay != 0) autoStart = turnStart;
}

void CHandPanel::ArmHoverSuppression(int x, int y) {
    suppressHover = 1;
    suppressX = x;
    suppressY = y;
}

// Keeps the mouse from overriding a keyboard choice until the pointer moves past IsDragBeyond's
// threshold from where it was armed, or a button is clicked.
bool CHandPanel::HoverSuppressed(const Input& in) {
    if (suppressHover == 0) return false;
    if (IsDragBeyond(in.x, in.y, suppressX, suppressY) || in.leftClick || in.rightClick) {
        suppressHover = 0;
        return false;
    }
    return true;
}

// Builds the menu from the mask bits in order up to HAND_CANCEL. Tsumo, ron and kan after reach
// become the default button, the last of them if several. With no default, Cancel is chosen when
// it is last; otherwise menuSel is menuCount, meaning no button, which keeps the hand active.
// Under automatic play the choice is random: with Cancel last, only for odd viewpoint seats. A
// Cancel entry also starts a decision timer.
void CHandPanel::SetCommands(int commandMask) {
    menuCount = 0;
    menuSel = 0;
    if (commandMask == 0) {
        if (selected != 0 && selectedTile != nullptr) selectedTile->Raise();
        return;
    }
    menuSel = -1;
    for (int i = 0; i <= HAND_CANCEL; ++i) {
        if ((commandMask & (1 << i)) == 0) continue;
        menu[menuCount] = i;
        if (i == HAND_TSUMO || i == HAND_RON || (i == HAND_KAN && reachDeclared != 0))
            menuSel = menuCount;
        ++menuCount;
        if (i == HAND_CANCEL) {
            StartDecision(GlobalTableState().rp_ls);
            if (infoPanel != nullptr) infoPanel->ShowInputHint(0);
        }
    }
    if (menuSel == -1) {
        menuSel = LastIsCancel() ? menuCount - 1 : menuCount;
        if (autoPlay != 0) {
            if (LastIsCancel()) {
                if (ViewpointSeat(GlobalTableState()) % 2 == 1)
                    menuSel = platform::Rand() % menuCount;
            } else {
                menuSel = platform::Rand() % (menuCount + 1);
            }
        }
    }
    // In the driven state the menu never takes focus.
    if (idleState == STATE_DRIVEN) menuSel = menuCount;
    int mx = 0;
    int my = 0;
    GetOwner()->GetMouseInput().GetPos(mx, my);
    ArmHoverSuppression(mx, my);
    // When the menu interrupts, an open insert gap is closed and the sort's raised tile is
    // dropped.
    if (state == STATE_INSERT_GAP) CloseInsertGap();
    if (state == STATE_AUTO_SORT) {
        for (int slot = 0; slot < tileCount; ++slot) {
            if (tiles[slot] != nullptr) tiles[slot]->Lower();
        }
        selected = 0;
        selectedTile = nullptr;
        sortStartSlot = -1;
    }
    // No default button: the menu shows but the panel stays in its idle state.
    if (menuSel == menuCount) {
        state = idleState;
        return;
    }
    state = STATE_MENU;
    // Finishes a Ctrl-arrow reorder in progress and reports its net move, like EndReorder but
    // without the sound, then ends any drag in place.
    if (reorderTracking != 0) {
        reorderTracking = 0;
        const int slot = reorderTrackIndex;
        reorderEndPos = slot >= 0 && slot < tileCount ? settledPos[slot] : reorderStartPos;
        if (reorderEndPos != reorderStartPos) {
            movedFrom = reorderStartPos;
            movedTo = reorderEndPos;
        }
        EndDragInPlace();
    }
    LowerSelected();
}

// Locking saves the badge's remaining bank to the seat and kills the badge; unlocking does not
// create it again.
void CHandPanel::SetLocked(bool on) {
    locked = on ? 1 : 0;
    if (!on) return;
    LowerAndEnableAll();
    if (countBadge != nullptr) {
        CopyBankToSeat();
        countBadge->Kill();
        countBadge = nullptr;
    }
}

void CHandPanel::SetAutoPlay(bool on) {
    if (on && autoPlay == 0) autoStart = TableClockMs();
    autoPlay = on ? 1 : 0;
}

// rp_ld times 500 ms under automatic play; otherwise the time measured at the last own discard.
uint32_t CHandPanel::ThinkTime() const {
    return autoPlay != 0 ? static_cast<uint32_t>(GlobalTableState().rp_ld) * 500u : decisionTime;
}

void CHandPanel::ClearSelection(bool all) {
    if (all) {
        for (int slot = 0; slot < tileCount; ++slot) {
            disabled[slot] = 0;
            if (tiles[slot] != nullptr) tiles[slot]->Lower();
        }
        return;
    }
    LowerSelected();
}

// commit is left true, so the next turn in the hand state discards without waiting for input.
void CHandPanel::ResetToIdle() {
    state = STATE_HAND;
    LowerAndEnableAll();
    selected = 0;
    commit = true;
}

void CHandPanel::RequestDiscard(int tile) {
    discardRequested = 1;
    requestedDiscard = tile;
}

// Helpers.

void CHandPanel::LowerSelected() {
    if (selectedTile != nullptr) selectedTile->Lower();
    selected = 0;
}

void CHandPanel::LowerAndEnableAll() {
    for (int slot = 0; slot < tileCount; ++slot) {
        disabled[slot] = 0;
        if (tiles[slot] != nullptr) tiles[slot]->Lower();
    }
}

// A slot of -1 is ignored, so results of FindSlotAtPosition or RightmostEnabledSlot can be passed
// unchecked. A previous selection is not lowered here.
void CHandPanel::SelectSlot(int slot) {
    if (slot < 0 || slot >= tileCount || tiles[slot] == nullptr) return;
    selectedTile = tiles[slot];
    selected = 1;
    selectedTile->Raise();
}

void CHandPanel::EndDragInPlace() {
    if (dragTile != nullptr) {
        dragTile->pickedUp = 0;
        dragTile->ReturnHome();
    }
    dragging = 0;
}

void CHandPanel::CancelDrag() {
    if (dragging != 0 && dragTile != nullptr) dragTile->DropBack();
    dragging = 0;
}

// Example: three buttons with Cancel last gives panelY - 135 - 8.
int CHandPanel::ButtonColumnTop() const {
    return panelY - kButtonHeight * menuCount - (LastIsCancel() ? kCancelLift : 0);
}

void CHandPanel::CopyBankToSeat() {
    if (countBadge == nullptr) return;
    CTableState& table = GlobalTableState();
    table.stats[ViewpointSeat(table)].thinkTime = countBadge->bank;
}

// Searches positions from the right; after reach, DrawTile has disabled the older tiles, so this
// finds the drawn one.
int CHandPanel::RightmostEnabledSlot() const {
    for (int k = 0; k < tileCount; ++k) {
        const int slot = FindSlotAtPosition(tileCount - 1 - k);
        if (slot >= 0 && disabled[slot] == 0) return slot;
    }
    return -1;
}

// The level cycles 0, 1, 2, 0 for the whole kind, not just this tile, and the change is reported
// for this frame through markChangedKind and markChangedLevel.
void CHandPanel::CycleMark(int slot) {
    markRequest[slot] = 0;
    if (tiles[slot] == nullptr) return;
    const int kind = KindOf(tiles[slot]->tile) % kTileKindCount;
    kindMarks[kind] = (kindMarks[kind] + 1) % 3;
    PlaySe(GetOwner(), kSeMark);
    markChangedKind = kind;
    markChangedLevel = kindMarks[kind];
}

void CHandPanel::AppendTimeoutEvent() {
    CLockedOwningPtr<CGameData> data = GetOwner()->GetGameData();
    AppendEventMessage(data->recordText, kTimeoutEventKind, data->eventValue, nullptr, nullptr);
}

// The per-frame update.

void CHandPanel::Update() {
    const Input in = ReadInput();
    // Per-frame outputs are cleared first, so they hold only what this frame did.
    movedFrom = movedTo = -1;
    markChangedKind = markChangedLevel = -1;
    discardedTile = kNoTile;
    if (++frameCounter >= kFrameCycle) frameCounter = 0;
    if (tileCount == 0) return;
    bool markCycled = false;
    // Finished slides are committed to their target positions before anything reads settledPos.
    for (int slot = 0; slot < tileCount; ++slot) {
        if (slideDone[slot] != 0) {
            sliding[slot] = slideDone[slot] = 0;
            settledPos[slot] = targetPos[slot];
        }
    }
    // At most one mark request is handled per frame.
    for (int slot = 0; slot < tileCount && !markCycled; ++slot) {
        if (markRequest[slot] != 0) {
            CycleMark(slot);
            markCycled = true;
        }
    }
    // While any tile slides, no input is taken this frame.
    for (int slot = 0; slot < tileCount; ++slot) {
        if (sliding[slot] != 0) {
            RefreshAll();
            return;
        }
    }
    if (locked != 0 && state == STATE_HAND) {
        RefreshAll();
        return;
    }
    if (markCycled) {
        marksShown = 1;
        ShowMarks();
    }
    const uint32_t now = TableClockMs();
    const CTableState& table = GlobalTableState();
    const bool myTurn = turnFlag != nullptr && *turnFlag != 0;
    // The turn starts on the frame the shared turn flag turns on. The badge, when present,
    // restarts with rp_ld, and turnStart is set only in that case.
    if (turnActive == 0 && myTurn) {
        turnActive = 1;
        commit = false;
        bankInUse = false;
        lateReported = 0;
        if (countBadge != nullptr) {
            countBadge->Start(table.rp_ld, true);
            turnStart = now;
            if (autoPlay != 0) autoStart = now;
        }
        if (infoPanel != nullptr) infoPanel->ShowInputHint(state == STATE_HAND ? 1 : 0);
    } else if (turnActive != 0 && commit) {
        RefreshAll();
    } else if (turnActive != 0 && !commit && lateReported == 0) {
        // Each of these acts once per turn, guarded by lateReported. Example with rp_ld 10: after
        // 5000 ms on our own turn the turn is only marked late; in the menu after 10000 ms a
        // timeout event goes into the record text.
        if (myTurn && now - turnStart > static_cast<uint32_t>(table.rp_ld) * 500u) {
            lateReported = 1;
        } else if (state == STATE_MENU &&
                   now - turnStart > static_cast<uint32_t>(table.rp_ld) * 1000u) {
            AppendTimeoutEvent();
            lateReported = 1;
        }
    }
    if (autoPlay != 0) {
        RefreshAll();
        const uint32_t delay = state == STATE_HAND ? kAutoDelayHand : kAutoDelayOther;
        // Once the delay passes, the hand state selects ChooseAutoDiscard's slot; in every state
        // commit is then set for the handler below to act on.
        if (turnActive != 0 && now - autoStart >= delay) {
            if (state == STATE_HAND) {
                for (int slot = 0; slot < tileCount; ++slot) {
                    if (tiles[slot] != nullptr) tiles[slot]->Lower();
                }
                selected = 0;
                selectedTile = nullptr;
                SelectSlot(ChooseAutoDiscard());
            }
            commit = true;
        }
    }
    // The auto-sort state returns at once, so mouseOutside is not updated while sorting.
    switch (state) {
        case STATE_HAND:
            HandState(in);
            break;
        case STATE_MENU:
            MenuState(in);
            break;
        case STATE_COMMAND:
            CommandState();
            break;
        case STATE_CANDIDATES:
            CandidateState();
            break;
        case STATE_CHOOSE:
            ChooseState(in);
            break;
        case STATE_LAY_DOWN:
            LayDownState();
            break;
        case STATE_AUTO_SORT:
            AutoSortState();
            return;
        case STATE_INSERT_GAP:
            InsertGapState(in);
            break;
        case STATE_DRIVEN:
            DrivenState();
            break;
        default:
            break;
    }
    // Read by the next frame's HandState: a click on the first frame after the pointer returns to
    // the 1024x768 screen does not drop the selection.
    mouseOutside = 0 < in.x && in.x < 1024 && 0 < in.y && in.y < 768 ? 0 : 1;
}

// Checks run in priority order and most return after acting, so each frame handles one input.
void CHandPanel::HandState(const Input& in) {
    // A click outside the table area drops the selection and any drag, unless the pointer was off
    // screen last frame.
    if (!TableArea(in.x, in.y) && in.leftClick && mouseOutside == 0) {
        CancelDrag();
        LowerSelected();
        return;
    }
    // While a menu button has focus, the hand takes no input.
    if (menuCount > 0 && menuSel < menuCount) {
        RefreshAll();
        return;
    }
    if (dragging != 0) {
        const int before = dragTile != nullptr ? dragTile->position : -1;
        ReorderDrag();
        if (dragTile != nullptr && dragTile->position != before) {
            RefreshAll();
            return;
        }
    }
    bool committed = commit;
    if (autoPlay == 0) {
        // After a menu command, Enter must be pushed again; otherwise holding it keeps committing.
        committed = committed || (holdEnterForNext != 0 ? in.enterPushed : in.enterHeld);
        // Releasing a dragged tile over the table area also commits it.
        if (dragging != 0 && dragTile != nullptr && dragTile->WantsDiscard() &&
            TableArea(in.x, in.y))
            committed = true;
    }
    if (committed) CopyBankToSeat();
    const bool myTurn = turnFlag != nullptr && *turnFlag != 0;
    if (myTurn && committed) {
        holdEnterForNext = 0;
        // A commit from the timer or automatic play with nothing selected discards the rightmost
        // enabled tile.
        if (commit && selected == 0) SelectSlot(RightmostEnabledSlot());
        if (selected != 0 && selectedTile != nullptr) {
            DiscardSelected();
            return;
        }
        RefreshAll();
    }
    if (autoPlay != 0) return;
    if (menuCount > 0 && dragging == 0 && !HoverSuppressed(in)) {
        const int top = ButtonColumnTop();
        if (kButtonLeft <= in.x && in.x <= kButtonRight && top <= in.y && in.y < panelY) {
            // The button under the pointer is (y - top) / 45, clamped to the last button.
            const int button = std::min((in.y - top) / kButtonHeight, menuCount - 1);
            if (button != menuSel) PlaySe(GetOwner(), kSeHover);
            menuSel = button;
            LowerSelected();
            state = STATE_MENU;
            return;
        }
    }
    const bool leftArrow = in.keys->IsPressed(DIK_LEFT);
    const bool rightArrow = in.keys->IsPressed(DIK_RIGHT);
    if (leftArrow || rightArrow) {
        const bool pushed = in.keys->IsPushed(DIK_LEFT) || in.keys->IsPushed(DIK_RIGHT);
        if (pushed || repeatDelay == 0) {
            repeatDelay = pushed ? kRepeatFrames : 0;
            const int direction = leftArrow ? -1 : 1;
            if (in.ctrl && selected != 0) {
                SwapWithNeighbour(direction);
            } else {
                CancelDrag();
                int pos = tileCount;
                if (selected != 0 && selectedTile != nullptr) {
                    pos = selectedTile->position;
                    LowerSelected();
                }
                // Wraps around the row and skips disabled tiles. With nothing selected it starts
                // past the right end, so Left picks the rightmost tile and Right the leftmost.
                for (int step = 0; step < tileCount; ++step) {
                    pos += direction;
                    if (pos < 0) pos = tileCount - 1;
                    if (pos >= tileCount) pos = 0;
                    const int slot = FindSlotAtPosition(pos);
                    if (slot >= 0 && disabled[slot] == 0) {
                        SelectSlot(slot);
                        break;
                    }
                }
                ArmHoverSuppression(in.x, in.y);
            }
            RefreshAll();
            return;
        }
        --repeatDelay;
    }
    // Pressing Shift sends the selected tile to an end: left Shift to position 0, right Shift to
    // the last.
    if (in.shift && (in.Pushed(DIK_LSHIFT) || in.Pushed(DIK_RSHIFT)) && selected != 0 &&
        selectedTile != nullptr) {
        MoveTile(selectedTile->position, in.leftShift ? 0 : tileCount - 1);
        RefreshAll();
        return;
    }
    if (in.Pushed(DIK_A)) {
        StartAutoSort();
        return;
    }
    if ((in.Pushed(DIK_S) || in.Pushed(DIK_DOWN)) && selected != 0 && selectedTile != nullptr) {
        const int slot = FindSlotOfTile(selectedTile);
        if (slot >= 0) markRequest[slot] = 1;
        return;
    }
    if (in.Pushed(DIK_UP) && menuCount > 0 && menuSel > 0) {
        PlaySe(GetOwner(), kSeHover);
        --menuSel;
        LowerSelected();
        ArmHoverSuppression(in.x, in.y);
        state = STATE_MENU;
        return;
    }
    if (dragging != 0) return;
    // The number-row key j selects position j; only the first held key counts.
    for (int j = 0; j < tileCount; ++j) {
        if (!in.Held(kNumberRowKeys[j])) continue;
        if (selected == 0 || selectedTile == nullptr || selectedTile->position != j) {
            LowerSelected();
            const int slot = FindSlotAtPosition(j);
            if (slot >= 0 && disabled[slot] == 0) {
                SelectSlot(slot);
                RefreshAll();
            }
        }
        break;
    }
    if (tileCount > 1) {
        for (int u = 0; u < std::min(12, tileCount); ++u) {
            if (!in.Held(kInsertRowKeys[u])) continue;
            // The last position has no tile to its right, so it cannot open a gap.
            if (u < tileCount - 1) {
                OpenInsertGap(u, kInsertRowKeys[u]);
                return;
            }
            break;
        }
    }
    // Releasing Ctrl ends a Ctrl-arrow reorder and reports its net move.
    if (reorderTracking != 0 && !in.ctrl) EndReorder(true);
    for (int j = 0; j < menuCount; ++j) {
        if (!in.Held(kCommandKeys[menu[j]])) continue;
        PlaySe(GetOwner(), kSeCommand);
        chosenCommand = menu[j];
        commandModifier = CurrentModifier(in);
        state = STATE_COMMAND;
        break;
    }
}

// Unlike HandState, this handler also runs for the driven idle state but returns early.
void CHandPanel::MenuState(const Input& in) {
    RefreshAll();
    if (menuCount == 0) {
        state = idleState;
        return;
    }
    if (idleState == STATE_DRIVEN) return;
    const int top = ButtonColumnTop();
    const bool inColumn =
        kButtonLeft <= in.x && in.x <= kButtonRight && top <= in.y && in.y < panelY;
    bool committed = commit;
    // Commit sources: the timer or automatic play, Enter, or a left click inside the button
    // column.
    if (autoPlay == 0) committed = committed || in.enterPushed || (in.leftClick && inColumn);
    if (committed) {
        PlaySe(GetOwner(), kSeButton);
        chosenCommand = menu[std::clamp(menuSel, 0, menuCount - 1)];
        commandModifier = CurrentModifier(in);
        holdEnterForNext = 1;
        state = STATE_COMMAND;
        return;
    }
    if (autoPlay != 0) return;
    const bool insidePanel = panelX < in.x && in.x < panelX + panelWidth && panelY - 1 < in.y &&
                             in.y < panelY - 1 + panelHeight;
    // A right click outside the panel and the buttons picks Cancel, but only when Cancel is the
    // last button.
    if (in.rightClick && LastIsCancel() && in.x <= TABLE_SIZE && !insidePanel && !inColumn) {
        chosenCommand = HAND_CANCEL;
        commandModifier = CurrentModifier(in);
        state = STATE_COMMAND;
        return;
    }
    auto backToHand = [this] {
        menuSel = menuCount;
        state = idleState;
        if (selected != 0 && selectedTile != nullptr) selectedTile->Raise();
    };
    if (in.Pushed(DIK_UP) && menuSel > 0) {
        PlaySe(GetOwner(), kSeHover);
        --menuSel;
        ArmHoverSuppression(in.x, in.y);
    } else if (in.Pushed(DIK_DOWN)) {
        // Down past the last button returns to the hand, unless Cancel is last; then Down stops on
        // Cancel.
        if (menuSel < menuCount - (LastIsCancel() ? 1 : 0)) {
            PlaySe(GetOwner(), kSeHover);
            if (++menuSel >= menuCount) backToHand();
        }
        ArmHoverSuppression(in.x, in.y);
    } else if (in.Pushed(DIK_LEFT) || in.Pushed(DIK_RIGHT)) {
        // With Cancel last, Left and Right do nothing here. Otherwise they return to the hand, and
        // the full repeat delay keeps the same key from also moving the selection at once.
        if (!LastIsCancel()) {
            backToHand();
            repeatDelay = kRepeatFrames;
        }
    } else {
        if (!LastIsCancel()) {
            for (int j = 0; j < tileCount; ++j) {
                if (!in.Held(kNumberRowKeys[j])) continue;
                menuSel = menuCount;
                state = idleState;
                LowerSelected();
                SelectSlot(FindSlotAtPosition(j));
                break;
            }
        }
        for (int j = 0; j < menuCount && state == STATE_MENU; ++j) {
            if (!in.Held(kCommandKeys[menu[j]])) continue;
            chosenCommand = menu[j];
            commandModifier = CurrentModifier(in);
            state = STATE_COMMAND;
        }
        if (state == STATE_MENU && !HoverSuppressed(in)) {
            if (inColumn) {
                const int button = std::min((in.y - top) / kButtonHeight, menuCount - 1);
                if (button != menuSel) PlaySe(GetOwner(), kSeHover);
                menuSel = button;
                Shell().pointerOverButton = 1;
            } else if (!LastIsCancel() && in.y >= panelY) {
                menuSel = menuCount;
                state = idleState;
                Shell().pointerOverButton = 1;
            }
        }
    }
    RefreshAll();
    proceedCall = proceedCall2 = 1;
}

// Turns chosenCommand into commandResult and the next state. It always ends with SetCommands(0),
// which clears the menu and raises a selected tile again.
void CHandPanel::CommandState() {
    const int command = chosenCommand;
    if (command != HAND_CANCEL) PlaySe(GetOwner(), kSeCommand);
    turnActive = 0;
    commit = true;
    if (infoPanel != nullptr) infoPanel->ShowMessage(false, std::string());
    switch (command) {
        case HAND_CHI:
        case HAND_PON:
        case HAND_KAN:
            commandResult = 1 << command;
            proceedCall = proceedCall2 = 0;
            chosenTiles[0] = kNoTile;
            if (command == HAND_KAN) firstTurn = 0;
            state = STATE_CANDIDATES;
            break;
        case HAND_REACH: {
            commandResult = 1 << HAND_REACH;
            // Only tiles whose discard keeps the hand ready stay enabled, and the leftmost of them
            // is selected; if none qualifies, all are enabled again. A new timer starts for the
            // reach discard.
            reachDeclared = 1;
            ippatsu = 1;
            // 2 for reach on the first turn, 1 otherwise; SyncWithTable accepts the same 0 to 2
            // range.
            reachKind = firstTurn != 0 ? 2 : 1;
            LowerSelected();
            bool any = false;
            for (int pos = 0; pos < tileCount; ++pos) {
                const int slot = FindSlotAtPosition(pos);
                if (slot < 0) continue;
                const bool ok = IsReachDiscard(slot);
                disabled[slot] = ok ? 0 : 1;
                if (ok && !any && selected == 0) SelectSlot(slot);
                any |= ok;
            }
            if (!any) {
                for (int slot = 0; slot < tileCount; ++slot) disabled[slot] = 0;
            }
            StartDecision(GlobalTableState().rp_ls);
            if (infoPanel != nullptr) infoPanel->ShowInputHint(1);
            state = STATE_HAND;
            break;
        }
        case HAND_RON:
            commandResult = 1 << HAND_RON;
            locked = 1;
            state = STATE_HAND;
            break;
        case HAND_TSUMO:
        case HAND_99:
            commandResult = 1 << command;
            locked = 1;
            state = STATE_HAND;
            LowerAndEnableAll();
            selected = 0;
            break;
        case HAND_CANCEL:
            passed = 1;
            PlaySe(GetOwner(), kSePass);
            state = STATE_HAND;
            break;
        default:
            state = STATE_HAND;
            break;
    }
    SetCommands(0);
    RefreshAll();
    proceedCall = proceedCall2 = 1;
}

// Acts only on requests: a discard asked for by tile value comes first, otherwise a pending call
// moves to the lay-down state.
void CHandPanel::DrivenState() {
    RefreshAll();
    if (discardRequested != 0) {
        SetCommands(0);
        discardRequested = 0;
        const int slot = FindSlotOfTileValue(requestedDiscard);
        // A tile the hand does not hold is refused.
        if (slot >= 0) DiscardSlot(slot, true);
    } else if (callRequested != 0) {
        callStep = 0;
        state = STATE_LAY_DOWN;
        callRequested = 0;
        proceedCall = 1;
    }
}

// A commit copies the current candidate into chosenTiles, padded with kNoTile. Arrows cycle
// through the candidates. Otherwise the candidate holding the selected tile is picked; a two-tile
// candidate must also hold hoverTile, the tile from the previous pick, before falling back to any
// candidate that has it.
void CHandPanel::ChooseState(const Input& in) {
    if (commit || (autoPlay == 0 && (in.enterPushed || in.leftClick))) {
        turnActive = 0;
        commit = true;
        for (int slot = 0; slot < tileCount; ++slot) disabled[slot] = 0;
        for (size_t i = 0; i < chosenTiles.size(); ++i) {
            chosenTiles[i] = i < currentCandidate.size() ? currentCandidate[i] : kNoTile;
        }
        state = STATE_LAY_DOWN;
        return;
    }
    const int count = static_cast<int>(candidates.size());
    const bool leftArrow = in.keys->IsPressed(DIK_LEFT);
    if (leftArrow || in.keys->IsPressed(DIK_RIGHT)) {
        const bool pushed = in.keys->IsPushed(DIK_LEFT) || in.keys->IsPushed(DIK_RIGHT);
        if (pushed || repeatDelay == 0) {
            repeatDelay = pushed ? kRepeatFrames : 0;
            RaiseCandidate(false);
            // Wraps both ways: with 3 candidates, Left from 0 gives 2. candidates must not be
            // empty here.
            currentIndex =
                leftArrow ? (currentIndex + count - 1) % count : (currentIndex + 1) % count;
            currentCandidate = candidates[currentIndex];
            RaiseCandidate(true);
            RefreshAll();
            ArmHoverSuppression(in.x, in.y);
        } else {
            --repeatDelay;
        }
        return;
    }
    if (HoverSuppressed(in)) return;
    if (selected == 0 || selectedTile == nullptr) return;
    const int t = selectedTile->tile;
    if (std::find(currentCandidate.begin(), currentCandidate.end(), t) != currentCandidate.end() &&
        hoverTile == t)
        return;
    RaiseCandidate(false);
    int pick = -1;
    for (int i = 0; i < count && pick < 0; ++i) {
        const Candidate& c = candidates[i];
        const bool hasT = std::find(c.begin(), c.end(), t) != c.end();
        const bool hasHover = std::find(c.begin(), c.end(), hoverTile) != c.end();
        if (hasT && (c.size() != 2 || hasHover)) pick = i;
    }
    for (int i = 0; i < count && pick < 0; ++i) {
        const Candidate& c = candidates[i];
        if (std::find(c.begin(), c.end(), t) != c.end()) pick = i;
    }
    if (pick >= 0) {
        currentIndex = pick;
        currentCandidate = candidates[pick];
    }
    hoverTile = t;
    RaiseCandidate(true);
}

// Waits until the insert key is released. The selected tile then lands just after the tile that
// was at reorderEndPos. Example: gap after 3; a tile from 7 goes to 4, while a tile from 1 goes to
// 3 because the tiles at 2 and 3 shift left. With nothing selected the gap just closes.
void CHandPanel::InsertGapState(const Input& in) {
    RefreshAll();
    if (in.Held(insertKey)) return;
    if (selected != 0 && selectedTile != nullptr) {
        for (int slot = 0; slot < tileCount; ++slot) {
            if (gapAfter[slot] != 0) SetSlotMove(slot, settledPos[slot], 0);
        }
        int target = reorderEndPos + (reorderEndPos < selectedTile->position ? 1 : 0);
        target = std::clamp(target, 0, tileCount - 1);
        MoveTile(selectedTile->position, target);
    } else {
        CloseInsertGap();
    }
    state = STATE_HAND;
}

void CHandPanel::DiscardSelected() {
    const int slot = FindSlotOfTile(selectedTile);
    if (slot < 0) return;
    DiscardSlot(slot, false);
}

// requested marks a discard asked for by the driver. It skips measuring decisionTime, resetting
// the bank flags, setting discardModifier, clearing the menu and rechecking reach. Modifier keys
// are read before removal. After RemoveTileAt, positions above the removed one shift down, so they
// stay a permutation. A kind no longer held loses its mark.
void CHandPanel::DiscardSlot(int slot, bool requested) {
    if (slot < 0 || slot >= tileCount || tiles[slot] == nullptr) return;
    CHandTile* tile = tiles[slot];
    const int p = settledPos[slot];
    const int value = tile->tile;
    if (!requested) decisionTime = TableClockMs() - turnStart;
    const bool ctrl = GetOwner()->GetKeyInput().IsPressed(DIK_LCONTROL) ||
                      GetOwner()->GetKeyInput().IsPressed(DIK_RCONTROL);
    const bool shift = GetOwner()->GetKeyInput().IsPressed(DIK_LSHIFT) ||
                       GetOwner()->GetKeyInput().IsPressed(DIK_RSHIFT);
    RemoveTileAt(slot);
    for (int other = 0; other < tileCount; ++other) {
        if (settledPos[other] > p) {
            SetSlotMove(other, settledPos[other] - 1, 0);
            settledPos[other] -= 1;
        }
    }
    discardedTile = value;
    selectedTile = nullptr;
    selected = 0;
    dragging = 0;
    dragTile = nullptr;
    turnActive = 0;
    if (!requested) {
        bankInUse = false;
        lateReported = 0;
    }
    firstTurn = 0;
    if (turnFlag != nullptr) *turnFlag = 0;
    commit = true;
    LowerAndEnableAll();
    reorderTracking = 0;
    reorderStartPos = reorderEndPos = -1;
    ComputeWaits();
    bool kindLeft = false;
    for (int other = 0; other < tileCount; ++other) {
        kindLeft |= tiles[other] != nullptr && KindOf(tiles[other]->tile) == KindOf(value);
    }
    if (!kindLeft && KindOf(value) < kTileKindCount) kindMarks[KindOf(value)] = 0;
    if (requested) {
        AutoSortIfEnabled();
        return;
    }
    // Here Ctrl takes precedence over Shift, the reverse of CurrentModifier.
    discardModifier = ctrl ? 2 : shift ? 0 : 1;
    AutoSortIfEnabled();
    SetCommands(0);
    if (infoPanel != nullptr) infoPanel->ShowMessage(false, std::string());
    // Called only to refresh shantenAfterDiscard for the hand that remains.
    CanDeclareReach();
    RefreshAll();
}

// Buttons stack upward: button i is drawn at panelY + 45 * (i - menuCount), so the last sits at
// panelY - 45. Cancel uses another image set when it follows Ron. An arrow turned a half turn
// shows while a lower non-Cancel place exists, an upright one while menuSel is above 0, and they
// bob in opposite directions.
void CHandPanel::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    DrawFrameBox(renderer, panelX, panelY - 1, panelWidth, panelHeight, 0xA0000000u, 0xFF000000u, 1,
                 kPanelLayer);
    const bool cancelLast = LastIsCancel();
    for (int i = 0; i < menuCount; ++i) {
        const int command = menu[i];
        int set = command;
        if (command == HAND_CANCEL)
            set = i > 0 && menu[i - 1] == HAND_RON ? kCancelAfterRonSet : kCancelSet;
        int y = panelY + kButtonHeight * (i - menuCount);
        if (cancelLast && command != HAND_CANCEL) y -= kCancelLift;
        renderer.AddRotatedSprite(images.Get(kButtonImage, set, i == menuSel ? 1 : 0), kButtonLeft,
                                  y, 0, kPanelLayer, 1);
    }
    if (menuCount == 0) return;
    CFastPlane* arrow = images.Get(kArrowImage, 0, 0);
    const int bob = frameCounter / 10 + 4;
    if (menuSel < menuCount - (cancelLast ? 1 : 0)) {
        renderer.AddSprite(arrow, kArrowX, panelY - kButtonHeight * (menuCount - menuSel - 1) + bob,
                           2 * kQuarterTurn, kArrowLayer);
    }
    if (menuSel > 0) {
        renderer.AddSprite(arrow, kArrowX, panelY + kButtonHeight * (menuSel - menuCount) - bob, 0,
                           kArrowLayer);
    }
}
