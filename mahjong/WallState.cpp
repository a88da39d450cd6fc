#include "mahjong/WallState.h"

#include <ctime>
#include <utility>

#include "mahjong/TableState.h"

CWallPosition CWallPosition::FromIndex(int index)
{
    const int a = WrapWallIndex(index);
    return CWallPosition(4 - a / 34, (a % 34) / 2, a % 2 == 0);
}

int CWallPosition::Index(int offset) const
{
    const int side = ((4 - y) % 4 + 4) % 4;
    return WrapWallIndex(side * 34 + 2 * t + (u ? 0 : 1) + offset);
}

CWallState::CWallState(CTableState* owner) : table(owner)
{
    randomState_ = static_cast<uint64_t>(std::time(nullptr));
    for (int copy = 0; copy < 4; ++copy) {
        for (int kind = 0; kind < TILE_KIND_COUNT; ++kind) {
            wallTiles.push_back(MakeTile(copy, kind));
        }
    }
    nextWall = wallTiles;
    Shuffle(wallTiles);
    Shuffle(nextWall);
}

int CWallState::RandomBelow(int bound)
{
    // splitmix64: small, fast and fully determined by the seed.
    randomState_ += 0x9E3779B97F4A7C15ULL;
    uint64_t z = randomState_;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    z ^= z >> 31;
    return bound <= 0 ? 0 : static_cast<int>(z % static_cast<uint64_t>(bound));
}

void CWallState::Shuffle(std::vector<Tile>& tiles)
{
    for (int i = static_cast<int>(tiles.size()) - 1; i > 0; --i) {
        std::swap(tiles[i], tiles[RandomBelow(i + 1)]);
    }
}

void CWallState::Reset()
{
    wallTiles.clear();
    nextWall.clear();
    RestoreUnseen();
    for (int copy = 0; copy < 4; ++copy) {
        for (int kind = 0; kind < TILE_KIND_COUNT; ++kind) {
            wallTiles.push_back(MakeTile(copy, kind));
            nextWall.push_back(MakeTile(copy, kind));
        }
    }
    Shuffle(wallTiles);
    Shuffle(nextWall);
}

void CWallState::RestoreUnseen()
{
    for (int seat = 0; seat < 4; ++seat) {
        rivers[seat].clear();
        hands[seat].clear();
    }
    unseen.clear();
    for (int copy = 0; copy < 4; ++copy) {
        for (int kind = 0; kind < TILE_KIND_COUNT; ++kind) {
            unseen.insert(MakeTile(copy, kind));
        }
    }
}

void CWallState::ClearWall() { wallTiles.assign(WALL_TILE_COUNT, NO_TILE); }

void CWallState::Deal(std::array<std::vector<Tile>, 4>& dealt)
{
    if (wallTiles.size() != WALL_TILE_COUNT) {
        wallTiles.resize(WALL_TILE_COUNT, NO_TILE);
    }
    const int b = table->observer.breakPosition.Index(0);
    auto at = [&](int offset) { return wallTiles[WrapWallIndex(b + offset)]; };
    doraIndicators.clear();
    uraIndicators.clear();
    rinshanTiles.clear();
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

void CWallState::OnDeal(int seat, bool, const std::vector<Tile>& tiles)
{
    if (unseen.size() < 84) {
        for (int copy = 0; copy < 4; ++copy) {
            for (int kind = 0; kind < TILE_KIND_COUNT; ++kind) {
                unseen.insert(MakeTile(copy, kind));
            }
        }
    }
    for (Tile tile : tiles) {
        unseen.erase(tile);
        hands[seat & 3].insert(tile);
    }
}

void CWallState::OnDraw(int seat, bool, Tile tile)
{
    if (tile == NO_TILE) {
        return;
    }
    unseen.erase(tile);
    hands[seat & 3].insert(tile);
}

void CWallState::OnDiscard(int seat, bool, int, Tile tile)
{
    hands[seat & 3].erase(tile);
    rivers[seat & 3].push_back(tile);
}

void CWallState::TakeCalledTile(int seat, Tile called)
{
    for (auto& river : rivers) {
        if (!river.empty() && river.back() == called) {
            river.pop_back();
            break;
        }
    }
    hands[seat & 3].insert(called);
}

void CWallState::OnPon(int seat, bool, Tile called, int, const Tile*) { TakeCalledTile(seat, called); }
void CWallState::OnChi(int seat, bool, Tile called, int, const Tile*) { TakeCalledTile(seat, called); }
void CWallState::OnOpenKan(int seat, bool, Tile called, int, const Tile*) { TakeCalledTile(seat, called); }
