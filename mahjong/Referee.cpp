/*
 * Tracks one table's hand from the listener callbacks and settles wins and exhaustive draws into
 * each seat's handDelta. The deal, draw, discard, call and kan callbacks keep the situational
 * flags, the last tile, the open discarder and visibleKinds current. OnWin then passes this state
 * to hand evaluation through SettleWinner. Reach sticks join handSticks on draws and calls. A win
 * pays poolSticks plus handSticks to one winner, while a void hand or a draw carries them into
 * poolSticks. All state lives in the referee's fields and the shared CTableState it points to.
 */
#include "mahjong/Referee.h"

#include <ctime>
#include <span>

#include "mahjong/ComController.h"
#include "mahjong/HandEvaluation.h"
#include "mahjong/Scoring.h"
#include "mahjong/Shanten.h"
#include "mahjong/TableState.h"
#include "mahjong/Wait.h"

void CReferee::OnGameStart() {
    dealer = 0;
    haitei = houtei = rinshan = chankan = false;
    firstTurn = tsumo = true;
    roundWind = 255;
    honba = handNumber = roundIndex = poolSticks = handSticks = currentSeat = discarder = 0;
    lastTileDrawn = false;
    dice[0] = dice[1] = 1;
    lastTile = kNoTile;
    startTime = static_cast<int64_t>(std::time(nullptr));
}

void CReferee::OnDealerUpdate() {
    // Reads the dealer through seatOrder[0]'s seatAt table at position handNumber, while
    // OnRoundStart indexes seatOrder directly.
    dealer = table->stats[seatOrder[0] & 3].seatAt[handNumber & 3];
}

void CReferee::OnHandBegin() {
    dealerContinues = false;
}

void CReferee::OnHandVoid() {
    dealerContinues = false;
    for (auto& stats : table->stats) {
        stats.handDelta = 0;
    }
    // A void hand keeps this hand's reach sticks for a later winner.
    poolSticks += handSticks;
    handSticks = 0;
}

void CReferee::OnRoundStart() {
    dealer = seatOrder[handNumber & 3];
    roundWind = KIND_EAST + roundIndex;
    currentSeat = dealer;
    discarder = dealer;
    tsumo = firstTurn = true;
    haitei = houtei = rinshan = chankan = lastTileDrawn = false;
    lastTile = kNoTile;
    // 255 marks that no wind has been seen yet, and fourWindsCount at 0 restarts the count of
    // matching wind discards.
    fourWindsKind = 255;
    passedKind = 255;
    handSticks = 0;
    fourWindsCount = 0;
    visibleKinds.reset();
}

void CReferee::OnDeal(int, bool, const std::vector<Tile>&) {
    visibleKinds.reset();
    const CWallState* wall = table->wall.get();
    // Only the first dora indicator is shown at the deal, and only when IsDealtKind accepts its
    // kind.
    if (wall != nullptr && !wall->doraIndicators.empty() &&
        IsDealtKind(KindOf(wall->doraIndicators[0]))) {
        visibleKinds.set(KindOf(wall->doraIndicators[0]));
    }
    passedKind = 255;
}

int CReferee::PendingReachSticks() const {
    int count = 0;
    for (const auto& log : table->melds) {
        count += log.reachStickPending ? 1 : 0;
    }
    return count;
}

void CReferee::OnDraw(int seat, bool, Tile tile) {
    lastTile = tile;
    tsumo = true;
    chankan = false;
    currentSeat = seat;
    discarder = seat;
    if (seat == dealer) firstTurn = false;
    const int live = table->observer.liveTiles;
    // live == 1 means this draw takes the last live tile. A replacement draw after a kan is not
    // haitei, but it still sets lastTileDrawn, so the next discard counts as houtei.
    if (!rinshan && live == 1) haitei = true;
    if (live == 1) lastTileDrawn = true;
    // A discard that stays unclaimed until the next draw becomes visible only now; OnCall marks
    // claimed tiles instead.
    if (passedKind != 255) {
        visibleKinds.set(passedKind);
        passedKind = 255;
    }
    // PendingReachSticks counts every seat whose reachStickPending is set, each time it is called.
    handSticks += PendingReachSticks();
}

void CReferee::OnDiscard(int seat, bool, int, Tile tile) {
    lastTile = tile;
    passedKind = KindOf(tile);
    currentSeat = seat;
    discarder = seat;
    tsumo = chankan = haitei = rinshan = false;
    if (lastTileDrawn) houtei = true;
    lastTileDrawn = false;
    // While the count is not -1, each discard of the same wind adds one, so four east discards in
    // a row reach 4. Any other tile, a different wind, a call or a kan sets -1 and stops the
    // count.
    if (fourWindsCount >= 0) {
        if (IsWind(tile) && (fourWindsKind == 255 || fourWindsKind == KindOf(tile))) {
            ++fourWindsCount;
            fourWindsKind = KindOf(tile);
        } else {
            fourWindsCount = -1;
        }
    }
}

void CReferee::OnCall(Tile called) {
    firstTurn = chankan = haitei = rinshan = false;
    visibleKinds.set(KindOf(called));
    fourWindsCount = -1;
    handSticks += PendingReachSticks();
}

void CReferee::OnPon(int seat, bool, Tile called, int, const Tile*) {
    OnCall(called);
    // The caller acts next; the discarder stays recorded for the listeners that follow.
    currentSeat = seat;
}

void CReferee::OnChi(int seat, bool, Tile called, int, const Tile* two) {
    OnCall(called);
    visibleKinds.set(KindOf(two[0]));
    visibleKinds.set(KindOf(two[1]));
    currentSeat = seat;
}

void CReferee::OnKan() {
    firstTurn = false;
    chankan = rinshan = true;
    const CWallState* wall = table->wall.get();
    // The indicator revealed by this kan is at index kanCount + 1, checked against the size of the
    // indicator list.
    const size_t next = static_cast<size_t>(table->observer.kanCount) + 1;
    if (wall != nullptr && next < wall->doraIndicators.size() &&
        IsDealtKind(KindOf(wall->doraIndicators[next]))) {
        visibleKinds.set(KindOf(wall->doraIndicators[next]));
    }
    fourWindsCount = -1;
}

void CReferee::OnClosedKan(int seat, bool, int, const Tile* four) {
    lastTile = four[0];
    currentSeat = seat;
    discarder = seat;
    OnKan();
}

void CReferee::OnAddedKan(int seat, bool, int, Tile tile) {
    lastTile = tile;
    currentSeat = seat;
    discarder = seat;
    OnKan();
}

void CReferee::OnOpenKan(int seat, bool, Tile called, int, const Tile*) {
    OnKan();
    // A quad made from a discard cannot be robbed.
    chankan = false;
    visibleKinds.set(KindOf(called));
    handSticks += PendingReachSticks();
    currentSeat = seat;
}

std::vector<int> CReferee::WinnersInTurnOrder(const std::vector<int>& winners) const {
    std::vector<int> ordered;
    for (int step = 0; step < 4; ++step) {
        // Example: discarder 2 with winners {0, 3} gives 3 then 0. A seat listed twice appears
        // once, and values outside 0..3 are dropped.
        const int seat = (discarder + step) % 4;
        for (int winner : winners) {
            if (winner == seat) {
                ordered.push_back(seat);
                break;
            }
        }
    }
    return ordered;
}

void CReferee::SettleWinner(int w, bool nagashi, bool takesSticks) {
    CComController* controller = table->controllers[w].get();
    if (controller == nullptr) return;
    CSeatMeldLog& log = table->melds[w];
    CHandResult& result = controller->result;
    std::span<const Tile> dora;
    std::span<const Tile> ura;
    if (const CWallState* wall = table->wall.get()) {
        dora = ShownIndicators(wall->doraIndicators, table->observer.kanCount);
        ura = ShownIndicators(wall->uraIndicators, table->observer.kanCount);
    }
    const bool isDealer = w == dealer;
    // Nagashi mangan is a draw-time payment by the other three, like a self-draw.
    const bool selfDraw = nagashi || tsumo;
    if (nagashi) {
        // Nagashi rebuilds the result as a fixed 20 fu 5 han hand and keeps only the old yakuman
        // and reach flags.
        const uint8_t yakuman = result.i_ykm;
        const uint8_t reached = result.i_rch;
        result = CHandResult();
        result.head = 255;
        result.yaku = YakuBit(YAKU_NAGASHI_MANGAN);
        result.sp_type = SHAPE_NAGASHI_MANGAN;
        result.i_tsm = 1;
        result.i_oya = log.seatWind == KIND_EAST ? 1 : 0;
        result.machi = WAIT_UNDEFINED;
        result.fu = 20;
        result.han = 5;
        result.scalias = ScoreClass(20, 5, false);
        result.i_ykm = yakuman;
        result.i_rch = reached;
    } else {
        std::vector<Tile>& hand = controller->hand;
        // A hand of 3n+1 tiles lacks the winning tile, so lastTile is appended before evaluation.
        if (hand.size() % 3 == 1 && lastTile != kNoTile) {
            hand.push_back(lastTile);
        }
        Tile winTile = lastTile;
        if (winTile == kNoTile && !hand.empty()) winTile = hand.back();
        const std::vector<CMentsu> melds(log.meldList.begin(), log.meldList.end());
        // The first-turn yaku of a ron (renhou) belongs only to a child that has not yet
        // discarded; tenhou and chiihou likewise need a seat without discards.
        const bool noDiscardYet = table->discards[w].allDiscards.empty();
        const bool firstTurnWin = firstTurn && noDiscardYet && (tsumo || !isDealer);
        EvaluateHandWrapper(result, winTile, hand, melds, log.reach, log.ippatsu, tsumo, chankan,
                            rinshan, houtei, haitei, firstTurnWin, roundWind, log.seatWind, dora,
                            ura);
    }
    const int cls = result.scalias;
    const int honbaPart = takesSticks ? honba : 0;
    int gain = 0;
    auto pay = [&](int payer, int amount) {
        table->stats[payer & 3].handDelta -= amount;
        gain += amount;
    };
    const int paoSeat = log.pao ? log.paoSeat : -1;
    // On ron the discarder pays the full value plus 3 × honba. If a pao seat other than the
    // discarder exists, the value is split in half and the honba stays with the discarder. A pao
    // seat alone pays a self-draw at the ron value. Otherwise each other seat pays its share, at
    // the dealer rate when it or the winner is dealer: a child's mangan self-draw is 40 from the
    // dealer and 20 from each child.
    if (!selfDraw) {
        const int full = PointsForScoreId(cls, false, isDealer);
        if (paoSeat >= 0 && paoSeat != discarder) {
            pay(paoSeat, full / 2);
            pay(discarder, 3 * honbaPart + full / 2);
        } else {
            pay(discarder, 3 * honbaPart + full);
        }
    } else if (paoSeat >= 0 && !nagashi) {
        pay(paoSeat, 3 * honbaPart + PointsForScoreId(cls, false, isDealer));
    } else {
        for (int i = 0; i < 4; ++i) {
            if (i != w) pay(i, honbaPart + PointsForScoreId(cls, true, i == dealer || isDealer));
        }
    }
    table->stats[w].handDelta += gain;
    CSeatStats& stats = table->stats[w];
    stats.AddValue("a_daten_total", gain);
    stats.AddValue("a_daten_num", 1);
    stats.AddValue(selfDraw ? "a_daten_tsumo_total" : "a_daten_ron_total", gain);
    stats.AddValue(selfDraw ? "a_daten_tsumo_num" : "a_daten_ron_num", 1);
    // Win statistics are split into reach, closed (i_mzn) and open hands.
    if (log.reach != 0) {
        stats.AddValue("a_daten_reach_total", gain);
        stats.AddValue("a_daten_reach_num", 1);
    } else if (result.i_mzn) {
        stats.AddValue("a_daten_dama_total", gain);
        stats.AddValue("a_daten_dama_num", 1);
    } else {
        stats.AddValue("a_daten_naki_total", gain);
        stats.AddValue("a_daten_naki_num", 1);
    }
    if (result.i_ykm) stats.yakumanPoints += gain;
    // Each stick is 10 units, that is 1000 points.
    if (takesSticks) stats.handDelta += 10 * (poolSticks + handSticks);
    if (isDealer) dealerContinues = true;
}

void CReferee::EndDealerOnLastHand() {
    // Applies only on the last hand of the last round, as set by rp_bk and rp_pl.
    if (!dealerContinues || roundIndex != table->rp_bk - 1 || handNumber != table->rp_pl - 1)
        return;
    auto total = [&](int seat) { return table->stats[seat].points + table->stats[seat].handDelta; };
    const int mine = total(dealer);
    bool onTop = true;
    bool afterDealer = false;
    for (int seat : seatOrder) {
        if (seat == dealer) {
            afterDealer = true;
            continue;
        }
        // Seats after the dealer in seatOrder may tie the dealer, but seats before must be
        // strictly lower. A tie with an earlier seat therefore keeps the dealer going.
        onTop = onTop && (afterDealer ? total(seat) <= mine : total(seat) < mine);
    }
    if (onTop) dealerContinues = false;
}

void CReferee::EndOnEmptySeat() {
    for (const auto& stats : table->stats) {
        if (stats.points + stats.handDelta <= 0) dealerContinues = false;
    }
}

void CReferee::OnWin(const std::vector<int>& winners, bool nagashi) {
    // A robbed kan is scored as a ron.
    if (chankan) tsumo = false;
    dealerContinues = false;
    for (auto& stats : table->stats) {
        stats.handDelta = 0;
    }
    // The sticks and the honba go to one winner: the first in turn from the discarder.
    const std::vector<int> ordered = WinnersInTurnOrder(winners);
    bool first = true;
    for (int w : ordered) {
        // A winner without a controller is skipped and does not use up the sticks.
        if (table->controllers[w] == nullptr) continue;
        SettleWinner(w, nagashi, first);
        first = false;
    }
    EndDealerOnLastHand();
    EndOnEmptySeat();
    poolSticks = 0;
    handSticks = 0;
}

bool CReferee::IsSeatTenpai(int seat) const {
    const CComController* controller = table->controllers[seat & 3].get();
    if (controller == nullptr) return false;
    // Mode -1 reads the controller's stored shanten numbers for the three shapes; other modes
    // compute shanten from the hand.
    if (table->mode == -1) {
        return controller->regularShanten < 1 || controller->sevenPairsShanten < 1 ||
               controller->orphansShanten < 1;
    }
    return CalcShanten(controller->hand) <= 0;
}

void CReferee::OnExhaustiveDraw() {
    bool ready[4];
    int n = 0;
    for (int seat = 0; seat < 4; ++seat) {
        ready[seat] = IsSeatTenpai(seat);
        n += ready[seat] ? 1 : 0;
    }
    // With 0 or 4 ready seats, plus and minus stay 0 and no one pays. With 1, 2 or 3 ready seats
    // the deltas are +30/-10, +15/-15 or +10/-30, which always sum to zero.
    dealerContinues = ready[dealer & 3];
    int plus = 0;
    int minus = 0;
    if (n == 1) {
        plus = 30;
        minus = -10;
    }
    if (n == 2) {
        plus = 15;
        minus = -15;
    }
    if (n == 3) {
        plus = 10;
        minus = -30;
    }
    for (int seat = 0; seat < 4; ++seat) {
        table->stats[seat].handDelta = ready[seat] ? plus : minus;
    }
    EndOnEmptySeat();
    poolSticks += handSticks;
    handSticks = 0;
}
