#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <set>
#include <span>
#include <vector>

#include "mahjong/TableListener.h"
#include "mahjong/Tile.h"

class CTableState;

constexpr int kWallTileCount = 136;

// One place in the 136-tile wall: side, stack within the side and layer.
class CWallPosition {
public:
    int y = 0;      // side; 0 and 4 name the same side
    int t = 0;      // stack 0..16
    uint8_t u = 0;  // upper tile

    CWallPosition() = default;
    CWallPosition(int side, int stack, bool upper) : y(side), t(stack), u(upper ? 1 : 0) {}

    static CWallPosition FromIndex(int index);
    // Wall index of the position plus offset, wrapped into 0..135.
    int Index(int offset = 0) const;
    CWallPosition Moved(int offset) const { return FromIndex(Index(offset)); }

    bool operator==(const CWallPosition&) const = default;
};

// Wraps any integer into 0..135.
constexpr int WrapWallIndex(int index) {
    const int r = index % kWallTileCount;
    return r < 0 ? r + kWallTileCount : r;
}

// The indicators of a dead-wall list that count after the given number of quads: the first
// kans + 1 (fewer when the list is shorter).
std::span<const Tile> ShownIndicators(const std::vector<Tile>& indicators, int kans);

// The wall of the current hand with its dead-wall lists, and the tiles each seat is known to
// hold. It shuffles with a generator of its own, so the program's shared C-runtime sequence
// is never reseeded or consumed by it.
class CWallState : public CTableListenerBase {
public:
    std::vector<Tile> wallTiles;
    std::vector<Tile> nextWall;
    std::array<std::deque<Tile>, 4> rivers;
    std::set<Tile> unseen;
    std::array<std::set<Tile>, 4> hands;
    std::vector<Tile> doraIndicators;
    std::vector<Tile> uraIndicators;
    std::vector<Tile> rinshanTiles;
    CTableState* table = nullptr;

    // Seeds the private generator from the clock and shuffles both walls once.
    explicit CWallState(CTableState* owner);

    // Restarts the private generator; the same seed gives the same walls.
    void Seed(uint64_t seed) { m_randomState = seed; }
    // A number 0..bound-1 from the private generator.
    int RandomBelow(int bound);

    // Fresh walls of all 136 tiles, shuffled; every river and hand emptied.
    void Reset();
    // Deals from the break: four hands in dealing order, the first (14 tiles) the dealer's.
    void Deal(std::array<std::vector<Tile>, 4>& dealt);
    // Empties every river and hand and counts all 136 tiles unseen again.
    void RestoreUnseen();
    // Makes the prepared wall current and builds the next one from the tiles of this hand,
    // rivers first, then the unseen tiles, then the hands (which are emptied).
    void PrepareNextWall();
    // Every wall entry empty (kNoTile), ready for placing.
    void ClearWall();
    // Writes tiles to the indexes dealing position k (0 = dealer) receives from the break:
    // its deal, then its later draws. Missing tiles leave kNoTile; extra tiles are ignored.
    void PlaceHand(const std::vector<Tile>& tiles, int k);
    // Writes dora, ura and replacement tiles where the deal reads them.
    void PlaceDeadWall(const std::vector<Tile>& dora, const std::vector<Tile>& ura,
                       const std::vector<Tile>& rinshan);
    // Fills the empty entries with the missing tiles and numbers the copies of each kind
    // 0..3 in wall order.
    void CompleteWall();

    void OnDeal(int seat, bool mine, const std::vector<Tile>& tiles) override;
    void OnDraw(int seat, bool mine, Tile tile) override;
    void OnDiscard(int seat, bool mine, int spare, Tile tile) override;
    void OnPon(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnChi(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnOpenKan(int seat, bool mine, Tile called, int spare, const Tile* three) override;

private:
    // Both walls all 136 tiles again, each shuffled.
    void ShuffleFreshWalls();
    void Shuffle(std::vector<Tile>& tiles);
    void TakeCalledTile(int seat, Tile called);
    int BreakIndex() const;

    uint64_t m_randomState = 0;
};
