#pragma once

#include <bitset>
#include <cstdint>
#include <vector>

#include "mahjong/TableListener.h"

class CTableState;

// The table-wide listener that keeps the state of the current hand (dealer, seat order,
// counters, the situational flags of a win) and settles wins and exhaustive draws into the
// seats' hand deltas. Points are in units of 100.
class CReferee : public CTableListenerBase {
public:
    int dealer = 0;
    int seatOrder[4] = {0, 1, 2, 3};
    bool dealerContinues = false;
    bool tsumo = false;
    bool haitei = false;
    bool houtei = false;
    bool firstTurn = true;
    bool rinshan = false;
    bool chankan = false;
    int roundWind = KIND_EAST;
    int honba = 0;
    int handNumber = 0;
    int roundIndex = 0;
    int currentSeat = 0;  // the seat that acted last: drawer, discarder or caller
    int discarder = 0;    // the seat whose discard (or added-kan tile) lies open to claims
    int lastTile = kNoTile;
    int poolSticks = 0;
    int handSticks = 0;
    bool lastTileDrawn = false;
    int passedKind = 255;
    int dice[2] = {1, 1};
    int fourWindsKind = 255;
    int fourWindsCount = 0;
    std::bitset<kTileKindCount> visibleKinds;
    uint8_t flag = 0;
    int64_t startTime = 0;
    int recordValues[2] = {0, 0};
    CTableState* table = nullptr;

    void OnGameStart() override;
    void OnDealerUpdate() override;
    void OnHandBegin() override;
    void OnHandVoid() override;
    void OnExhaustiveDraw() override;
    void OnWin(const std::vector<int>& winners, bool nagashi) override;
    void OnRoundStart() override;
    void OnDeal(int seat, bool mine, const std::vector<Tile>& tiles) override;
    void OnDraw(int seat, bool mine, Tile tile) override;
    void OnDiscard(int seat, bool mine, int spare, Tile tile) override;
    void OnPon(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnChi(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnClosedKan(int seat, bool mine, int spare, const Tile* four) override;
    void OnAddedKan(int seat, bool mine, int spare, Tile tile) override;
    void OnOpenKan(int seat, bool mine, Tile called, int spare, const Tile* three) override;

    // Whether a seat is ready by the rule of the exhaustive draw; a seat without a
    // controller is not.
    bool IsSeatTenpai(int seat) const;
    // The winners ordered by turn from the discarder (a tsumo winner is its own discarder).
    std::vector<int> WinnersInTurnOrder(const std::vector<int>& winners) const;

private:
    int PendingReachSticks() const;
    void OnCall(Tile called);
    void OnKan();
    void SettleWinner(int winner, bool nagashi, bool takesSticks);
    void EndDealerOnLastHand();
    void EndOnEmptySeat();
};
