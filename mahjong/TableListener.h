#pragma once

#include <vector>

#include "mahjong/Tile.h"

// The game events of one table. Every table-side object follows a game through these; the
// table delivers each event to all of them in one fixed order. `mine` is true when the
// listener belongs to `seat` (the table-wide listeners always get true). The `spare`
// integers travel with the events but no listener reads them.
class CTableListener {
public:
    virtual ~CTableListener() = default;
    virtual void OnGameStart() = 0;
    virtual void OnReserved() = 0;
    virtual void OnDealerUpdate() = 0;
    virtual void OnHandBegin() = 0;
    virtual void OnHandVoid() = 0;
    virtual void OnExhaustiveDraw() = 0;
    virtual void OnWin(const std::vector<int>& winners, bool nagashi) = 0;
    virtual void OnGameEnd() = 0;
    virtual void OnRoundStart() = 0;
    virtual void OnDealCount(int seat, bool mine, int count) = 0;
    virtual void OnDeal(int seat, bool mine, const std::vector<Tile>& tiles) = 0;
    virtual void OnDraw(int seat, bool mine, Tile tile) = 0;
    virtual void OnDiscard(int seat, bool mine, int spare, Tile tile) = 0;
    // two: the two hand tiles of the call.
    virtual void OnPon(int seat, bool mine, Tile called, int spare, const Tile* two) = 0;
    virtual void OnChi(int seat, bool mine, Tile called, int spare, const Tile* two) = 0;
    // four: the four tiles of the concealed quad.
    virtual void OnClosedKan(int seat, bool mine, int spare, const Tile* four) = 0;
    virtual void OnAddedKan(int seat, bool mine, int spare, Tile tile) = 0;
    // three: the three hand tiles of the called quad.
    virtual void OnOpenKan(int seat, bool mine, Tile called, int spare, const Tile* three) = 0;
    virtual void OnReach(int seat, bool mine) = 0;
};

// A listener that ignores every event; the table-side classes override what they follow.
class CTableListenerBase : public CTableListener {
public:
    void OnGameStart() override {}
    void OnReserved() override {}
    void OnDealerUpdate() override {}
    void OnHandBegin() override {}
    void OnHandVoid() override {}
    void OnExhaustiveDraw() override {}
    void OnWin(const std::vector<int>&, bool) override {}
    void OnGameEnd() override {}
    void OnRoundStart() override {}
    void OnDealCount(int, bool, int) override {}
    void OnDeal(int, bool, const std::vector<Tile>&) override {}
    void OnDraw(int, bool, Tile) override {}
    void OnDiscard(int, bool, int, Tile) override {}
    void OnPon(int, bool, Tile, int, const Tile*) override {}
    void OnChi(int, bool, Tile, int, const Tile*) override {}
    void OnClosedKan(int, bool, int, const Tile*) override {}
    void OnAddedKan(int, bool, int, Tile) override {}
    void OnOpenKan(int, bool, Tile, int, const Tile*) override {}
    void OnReach(int, bool) override {}
};
