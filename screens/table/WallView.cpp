/*
 * Shows the 136-tile wall round the table and animates tiles leaving it. CWallView shuffles a set
 * of codes, makes one CWallTile task per slot in four rows of 17 two-tile stacks starting at its
 * seat's side, and keeps codes relative to the break, so index 0 is the tile at breakPos. Taking a
 * tile empties its slot and advances drawPos; dealt and drawn tiles move into flying and glide to
 * a hand place, and Update kills each one that has stopped and sets landed once none moves.
 * RevealAt sets the break that RotateFrom, the indicators and MarkTiles count from.
 */
#include "screens/table/WallView.h"

#include <algorithm>
#include <utility>

#include "app/GameApp.h"
#include "app/ShellGlobals.h"
#include "app/SpriteRenderer.h"
#include "mahjong/TableState.h"
#include "platform/Random.h"

namespace {

constexpr int kSlots = CWallView::kSlotCount;
constexpr int kStacks = kSlots / 2;
constexpr int kQuarterTurn = 256;
constexpr int kStackPitch = 29;
// The lower tile's place: the bottom row runs right to left from 636, the others likewise.
constexpr int kNearEdge = 636;
constexpr int kFarEdge = 130;
// The upper tile sits this far from its lower tile.
constexpr TablePoint kUpperOffset{1, -4};
// A face's highlight rectangle, long side across the row.
constexpr int kHighlightWide = 29;
constexpr int kHighlightLong = 39;
constexpr int kShuffleSwaps = 1000;
constexpr int kJitterChance = 3;
constexpr int kJitterOutOf = 17;
constexpr int kJitterSpan = 5;
constexpr int kPhaseRange = 65535;
constexpr int kDropShadowSet = 10;
constexpr int kDropShadowOffset = 5;
constexpr int kBackCode = 255;
constexpr int kPlaceholderCode = 33;
constexpr int kFlightSteps = 6;
constexpr int kSpreadSteps = 3;
// Tiles of the deal before the first draw: 13 for each seat and the dealer's fourteenth.
constexpr int kDealTiles = 53;
// Replacement tiles, as offsets before the break: upper and lower of the last stack, then of
// the one before it.
constexpr int kReplacementOffsets[CWallView::kMaxReplacements] = {2, 1, 4, 3};
// Indicator n is the upper tile of the third, fourth ... stack before the break.
constexpr int kFirstIndicatorOffset = 6;
// Highlights of MarkTiles (0x00RRGGBB).
constexpr uint32_t kWinningRed = 0xFF0000;
constexpr uint32_t kNextDrawOrange = 0xFFE090;
constexpr uint32_t kOwnDrawYellow = 0xFFFFC0;
constexpr uint32_t kReplacementGreen = 0xA0FFA0;
constexpr uint32_t kIndicatorOrange = 0xFF8000;
constexpr uint32_t kDeadWallGrey = 0xB0B0B0;
constexpr int kNextDraws = 4;
constexpr int kReplacementIndex = CWallView::kSlotCount - CWallView::kMaxReplacements;
// The spread-out steps by quarter turn: one along the row, then one across it.
constexpr TablePoint kSpreadStepOne[4] = {{20, -20}, {-20, -20}, {-20, 20}, {20, 20}};
constexpr TablePoint kSpreadStepTwo[4] = {{0, 40}, {40, 0}, {0, -40}, {-40, 0}};
constexpr int kTurnSin[4] = {0, 1, 0, -1};
constexpr int kTurnCos[4] = {1, 0, -1, 0};

// Slot arithmetic subtracts from the break and may go negative; Wrap(-2) gives 134.
int Wrap(int slot) {
    return ((slot % kSlots) + kSlots) % kSlots;
}

int QuarterOf(int angle) {
    return (angle / kQuarterTurn) & 3;
}

// Plays one of choices effects from first, picked at random: 55..57 for the wall tile sounds.
void PlayFor(CTaskObject* task, int first, int choices) {
    PlaySe(task->GetOwner(), first + platform::Rand() % choices);
}

}  // namespace

bool InKindSet(const uint32_t (&kindSet)[2], int code) {
    const int kind = TileKindOf(code);
    // A kind at or past kTileKindCount is never in the set; kind 33 tests bit 1 of word 1.
    return kind < kTileKindCount && (kindSet[kind / 32] >> (kind % 32) & 1u) != 0;
}

// Seats 0 and 2 keep their side; seat 1 goes to side 3 and seat 3 to side 1.
int SeatSide(int seat) {
    return (seat + 2 * (seat % 2)) % 4;
}

void BuildWall(std::array<int32_t, CWallView::kSlotCount>& codes, int seed) {
    int code = 0;
    for (int32_t& entry : codes) {
        entry = code;
        ++code;
        // Codes are copy * 64 + kind: after kind 33 the code 34 jumps to 64, so the set holds
        // 0..33, 64..97, 128..161 and 192..225.
        if (KindOf(code) == kTileKindCount) code = (code | 63) + 1;
    }
    if (seed >= 0) platform::Srand(static_cast<uint32_t>(seed));
    for (int i = 0; i < kShuffleSwaps; ++i) {
        const int a = platform::Rand() % kSlots;
        const int b = platform::Rand() % kSlots;
        std::swap(codes[static_cast<size_t>(a)], codes[static_cast<size_t>(b)]);
    }
}

// Side 0 places run along the bottom 48 pixels apart (place 3 at (185, 636)); the other sides step
// 30 pixels.
TablePoint SeatItemPosition(int side, int i) {
    switch (side) {
        case 1:
            return {702, 579 - 30 * i};
        case 2:
            return {579 - 30 * i, 66};
        case 3:
            return {62, 189 + 30 * i};
        default:
            return {41 + 48 * i, 636};
    }
}

CWallTile::CWallTile(bool inWall, TablePoint position, int code, int angle, bool upper)
    : code(code),
      x(position.x),
      y(position.y),
      homeX(position.x),
      homeY(position.y),
      targetX(position.x),
      targetY(position.y),
      angle(angle),
      layer(!inWall ? kLooseLayer
            : upper ? UPPER_LAYER
                    : kLowerLayer),
      shadowKind(!inWall ? 0
                 : upper ? 2
                         : 1),
      upper(upper ? 1 : 0) {
    if (platform::Rand() % kJitterOutOf < kJitterChance) {
        // Across the row only; the home place keeps no jitter.
        const int jitter = platform::Rand() % kJitterSpan - kJitterSpan / 2;
        // Even quarters (angles 0 and 512) are horizontal rows, so their nudge of -2..2 pixels
        // goes in y.
        if ((angle / kQuarterTurn) % 2 == 0) {
            y += jitter;
        } else {
            x += jitter;
        }
    }
    // 0..65534 each: one draw of the 15-bit generator would cover only half the range.
    phaseU = platform::RandomBelow(kPhaseRange);
    phaseV = platform::RandomBelow(kPhaseRange);
    backStyle = GlobalTableState().faceDownStyle != 0 ? 1 : 0;
}

void CWallTile::Update() {
    if (moving == 0) return;
    // Each frame covers 1 / (stepsLeft + 1) of what remains: 100 pixels with stepsLeft 3 go 25,
    // 25, 25, 25, the last frame landing exactly.
    x += (targetX - x) / (stepsLeft + 1);
    y += (targetY - y) / (stepsLeft + 1);
    if (stepsLeft > 0) {
        --stepsLeft;
        return;
    }
    // Arrival ends the move and the lift, so the renderer's shadow returns, and plays a wall sound
    // when asked.
    x = targetX;
    y = targetY;
    moving = 0;
    lifted = 0;
    if (soundOnArrival != 0) PlayFor(this, kSeWallTileFirst, kSeWallTileChoices);
}

void CWallTile::Draw() {
    CGameApp* app = GetOwner();
    CSpriteRenderer& renderer = app->GetSpriteRenderer();
    CImageManager& images = app->GetImageManager();
    // A moving tile is drawn 15 layers higher so it passes over both wall rows (20 and 25).
    const int drawLayer = layer + (moving != 0 ? kMovingLayerRaise : 0);
    // The face shows only when still and face up, unless forceFace keeps it through a glide.
    if ((faceUp != 0 && moving == 0) || forceFace != 0) {
        if (highlight != 0) {
            // Rows of even quarters get a rectangle 29 wide and 39 tall, the others 39 by 29.
            const bool across = (angle / kQuarterTurn) % 2 == 0;
            const int width = across ? kHighlightWide : kHighlightLong;
            const int height = across ? kHighlightLong : kHighlightWide;
            // Subtracting the inverse from a white face leaves the highlight colour.
            const uint32_t colour =
                (0xFFFFFFu - (highlight & 0xFFFFFFu)) | (highlight & 0xFF000000u);
            renderer.AddFillRect(x - width / 2, y - height / 2, width, height, colour, 3,
                                 drawLayer + 1);
        }
        renderer.AddSprite(images.GetTile(code, 1, 0, 0), x, y, angle, drawLayer, shadowKind);
        return;
    }
    // A lifted tile drops the renderer's shadow and gets its own drop shadow 5 pixels down and
    // right, one layer beneath it.
    renderer.AddSprite(images.GetTile(kBackCode, 1, 0, backStyle), x, y, angle, drawLayer,
                       lifted != 0 ? 0 : shadowKind, phaseU, phaseV);
    if (lifted != 0) {
        renderer.AddSprite(images.Get(kDropShadowSet, 0, 0), x + kDropShadowOffset,
                           y + kDropShadowOffset, angle, drawLayer - 1, 0, phaseU, phaseV);
    }
}

void CWallTile::GlideTo(TablePoint target, int steps, bool sound) {
    targetX = target.x;
    targetY = target.y;
    stepsLeft = steps;
    moving = 1;
    soundOnArrival = sound ? 1 : 0;
}

void CWallTile::SpreadOut() {
    const int q = QuarterOf(angle);
    // Measured from the home place, so jitter does not carry over. On quarter 0 the lower tile at
    // (636, 636) goes to (656, 656) and its upper tile, homed at (637, 632), to (656, 616): side
    // by side, 40 pixels apart.
    TablePoint target{homeX + kSpreadStepOne[q].x, homeY + kSpreadStepOne[q].y};
    if (upper != 0) {
        target.x -= kUpperOffset.x;
        target.y -= kUpperOffset.y;
    } else {
        target.x += kSpreadStepTwo[q].x;
        target.y += kSpreadStepTwo[q].y;
    }
    GlideTo(target, kSpreadSteps, false);
}

CWallView::CWallView(int seat) : seat(seat) {
    // The shuffled codes stay hidden: every tile shows the placeholder until RevealNext or
    // MarkTiles gives it a code.
    BuildWall(codes, -1);
    for (int pass = 0; pass < 2; ++pass) {
        const bool upper = pass == 1;
        for (int k = 0; k < kStacks; ++k) {
            TablePoint place = StackPosition(k);
            if (upper) {
                place.x += kUpperOffset.x;
                place.y += kUpperOffset.y;
            }
            const size_t slot = static_cast<size_t>(2 * k + (upper ? 0 : 1));
            tiles[slot] =
                AttachTo(this, new CWallTile(true, place, kPlaceholderCode, StackAngle(k), upper));
        }
    }
}

CWallView::~CWallView() {
    flying.clear();
}

int CWallView::SideOf(int stack) const {
    // Stacks 0..16 lie on the seat's side and each further 17 on the next side: for seat 1 (side
    // 3) stack 20 is on side 0.
    return (SeatSide(seat) + stack / kStacksPerSide) % 4;
}

TablePoint CWallView::StackPosition(int stack) const {
    const int j = stack % kStacksPerSide;
    // Each row starts at a corner: the bottom runs leftward from x 636, the left side upward from
    // y 636, the top rightward from x 130, the right side downward from y 130.
    switch (SideOf(stack)) {
        case 1:
            return {kFarEdge, kNearEdge - kStackPitch * j};
        case 2:
            return {kFarEdge + kStackPitch * j, kFarEdge};
        case 3:
            return {kNearEdge, kFarEdge + kStackPitch * j};
        default:
            return {kNearEdge - kStackPitch * j, kNearEdge};
    }
}

int CWallView::StackAngle(int stack) const {
    constexpr int kSideAngles[4] = {0, 768, 512, 256};
    return kSideAngles[SideOf(stack)];
}

int32_t CWallView::CodeAtSlot(int slot) const {
    return codes[static_cast<size_t>(Wrap(slot - breakPos))];
}

int CWallView::ReplacementSlot(int k) const {
    return Wrap(breakPos - kReplacementOffsets[k]);
}

void CWallView::Update() {
    // Each frame checks every flying tile once: the loop runs over the size taken at its start,
    // requeueing tiles still moving and killing those that have stopped.
    if (!busy) return;
    bool stillMoving = false;
    const size_t count = flying.size();
    for (size_t i = 0; i < count; ++i) {
        CWallTile* tile = flying.front();
        flying.pop_front();
        if (tile->moving != 0) {
            stillMoving = true;
            flying.push_back(tile);
        } else {
            tile->Kill();
        }
    }
    // Once nothing moves, also when flying is empty, the view reports landed; ClearBusy and the
    // next flight clear it.
    if (!stillMoving) {
        busy = false;
        landed = true;
    }
}

void CWallView::RevealAt(int seat, int stackOffset, int code) {
    // Two slots per stack from the seat's side: seat 1 (side 3) with offset 5 gives (51 + 5) * 2 =
    // 112, where draws also start.
    breakPos = Wrap((SeatSide(seat) * kStacksPerSide + stackOffset) * 2);
    drawPos = breakPos;
    if (code == kNoTile) {
        code = codes[static_cast<size_t>(kFirstIndicatorIndex - 2 * indicatorCount)];
    }
    indicatorCode = code;
    RevealNext(code);
}

void CWallView::RotateFrom(const std::array<int32_t, kSlotCount>& list) {
    for (int i = 0; i < kSlots; ++i) {
        // Reads breakPos as it stands, so the codes line up with the last RevealAt.
        codes[static_cast<size_t>(i)] = list[static_cast<size_t>(Wrap(i + breakPos))];
    }
}

void CWallView::LoadWallAt(int seat, int stackOffset, const std::array<int32_t, kSlotCount>& list) {
    const int offset = (SeatSide(seat) * kStacksPerSide + stackOffset) * 2;
    for (int i = 0; i < kSlots; ++i) {
        codes[static_cast<size_t>(i)] = list[static_cast<size_t>(Wrap(i + offset))];
    }
}

void CWallView::RevealNext(int code) {
    // The break is even, so this is an upper tile: the first indicator is 6 slots (three stacks)
    // before the break, each later one 2 slots further back.
    const int slot = Wrap(breakPos - kFirstIndicatorOffset - 2 * indicatorCount);
    if (CWallTile* tile = tiles[static_cast<size_t>(slot)]) {
        tile->code = code;
        tile->faceUp = 1;
        // forceFace keeps the indicator's face through ResetReveal, which clears only faceUp.
        tile->forceFace = 1;
    }
    PlayFor(this, kSeIndicatorFirst, kSeIndicatorChoices);
    ++indicatorCount;
}

void CWallView::RevealNextOwn() {
    const int code = codes[static_cast<size_t>(kFirstIndicatorIndex - 2 * indicatorCount)];
    indicatorCode = code;
    RevealNext(code);
}

template <class Visit>
void CWallView::ForEachWallTile(Visit visit) {
    // The walk stops at the break, so it visits nothing when drawPos equals breakPos. index is the
    // codes index of the slot, (slot - breakPos) mod 136; walked counts the tiles visited before
    // it.
    const int taken = Wrap(drawPos - breakPos);
    int k = 0;
    for (int slot = drawPos; slot != breakPos; slot = Wrap(slot + 1), ++k) {
        if (CWallTile* tile = tiles[static_cast<size_t>(slot)]) visit(*tile, slot, taken + k, k);
    }
}

void CWallView::MarkTiles(const uint32_t (&kindSet)[2]) {
    const int liveEnd = LIVE_WALL_END - replacementCount;
    const CTableState& table = GlobalTableState();
    const int drawPhase = table.stats[static_cast<size_t>(table.referee.currentSeat & 3)].drawPhase;
    const int ownDraws = Wrap(drawPos - drawPhase + 4) % 4;
    ForEachWallTile([&](CWallTile& tile, int slot, int index, int walked) {
        // The real code from codes replaces the placeholder.
        tile.code = codes[static_cast<size_t>(index)];
        tile.faceUp = 1;
        // Live tiles: red for a kind in the set, else orange for the next four draws, else yellow
        // when slot mod 4 equals ownDraws.
        if (index < liveEnd) {
            tile.highlight = InKindSet(kindSet, tile.code) ? kWinningRed
                             : walked < kNextDraws         ? kNextDrawOrange
                             : slot % 4 == ownDraws        ? kOwnDrawYellow
                                                           : 0;
        } else {
            // Dead wall: indices 132..135 are replacements; with n indicators shown, indices above
            // 131 - 2n (n = 1: 130 and 131, the indicator and its ura tile) are orange; the rest
            // grey.
            tile.highlight = index >= kReplacementIndex ? kReplacementGreen
                             : index > kFirstIndicatorIndex + 1 - 2 * indicatorCount
                                 ? kIndicatorOrange
                                 : kDeadWallGrey;
        }
        tile.SpreadOut();
    });
}

void CWallView::ResetReveal() {
    ForEachWallTile([](CWallTile& tile, int, int, int) {
        tile.highlight = 0;
        tile.faceUp = 0;
        tile.GlideTo({tile.homeX, tile.homeY}, kSpreadSteps, false);
    });
}

void CWallView::TakeSlot(int slot) {
    CWallTile*& tile = tiles[static_cast<size_t>(Wrap(slot))];
    if (tile != nullptr) tile->Kill();
    tile = nullptr;
}

int CWallView::TakeNextCode() {
    PlayFor(this, kSeWallTileFirst, kSeWallTileChoices);
    CWallTile* tile = tiles[static_cast<size_t>(drawPos)];
    // An empty slot returns kNoTile and leaves drawPos where it is; the sound plays anyway.
    if (tile == nullptr) return kNoTile;
    const int code = tile->code;
    TakeSlot(drawPos);
    drawPos = Wrap(drawPos + 1);
    return code;
}

int CWallView::DiscardNext() {
    // No flight: the tile is killed where it stands, and the running count of tiles removed this
    // way is returned.
    TakeSlot(drawPos);
    drawPos = Wrap(drawPos + 1);
    return ++removedCount;
}

void CWallView::SkipDeal() {
    for (int i = 0; i < kDealTiles; ++i) {
        TakeSlot(drawPos);
        drawPos = Wrap(drawPos + 1);
    }
    ClearBusy();
}

void CWallView::RemoveTile(bool fromDeadWall) {
    if (fromDeadWall) {
        // Past four replacements nothing more is taken from the dead wall.
        if (replacementCount < kMaxReplacements) {
            TakeSlot(ReplacementSlot(replacementCount));
            ++replacementCount;
        }
    } else {
        TakeSlot(drawPos);
        drawPos = Wrap(drawPos + 1);
    }
    ClearBusy();
}

void CWallView::ClearBusy() {
    busy = false;
    landed = false;
}

void CWallView::Fly(CWallTile* tile, int toSeat, int handPlace, bool lifted) {
    tile->GlideTo(SeatItemPosition(toSeat, handPlace), kFlightSteps, true);
    tile->angle = toSeat * kQuarterTurn;
    tile->lifted = lifted ? 1 : 0;
}

void CWallView::DealFour(int toSeat, int handIndex) {
    PlayFor(this, kSeWallTileFirst, kSeWallTileChoices);
    CWallTile* taken[4] = {};
    for (CWallTile*& tile : taken) {
        // Four slots in a row leave the wall: with an even drawPos these are the upper and lower
        // tiles of two stacks.
        tile = tiles[static_cast<size_t>(drawPos)];
        if (tile != nullptr) flying.push_back(tile);
        tiles[static_cast<size_t>(drawPos)] = nullptr;
        drawPos = Wrap(drawPos + 1);
    }
    if (taken[0] == nullptr || taken[2] == nullptr) return;
    // Both stacks turn about their midpoint to face the seat.
    const int cx = (taken[0]->x + taken[2]->x) / 2;
    const int cy = (taken[0]->y + taken[2]->y) / 2;
    // q is the quarter turn the pair still needs: dealing to seat 0 from a row at angle 0 gives q
    // = 2, a half turn, so (dx, dy) becomes (-dx, -dy).
    const int q = ((toSeat - taken[0]->angle / kQuarterTurn + 6) % 4 + 4) % 4;
    const int s = kTurnSin[q];
    const int c = kTurnCos[q];
    for (int pair = 0; pair < 2; ++pair) {
        CWallTile* lead = taken[2 * pair];
        const int dx = lead->x - cx;
        const int dy = lead->y - cy;
        lead->x = s * dy + c * dx + cx;
        lead->y = c * dy - s * dx + cy;
        // The follower sits on its lead, so each stack flies as one piece.
        if (CWallTile* follower = taken[2 * pair + 1]) {
            follower->x = lead->x;
            follower->y = lead->y;
        }
    }
    for (int i = 0; i < 4; ++i) {
        // Both tiles of a stack go to the same hand place: tiles 0 and 1 to 4 * handIndex, tiles 2
        // and 3 to 4 * handIndex + 1.
        if (taken[i] != nullptr) Fly(taken[i], toSeat, handIndex * 4 + i / 2, true);
    }
    busy = true;
    landed = false;
}

void CWallView::DrawTo(int toSeat, int handIndex, bool fromDeadWall) {
    PlayFor(this, kSeWallTileFirst, kSeWallTileChoices);
    if (fromDeadWall) {
        // A hand has at most four kans; a fifth replacement is never asked for.
        const int slot = ReplacementSlot(std::min(replacementCount, kMaxReplacements - 1));
        if (CWallTile* tile = tiles[static_cast<size_t>(slot)]) {
            Fly(tile, toSeat, handIndex, false);
            flying.push_back(tile);
            tiles[static_cast<size_t>(slot)] = nullptr;
        }
        // The count grows even when the slot was already empty.
        ++replacementCount;
    } else {
        if (CWallTile* tile = tiles[static_cast<size_t>(drawPos)]) {
            // Records the wall place and face so ReturnLastDrawn can put the tile back.
            lastDrawn = {tile->code, tile->x, tile->y, tile->angle, tile->upper};
            Fly(tile, toSeat, handIndex, true);
            flying.push_back(tile);
            tiles[static_cast<size_t>(drawPos)] = nullptr;
        }
        drawPos = Wrap(drawPos + 1);
    }
    busy = true;
    landed = false;
}

void CWallView::ReturnLastDrawn(int toSeat, int handIndex) {
    PlayFor(this, kSeWallTileFirst, kSeWallTileChoices);
    drawPos = Wrap(drawPos - 1);
    // A new wall tile from lastDrawn starts at the hand place, overwriting any constructor jitter,
    // and glides back over seven frames; it does not join flying, so busy and landed stay as they
    // are.
    CWallTile* tile = AttachTo(this, new CWallTile(true, {lastDrawn.x, lastDrawn.y}, lastDrawn.code,
                                                   lastDrawn.angle, lastDrawn.upper != 0));
    tiles[static_cast<size_t>(drawPos)] = tile;
    const TablePoint from = SeatItemPosition(toSeat, handIndex);
    tile->x = from.x;
    tile->y = from.y;
    tile->GlideTo({lastDrawn.x, lastDrawn.y}, kFlightSteps, true);
    tile->angle = lastDrawn.angle;
    tile->lifted = 0;
}
