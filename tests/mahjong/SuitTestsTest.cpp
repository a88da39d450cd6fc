/*
 * Checks the library's suit predicates and call-flag builders against definitions built here.
 * SplitsIntoMelds tries every split, and Changed applies a one-kind change to a copy before
 * running a test. The other predicates are built from those two by removing, adding or pairing
 * tiles. The sampled test decodes base-5 indices into suits and compares every predicate,
 * including the per-kind added and removed variants, with its definition. The call-flag test
 * checks fixed rows of counts.
 */
#include "mahjong/SuitTests.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace {

using Suit = std::array<int, 9>;

// References written from the definitions: every split of the suit is tried.
bool SplitsIntoMelds(Suit& c, int k = 0)
{
    while (k < 9 && c[k] == 0) ++k;
    // No counts left means every tile went into a meld, so an empty suit counts as complete.
    if (k == 9) return true;
    bool ok = false;
    // The lowest held kind must start some meld, so trying a triplet and then a sequence there
    // covers every split; k is passed on because all kinds below it are zero.
    if (c[k] >= 3) {
        c[k] -= 3;
        ok = SplitsIntoMelds(c, k);
        // Restoring the counts before the sequence try lets it see the original suit and leaves
        // the caller's suit unchanged.
        c[k] += 3;
    }
    // k <= 6 keeps k + 2 inside the nine kinds. Example: counts 1,1,1 at kinds 0..2 skip the
    // triplet, the sequence empties the suit, and the call returns true.
    if (!ok && k <= 6 && c[k + 1] > 0 && c[k + 2] > 0) {
        --c[k], --c[k + 1], --c[k + 2];
        ok = SplitsIntoMelds(c, k);
        ++c[k], ++c[k + 1], ++c[k + 2];
    }
    return ok;
}

bool Changed(Suit c, int kind, int delta, bool (*test)(Suit&))
{
    c[kind] += delta;
    return c[kind] >= 0 && c[kind] <= 4 && test(c);
}

bool Complete(Suit& c) { return SplitsIntoMelds(c); }

bool CompleteButOne(Suit& c)
{
    // True when taking one tile of some kind leaves a complete suit.
    for (int k = 0; k < 9; ++k) if (Changed(c, k, -1, Complete)) return true;
    return false;
}

bool Waiting(Suit& c)
{
    // True when one added tile of some kind completes the suit.
    for (int k = 0; k < 9; ++k) if (Changed(c, k, 1, Complete)) return true;
    return false;
}

bool CompleteWithPair(Suit& c)
{
    for (int k = 0; k < 9; ++k) if (c[k] >= 2 && Changed(c, k, -2, Complete)) return true;
    return false;
}

// A bare pair (tiles == 2) counts as waiting with a pair; otherwise the rest after some pair must
// be waiting.
bool WaitingWithPair(Suit& c)
{
    int tiles = 0;
    for (int n : c) tiles += n;
    for (int k = 0; k < 9; ++k) {
        if (c[k] >= 2 && (tiles == 2 || Changed(c, k, -2, Waiting))) return true;
    }
    return false;
}

TEST(SuitTests, EveryTestMatchesItsDefinitionOnSampledSuits)
{
    // Every 53rd suit of at most 14 tiles, each count 0..4.
    int checked = 0;
    // 1953125 is 5^9, one index for each choice of nine counts in 0..4; stepping by 53 samples
    // them.
    for (int index = 0; index < 1953125; index += 53) {
        Suit c;
        int tiles = 0;
        for (int k = 0, x = index; k < 9; ++k, x /= 5) {
            c[k] = x % 5;
            tiles += c[k];
        }
        if (tiles > 14) continue;
        ++checked;
        const std::string where = "suit index " + std::to_string(index);
        ASSERT_EQ(CompleteButOne(c), IsSuitCompleteButOne(c.data())) << where;
        ASSERT_EQ(Waiting(c), IsSuitWaiting(c.data())) << where;
        ASSERT_EQ(CompleteWithPair(c), IsSuitCompleteWithPair(c.data(), tiles)) << where;
        ASSERT_EQ(WaitingWithPair(c), IsSuitWaitingWithPair(c.data(), tiles)) << where;
        bool pairUsed = false;
        // pairUsed goes in as false, which allows the pair, and comes out true only when the pair
        // was needed; a true input allows only a plain complete suit.
        const bool orPair = IsSuitCompleteOrPair(c.data(), pairUsed);
        ASSERT_EQ(Complete(c) || CompleteWithPair(c), orPair) << where;
        ASSERT_EQ(!Complete(c) && CompleteWithPair(c), pairUsed) << where;
        bool alreadyUsed = true;
        ASSERT_EQ(Complete(c), IsSuitCompleteOrPair(c.data(), alreadyUsed)) << where;
        // Changed rejects counts below 0 or above 4, so the library must also answer false when
        // removing from an empty kind or adding to a full one.
        for (int k = 0; k < 9; ++k) {
            ASSERT_EQ(Changed(c, k, 1, Complete), IsSuitCompleteWithAdded(c.data(), k)) << where << " kind " << k;
            ASSERT_EQ(Changed(c, k, -1, Complete), IsSuitCompleteWithRemoved(c.data(), k)) << where;
            ASSERT_EQ(Changed(c, k, -1, CompleteButOne), IsSuitCompleteButOneWithRemoved(c.data(), k)) << where;
            ASSERT_EQ(Changed(c, k, -1, Waiting), IsSuitWaitingWithRemoved(c.data(), k)) << where;
            ASSERT_EQ(Changed(c, k, 1, CompleteWithPair), IsSuitCompleteWithPairAdded(c.data(), k)) << where;
            ASSERT_EQ(Changed(c, k, -1, CompleteWithPair), IsSuitCompleteWithPairRemoved(c.data(), k)) << where;
            // The tile count passed is the one before the removal.
            ASSERT_EQ(Changed(c, k, -1, WaitingWithPair), IsSuitWaitingWithPairAndRemoved(c.data(), tiles, k))
                << where;
        }
    }
    EXPECT_GT(checked, 5000);
}

TEST(SuitTests, CallFlags)
{
    struct Row {
        const char* name;
        Suit counts;
        std::array<unsigned char, 9> flags;
    };
    const unsigned char L = CALL_CHI_LOW, M = CALL_CHI_MIDDLE, H = CALL_CHI_HIGH, P = CALL_PON, K = CALL_OPEN_KAN;
    // Each row gives the counts and the flags expected at each kind; in "edges", 1-2 and 8-9 give
    // a high call on the 3 and a low call on the 7.
    const Row rows[] = {
        // 2 and 3 held: 1 low, 4 high; 2 and 3 can take part of runs with each other only.
        {"twoAndThree", {0, 1, 1, 0, 0, 0, 0, 0, 0}, {L, 0, 0, H, 0, 0, 0, 0, 0}},
        {"gap", {0, 0, 0, 1, 0, 1, 0, 0, 0}, {0, 0, 0, 0, M, 0, 0, 0, 0}},
        {"pairAndTriplet", {2, 0, 0, 0, 0, 0, 0, 0, 3}, {P, 0, 0, 0, 0, 0, 0, 0, P | K}},
        {"fourReplacesAll", {0, 0, 0, 0, 4, 1, 0, 0, 0}, {0, 0, 0, L, 32, 0, H, 0, 0}},
        {"edges", {1, 1, 0, 0, 0, 0, 0, 1, 1}, {0, 0, H, 0, 0, 0, L, 0, 0}},
    };
    for (const Row& row : rows) {
        std::array<unsigned char, 9> flags {};
        SuitCallFlags(row.counts.data(), flags.data());
        EXPECT_EQ(row.flags, flags) << row.name;
    }
    // Honour counts of 1, 2, 3 and 4; kinds with no tiles expect 0.
    const int honours[7] = {1, 2, 3, 4, 0, 0, 2};
    unsigned char honourFlags[7];
    HonourCallFlags(honours, honourFlags);
    const unsigned char expected[7] = {0, P, P | K, 32, 0, 0, P};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(expected[k], honourFlags[k]) << "honour " << k;
    }
}

}  // namespace
