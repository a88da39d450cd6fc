#pragma once

#include <map>
#include <ostream>

class CTableState;

enum TransferKind : int {
    TRANSFER_NULL = 0,
    TRANSFER_PUT = 1,
    TRANSFER_MOVE = 2,
    TRANSFER_TAKE = 3,
};

// One movement of point sticks at the end of a hand, seats relative to a viewing seat.
struct TransferStep {
    int kind = TRANSFER_NULL;
    int seatA = -1;
    int positionA = -1;   // (the other party - A) mod 4
    int seatB = -1;
    int positionB = -1;
    int sticks10000 = 0;
    int sticks5000 = 0;
    int sticks1000 = 0;
    int sticks100 = 0;
    bool operator==(const TransferStep&) const = default;
};

// Stick movements in time order; equal keys keep their insertion order.
using TransferPlan = std::multimap<int, TransferStep>;

// Sticks that make an amount in units of 100: counts of 10000, 5000, 1000 and 100.
void StickCounts(int amount, int& ten, int& five, int& one, int& hundred);
// The plan that shows the seats' hand deltas changing hands, seen from viewingSeat.
TransferPlan BuildTransferPlan(const CTableState& table, int viewingSeat);
std::ostream& DumpTransferStep(std::ostream& out, const TransferStep& step);
