/*
 * Plays whole games between four computer seats over a shared table state. PlayGame calls
 * StartGame once, then alternates PlayHand and FinishHand until the game ends, the hand limit is
 * reached or a hand cannot start, and finally ranks the seats. PlayHand runs turn by turn through
 * draws, own kans, discards and calls. It reads each seat's controller for its allowed actions,
 * hand and counts, and changes the table only through its Broadcast calls. FinishHand adds the
 * hand's point deltas to the totals and moves the counter sticks, hand number and round on.
 */
#include "mahjong/CpuTablePlay.h"

#include <algorithm>
#include <array>
#include <vector>

#include "mahjong/Shanten.h"
#include "mahjong/TableState.h"

namespace {

// Whether a pon of the kind gives the seat a yaku.
bool IsValueKind(const CTableState& table, int seat, int kind) {
    return IsDragon(kind) || kind == table.melds[seat].seatWind || kind == table.referee.roundWind;
}

// Whether the seat's meld log shows a declared meld other than a sequence of a value kind;
// PlayHand lets a seat chi only when it has one.
bool HasValuePon(const CTableState& table, int seat) {
    for (const CMentsu& meld : table.melds[seat].meldList) {
        if (meld.typ != SHUNTSU && IsValueKind(table, seat, meld.min)) return true;
    }
    return false;
}

// Takes the first tiles of the kinds from a hand copy; false when one is missing.
bool TakeKinds(std::vector<Tile> hand, const std::vector<int>& kinds, std::vector<Tile>& taken) {
    taken.clear();
    for (int kind : kinds) {
        const auto found =
            std::find_if(hand.begin(), hand.end(), [&](Tile t) { return KindOf(t) == kind; });
        if (found == hand.end()) return false;
        taken.push_back(*found);
        // The hand is a by-value copy, so erasing here only stops one tile from being taken twice
        // in this call: asking for {k, k, k} from a hand holding two tiles of kind k fails on the
        // third, and taken then holds only the tiles found so far.
        hand.erase(found);
    }
    return true;
}

// A copy of hand with each listed tile removed once, matched by exact tile value rather than by
// kind; a tile that is not found is skipped.
std::vector<Tile> Without(const std::vector<Tile>& hand, const std::vector<Tile>& tiles) {
    std::vector<Tile> rest(hand);
    for (Tile tile : tiles) {
        const auto found = std::find(rest.begin(), rest.end(), tile);
        if (found != rest.end()) rest.erase(found);
    }
    return rest;
}

}  // namespace

// Only the seat order, dealer and hand number are set here; points, honba and round index keep
// whatever the table holds.
void CCpuTablePlay::StartGame() {
    CReferee& referee = m_table.referee;
    for (int i = 0; i < 4; ++i) referee.seatOrder[i] = i;
    referee.dealer = 0;
    referee.handNumber = 0;
    m_table.BroadcastRoundStart();
    m_table.BroadcastGameStart();
}

int CCpuTablePlay::PlayHand(CpuHandOutcome& outcome) {
    outcome = CpuHandOutcome();
    CWallState* wall = m_table.wall.get();
    // Both checks come before any broadcast or wall change, so a return of 1 leaves the table as
    // it was, with outcome at its defaults.
    if (wall == nullptr) return 1;
    for (const auto& controller : m_table.controllers) {
        if (controller == nullptr) return 1;
    }
    CReferee& referee = m_table.referee;
    m_table.BroadcastRoundStart();
    wall->Reset();
    referee.dice[0] = 1 + wall->RandomBelow(6);
    referee.dice[1] = 1 + wall->RandomBelow(6);
    m_table.observer.SetWallBreak(true);
    // The placer runs after the wall reset, dice and break and before Deal, so the layout it
    // writes is what the seats are dealt.
    if (m_placer) m_placer(*wall);
    std::array<std::vector<Tile>, 4> dealt;
    wall->Deal(dealt);
    m_table.BroadcastHandBegin();
    const int dealer = referee.dealer;
    for (int k = 0; k < 4; ++k) {
        m_table.BroadcastDeal(m_table.stats[dealer].seatAt[k], dealt[k]);
    }
    // Normal draws read the live wall from a fixed offset past the break, one tile further per
    // draw, wrapped by WrapWallIndex; replacement draws read rinshanTiles in order.
    const int breakIndex = m_table.observer.breakPosition.Index(0);
    int normalDraws = 0;
    int replacementDraws = 0;
    int seat = dealer;
    // The dealer's first turn plays from the dealt hand without a draw. needDraw turns true as
    // each turn starts, so a kan that continues on the same seat draws again; a call sets it for
    // the caller, true for a quad and false for a pon or chi.
    bool needDraw = false;
    std::vector<int> scores;
    std::vector<Tile> taken;
    std::vector<Tile> rest;
    // A win or an abortive draw ends the hand; each gives PlayHand's status.
    auto win = [&](const std::vector<int>& winners, bool nagashi) {
        m_table.BroadcastWin(winners, nagashi);
        outcome.end = nagashi ? HAND_END_NAGASHI : HAND_END_WIN;
        outcome.winners = static_cast<int>(winners.size());
        return 0;
    };
    auto voidHand = [&] {
        m_table.BroadcastHandVoid();
        outcome.end = HAND_END_VOID;
        return 0;
    };

    for (;;) {
        CComController& me = *m_table.controllers[seat];
        CSeatMeldLog& log = m_table.melds[seat];
        if (needDraw) {
            // Checked only before a draw, so a caller's discard after a pon or chi still happens
            // with the live wall empty.
            if (m_table.observer.liveTiles <= 0) break;
            Tile tile;
            // A replacement tile is used only while referee.rinshan is set and the dead-wall list
            // has an unused tile; otherwise the tile comes from the live wall.
            if (referee.rinshan && replacementDraws < static_cast<int>(wall->rinshanTiles.size())) {
                tile = wall->rinshanTiles[replacementDraws++];
            } else {
                tile = wall->wallTiles[WrapWallIndex(breakIndex + 53 + normalDraws++)];
            }
            m_table.BroadcastDraw(seat, tile);
            ++outcome.draws;
        }
        needDraw = true;
        // Tested before the abortive draw, kans and the discard, so a self-drawn win takes
        // precedence over all of them.
        if (me.actions & ACTION_TSUMO) return win({seat}, false);
        // Nine kinds of terminals and honours in the first go-around: the seat ends the hand
        // unless it holds enough of them to play for thirteen orphans.
        if ((me.actions & ACTION_NINE_KINDS) && OrphanKindsHeld(me.player.kindCounts.data()) < 11)
            return voidHand();
        // A kan when one is open and the dead wall still has a replacement tile.
        if ((me.actions & ACTION_KAN) && m_table.observer.kanCount < 4) {
            const TileCounts& counts = me.player.kindCounts;
            int fourKind = -1;
            // The scan keeps the highest kind held four times; in reach a kind counts only when
            // reachKanKinds allows it.
            for (int kind = 0; kind < kTileKindCount; ++kind) {
                if (counts[kind] == 4 && (log.reach == 0 || me.player.reachKanKinds.test(kind)))
                    fourKind = kind;
            }
            if (fourKind >= 0 &&
                TakeKinds(me.hand, {fourKind, fourKind, fourKind, fourKind}, taken)) {
                m_table.BroadcastClosedKan(seat, 0, taken.data());
                // The same seat continues with needDraw true, so the next pass draws its
                // replacement tile.
                continue;
            }
            if (log.reach == 0) {
                const int addKind = me.player.AddedKanKind();
                if (addKind >= 0 && TakeKinds(me.hand, {addKind}, taken)) {
                    const Tile added = taken[0];
                    m_table.BroadcastAddedKan(seat, 0, added);
                    // Another seat may rob the quad.
                    std::vector<int> robbers;
                    // Every other seat that waits on the kind and is not furiten robs the quad,
                    // and they all win together; when none does, the seat goes on to its
                    // replacement draw.
                    for (int step = 1; step < 4; ++step) {
                        const int other = (seat + step) % 4;
                        const CComController& c = *m_table.controllers[other];
                        if (c.player.winningTiles.test(addKind) && !c.Furiten())
                            robbers.push_back(other);
                    }
                    if (!robbers.empty()) return win(robbers, false);
                    continue;
                }
            }
        }
        // The discard: a seat in reach gives up its draw; otherwise the lowest score among
        // the tiles it may discard.
        Tile discard = kNoTile;
        bool declareReach = false;
        if (log.reach != 0) {
            discard = me.hand.back();
        } else {
            scores.clear();
            CComPlayer::ChooseDiscard(scores, me.hand);
            // A discard cannot bring a hand nearer to ready than it is with the tile, so the
            // discards are tried for a reach only when the whole hand is ready or complete.
            const bool mayReach = log.noCall && m_table.stats[seat].points >= 10 &&
                                  m_table.observer.liveTiles >= 4 && CalcShanten(me.hand) <= 0;
            // best is the lowest-scored allowed tile; bestReach is the lowest-scored allowed tile
            // whose removal leaves the hand ready. For example, if discarding index 5 (score 1)
            // leaves the hand one away but index 3 (score 2) leaves it ready, the seat declares
            // reach and discards index 3.
            int best = -1;
            int bestReach = -1;
            for (size_t i = 0; i < me.hand.size(); ++i) {
                const int kind = KindOf(me.hand[i]);
                if (me.noDiscardKinds.test(kind)) continue;
                if (best < 0 || scores[i] < scores[best]) best = static_cast<int>(i);
                if (mayReach && (bestReach < 0 || scores[i] < scores[bestReach])) {
                    rest.assign(me.hand.begin(), me.hand.end());
                    rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i));
                    if (CalcShanten(rest) == 0) bestReach = static_cast<int>(i);
                }
            }
            // When every tile's kind is barred, the last tile is discarded.
            if (best < 0) best = static_cast<int>(me.hand.size()) - 1;
            discard = me.hand[best];
            if (bestReach >= 0) {
                declareReach = true;
                discard = me.hand[bestReach];
            }
        }
        if (declareReach) m_table.BroadcastReach(seat);
        m_table.BroadcastDiscard(seat, 0, discard);

        std::vector<int> winners;
        for (int step = 1; step < 4; ++step) {
            const int other = (seat + step) % 4;
            if (m_table.controllers[other]->actions & ACTION_RON) winners.push_back(other);
        }
        if (!winners.empty()) return win(winners, false);
        // The same wind as every seat's first discard, or a fourth kan by more than one seat,
        // once the discard has passed.
        const bool fourWinds = referee.fourWindsCount == 4;
        const bool fourKans = m_table.observer.kanCount == 4 && m_table.observer.kansBySeveralSeats;
        // Tested after the ron check, so a ron on this discard still wins instead of voiding the
        // hand.
        if (fourWinds || fourKans) return voidHand();
        const int kind = KindOf(discard);
        int caller = -1;
        bool calledKan = false;
        // The first seat in turn order from the discarder that can call takes the tile; each seat
        // tries a kan before a pon, and both need a value kind for that seat.
        for (int step = 1; step < 4 && caller < 0; ++step) {
            const int other = (seat + step) % 4;
            const CComController& c = *m_table.controllers[other];
            if ((c.actions & ACTION_KAN) && IsValueKind(m_table, other, kind) &&
                m_table.observer.kanCount < 4 && TakeKinds(c.hand, {kind, kind, kind}, taken)) {
                m_table.BroadcastOpenKan(other, discard, 0, taken.data());
                caller = other;
                calledKan = true;
            } else if ((c.actions & ACTION_PON) && IsValueKind(m_table, other, kind) &&
                       TakeKinds(c.hand, {kind, kind}, taken)) {
                m_table.BroadcastPon(other, discard, 0, taken.data());
                caller = other;
            }
        }
        // A chi is tried only when nobody called a kan or pon, and only by the next seat.
        if (caller < 0) {
            const int next = (seat + 1) % 4;
            CComController& c = *m_table.controllers[next];
            if ((c.actions & ACTION_CHI) && HasValuePon(m_table, next)) {
                const int before = CalcShanten(c.hand);
                // For a kind k the runs start at k-2, k-1 and k and need {k-2, k-1}, {k-1, k+1}
                // and {k+1, k+2}; a run reaching into another suit, or any honour, is skipped.
                for (int low = kind - 2; low <= kind && caller < 0; ++low) {
                    if (low < 0 || SuitOf(low) != SuitOf(kind) || SuitOf(low + 2) != SuitOf(kind) ||
                        IsHonour(kind))
                        continue;
                    std::vector<int> need;
                    for (int k = low; k < low + 3; ++k) {
                        if (k != kind) need.push_back(k);
                    }
                    if (!TakeKinds(c.hand, need, taken)) continue;
                    // The chi is made only when the hand without the two taken tiles has a
                    // strictly lower shanten than before; the first such run wins.
                    if (CalcShanten(Without(c.hand, taken)) < before) {
                        m_table.BroadcastChi(next, discard, 0, taken.data());
                        caller = next;
                    }
                }
            }
        }
        if (caller >= 0) {
            // A called quad draws its replacement tile; a pon or chi discards at once.
            seat = caller;
            needDraw = calledKan;
            continue;
        }
        seat = (seat + 1) % 4;
    }

    // The live wall ran out: every seat with nagashiPossible and at least one discard wins by
    // nagashi together; otherwise the hand is an exhaustive draw.
    std::vector<int> nagashi;
    for (int s = 0; s < 4; ++s) {
        if (m_table.discards[s].nagashiPossible && !m_table.discards[s].allDiscards.empty())
            nagashi.push_back(s);
    }
    if (!nagashi.empty()) return win(nagashi, true);
    m_table.BroadcastExhaustiveDraw();
    outcome.end = HAND_END_EXHAUSTIVE;
    return 0;
}

bool CCpuTablePlay::FinishHand(const CpuHandOutcome& outcome) {
    CReferee& referee = m_table.referee;
    // Judged before the counters move: the hand just played was the last when roundIndex reached
    // rp_bk - 1 and handNumber reached rp_pl - 1.
    const bool lastHand =
        referee.roundIndex >= m_table.rp_bk - 1 && referee.handNumber >= m_table.rp_pl - 1;
    bool below = false;
    // Each delta is added and zeroed, so the deltas are applied once; below records whether any
    // seat ends under zero.
    for (auto& stats : m_table.stats) {
        stats.points += stats.handDelta;
        stats.handDelta = 0;
        below = below || stats.points < 0;
    }
    if (referee.dealerContinues || outcome.end == HAND_END_VOID) {
        ++referee.honba;
    } else {
        // Nagashi mangan ends the hand as a draw: the counter sticks stay and grow.
        referee.honba = outcome.end == HAND_END_WIN ? 0 : referee.honba + 1;
        // The hand number wraps into the next round: with rp_pl 4, hand 3 becomes hand 0 of
        // roundIndex + 1.
        if (++referee.handNumber >= m_table.rp_pl) {
            referee.handNumber = 0;
            ++referee.roundIndex;
        }
    }
    // The game ends when any seat is below zero, or when the last hand ended with no dealer
    // continuation and no abortive draw.
    return below || (lastHand && !referee.dealerContinues && outcome.end != HAND_END_VOID);
}

int CCpuTablePlay::PlayGame(int maxHands) {
    StartGame();
    int hands = 0;
    CpuHandOutcome outcome;
    // A failed PlayHand stops the game without counting that hand; with maxHands zero or less, no
    // hand is played but the seats are still ranked.
    while (hands < maxHands) {
        if (PlayHand(outcome) != 0) break;
        ++hands;
        if (FinishHand(outcome)) break;
    }
    // Placing by points; a tie goes to the seat earlier in the seat order.
    std::array<int, 4> order{};
    for (int i = 0; i < 4; ++i) order[i] = m_table.referee.seatOrder[i];
    // order starts in seat order and stable_sort keeps it among equal points; placing 0 goes to
    // the highest total.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return m_table.stats[a].points > m_table.stats[b].points;
    });
    for (int place = 0; place < 4; ++place) m_table.stats[order[place]].placing = place;
    m_table.BroadcastGameEnd();
    return hands;
}
