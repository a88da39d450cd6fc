/*
 * Turns the seats' hand deltas into a time-ordered plan of stick movements, seen from one viewing
 * seat. BuildTransferPlan reads each seat through the viewer's seatAt, so every seat in a step is
 * a position relative to the viewer. It picks a pattern by how many seats gain. Put, Move and Take
 * build the steps, and StickCounts breaks each amount into sticks. Keys order the plan: puts stay
 * below 200, moves are at 200, change takes at 250 and final takes at 300.
 */
#include "mahjong/PointTransfer.h"

#include "mahjong/TableState.h"

namespace {

// Position of other counted from self, kept in 0..3 when the difference is negative: other 1, self
// 3 gives (-2 % 4 + 4) % 4 = 2.
int Around(int other, int self) { return ((other - self) % 4 + 4) % 4; }

TransferStep Put(int payer, int receiver, int amount)
{
    TransferStep step;
    step.kind = TRANSFER_PUT;
    step.seatA = payer;
    step.positionA = Around(receiver, payer);
    StickCounts(amount, step.sticks10000, step.sticks5000, step.sticks1000, step.sticks100);
    return step;
}

TransferStep Move(int receiver, int giver, int amount)
{
    TransferStep step;
    step.kind = TRANSFER_MOVE;
    step.seatA = receiver;
    step.positionA = Around(giver, receiver);
    step.seatB = giver;
    step.positionB = Around(receiver, giver);
    StickCounts(amount, step.sticks10000, step.sticks5000, step.sticks1000, step.sticks100);
    return step;
}

TransferStep Take(int taker, int giver)
{
    TransferStep step;
    step.kind = TRANSFER_TAKE;
    step.seatB = taker;
    step.positionB = Around(giver, taker);
    return step;
}

}  // namespace

// Amount is in units of 100. The code first splits it by place value, then breaks large sticks
// into smaller ones. For 250 it starts at 2 tens and 1 five, trades a ten for two fives, then a
// five for five ones, then a one for ten hundreds. It ends at 1, 2, 4 and 10, which is still
// 25000.
void StickCounts(int a, int& ten, int& five, int& one, int& hundred)
{
    hundred = a % 10;
    one = (a / 10) % 5;
    five = (a / 50) % 2;
    ten = a / 100;
    if (ten > 1) {
        five += 2 * (a / 200);
        ten -= a / 200;
    }
    if (five > 2) {
        const int w = (five - 1) / 2;
        five -= w;
        one += 5 * w;
    }
    if (one > 4) {
        one -= 1;
        hundred += 10;
    }
}

TransferPlan BuildTransferPlan(const CTableState& table, int viewingSeat)
{
    TransferPlan plan;
    const CSeatStats& viewer = table.stats[viewingSeat & 3];
    int delta[4];
    int points[4];
    int payers = 0;
    int receivers = 0;
    for (int i = 0; i < 4; ++i) {
        // delta and points are indexed by position relative to the viewer, not by seat number.
        const CSeatStats& stats = table.stats[viewer.seatAt[i] & 3];
        delta[i] = stats.handDelta;
        points[i] = stats.points;
        payers += delta[i] < 0 ? 1 : 0;
        receivers += delta[i] > 0 ? 1 : 0;
    }
    if (payers == 0 && receivers == 0) return plan;
    if (receivers == 3) {
        int p = 0;
        while (delta[p] >= 0) ++p;
        for (int r = 0; r < 4; ++r) {
            if (r == p) continue;
            plan.emplace(100 + r, Put(p, r, 10));
            plan.emplace(200, Move(r, p, 10));
            plan.emplace(300, Take(r, p));
        }
        return plan;
    }
    if (receivers == 2) {
        // Pairs each payer with one receiver: 0–1 and 2–3 when positions 0 and 1 differ in sign,
        // otherwise 0–3 and 1–2.
        const bool opposite = (delta[0] < 0) != (delta[1] < 0);
        const int pairs[2][2] = {{0, opposite ? 1 : 3}, {opposite ? 2 : 1, opposite ? 3 : 2}};
        for (int k = 0; k < 2; ++k) {
            int payer = pairs[k][0];
            int receiver = pairs[k][1];
            if (delta[receiver] < 0) std::swap(payer, receiver);
            plan.emplace(k == 0 ? 100 : 110, Put(payer, receiver, 15));
            plan.emplace(200, Move(receiver, payer, 15));
            plan.emplace(300, Take(receiver, payer));
        }
        return plan;
    }
    int r = 0;
    while (r < 4 && delta[r] <= 0) ++r;
    if (r == 4) return plan;
    for (int p = 0; p < 4; ++p) {
        if (delta[p] >= 0) continue;
        int v = -delta[p];
        // Rounds the payment up to convenient sticks and gives change back: 39 becomes 40, then
        // 50, so change is 11.
        if (v % 10 > 5) v = (v / 10 + 1) * 10;
        if ((v / 10) % 5 > 2) v = (v / 50 + 1) * 50;
        const int change = v + delta[p];
        // A payer whose points cannot cover its delta hands over all its points, with no change.
        if (points[p] + delta[p] < 0) {
            plan.emplace(100 + 2 * p, Put(p, r, points[p]));
            plan.emplace(200, Move(r, p, points[p]));
            plan.emplace(300, Take(r, p));
            continue;
        }
        plan.emplace(100 + 2 * p, Put(p, r, v));
        if (change != 0) {
            plan.emplace(101 + 2 * p, Put(r, p, change));
            plan.emplace(200, Move(p, r, change));
            plan.emplace(250, Take(p, r));
        }
        plan.emplace(200, Move(r, p, v));
        plan.emplace(300, Take(r, p));
    }
    return plan;
}

std::ostream& DumpTransferStep(std::ostream& out, const TransferStep& step)
{
    static const char* const kNames[4] = {"NULL ", "PUT ", "MOVE ", "TAKE "};
    if (step.kind >= 0 && step.kind < 4) {
        out << kNames[step.kind];
    } else {
        out << "\x82\x98";  // the full-width x
    }
    out << "{" << step.seatA << "," << step.positionA << "} ";
    out << "{" << step.seatB << "," << step.positionB << "} ";
    out << "(" << step.sticks10000 << ") (" << step.sticks5000 << ") (" << step.sticks1000 << ") ("
        << step.sticks100 << ") ";
    return out;
}
