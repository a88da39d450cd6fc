#pragma once

#include <array>
#include <cstdint>
#include <deque>

#include "app/TaskObject.h"
#include "mahjong/Tile.h"

// A screen position in pixels.
struct TablePoint {
    int32_t x = 0;
    int32_t y = 0;
};

// One tile of the wall view: its wall place, its face, its highlight and its glide to another
// place. The view owns its tiles through the task tree.
class CWallTile : public CTaskObject {
public:
    // Layers and shadow kinds of the wall's two rows and of a tile made outside the wall.
    static constexpr int32_t kLowerLayer = 20;
    static constexpr int32_t UPPER_LAYER = 25;
    static constexpr int32_t kLooseLayer = 600;
    // A moving tile passes over the wall by this many layers.
    static constexpr int32_t kMovingLayerRaise = 15;

    CWallTile(bool inWall, TablePoint position, int code, int angle, bool upper);

    // Glides one step toward the target while moving.
    void Update() override;
    // The face (with its highlight) or the back, through the sprite renderer.
    void Draw() override;
    // Starts the move that spreads a stack out so both faces show side by side.
    void SpreadOut();
    // Starts a glide to the target over steps + 1 frames.
    void GlideTo(TablePoint target, int steps, bool sound);

    int32_t code;
    int32_t x;
    int32_t y;
    int32_t phaseU = 0;
    int32_t phaseV = 0;
    int32_t homeX;
    int32_t homeY;
    int32_t targetX;
    int32_t targetY;
    int32_t angle;
    int32_t layer;
    uint32_t highlight = 0;  // 0x00RRGGBB drawn over the face; 0 none
    int32_t shadowKind;
    int32_t stepsLeft = 0;
    uint8_t faceUp = 0;
    uint8_t forceFace = 0;  // the face shows even while moving
    uint8_t upper;
    uint8_t moving = 0;
    uint8_t soundOnArrival = 0;
    uint8_t backStyle = 0;
    uint8_t lifted = 0;  // in a hand: its own drop shadow instead of the renderer's
};

// The 136-tile wall drawn as four sides of 17 stacks round the table. Slots 0..135 run round
// the table (slot 2k the upper, 2k + 1 the lower tile of stack k); the codes are kept
// relative to the break. Positions advance (modulo 136) as tiles are taken.
class CWallView : public CTaskObject {
public:
    static constexpr int kSlotCount = 136;
    static constexpr int kStacksPerSide = 17;
    // Tiles of the dead wall before the break, and the replacement tiles at its end.
    static constexpr int kDeadWallSize = 14;
    static constexpr int kMaxReplacements = 4;
    // codes index where the live wall ends when no replacement tile was taken.
    static constexpr int LIVE_WALL_END = kSlotCount - kDeadWallSize;
    // codes index of the first dora indicator; indicator n is 2n before it, its ura tile 1
    // after it.
    static constexpr int kFirstIndicatorIndex = 130;

    struct DrawnTile {
        int32_t code = 0;
        int32_t x = 0;
        int32_t y = 0;
        int32_t angle = 0;
        uint8_t upper = 0;
    };

    // The view and its 136 tiles (placeholder faces) for the seat, shuffled with the
    // generator's current sequence.
    explicit CWallView(int seat);
    // Forgets the flying tiles (the task tree owns them), then the tiles go with the task.
    ~CWallView() override;

    void Update() override;

    // Puts the break (and the draw position) before the seat's side at the stack offset and
    // turns up the first indicator showing code (255: the code the view holds for it).
    void RevealAt(int seat, int stackOffset, int code);
    // codes[i] = list[(i + breakPos) mod 136]: a wall given by slot, made relative to the break.
    void RotateFrom(const std::array<int32_t, kSlotCount>& list);
    // As RotateFrom, for a break before the seat's side at the stack offset; positions stay.
    void LoadWallAt(int seat, int stackOffset, const std::array<int32_t, kSlotCount>& list);
    // Turns up the next dora indicator showing code (one of the sounds 49..52).
    void RevealNext(int code);
    // RevealNext with the code the view holds for that slot, which becomes indicatorCode.
    void RevealNextOwn();
    // Shows every tile left in the wall face up, highlighted, spread out; kinds in the set
    // (bit k of word k / 32 for kind k) in red.
    void MarkTiles(const uint32_t (&kindSet)[2]);
    // Undoes MarkTiles: the tiles glide home and show their backs again.
    void ResetReveal();

    // The table game's taking of tiles.
    int TakeNextCode();
    int DiscardNext();
    void SkipDeal();
    void RemoveTile(bool fromDeadWall);
    void ClearBusy();
    void DealFour(int seat, int handIndex);
    void DrawTo(int seat, int handIndex, bool fromDeadWall);
    void ReturnLastDrawn(int seat, int handIndex);

    // Wall place of the lower tile of stack k, and the angle of its side.
    TablePoint StackPosition(int stack) const;
    int StackAngle(int stack) const;
    // The code shown at a slot: codes[(slot - breakPos) mod 136].
    int32_t CodeAtSlot(int slot) const;

    int32_t seat;
    int32_t drawPos = 0;
    int32_t breakPos = 0;
    int32_t replacementCount = 0;
    int32_t indicatorCount = 0;
    int32_t removedCount = 0;
    int32_t indicatorCode = 0;
    std::array<int32_t, kSlotCount> codes{};
    std::array<CWallTile*, kSlotCount> tiles{};
    std::deque<CWallTile*> flying;
    bool busy = false;
    bool landed = false;
    // Set when the last win was taken over by a player nearer the discarder; nothing in the
    // trainer sets it.
    uint8_t headBump = 0;
    DrawnTile lastDrawn;

private:
    int SideOf(int stack) const;
    // Slot of the k-th replacement tile (0..3) before the break.
    int ReplacementSlot(int k) const;
    // Kills the tile at the slot (if any) and empties the slot.
    void TakeSlot(int slot);
    // A taken tile flies to a seat's hand place.
    void Fly(CWallTile* tile, int toSeat, int handPlace, bool lifted);
    // The walk of MarkTiles and ResetReveal: every tile still in the wall from drawPos on.
    template <class Visit>
    void ForEachWallTile(Visit visit);
};

// The screen side of a seat's wall: 0 bottom, 1 left, 2 top, 3 right.
int SeatSide(int seat);

// Writes the 136 codes of a full set (copies 0..3 of kinds 0..33) and shuffles them; a seed
// of 0 or more reseeds the generator first.
void BuildWall(std::array<int32_t, CWallView::kSlotCount>& codes, int seed);

// The screen position of hand place i of a seat side (0..3).
TablePoint SeatItemPosition(int side, int i);

// The kind of a tile code (its low six bits).
constexpr int TileKindOf(int code) {
    return KindOf(code);
}

// Whether a tile code's kind is in a 34-bit kind set (bit k mod 32 of word k / 32); copy bits
// are masked off first.
bool InKindSet(const uint32_t (&kindSet)[2], int code);

// The sound effects of the wall: an indicator turned up, a tile taken, dealt or set down.
inline constexpr int kSeIndicatorFirst = 49;
inline constexpr int kSeIndicatorChoices = 4;
inline constexpr int kSeWallTileFirst = 55;
inline constexpr int kSeWallTileChoices = 3;
