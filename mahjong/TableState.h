#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "mahjong/ComController.h"
#include "mahjong/GameEventLog.h"
#include "mahjong/Referee.h"
#include "mahjong/SeatDiscards.h"
#include "mahjong/SeatMeldLog.h"
#include "mahjong/SeatStats.h"
#include "mahjong/TableObserver.h"
#include "mahjong/WallState.h"

// The text in which the table screens show the CPU's current plan; most broadcasts clear it.
std::string& TableStatusText();

// The table of one four-player game: the listeners that follow it event by event, the rule
// settings and the event log. Every broadcast reaches the referee, the observer, the wall
// (if any), then per seat 0..3 the river, the statistics, the meld log and the controller
// (if any).
class CTableState {
public:
    int mode = 0;           // -1: a live game; else the seat whose view the table shows
    int faceDownStyle = 0;  // nonzero: wall tiles show the second back picture
    CReferee referee;
    CTableObserver observer;
    std::unique_ptr<CWallState> wall;
    std::array<CSeatDiscards, 4> discards;
    std::array<CSeatStats, 4> stats;
    std::array<CSeatMeldLog, 4> melds;
    std::array<std::unique_ptr<CComController>, 4> controllers;
    std::string rp_ct;
    int rp_ld = 5;
    int rp_lt = 15;
    int rp_ls = 5;
    int rp_ll = 15;
    int rp_pl = 4;
    int rp_py = 100;
    int rp_bk = 1;
    int rp_dm = 0;
    GameEventLog eventLog;

    CTableState();
    ~CTableState();
    CTableState(const CTableState&) = delete;
    CTableState& operator=(const CTableState&) = delete;

    // Sets every listener's table link (and seat) to this table.
    void LinkListeners();

    CComController* CreateSeatController(int seat);
    void CreateAllSeatControllers();
    void ReleaseSeatController(int seat);
    CWallState* CreateWall();
    void ReleaseWall();

    void BroadcastGameStart();
    void BroadcastReserved();
    void BroadcastDealerUpdate();
    void BroadcastHandBegin();
    void BroadcastHandVoid();
    void BroadcastExhaustiveDraw();
    void BroadcastWin(const std::vector<int>& winners, bool nagashi);
    void BroadcastGameEnd();
    void BroadcastRoundStart();
    void BroadcastDealCount(int seat, int count);
    void BroadcastDeal(int seat, const std::vector<Tile>& tiles);
    void BroadcastDraw(int seat, Tile tile);
    void BroadcastDiscard(int seat, int spare, Tile tile);
    void BroadcastPon(int seat, Tile called, int spare, const Tile* two);
    void BroadcastChi(int seat, Tile called, int spare, const Tile* two);
    void BroadcastClosedKan(int seat, int spare, const Tile* four);
    void BroadcastAddedKan(int seat, int spare, Tile tile);
    void BroadcastOpenKan(int seat, Tile called, int spare, const Tile* three);
    void BroadcastReach(int seat);

    void MoveHandTile(int seat, int from, int to);

private:
    // Calls the event on every listener in broadcast order; forSeat names the seat whose
    // own listeners get mine = true (-1: every listener gets true).
    template <typename Event>
    void Broadcast(int forSeat, bool withReferee, Event event);
    void Log(int kind, int seat, int value1, int value2);
};
