/*
 * Owns the listeners of one table and fans each game event out to them in a fixed order, appending
 * some events to the log when the game is live (mode -1). Construction points every listener back
 * at the table. Controllers and the wall are created and released on demand, and each controller
 * is handed its seat's meld log. Each Broadcast method wraps one listener call in a lambda that
 * the shared Broadcast helper runs per listener with the right mine flag. MoveHandTile reorders a
 * controller's hand.
 */
#include "mahjong/TableState.h"

#include <algorithm>

// A function-local static, so every table shares one string, created on first use.
std::string& TableStatusText() {
    static std::string text;
    return text;
}

CTableState::CTableState() {
    // Each listener stores this pointer; copying is deleted so those links never point at a
    // different object.
    LinkListeners();
}

CTableState::~CTableState() {
    for (int seat = 0; seat < 4; ++seat) {
        ReleaseSeatController(seat);
    }
    ReleaseWall();
}

void CTableState::LinkListeners() {
    referee.table = this;
    observer.table = this;
    // The wall and controllers are linked only if they exist; CreateWall and CreateSeatController
    // pass the table in when they build them.
    if (wall) wall->table = this;
    for (int seat = 0; seat < 4; ++seat) {
        discards[seat].table = this;
        discards[seat].seat = seat;
        stats[seat].table = this;
        stats[seat].seat = seat;
        melds[seat].table = this;
        melds[seat].seat = seat;
        if (controllers[seat]) controllers[seat]->Link(this, &melds[seat], seat);
    }
}

CComController* CTableState::CreateSeatController(int seat) {
    // The seat wraps to 0..3 (5 becomes 1), and any existing controller is destroyed before its
    // replacement is built.
    seat &= 3;
    ReleaseSeatController(seat);
    controllers[seat] = std::make_unique<CComController>(this, &melds[seat], seat);
    return controllers[seat].get();
}

void CTableState::CreateAllSeatControllers() {
    for (int seat = 0; seat < 4; ++seat) CreateSeatController(seat);
}

void CTableState::ReleaseSeatController(int seat) {
    controllers[seat & 3].reset();
}

CWallState* CTableState::CreateWall() {
    ReleaseWall();
    wall = std::make_unique<CWallState>(this);
    wall->Reset();
    return wall.get();
}

void CTableState::ReleaseWall() {
    wall.reset();
}

template <typename Event>
void CTableState::Broadcast(int forSeat, bool withReferee, Event event) {
    // The referee is skipped only when withReferee is false, which BroadcastHandBegin uses.
    if (withReferee) event(static_cast<CTableListener&>(referee), true);
    event(static_cast<CTableListener&>(observer), true);
    if (wall) event(static_cast<CTableListener&>(*wall), true);
    for (int seat = 0; seat < 4; ++seat) {
        // With forSeat -1 every listener gets mine = true; otherwise only the named seat's
        // listeners do, and the table-wide ones always do.
        const bool mine = forSeat < 0 || forSeat == seat;
        event(static_cast<CTableListener&>(discards[seat]), mine);
        event(static_cast<CTableListener&>(stats[seat]), mine);
        event(static_cast<CTableListener&>(melds[seat]), mine);
        if (controllers[seat]) event(static_cast<CTableListener&>(*controllers[seat]), mine);
    }
}

void CTableState::Log(int kind, int seat, int value1, int value2) {
    // Nothing is logged unless mode is -1.
    if (mode == -1) eventLog.Append({kind, seat, value1, value2});
}

void CTableState::BroadcastGameStart() {
    TableStatusText().clear();
    Broadcast(-1, true, [](CTableListener& l, bool) { l.OnGameStart(); });
}

void CTableState::BroadcastReserved() {
    Broadcast(-1, true, [](CTableListener& l, bool) { l.OnReserved(); });
}

void CTableState::BroadcastDealerUpdate() {
    Broadcast(-1, true, [](CTableListener& l, bool) { l.OnDealerUpdate(); });
}

void CTableState::BroadcastHandBegin() {
    TableStatusText().clear();
    Broadcast(-1, false, [](CTableListener& l, bool) { l.OnHandBegin(); });
}

void CTableState::BroadcastHandVoid() {
    TableStatusText().clear();
    Broadcast(-1, true, [](CTableListener& l, bool) { l.OnHandVoid(); });
}

void CTableState::BroadcastExhaustiveDraw() {
    TableStatusText().clear();
    Broadcast(-1, true, [](CTableListener& l, bool) { l.OnExhaustiveDraw(); });
}

void CTableState::BroadcastWin(const std::vector<int>& winners, bool nagashi) {
    TableStatusText().clear();
    Broadcast(-1, true, [&](CTableListener& l, bool) { l.OnWin(winners, nagashi); });
}

void CTableState::BroadcastGameEnd() {
    TableStatusText().clear();
    Broadcast(-1, true, [](CTableListener& l, bool) { l.OnGameEnd(); });
}

void CTableState::BroadcastRoundStart() {
    TableStatusText().clear();
    Broadcast(-1, true, [](CTableListener& l, bool) { l.OnRoundStart(); });
}

void CTableState::BroadcastDealCount(int seat, int count) {
    Broadcast(seat, true, [&](CTableListener& l, bool mine) { l.OnDealCount(seat, mine, count); });
}

void CTableState::BroadcastDeal(int seat, const std::vector<Tile>& tiles) {
    Broadcast(seat, true, [&](CTableListener& l, bool mine) { l.OnDeal(seat, mine, tiles); });
}

void CTableState::BroadcastDraw(int seat, Tile tile) {
    // The log kind depends on referee.rinshan as it stands when the draw is broadcast.
    Log(referee.rinshan ? 4 : 3, seat, tile, 255);
    Broadcast(seat, true, [&](CTableListener& l, bool mine) { l.OnDraw(seat, mine, tile); });
}

void CTableState::BroadcastDiscard(int seat, int spare, Tile tile) {
    Log(2, seat, tile, 255);
    Broadcast(seat, true,
              [&](CTableListener& l, bool mine) { l.OnDiscard(seat, mine, spare, tile); });
}

void CTableState::BroadcastPon(int seat, Tile called, int spare, const Tile* two) {
    Log(9, seat, two[0], two[1]);
    Broadcast(seat, true,
              [&](CTableListener& l, bool mine) { l.OnPon(seat, mine, called, spare, two); });
}

void CTableState::BroadcastChi(int seat, Tile called, int spare, const Tile* two) {
    Log(10, seat, two[0], two[1]);
    Broadcast(seat, true,
              [&](CTableListener& l, bool mine) { l.OnChi(seat, mine, called, spare, two); });
}

void CTableState::BroadcastClosedKan(int seat, int spare, const Tile* four) {
    // Kans are logged by kind, not by the exact tile.
    Log(0, seat, KindOf(four[0]), 255);
    Broadcast(seat, true,
              [&](CTableListener& l, bool mine) { l.OnClosedKan(seat, mine, spare, four); });
}

void CTableState::BroadcastAddedKan(int seat, int spare, Tile tile) {
    Log(1, seat, KindOf(tile), 255);
    Broadcast(seat, true,
              [&](CTableListener& l, bool mine) { l.OnAddedKan(seat, mine, spare, tile); });
}

void CTableState::BroadcastOpenKan(int seat, Tile called, int spare, const Tile* three) {
    Log(11, seat, 255, 255);
    Broadcast(seat, true,
              [&](CTableListener& l, bool mine) { l.OnOpenKan(seat, mine, called, spare, three); });
}

void CTableState::BroadcastReach(int seat) {
    Log(5, seat, 255, 255);
    Broadcast(seat, true, [&](CTableListener& l, bool mine) { l.OnReach(seat, mine); });
}

void CTableState::MoveHandTile(int seat, int from, int to) {
    // The seat wraps to 0..3; a seat without a controller is left alone.
    CComController* controller = controllers[seat & 3].get();
    if (controller == nullptr) return;
    std::vector<Tile>& hand = controller->hand;
    const int size = static_cast<int>(hand.size());
    // Both indices are masked to 0..255; an index past the hand, or from == to, changes nothing.
    // Example: in 14 tiles, moving 3 to 10 erases index 3, shifts later tiles left, then inserts
    // so the tile ends at index 10.
    from &= 0xFF;
    to &= 0xFF;
    if (from >= size || to >= size || from == to) return;
    const Tile tile = hand[from];
    hand.erase(hand.begin() + from);
    hand.insert(hand.begin() + to, tile);
}
