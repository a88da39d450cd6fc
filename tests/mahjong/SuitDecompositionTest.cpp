/*
 * Tests suit decomposition: the completeness check, the reading of a suit into sequences and
 * triplets, honour completeness, and the bounded KindList. Every suit of at most twelve tiles with
 * a tile count divisible by three is checked against ReferenceSuitComplete. Each complete suit
 * must then read into melds that use every tile once. Table rows fix the order in which
 * DecomposeSuit reports melds, including a suit it cannot finish.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "mahjong/SuitDecomposition.h"
#include "tests/mahjong/SuitReference.h"

namespace {

TEST(SuitComplete, AgreesWithExactSearchOnEverySuit) {
    // Every suit of at most four of a kind and at most twelve tiles.
    int c[9];
    int checked = 0;
    for (int code = 0; code < kSuitIndexCount; ++code) {
        const int total = SuitOfIndex(code, c);
        if (total > 12) continue;
        bool expected = total % 3 == 0 && ReferenceSuitComplete(c);
        // Only tile counts divisible by three are compared and counted; other suits are skipped.
        if (total % 3 != 0) continue;
        ASSERT_EQ(expected, IsSuitComplete(c)) << code;
        // A complete suit reads into melds that use every tile.
        if (expected) {
            KindList sequences, triplets;
            // Base 9 shifts every reported kind by 9, so the tally subtracts 9 to get back to suit
            // positions. A sequence at kind k uses k, k+1 and k+2.
            DecomposeSuit(c, 9, sequences, triplets);
            ASSERT_EQ(total / 3, sequences.count + triplets.count) << code;
            int used[9] = {};
            for (int i = 0; i < sequences.count; ++i) {
                for (int d = 0; d < 3; ++d) ++used[sequences.kinds[i] - 9 + d];
            }
            for (int i = 0; i < triplets.count; ++i) used[triplets.kinds[i] - 9] += 3;
            for (int i = 0; i < 9; ++i) ASSERT_EQ(c[i], used[i]) << code;
        }
        ++checked;
    }
    EXPECT_GT(checked, 50000);
}

struct SuitCase {
    const char* name;
    std::vector<int> counts;
    std::vector<int> sequences;
    std::vector<int> triplets;
};

void PrintTo(const SuitCase& c, std::ostream* os) {
    *os << c.name;
}

class SuitReadings : public testing::TestWithParam<SuitCase> {};

TEST_P(SuitReadings, TakeTripletsAtTheEndsFirst) {
    const SuitCase& c = GetParam();
    KindList sequences, triplets;
    // A seven-count row is read as the honours at base 27; nine-count rows use base 0.
    DecomposeSuit(c.counts.data(), static_cast<int>(c.counts.size()) == 7 ? 27 : 0, sequences,
                  triplets);
    EXPECT_EQ(c.sequences, std::vector<int>(sequences.kinds, sequences.kinds + sequences.count));
    EXPECT_EQ(c.triplets, std::vector<int>(triplets.kinds, triplets.kinds + triplets.count));
}

// clang-format off
const SuitCase kSuitCases[] = {
    {"ThreeTripletsInARow", {3, 3, 3, 0, 0, 0, 0, 0, 0}, {}, {0, 2, 1}},
    {"TwoIdenticalSequences", {2, 2, 2, 0, 0, 0, 0, 0, 0}, {0, 0}, {}},
    {"FourOnesBecomeTripletAndSequence", {4, 1, 1, 0, 0, 0, 0, 0, 0}, {0}, {0}},
    {"SequencesFromBothEnds", {1, 1, 1, 3, 1, 1, 1, 0, 0}, {0, 4}, {3}},
    {"StuckSuitKeepsWhatItRead", {1, 1, 1, 2, 1, 0, 0, 0, 0}, {0}, {}},
    {"Honours", {3, 2, 0, 3, 0, 1, 3}, {}, {27, 30, 33}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Rows, SuitReadings, testing::ValuesIn(kSuitCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HonourComplete, OnlyZeroOrThree) {
    const int complete[7] = {3, 0, 3, 0, 0, 3, 0};
    const int pair[7] = {3, 2, 0, 0, 0, 0, 0};
    const int four[7] = {4, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(IsHonourComplete(complete));
    EXPECT_FALSE(IsHonourComplete(pair));
    EXPECT_FALSE(IsHonourComplete(four));
}

// Push reports false once count reaches kCapacity and leaves count unchanged. RemoveOne takes out
// a single matching entry and returns false when none is left.
TEST(KindListOps, PushStopsAtCapacity) {
    KindList list;
    for (int i = 0; i < KindList::kCapacity; ++i) EXPECT_TRUE(list.Push(i));
    EXPECT_FALSE(list.Push(99));
    EXPECT_EQ(KindList::kCapacity, list.count);
    EXPECT_TRUE(list.RemoveOne(3));
    EXPECT_FALSE(list.Contains(3));
    EXPECT_FALSE(list.RemoveOne(3));
    EXPECT_EQ(KindList::kCapacity - 1, list.count);
}

}  // namespace
