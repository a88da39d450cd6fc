#pragma once

#include <bitset>
#include <deque>

#include "mahjong/Mentsu.h"
#include "mahjong/TableListener.h"

class CTableState;

// One seat's melds, concealed tile count, reach and ippatsu state, seat wind, furiten sets
// and the responsibility (pao) for a big-hand win.
class CSeatMeldLog : public CTableListenerBase {
public:
    int handCount = 0;
    std::deque<CMentsu> meldList;
    bool noCall = true;
    int seatWind = KIND_EAST;
    int reach = 0;  // 0 none, 1 reach, 2 double reach
    int reachDiscardIndex = 99;
    bool reachStickPending = false;
    int mode = 0;  // set by the table screens; 2 switches the controller's kind marks on
    std::bitset<kTileKindCount> tempFuritenKinds;
    std::bitset<kTileKindCount> ownDiscardKinds;
    bool drewInIppatsu = false;
    bool reachThisTurn = false;
    int pendingKind = 255;
    bool ippatsu = false;
    bool isDealer = false;
    bool pao = false;
    int paoSeat = -1;
    int trailing[3] = {0, -1, -1};
    int seat = 0;
    CTableState* table = nullptr;

    void OnGameStart() override;
    void OnRoundStart() override;
    void OnDealCount(int seat, bool mine, int count) override;
    void OnDeal(int seat, bool mine, const std::vector<Tile>& tiles) override;
    void OnDraw(int seat, bool mine, Tile tile) override;
    void OnDiscard(int seat, bool mine, int spare, Tile tile) override;
    void OnPon(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnChi(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnClosedKan(int seat, bool mine, int spare, const Tile* four) override;
    void OnAddedKan(int seat, bool mine, int spare, Tile tile) override;
    void OnOpenKan(int seat, bool mine, Tile called, int spare, const Tile* three) override;
    void OnReach(int seat, bool mine) override;

private:
    int DiscarderPosition() const;
    void CheckResponsibility(Tile called);
};
