/*
 * Checks how point changes become stick movements. StickCounts splits an amount, counted in
 * hundreds of points, into 10000, 5000, 1000 and 100 sticks. BuildTransferPlan turns the per-seat
 * handDelta values of a CTableState into put, move and take steps, each keyed by an int.
 * PlanFixture gives each case a table with the seats in identity order and round stats started,
 * then writes the deltas and points.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "mahjong/PointTransfer.h"
#include "mahjong/TableState.h"

namespace {

struct StickCase {
    int amount;
    int ten, five, one, hundred;
};

// Sticks as a table hands them over: at most one 10000 unless the amount needs more, two
// 5000s before a second 10000, four 1000s at most (the fifth goes as ten 100s).
// clang-format off
const StickCase kSticks[] = {
    {50, 0, 1, 0, 0},  {11, 0, 0, 1, 1}, {10, 0, 0, 1, 0}, {100, 1, 0, 0, 0},
    {200, 1, 2, 0, 0}, {39, 0, 0, 3, 9}, {0, 0, 0, 0, 0},  {150, 1, 1, 0, 0},
};
// clang-format on

TEST(PointTransfer, StickCounts) {
    // Each row is checked for its exact sticks and for adding back up. For example, 200 gives one
    // 10000 and two 5000s (100 + 2*50), and 39 gives three 1000s and nine 100s.
    for (const StickCase& row : kSticks) {
        int ten, five, one, hundred;
        StickCounts(row.amount, ten, five, one, hundred);
        EXPECT_EQ(ten * 100 + five * 50 + one * 10 + hundred, row.amount) << row.amount;
        EXPECT_EQ(ten, row.ten) << row.amount;
        EXPECT_EQ(five, row.five) << row.amount;
        EXPECT_EQ(one, row.one) << row.amount;
        EXPECT_EQ(hundred, row.hundred) << row.amount;
    }
}

struct PlanFixture {
    CTableState table;
    // The points default of 250 is 25000 in the same hundreds unit. The deltas are written after
    // OnRoundStart has run.
    PlanFixture(std::array<int, 4> deltas, std::array<int, 4> points = {250, 250, 250, 250}) {
        for (int i = 0; i < 4; ++i) {
            table.referee.seatOrder[i] = i;
        }
        for (auto& stats : table.stats) stats.OnRoundStart();
        for (int i = 0; i < 4; ++i) {
            table.stats[i].handDelta = deltas[i];
            table.stats[i].points = points[i];
        }
    }
};

// Converts a step's sticks back to hundreds, using the same weights as StickCounts.
int StickTotal(const TransferStep& step) {
    return step.sticks10000 * 100 + step.sticks5000 * 50 + step.sticks1000 * 10 + step.sticks100;
}

// Seat 0 owes 39. It puts one 5000 stick (50) at key 100, and seat 1 gives back 11 (a 1000 and a
// 100) at key 101, so 50 - 11 = 39. The take by seat 0 comes at key 250, and the plan ends at key
// 300.
TEST(PointTransfer, A3900PaymentIsOne5000StickWith1100Change) {
    PlanFixture f({-39, 39, 0, 0});
    const TransferPlan plan = BuildTransferPlan(f.table, 0);
    std::vector<std::pair<int, TransferStep>> steps(plan.begin(), plan.end());
    ASSERT_EQ(steps.size(), 6u);
    EXPECT_EQ(steps[0].first, 100);
    EXPECT_EQ(steps[0].second.kind, TRANSFER_PUT);
    EXPECT_EQ(steps[0].second.sticks5000, 1);
    EXPECT_EQ(StickTotal(steps[0].second), 50);
    EXPECT_EQ(steps[1].first, 101);
    EXPECT_EQ(steps[1].second.seatA, 1);
    EXPECT_EQ(StickTotal(steps[1].second), 11);
    EXPECT_EQ(steps[4].first, 250);
    EXPECT_EQ(steps[4].second.kind, TRANSFER_TAKE);
    EXPECT_EQ(steps[4].second.seatB, 0);
    EXPECT_EQ(steps[5].first, 300);
}

// A debt that is exactly one 1000 stick gets a plan of three steps with no change.
TEST(PointTransfer, A1000PaymentNeedsNoChange) {
    PlanFixture f({0, 0, -10, 10});
    const TransferPlan plan = BuildTransferPlan(f.table, 0);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(plan.begin()->first, 104);
    EXPECT_EQ(plan.begin()->second.sticks1000, 1);
    EXPECT_EQ(plan.begin()->second.positionA, 1);
}

TEST(PointTransfer, NoDeltasNoPlan) {
    PlanFixture f({0, 0, 0, 0});
    EXPECT_TRUE(BuildTransferPlan(f.table, 2).empty());
}

// Seat 1 pays 30 as three moves of one 1000 stick each, one to each other seat. The MOVE steps
// name the payer as seatB.
TEST(PointTransfer, ThreeReadySeatsEachTake1000) {
    PlanFixture f({10, -30, 10, 10});
    const TransferPlan plan = BuildTransferPlan(f.table, 0);
    EXPECT_EQ(plan.size(), 9u);
    for (const auto& [key, step] : plan) {
        if (step.kind == TRANSFER_MOVE) {
            EXPECT_EQ(step.seatB, 1);
            EXPECT_EQ(step.sticks1000, 1);
        }
    }
}

// A payer holding 30 against a debt of 80 hands over exactly its 30.
TEST(PointTransfer, APayerShortOfPointsHandsOverWhatItHas) {
    PlanFixture f({-80, 80, 0, 0}, {30, 250, 250, 250});
    const TransferPlan plan = BuildTransferPlan(f.table, 0);
    ASSERT_EQ(plan.size(), 3u);
    EXPECT_EQ(StickTotal(plan.begin()->second), 30);
}

TEST(PointTransfer, DumpText) {
    TransferStep step;
    step.kind = TRANSFER_MOVE;
    step.seatA = 1;
    step.positionA = 3;
    step.seatB = 0;
    step.positionB = 1;
    step.sticks1000 = 2;
    std::ostringstream out;
    DumpTransferStep(out, step);
    // The dump prints the kind, both {seat,position} pairs, and the stick counts from 10000 down
    // to 100.
    EXPECT_EQ(out.str(), "MOVE {1,3} {0,1} (0) (0) (2) (0) ");
}

}  // namespace
