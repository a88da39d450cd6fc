/*
 * Runs a hand editor. The constructor builds button groups from a table, a palette of 34 tile
 * kinds, and fixed pools of 14 hand slots and 16 meld slots; each Update acts on one click and
 * then lays the slots out again. The hand lives in the slot buttons' kind fields up to handCount.
 * The melds live in the meld slots up to meldTileCount, each meld filling 3 or 4 consecutive
 * slots. While phase is compose or a meld mode, ComposeStep edits that state; Calculate turns it
 * into a CQuestionHand, evaluates it and, for a complete hand with a han, opens the result window
 * and swaps the input groups for the output group that OutputStep serves.
 */
#include "screens/drill/FuCalculatorScreen.h"

#include <algorithm>
#include <cstdio>

#include "app/GameApp.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "data/FilePath.h"
#include "mahjong/Shanten.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "platform/video/MessageBox.h"
#include "screens/drill/DrillButton.h"
#include "screens/drill/ResultWindow.h"
#include "screens/table/WallView.h"

namespace {

constexpr int kTileWidth = 48;
constexpr int kTileHeight = 64;
// Horizontal pitch of every tile row: the 48-pixel tile width plus a 5-pixel gap, used by the
// palette, hand and meld rows alike.
constexpr int kTileStep = 53;
constexpr int kPaletteX = 50;
constexpr int kPaletteY = 400;
constexpr int kPaletteRowStep = 69;
constexpr int kHandX = 100;
constexpr int kHandY = 200;
constexpr int kKindsPerRow = 9;
constexpr int kRiichiKinds = 3;

// One button of the screen. Within a group, a row's place in kButtons becomes the button's index,
// so the EDIT rows follow the order of EditButton and the OUTPUT rows the order of OutputButton.
struct ButtonRow {
    int group;
    const char* label;
    ButtonPosition position;
    ButtonSize size;
    // Whether the button starts alive; in the table only the output group's menu button starts
    // alive, all its others start hidden.
    bool shown;
};

// clang-format off
const ButtonRow kButtons[] = {
    {CFuCalculatorScreen::ROUND_WIND, "東場", {300, 50}, {100, 48}, true},
    {CFuCalculatorScreen::ROUND_WIND, "南場", {400, 50}, {100, 48}, true},
    {CFuCalculatorScreen::SEAT_WIND, "東家", {300, 100}, {100, 48}, true},
    {CFuCalculatorScreen::SEAT_WIND, "南家", {400, 100}, {100, 48}, true},
    {CFuCalculatorScreen::SEAT_WIND, "西家", {500, 100}, {100, 48}, true},
    {CFuCalculatorScreen::SEAT_WIND, "北家", {600, 100}, {100, 48}, true},
    {CFuCalculatorScreen::WIN, "ツモ", {300, 150}, {100, 48}, true},
    {CFuCalculatorScreen::WIN, "ロン", {400, 150}, {100, 48}, true},
    {CFuCalculatorScreen::EDIT, "チー", {600, 400}, {100, 48}, true},
    {CFuCalculatorScreen::EDIT, "ポン", {600, 450}, {100, 48}, true},
    {CFuCalculatorScreen::EDIT, "ミンカン", {600, 500}, {100, 48}, true},
    {CFuCalculatorScreen::EDIT, "アンカン", {600, 550}, {100, 48}, true},
    {CFuCalculatorScreen::EDIT, "クリア", {600, 600}, {100, 48}, true},
    {CFuCalculatorScreen::EDIT, "計算", {600, 650}, {100, 48}, true},
    {CFuCalculatorScreen::OUTPUT, "問題出力", {836, 400}, {160, 48}, false},
    {CFuCalculatorScreen::OUTPUT, "結果表示", {836, 450}, {160, 48}, false},
    {CFuCalculatorScreen::OUTPUT, "符計算表示", {836, 500}, {160, 48}, false},
    {CFuCalculatorScreen::OUTPUT, "戻る", {836, 550}, {160, 48}, false},
    {CFuCalculatorScreen::OUTPUT, "メニューに戻る", {836, 600}, {160, 48}, true},
};
// clang-format on

CTileButton* MakeTileButton(CTaskObject* parent) {
    CTileButton* tile = CTaskObject::AttachTo(parent, new CTileButton);
    tile->width = kTileWidth;
    tile->height = kTileHeight;
    return tile;
}

void Place(CTileButton* tile, int x, int y) {
    tile->x = x;
    tile->y = y;
}

}  // namespace

CFuCalculatorScreen::CFuCalculatorScreen() {
    questionHand.situation.roundWind = KIND_EAST;
    questionHand.situation.seatWind = KIND_EAST;
    // The buttons keep pointers into clicked and hover, so both vectors get their 8 entries here,
    // before any address is taken. Eight is more than the 6 buttons of the largest group, and the
    // vectors are not resized later.
    for (ButtonGroupSlots& group : groups) {
        group.clicked.assign(8, 0);
        group.hover.assign(8, 0);
    }
    for (const ButtonRow& row : kButtons) {
        ButtonGroupSlots& group = groups[static_cast<size_t>(row.group)];
        // A button's index in its group is the number of buttons already added to that group.
        const size_t index = group.buttons.size();
        CDrillButton* button =
            AttachTo(this, new CDrillButton(row.position, SjisText(row.label), kNoKey, kNoKey,
                                            &group.clicked[index], &group.hover[index], &row.size,
                                            20, 1, 0, 0));
        button->SetAlive(row.shown);
        group.buttons.push_back(button);
    }
    for (int kind = 0; kind < kPaletteSize; ++kind) {
        CTileButton* tile = MakeTileButton(this);
        tile->kind = kind;
        tile->tile = kind;
        // Nine kinds per row. Kind 10 lands in row 1 at x 50 + 53 = 103, y 400 + 69 = 469; the
        // fourth row holds only the last 7 kinds.
        const int row = kind / kKindsPerRow;
        Place(tile, kPaletteX + kTileStep * (kind - kKindsPerRow * row),
              kPaletteY + kPaletteRowStep * row);
        palette[static_cast<size_t>(kind)] = tile;
    }
    // Hand and meld slots start hidden; Layout shows the first handCount and meldTileCount of them
    // every frame.
    for (CTileButton*& slot : handSlots) {
        slot = MakeTileButton(this);
        slot->SetAlive(false);
    }
    for (CTileButton*& slot : meldSlots) {
        slot = MakeTileButton(this);
        slot->SetAlive(false);
    }
    wallView = AttachTo(this, new CWallView(0));
}

CFuCalculatorScreen::~CFuCalculatorScreen() = default;

// A hidden button's flag is ignored, so switching a group off is enough to disable it without
// clearing its flags.
bool CFuCalculatorScreen::Clicked(int group, int index) const {
    const ButtonGroupSlots& slots = groups[static_cast<size_t>(group)];
    return slots.buttons[static_cast<size_t>(index)]->IsAlive() &&
           slots.clicked[static_cast<size_t>(index)] != 0;
}

void CFuCalculatorScreen::ShowGroup(int group, bool shown) {
    for (CDrillButton* button : groups[static_cast<size_t>(group)].buttons) button->SetAlive(shown);
}

// Walks the melds by reading each meld's kind from its first slot and stepping 3 or 4. Example: a
// closed kan then a pon step 4 then 3, giving 14 + 1 = 15.
int CFuCalculatorScreen::Required() const {
    int kans = 0;
    for (int j = 0; j < meldTileCount;) {
        const int kind = meldSlots[static_cast<size_t>(j)]->meldKind;
        const bool kan = kind == MELD_OPEN_KAN || kind == MELD_CLOSED_KAN;
        kans += kan ? 1 : 0;
        j += kan ? 4 : 3;
    }
    return kWinningHandTiles + kans;
}

// Counts the kind over both hand and meld slots, so ChoosePalette can refuse a fifth copy.
int CFuCalculatorScreen::Copies(int kind) const {
    int copies = 0;
    for (int i = 0; i < handCount; ++i) copies += handSlots[static_cast<size_t>(i)]->kind == kind;
    for (int j = 0; j < meldTileCount; ++j)
        copies += meldSlots[static_cast<size_t>(j)]->kind == kind;
    return copies;
}

// Longest run of adjacent hand slots holding the kind; this equals the kind's count in the hand
// while the hand is sorted.
int CFuCalculatorScreen::ConsecutiveRun(int kind) const {
    int best = 0;
    int run = 0;
    for (int i = 0; i < handCount; ++i) {
        run = handSlots[static_cast<size_t>(i)]->kind == kind ? run + 1 : 0;
        best = std::max(best, run);
    }
    return best;
}

// A run of 2 or 3 leaves two tiles for a pon. A run of 4 passes neither this test nor HasTriplet.
bool CFuCalculatorScreen::HasPairOrTriplet(int kind) const {
    const int run = ConsecutiveRun(kind);
    return run == 2 || run == 3;
}

bool CFuCalculatorScreen::HasTriplet(int kind) const {
    return ConsecutiveRun(kind) == 3;
}

void CFuCalculatorScreen::ShowPalette(bool (CFuCalculatorScreen::*filter)(int kind) const) {
    for (CTileButton* tile : palette)
        tile->SetAlive(filter == nullptr || (this->*filter)(tile->kind));
}

// Pressing the active mode's button again returns to compose with the full palette. Otherwise the
// palette narrows to kinds the mode can take from the hand: two for a pon, three for either kan.
void CFuCalculatorScreen::ToggleMode(int mode) {
    if (phase == mode) {
        phase = PHASE_COMPOSE;
        ShowPalette(nullptr);
        return;
    }
    phase = mode;
    if (mode == PHASE_CHI) ShowPalette(nullptr);
    if (mode == PHASE_PON) ShowPalette(&CFuCalculatorScreen::HasPairOrTriplet);
    if (mode == PHASE_OPEN_KAN || mode == PHASE_CLOSED_KAN) {
        ShowPalette(&CFuCalculatorScreen::HasTriplet);
    }
}

// Only the kinds move; the slot buttons stay where they are, and stable_sort keeps equal kinds in
// their order.
void CFuCalculatorScreen::SortHand() {
    std::vector<int> kinds;
    for (int i = 0; i < handCount; ++i) kinds.push_back(handSlots[static_cast<size_t>(i)]->kind);
    std::stable_sort(kinds.begin(), kinds.end());
    for (int i = 0; i < handCount; ++i) {
        handSlots[static_cast<size_t>(i)]->kind = kinds[static_cast<size_t>(i)];
    }
}

// There is no bounds check here. ChoosePalette adds only while Placed() is under Required(), and
// each kan's four meld tiles outweigh the single tile it adds to Required(), so handCount stays
// within kHandSlots.
void CFuCalculatorScreen::AddHandTile(int kind, bool sorted) {
    CTileButton* slot = handSlots[static_cast<size_t>(handCount)];
    slot->kind = kind;
    ++handCount;
    if (sorted) SortHand();
}

void CFuCalculatorScreen::RemoveHandSlot(int slot) {
    // Shifts every later kind one slot left over the removed one.
    for (int i = slot; i + 1 < handCount; ++i) {
        handSlots[static_cast<size_t>(i)]->kind = handSlots[static_cast<size_t>(i + 1)]->kind;
    }
    --handCount;
    // The last tile (a winning tile kept last) goes back into kind order.
    SortHand();
}

void CFuCalculatorScreen::RemoveMeldAt(int slot) {
    // The meld's first slot: slots of one meld are consecutive, each meld 3 or 4 long.
    int start = 0;
    while (start < meldTileCount) {
        const int kind = meldSlots[static_cast<size_t>(start)]->meldKind;
        const int length = kind == MELD_OPEN_KAN || kind == MELD_CLOSED_KAN ? 4 : 3;
        // The clicked slot lies in this meld, so later meld slots move left by its length.
        // Example: pon at 0–2, kan at 3–6, pon at 7–9, click on 4: slots 7–9 are copied to 3–5 and
        // meldTileCount goes from 10 to 6. The removed tiles do not return to the hand.
        if (slot < start + length) {
            for (int j = start; j + length < meldTileCount; ++j) {
                meldSlots[static_cast<size_t>(j)]->kind =
                    meldSlots[static_cast<size_t>(j + length)]->kind;
                meldSlots[static_cast<size_t>(j)]->meldKind =
                    meldSlots[static_cast<size_t>(j + length)]->meldKind;
            }
            meldTileCount -= length;
            return;
        }
        start += length;
    }
}

void CFuCalculatorScreen::MakeMeld(int kind, int taken, int meldKind) {
    int first = 0;
    while (first < handCount && handSlots[static_cast<size_t>(first)]->kind != kind) ++first;
    if (first + taken > handCount) return;
    for (int n = 0; n < taken; ++n) {
        for (int i = first; i + 1 < handCount; ++i) {
            handSlots[static_cast<size_t>(i)]->kind = handSlots[static_cast<size_t>(i + 1)]->kind;
        }
        --handCount;
    }
    SortHand();
    // A pon takes 2 hand tiles and lays 3, and a kan takes 3 and lays 4. Each meld therefore adds
    // one tile to Placed(): the one picked from the palette.
    const int length = meldKind == MELD_PON ? 3 : 4;
    // Four kans fill the 16 meld slots exactly; the bound stops any write past them.
    for (int n = 0; n < length && meldTileCount < kMeldSlots; ++n) {
        CTileButton* slot = meldSlots[static_cast<size_t>(meldTileCount++)];
        slot->kind = kind;
        slot->meldKind = meldKind;
    }
}

void CFuCalculatorScreen::ChoosePalette(int kind) {
    const int placed = Placed();
    const int required = Required();
    // A kind already placed four times, in hand or melds, is refused in every mode.
    if (Copies(kind) > 3) return;
    switch (phase) {
        case PHASE_COMPOSE:
            if (placed >= required) return;
            // A tile that completes the hand stays last: the winning tile.
            AddHandTile(kind, placed + 1 < required);
            break;
        case PHASE_CHI:
            if (placed >= required) return;
            phase = PHASE_COMPOSE;
            ShowPalette(nullptr);
            break;
        case PHASE_PON:
            if (placed >= required) return;
            MakeMeld(kind, 2, MELD_PON);
            phase = PHASE_COMPOSE;
            ShowPalette(nullptr);
            break;
        case PHASE_OPEN_KAN:
        case PHASE_CLOSED_KAN:
            // Unlike a pon, a kan is allowed on a complete hand. It turns 3 hand tiles into 4 meld
            // tiles and raises Required() by one, so placed 14 of 14 becomes 15 of 15.
            if (placed > required) return;
            MakeMeld(kind, 3, phase == PHASE_OPEN_KAN ? MELD_OPEN_KAN : MELD_CLOSED_KAN);
            phase = PHASE_COMPOSE;
            ShowPalette(nullptr);
            break;
        default:
            break;
    }
}

void CFuCalculatorScreen::Evaluate() {
    int copies[kTileKindCount] = {};
    // Each use of a kind takes that kind's next copy number, so repeated kinds become distinct
    // tiles: the third tile of one kind gets copy 2.
    auto next = [&copies](int kind) { return MakeTile(copies[kind]++, kind); };
    CQuestionHand& hand = questionHand;
    hand.concealedTiles.clear();
    hand.melds.clear();
    for (int i = 0; i < handCount; ++i) {
        hand.concealedTiles.push_back(next(handSlots[static_cast<size_t>(i)]->kind));
    }
    // The last hand slot is the winning tile, which ChoosePalette left unsorted.
    hand.winningTile = hand.concealedTiles.empty() ? kNoTile : hand.concealedTiles.back();
    bool closed = true;
    for (int j = 0; j < meldTileCount;) {
        const int meldKind = meldSlots[static_cast<size_t>(j)]->meldKind;
        const int kind = meldSlots[static_cast<size_t>(j)]->kind;
        const bool four = meldKind == MELD_OPEN_KAN || meldKind == MELD_CLOSED_KAN;
        const Tile a = next(kind);
        const Tile b = next(kind);
        const Tile c = next(kind);
        const Tile d = four ? next(kind) : kNoTile;
        CMentsu meld;
        meld.Set(a, b, c, d, meldKind == MELD_CLOSED_KAN ? 0 : 1);
        hand.melds.push_back(meld);
        // The hand counts as closed only if every meld is a closed kan; a single pon or open kan
        // opens it.
        closed = closed && meldKind == MELD_CLOSED_KAN;
        j += four ? 4 : 3;
    }
    // Riichi is drawn every time, and only a closed hand can have declared it.
    const int riichi = platform::Rand() % kRiichiKinds;
    hand.situation.riichiKind = closed ? riichi : RIICHI_NONE;
    // Only the tsumo flag survives the reset of the situation flags; the winds, held in their own
    // fields, are kept.
    const bool tsumo = hand.situation.Has(WIN_TSUMO);
    hand.situation.flags = 0;
    hand.situation.Set(WIN_TSUMO, tsumo);
    // The evaluated hand carries no dora or ura indicators.
    hand.doraIndicators.clear();
    hand.uraIndicators.clear();
    hand.Evaluate(handResult);
}

void CFuCalculatorScreen::Calculate() {
    Evaluate();
    std::vector<int> concealed(questionHand.concealedTiles.begin(),
                               questionHand.concealedTiles.end());
    // Nothing happens unless every required tile is placed, the concealed tiles test as complete
    // (shanten -1), and the evaluation finds at least one han.
    if (Placed() != Required() || CalcShanten(concealed) != -1 || handResult.han == 0) return;
    // A repeated calculation replaces the previous wall view and result window instead of stacking
    // new ones on them.
    if (wallView != nullptr) wallView->Kill();
    if (resultWindow != nullptr) resultWindow->Kill();
    wallView = AttachTo(this, new CWallView(0));
    resultWindow = AttachTo(this, new CResultWindow(wallView, OutcomeOf(questionHand), handResult,
                                                    winningKinds, &advanceFlag, false));
    // From here Update calls OutputStep, which relies on the resultWindow set just above.
    phase = PHASE_RESULT;
    for (int group : {ROUND_WIND, SEAT_WIND, WIN, EDIT}) ShowGroup(group, false);
    ShowGroup(OUTPUT, true);
}

std::string CFuCalculatorScreen::ExportLine() const {
    std::string line;
    for (int i = 0; i < handCount; ++i) TileName(line, handSlots[static_cast<size_t>(i)]->kind);
    // Hand kinds come first, then one comma-led field for each meld kind in the fixed order closed
    // kan, open kan, three, pon. Every line therefore has four commas even with no melds, and a
    // kan writes four names, one per slot.
    for (int meldKind : {MELD_CLOSED_KAN, MELD_OPEN_KAN, MELD_THREE, MELD_PON}) {
        line += ",";
        for (int j = 0; j < meldTileCount; ++j) {
            if (meldSlots[static_cast<size_t>(j)]->meldKind == meldKind) {
                TileName(line, meldSlots[static_cast<size_t>(j)]->kind);
            }
        }
    }
    return line + "\r\n";
}

void CFuCalculatorScreen::Export() const {
    const std::string path = ResolvePath(CALCULATOR_EXPORT_FILE);
    const std::string line = ExportLine();
    // The line lands whole or not at all; a link planted at the file's place is not followed.
    const int error = platform::AppendToFile(path, line.data(), line.size());
    // Zero means the append succeeded; any other code is shown with the path and the error's text.
    if (error == 0) return;
    platform::ShowMessageBox("問題出力",
                             "問題を書き出せませんでした。\n書き出し先：" +
                                 platform::PathForPeople(path) + "\n" +
                                 platform::FileErrorText(error),
                             platform::MESSAGE_BOX_WARNING);
}

void CFuCalculatorScreen::ComposeStep() {
    // Handles at most one click per frame, checked in a fixed order: winds, win type, meld modes,
    // clear, calculate, menu, hand slots, meld slots, palette. The first hit returns.
    for (int i = 0; i < 2; ++i) {
        if (Clicked(ROUND_WIND, i)) {
            // Button i picks the i-th wind counted from east: the second round-wind button gives
            // KIND_EAST + 1.
            questionHand.situation.roundWind = KIND_EAST + i;
            return;
        }
    }
    for (int i = 0; i < 4; ++i) {
        if (Clicked(SEAT_WIND, i)) {
            questionHand.situation.seatWind = KIND_EAST + i;
            return;
        }
    }
    for (int i = 0; i < 2; ++i) {
        if (Clicked(WIN, i)) {
            // Button 0 of the WIN group sets tsumo, button 1 clears it for ron.
            questionHand.situation.Set(WIN_TSUMO, i == 0);
            return;
        }
    }
    // Indexed by EditButton, which starts at EDIT_CHI = 0, so modes[i] maps each mode button to
    // its phase.
    const int modes[4] = {PHASE_CHI, PHASE_PON, PHASE_OPEN_KAN, PHASE_CLOSED_KAN};
    for (int i = EDIT_CHI; i <= EDIT_CLOSED_KAN; ++i) {
        if (Clicked(EDIT, i)) {
            ToggleMode(modes[i]);
            return;
        }
    }
    if (Clicked(EDIT, EDIT_CLEAR)) {
        // Clearing only zeroes the counts. Layout hides the slots with stale kinds, and added
        // tiles overwrite them.
        handCount = 0;
        meldTileCount = 0;
        return;
    }
    if (Clicked(EDIT, EDIT_CALCULATE)) {
        Calculate();
        return;
    }
    if (Clicked(OUTPUT, OUT_MENU)) {
        RequestScene(GetOwner(), MENU);
        return;
    }
    for (int i = 0; i < handCount; ++i) {
        if (handSlots[static_cast<size_t>(i)]->clicked != 0) {
            RemoveHandSlot(i);
            return;
        }
    }
    for (int j = 0; j < meldTileCount; ++j) {
        if (meldSlots[static_cast<size_t>(j)]->clicked != 0) {
            RemoveMeldAt(j);
            return;
        }
    }
    for (CTileButton* tile : palette) {
        // Kinds hidden by the current mode's filter cannot be picked.
        if (tile->IsAlive() && tile->clicked != 0) {
            ChoosePalette(tile->kind);
            return;
        }
    }
}

void CFuCalculatorScreen::OutputStep() {
    if (Clicked(OUTPUT, OUT_MENU)) {
        RequestScene(GetOwner(), MENU);
        return;
    }
    if (Clicked(OUTPUT, OUT_EXPORT)) {
        Export();
        // Exporting returns to editing with the same hand still in the slots.
        phase = PHASE_COMPOSE;
    } else if (Clicked(OUTPUT, OUT_RESULT)) {
        resultWindow->SelectTab(TAB_RESULT);
        phase = PHASE_RESULT;
    } else if (Clicked(OUTPUT, OUT_FU)) {
        resultWindow->SelectTab(TAB_FU);
        phase = PHASE_FU;
    } else if (Clicked(OUTPUT, OUT_BACK)) {
        phase = PHASE_COMPOSE;
    }
    // While a tab is viewed, or when nothing was clicked, the output buttons stay as they are.
    if (phase != PHASE_COMPOSE) return;
    for (int group : {ROUND_WIND, SEAT_WIND, WIN, EDIT}) ShowGroup(group, true);
    // Hides export through back but leaves the menu button, the only output button shown while
    // editing.
    for (int i = OUT_EXPORT; i <= OUT_BACK; ++i) {
        groups[OUTPUT].buttons[static_cast<size_t>(i)]->SetAlive(false);
    }
    // The result window is hidden, not destroyed; Calculate kills it before making the next one.
    resultWindow->SetAlive(false);
}

void CFuCalculatorScreen::Layout() {
    for (int i = 0; i < kHandSlots; ++i) {
        CTileButton* slot = handSlots[static_cast<size_t>(i)];
        const bool used = i < handCount;
        slot->SetAlive(used);
        slot->visible = used ? 1 : 0;
        // Copies kind into tile every frame, so sorts and shifts, which only move kinds, reach the
        // screen.
        slot->tile = slot->kind;
        Place(slot, kHandX + kTileStep * i, kHandY);
    }
    for (int j = 0; j < kMeldSlots; ++j) {
        CTileButton* slot = meldSlots[static_cast<size_t>(j)];
        const bool used = j < meldTileCount;
        slot->SetAlive(used);
        slot->visible = used ? 1 : 0;
        slot->tile = slot->kind;
        // Meld tiles continue the hand's row: with 13 hand tiles, meld slot 0 sits at 100 + 53 ×
        // 13 = 789.
        Place(slot, kHandX + kTileStep * (handCount + j), kHandY);
    }
}

void CFuCalculatorScreen::Update() {
    // Phases 0 to 4 are editing (compose and the four meld modes); 5 and 6 show the result.
    if (phase <= PHASE_CLOSED_KAN) {
        ComposeStep();
    } else {
        OutputStep();
    }
    Layout();
}
