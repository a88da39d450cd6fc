/*
 * Follows one seat's hand through table events: the concealed tile count, the melds taken, reach
 * and ippatsu, the furiten kind sets and responsibility (pao) for a big hand. Events of every seat
 * arrive here. Those with mine false only clear shared flags or record another seat's tile for the
 * furiten check. The seat wind reads table->stats[seat].orderIndex, which CSeatStats::OnRoundStart
 * sets, so it is right only if that listener has already run for the round.
 */
#include "mahjong/SeatMeldLog.h"

#include "mahjong/ComController.h"
#include "mahjong/TableState.h"

void CSeatMeldLog::OnGameStart() {
    mode = 0;
}

void CSeatMeldLog::OnRoundStart() {
    handCount = 0;
    meldList.clear();
    noCall = true;
    reach = 0;
    reachDiscardIndex = 99;
    reachStickPending = false;
    drewInIppatsu = false;
    reachThisTurn = false;
    ippatsu = false;
    pao = false;
    tempFuritenKinds.reset();
    ownDiscardKinds.reset();
    pendingKind = 255;
    paoSeat = -1;
    trailing[0] = 0;
    trailing[1] = -1;
    trailing[2] = -1;
    const int order = table->stats[seat].orderIndex;
    // The double modulo keeps the offset in 0..3 when order is below handNumber: order 1 in hand 2
    // gives (-1 % 4 + 4) % 4 = 3, so KIND_EAST + 3. Offset 0 marks the dealer.
    seatWind = KIND_EAST + ((order - table->referee.handNumber) % 4 + 4) % 4;
    isDealer = seatWind == KIND_EAST;
}

void CSeatMeldLog::OnDealCount(int, bool mine, int count) {
    if (!mine) return;
    reach = 0;
    handCount = count;
    reachStickPending = false;
}

void CSeatMeldLog::OnDeal(int seatArg, bool mine, const std::vector<Tile>& tiles) {
    OnDealCount(seatArg, mine, static_cast<int>(tiles.size()));
}

void CSeatMeldLog::OnDraw(int, bool mine, Tile) {
    // Any draw ends the pending reach stick; CSeatStats reads this flag on other seats' draws and
    // calls.
    reachStickPending = false;
    if (!mine) return;
    ++handCount;
    if (ippatsu) drewInIppatsu = true;
}

void CSeatMeldLog::OnDiscard(int, bool mine, int, Tile tile) {
    CComController* controller = table->controllers[seat].get();
    // Another seat's discard or added-kan tile is judged at the next discard event, after no win
    // was taken on it. In reach it joins ownDiscardKinds, otherwise the temporary set. If it was
    // one of the winning tiles, the matching furiten flag is raised.
    if (pendingKind != 255) {
        if (reach != 0) {
            ownDiscardKinds.set(pendingKind);
        } else {
            tempFuritenKinds.set(pendingKind);
        }
        if (controller != nullptr && controller->player.winningTiles.test(pendingKind)) {
            (reach != 0 ? controller->reachFuriten : controller->tempFuriten) = true;
        }
        pendingKind = 255;
    }
    if (!mine) {
        pendingKind = KindOf(tile);
        return;
    }
    --handCount;
    // Ippatsu ends on the first own discard after a draw made during ippatsu; the discard right
    // after a reach starts it.
    if (drewInIppatsu) ippatsu = false;
    if (reachThisTurn) ippatsu = true;
    drewInIppatsu = false;
    reachThisTurn = false;
    ownDiscardKinds.set(KindOf(tile));
    // An own discard lifts temporary furiten.
    tempFuritenKinds.reset();
    if (controller != nullptr) controller->tempFuriten = false;
}

int CSeatMeldLog::DiscarderPosition() const {
    return table->stats[seat].relPos[table->referee.discarder & 3];
}

void CSeatMeldLog::CheckResponsibility(Tile called) {
    // OnPon logs the meld first, so the count already includes it. The discarder becomes
    // responsible when the called honour completes the fourth wind or third dragon set, counting
    // triplets and quads alike.
    if (meldList.size() < 3 || !IsHonour(called)) return;
    int winds = 0;
    int dragons = 0;
    for (const CMentsu& meld : meldList) {
        if (meld.typ == SHUNTSU) continue;
        if (IsWind(meld.min)) ++winds;
        if (IsDragon(meld.min)) ++dragons;
    }
    if ((IsWind(called) && winds == 4) || (IsDragon(called) && dragons == 3)) {
        pao = true;
        paoSeat = table->referee.discarder;
    }
}

// A pon is logged as a chi is, then may make the discarder responsible.
void CSeatMeldLog::OnPon(int seatArg, bool mine, Tile called, int spare, const Tile* two) {
    OnChi(seatArg, mine, called, spare, two);
    if (mine) CheckResponsibility(called);
}

void CSeatMeldLog::OnChi(int, bool mine, Tile called, int, const Tile* two) {
    reachStickPending = false;
    ippatsu = false;
    if (!mine) return;
    noCall = false;
    handCount -= 2;
    meldList.emplace_back(called, two[0], two[1], DiscarderPosition());
}

void CSeatMeldLog::OnClosedKan(int, bool mine, int, const Tile* four) {
    ippatsu = false;
    if (!mine) return;
    handCount -= 4;
    meldList.emplace_back(four[0], four[1], four[2], four[3], MELD_FROM_OWN);
}

void CSeatMeldLog::OnAddedKan(int, bool mine, int, Tile tile) {
    ippatsu = false;
    if (!mine) {
        pendingKind = KindOf(tile);
        return;
    }
    noCall = false;
    --handCount;
    // Only a triplet of the tile's kind takes the fourth tile; a sequence starting at the
    // same kind must stay as it is.
    for (CMentsu& meld : meldList) {
        if (meld.typ == KOUTSU && meld.min == KindOf(tile)) {
            meld.MakeKan(tile);
            break;
        }
    }
}

void CSeatMeldLog::OnOpenKan(int, bool mine, Tile called, int, const Tile* three) {
    reachStickPending = false;
    ippatsu = false;
    if (!mine) return;
    noCall = false;
    handCount -= 3;
    meldList.emplace_back(called, three[0], three[1], three[2], DiscarderPosition());
    // Four quads with the last one called from a discard make that discarder responsible.
    if (meldList.size() == 4) {
        bool allKans = true;
        for (const CMentsu& meld : meldList) {
            allKans = allKans && meld.typ == KANTSU;
        }
        if (allKans) {
            pao = true;
            paoSeat = table->referee.discarder;
        }
    }
}

void CSeatMeldLog::OnReach(int, bool mine) {
    if (!mine) return;
    reach = table->referee.firstTurn ? 2 : 1;
    // The number of discards so far, which is the index in allDiscards that the next own discard
    // (the reach discard) receives.
    reachDiscardIndex = static_cast<int>(table->discards[seat].allDiscards.size());
    reachThisTurn = true;
    reachStickPending = true;
    pendingKind = 255;
}
