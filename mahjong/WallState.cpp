/*
 * Keeps the 136-tile wall of the current hand and a prepared next wall, tracks where each tile
 * goes during play, and can build a wall from chosen hands and dead-wall tiles. Shuffling uses the
 * class's own splitmix64 state. The listener callbacks move tiles between unseen, the four hands
 * and the four rivers. PrepareNextWall feeds those tiles back into the next wall in river, unseen,
 * hand order. PlaceHand, PlaceDeadWall and Deal all count offsets from the break index, so a wall
 * that is placed and then completed deals back the placed tiles.
 */
#include "mahjong/WallState.h"

#include <algorithm>
#include <ctime>
#include <utility>

#include "mahjong/TableState.h"

namespace {

// Every tile code once: copy 0 of kinds 0..33, then copy 1, and so on.
const std::vector<Tile>& AllTiles() {
    // Built once on first use and shared: copies 0..3 of every dealt kind, with the copy in the
    // top bits.
    static const std::vector<Tile> all = [] {
        std::vector<Tile> tiles;
        for (int copy = 0; copy < 4; ++copy) {
            for (int kind = 0; kind < TILE_KIND_COUNT; ++kind)
                tiles.push_back(MakeTile(copy, kind));
        }
        return tiles;
    }();
    return all;
}

}  // namespace

std::span<const Tile> ShownIndicators(const std::vector<Tile>& indicators, int kans) {
    // kans below 0 gives an empty span; kans 2 with five indicators gives the first three. The
    // span points into the vector and is valid only while the vector is not resized or destroyed.
    const size_t count = std::min(indicators.size(), static_cast<size_t>(std::max(kans + 1, 0)));
    return std::span<const Tile>(indicators.data(), count);
}

// Indexes 0..33 are side 4, 34..67 side 3, 68..101 side 2 and 102..135 side 1. Each stack covers
// two indexes, with the even one upper. Example: 35 gives side 3, stack 0, lower.
CWallPosition CWallPosition::FromIndex(int index) {
    const int a = WrapWallIndex(index);
    return CWallPosition(4 - a / 34, (a % 34) / 2, a % 2 == 0);
}

// This is the inverse of FromIndex: side 4 (or 0) maps to 0 and 3 maps to 1, and the double modulo
// keeps any y in 0..3. Example: side 3, stack 0, lower gives 34 + 0 + 1 = 35.
int CWallPosition::Index(int offset) const {
    // Wide enough for any side, stack and offset an int holds.
    const int64_t side = ((4 - int64_t{y}) % 4 + 4) % 4;
    return WrapWallIndex(
        static_cast<int>((side * 34 + 2 * int64_t{t} + (u ? 0 : 1) + offset) % WALL_TILE_COUNT));
}

// Seeded from the current calendar time, so runs started at different times get different walls.
CWallState::CWallState(CTableState* owner) : table(owner) {
    randomState_ = static_cast<uint64_t>(std::time(nullptr));
    ShuffleFreshWalls();
}

int CWallState::RandomBelow(int bound) {
    // splitmix64: small, fast and fully determined by the seed.
    randomState_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = randomState_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    // The state advances even for a bound of 0 or less, which returns 0; otherwise the result is
    // the mixed value modulo bound.
    return bound <= 0 ? 0 : static_cast<int>(z % static_cast<uint64_t>(bound));
}

// Fisher-Yates: each position from the back swaps with a random one at or before it, so any order
// of the tiles can come out.
void CWallState::Shuffle(std::vector<Tile>& tiles) {
    for (int i = static_cast<int>(tiles.size()) - 1; i > 0; --i) {
        std::swap(tiles[i], tiles[RandomBelow(i + 1)]);
    }
}

// nextWall is shuffled second, so it uses the generator values that follow those used for
// wallTiles.
void CWallState::ShuffleFreshWalls() {
    wallTiles = AllTiles();
    nextWall = AllTiles();
    Shuffle(wallTiles);
    Shuffle(nextWall);
}

void CWallState::Reset() {
    // The tracking is reset together with the walls, so rivers, hands and unseen describe a fresh
    // hand.
    RestoreUnseen();
    ShuffleFreshWalls();
}

void CWallState::RestoreUnseen() {
    for (int seat = 0; seat < 4; ++seat) {
        rivers[seat].clear();
        hands[seat].clear();
    }
    unseen.clear();
    unseen.insert(AllTiles().begin(), AllTiles().end());
}

void CWallState::ClearWall() {
    // After this, any entry that PlaceHand or PlaceDeadWall does not write stays empty, for
    // CompleteWall to fill.
    wallTiles.assign(WALL_TILE_COUNT, NO_TILE);
}

namespace {

// Order in which a prepared wall is filled: side by side, lower tiles of a side first.
int FillIndex(int n) {
    // Within each side of 34, the first 17 fills take the odd (lower) indexes 1, 3, ..., 33 and
    // the next 17 the even (upper) ones 0, 2, ..., 32. Example: n 0 gives 1, n 16 gives 33, n 17
    // gives 0 and n 34 gives 35. Each n in 0..135 gives a different index.
    const int side = n / 34;
    const int within = n % 34;
    return side * 34 + (within < 17 ? 2 * within + 1 : 2 * (within - 17));
}

}  // namespace

void CWallState::PrepareNextWall() {
    // The prepared wall becomes current; the old current wall is overwritten with zeros before the
    // fill.
    std::swap(wallTiles, nextWall);
    nextWall.assign(WALL_TILE_COUNT, 0);
    std::deque<Tile> pile;
    int filled = 0;
    // Each tile goes to the back of the pile, and r is drawn from 0..3. A pile under 7 tiles, or r
    // not 0, rotates r tiles from front to back. Otherwise the front tile goes to the next fill
    // position, so from 7 tiles on each addition emits one tile with chance one in four. When the
    // wall is full, the tile stays in the pile.
    auto add = [&](Tile tile) {
        pile.push_back(tile);
        const int r = RandomBelow(4);
        if (pile.size() < 7 || r != 0) {
            for (int i = 0; i < r; ++i) {
                pile.push_back(pile.front());
                pile.pop_front();
            }
        } else if (filled < WALL_TILE_COUNT) {
            nextWall[FillIndex(filled++)] = pile.front();
            pile.pop_front();
        }
    };
    // Rivers are drained in turns of up to six tiles per seat, seat 0 to 3, until all are empty.
    // Example: rivers of 8 and 3 tiles give 6 from the first, 3 from the second, then the last 2
    // of the first.
    for (bool any = true; any;) {
        any = false;
        for (auto& river : rivers) {
            for (int i = 0; i < 6 && !river.empty(); ++i) {
                add(river.front());
                river.pop_front();
                any = true;
            }
        }
    }
    // unseen is copied, not emptied, and the copy is shuffled before it is fed in.
    std::vector<Tile> rest(unseen.begin(), unseen.end());
    Shuffle(rest);
    for (Tile tile : rest) {
        add(tile);
    }
    // Hands are fed in set order, lowest tile code first, and then emptied.
    for (auto& hand : hands) {
        for (Tile tile : hand) {
            add(tile);
        }
        hand.clear();
    }
    // What is left in the pile is shuffled and fills the remaining positions in FillIndex order.
    rest.assign(pile.begin(), pile.end());
    Shuffle(rest);
    // A model holding more than 136 tiles must not write past the wall.
    for (size_t i = 0; i < rest.size() && filled < WALL_TILE_COUNT; ++i) {
        nextWall[FillIndex(filled++)] = rest[i];
    }
}

int CWallState::BreakIndex() const {
    // This is the wall index of the observer's break position, or 0 without a table.
    return table ? table->observer.breakPosition.Index(0) : 0;
}

void CWallState::PlaceHand(const std::vector<Tile>& tiles, int k) {
    if (k < 0 || k > 3) {
        return;
    }
    if (wallTiles.size() != WALL_TILE_COUNT) {
        wallTiles.resize(WALL_TILE_COUNT, NO_TILE);
    }
    const int b = BreakIndex();
    // Dealing positions 0 and 1 get 31 places and positions 2 and 3 get 30. Since 31 + 31 + 30 +
    // 30 = 122, the 14 places just before the break stay for the dead wall.
    const size_t count = k < 2 ? 31 : 30;
    auto tileAt = [&](size_t i) { return i < tiles.size() ? tiles[i] : NO_TILE; };
    size_t i = 0;
    // Three rounds of four, at the offsets Deal reads: in round r, position k takes 16r + 4k to
    // 16r + 4k + 3.
    for (int round = 0; round < 3; ++round) {
        for (int j = 0; j < 4; ++j, ++i) {
            wallTiles[WrapWallIndex(b + 16 * round + 4 * k + j)] = tileAt(i);
        }
    }
    // Then every fourth place from 48 + k. For k 0 that is 48 (the dealer's 13th tile), 52 (its
    // 14th) and on up to 120. The highest offset is 121 for k 1, below the dead wall.
    for (int offset = 48 + k; i < count; ++i, offset += 4) {
        wallTiles[WrapWallIndex(b + offset)] = tileAt(i);
    }
}

void CWallState::PlaceDeadWall(const std::vector<Tile>& dora, const std::vector<Tile>& ura,
                               const std::vector<Tile>& rinshan) {
    if (wallTiles.size() != WALL_TILE_COUNT) {
        wallTiles.resize(WALL_TILE_COUNT, NO_TILE);
    }
    const int b = BreakIndex();
    auto pick = [](const std::vector<Tile>& list, size_t i) {
        return i < list.size() ? list[i] : NO_TILE;
    };
    // Dora i goes to offset -6 - 2i and ura i to -5 - 2i for i 0..4, filling offsets -14 to -5
    // with each ura just after its dora; Deal reads the same offsets.
    for (size_t i = 0; i < 5; ++i) {
        const int step = static_cast<int>(2 * i);
        wallTiles[WrapWallIndex(b - 6 - step)] = pick(dora, i);
        wallTiles[WrapWallIndex(b - 5 - step)] = pick(ura, i);
    }
    // The four replacement tiles go in the order they are read: offsets -2, -1, -4, -3.
    const int rinshanOffsets[4] = {-2, -1, -4, -3};
    for (size_t i = 0; i < 4; ++i) {
        wallTiles[WrapWallIndex(b + rinshanOffsets[i])] = pick(rinshan, i);
    }
}

void CWallState::CompleteWall() {
    if (wallTiles.size() != WALL_TILE_COUNT) {
        wallTiles.resize(WALL_TILE_COUNT, NO_TILE);
    }
    // An entry counts as empty when its kind bits fall outside the dealt kinds, as 255 (kind bits
    // 63) does.
    auto isEmpty = [](Tile tile) { return (tile & 63) >= TILE_KIND_COUNT; };
    std::array<int, TILE_KIND_COUNT> present{};
    for (Tile tile : wallTiles) {
        if (!isEmpty(tile)) {
            ++present[tile & 63];
        }
    }
    // Empty entries are filled in wall order with the lowest kind still under four copies; once
    // every kind has four, the remaining empty entries stay as they are. Example: with kinds 0..4
    // complete and kind 5 two short, the next two empty entries both get kind 5.
    int kind = 0;
    for (Tile& tile : wallTiles) {
        if (!isEmpty(tile)) {
            continue;
        }
        while (kind < TILE_KIND_COUNT && present[kind] >= 4) {
            ++kind;
        }
        if (kind == TILE_KIND_COUNT) {
            break;
        }
        tile = MakeTile(0, kind);
        ++present[kind];
    }
    // Copies are renumbered in wall order, whatever copy was placed. The first tile of a kind
    // becomes copy 0, so for each five the earliest in the wall is the red one.
    std::array<int, TILE_KIND_COUNT> seen{};
    for (Tile& tile : wallTiles) {
        if (!isEmpty(tile)) {
            const int k = tile & 63;
            // A kind placed more than four times keeps copy 3 rather than an invalid code.
            tile = MakeTile(std::min(seen[k]++, 3), k);
        }
    }
}

void CWallState::Deal(std::array<std::vector<Tile>, 4>& dealt) {
    if (wallTiles.size() != WALL_TILE_COUNT) {
        wallTiles.resize(WALL_TILE_COUNT, NO_TILE);
    }
    const int b = BreakIndex();
    // Offsets count from the break, as in PlaceHand and PlaceDeadWall.
    auto at = [&](int offset) { return wallTiles[WrapWallIndex(b + offset)]; };
    doraIndicators.clear();
    uraIndicators.clear();
    rinshanTiles.clear();
    // The dead-wall lists are rebuilt on each deal, in the order PlaceDeadWall writes them.
    for (int i = 0; i < 5; ++i) {
        doraIndicators.push_back(at(-6 - 2 * i));
        uraIndicators.push_back(at(-5 - 2 * i));
    }
    for (int offset : {-2, -1, -4, -3}) {
        rinshanTiles.push_back(at(offset));
    }
    for (auto& hand : dealt) {
        hand.clear();
    }
    // Offsets 0..47 give three rounds of four tiles per hand. Then one tile each comes from 48..51
    // and the dealer's 14th from 52, for 14, 13, 13 and 13 tiles.
    int n = 0;
    for (int round = 0; round < 3; ++round) {
        for (int hand = 0; hand < 4; ++hand) {
            for (int j = 0; j < 4; ++j) {
                dealt[hand].push_back(at(n++));
            }
        }
    }
    for (int hand = 0; hand < 4; ++hand) {
        dealt[hand].push_back(at(n++));
    }
    dealt[0].push_back(at(n));
}

void CWallState::OnDeal(int seat, bool, const std::vector<Tile>& tiles) {
    // Below 84 entries, all 136 codes are put back first; codes already there are unaffected,
    // since a set holds each once.
    if (unseen.size() < 84) unseen.insert(AllTiles().begin(), AllTiles().end());
    for (Tile tile : tiles) {
        unseen.erase(tile);
        hands[seat & 3].insert(tile);
    }
}

void CWallState::OnDraw(int seat, bool, Tile tile) {
    // A draw of 255 is ignored, so that value never enters a hand.
    if (tile == NO_TILE) {
        return;
    }
    unseen.erase(tile);
    hands[seat & 3].insert(tile);
}

void CWallState::OnDiscard(int seat, bool, int, Tile tile) {
    // Erasing a tile the hand does not hold changes nothing; the tile is still appended to the
    // river.
    hands[seat & 3].erase(tile);
    rivers[seat & 3].push_back(tile);
}

void CWallState::TakeCalledTile(int seat, Tile called) {
    // Only the first river, in seat order, whose last tile equals the called value loses it. The
    // tile joins the caller's hand even when no river ends with it.
    for (auto& river : rivers) {
        if (!river.empty() && river.back() == called) {
            river.pop_back();
            break;
        }
    }
    hands[seat & 3].insert(called);
}

// Only the called tile moves here; the caller's own tiles are already in its hand from the deal
// and draws.
void CWallState::OnPon(int seat, bool, Tile called, int, const Tile*) {
    TakeCalledTile(seat, called);
}
void CWallState::OnChi(int seat, bool, Tile called, int, const Tile*) {
    TakeCalledTile(seat, called);
}
void CWallState::OnOpenKan(int seat, bool, Tile called, int, const Tile*) {
    TakeCalledTile(seat, called);
}
