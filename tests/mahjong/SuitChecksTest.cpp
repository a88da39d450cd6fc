/*
 * Checks the suit-level mahjong tests against brute-force definitions built on
 * ReferenceSuitComplete. Each definition tries every one-tile or two-tile change to a nine-count
 * suit and asks whether the changed suit is complete. The sampled tests decode suits with
 * SuitOfIndex, skip any with more than 14 tiles, and compare each fast check, kind-set marker and
 * class function with its definition. Table-driven tests pin down call flags, honour handling,
 * greedy triplet marking, and the take/put shape steps that must undo each other exactly.
 */
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "mahjong/SuitChecks.h"
#include "tests/mahjong/SuitReference.h"

namespace {

using Suit = std::array<int, 9>;

// References written from the definitions: every split of the suit is tried.
bool Changed(Suit c, int kind, int delta, bool (*test)(Suit&)) {
    c[kind] += delta;
    return c[kind] >= 0 && c[kind] <= 4 && test(c);
}

bool Complete(Suit& c) {
    return ReferenceSuitComplete(c.data());
}

// True when removing one tile of some kind leaves a complete suit.
bool CompleteButOne(Suit& c) {
    for (int k = 0; k < 9; ++k)
        if (Changed(c, k, -1, Complete)) return true;
    return false;
}

// True when adding one tile of some kind makes the suit complete; kinds already holding four are
// skipped by the range check in Changed.
bool Waiting(Suit& c) {
    for (int k = 0; k < 9; ++k)
        if (Changed(c, k, 1, Complete)) return true;
    return false;
}

// The c[k] >= 2 guard only skips a removal that Changed would reject anyway; the result is whether
// taking a pair out of some kind leaves a complete suit.
bool CompleteWithPair(Suit& c) {
    for (int k = 0; k < 9; ++k)
        if (c[k] >= 2 && Changed(c, k, -2, Complete)) return true;
    return false;
}

// A suit that is exactly one pair (tiles == 2) counts as waiting with a pair at once. Otherwise,
// removing a pair must leave a suit that is one tile short of complete, so {2,1,1,0,...} passes by
// removing the pair and then adding a 1 or a 4.
bool WaitingWithPair(Suit& c) {
    int tiles = 0;
    for (int n : c) tiles += n;
    for (int k = 0; k < 9; ++k) {
        if (c[k] >= 2 && (tiles == 2 || Changed(c, k, -2, Waiting))) return true;
    }
    return false;
}

TEST(SuitChecks, EveryTestMatchesItsDefinitionOnSampledSuits) {
    // Every 53rd suit of at most 14 tiles, each count 0..4.
    int checked = 0;
    // Stepping by 53 samples the index space. The closing EXPECT_GT keeps the sample from
    // shrinking below 5000 kept suits.
    for (int index = 0; index < kSuitIndexCount; index += 53) {
        Suit c;
        const int tiles = SuitOfIndex(index, c.data());
        if (tiles > 14) continue;
        ++checked;
        const std::string where = "suit index " + std::to_string(index);
        ASSERT_EQ(CompleteButOne(c), IsSuitCompleteButOne(c.data())) << where;
        ASSERT_EQ(Waiting(c), IsSuitWaiting(c.data())) << where;
        ASSERT_EQ(CompleteWithPair(c), IsSuitCompleteWithPair(c.data(), tiles)) << where;
        ASSERT_EQ(WaitingWithPair(c), IsSuitWaitingWithPair(c.data(), tiles)) << where;
        bool pairUsed = false;
        // With pairUsed false on entry, a pair is still allowed. The output flag must come back
        // true only when the suit needs that pair, that is, when it is complete with a pair but
        // not complete without one.
        const bool orPair = IsSuitCompleteOrPair(c.data(), pairUsed);
        ASSERT_EQ(Complete(c) || CompleteWithPair(c), orPair) << where;
        ASSERT_EQ(!Complete(c) && CompleteWithPair(c), pairUsed) << where;
        // Passing true says the pair is already taken, so only a plain complete suit may pass.
        bool alreadyUsed = true;
        ASSERT_EQ(Complete(c), IsSuitCompleteOrPair(c.data(), alreadyUsed)) << where;
        // Each kind gets one-tile-added and one-tile-removed variants of every check. The tiles
        // argument is the count before the removal.
        for (int k = 0; k < 9; ++k) {
            ASSERT_EQ(Changed(c, k, 1, Complete), IsSuitCompleteWithAdded(c.data(), k))
                << where << " kind " << k;
            ASSERT_EQ(Changed(c, k, -1, Complete), IsSuitCompleteWithRemoved(c.data(), k)) << where;
            ASSERT_EQ(Changed(c, k, -1, CompleteButOne),
                      IsSuitCompleteButOneWithRemoved(c.data(), k))
                << where;
            ASSERT_EQ(Changed(c, k, -1, Waiting), IsSuitWaitingWithRemoved(c.data(), k)) << where;
            ASSERT_EQ(Changed(c, k, 1, CompleteWithPair), IsSuitCompleteWithPairAdded(c.data(), k))
                << where;
            ASSERT_EQ(Changed(c, k, -1, CompleteWithPair),
                      IsSuitCompleteWithPairRemoved(c.data(), k))
                << where;
            ASSERT_EQ(Changed(c, k, -1, WaitingWithPair),
                      IsSuitWaitingWithPairAndRemoved(c.data(), tiles, k))
                << where;
        }
    }
    EXPECT_GT(checked, 5000);
}

TEST(SuitChecks, CallFlags) {
    struct Row {
        const char* name;
        Suit counts;
        std::array<unsigned char, 9> flags;
    };
    // Short aliases keep the expected flag rows aligned with the nine counts; L, M and H name the
    // run positions a called tile could fill.
    const unsigned char L = CALL_CHI_LOW, M = CALL_CHI_MIDDLE, H = CALL_CHI_HIGH, P = CALL_PON,
                        K = CALL_OPEN_KAN;
    // clang-format off
    const Row rows[] = {
        // 2 and 3 held: 1 low, 4 high; 2 and 3 can take part of runs with each other only.
        {"twoAndThree", {0, 1, 1, 0, 0, 0, 0, 0, 0}, {L, 0, 0, H, 0, 0, 0, 0, 0}},
        {"gap", {0, 0, 0, 1, 0, 1, 0, 0, 0}, {0, 0, 0, 0, M, 0, 0, 0, 0}},
        {"pairAndTriplet", {2, 0, 0, 0, 0, 0, 0, 0, 3}, {P, 0, 0, 0, 0, 0, 0, 0, P | K}},
        {"fourReplacesAll", {0, 0, 0, 0, 4, 1, 0, 0, 0}, {0, 0, 0, L, 32, 0, H, 0, 0}},
        {"edges", {1, 1, 0, 0, 0, 0, 0, 1, 1}, {0, 0, H, 0, 0, 0, L, 0, 0}},
    };
    // clang-format on
    for (const Row& row : rows) {
        // The output array is zeroed first, so any kind the function leaves alone reads as 0.
        std::array<unsigned char, 9> flags{};
        SuitCallFlags(row.counts.data(), flags.data());
        EXPECT_EQ(row.flags, flags) << row.name;
    }
    // Honours take no runs, so only counts matter here: two gives P, three gives P | K.
    const int honours[7] = {1, 2, 3, 4, 0, 0, 2};
    unsigned char honourFlags[7];
    HonourCallFlags(honours, honourFlags);
    const unsigned char expected[7] = {0, P, P | K, 32, 0, 0, P};
    for (int k = 0; k < 7; ++k) {
        EXPECT_EQ(expected[k], honourFlags[k]) << "honour " << k;
    }
}

TEST(SuitChecks, RemovalKindSetsMatchTheirDefinitionsOnSampledSuits) {
    // Every 97th suit of at most 14 tiles, placed as the circles (bits 9..17).
    const int base = 9;
    for (int index = 0; index < kSuitIndexCount; index += 97) {
        Suit c;
        const int tiles = SuitOfIndex(index, c.data());
        if (tiles > 14) continue;
        SuitKindSet completing, waiting, oneShort, oneShortPair, ready, notReady, pairStage;
        // Bit 0 is set in advance to prove that the marker only adds bits and leaves bits outside
        // the suit untouched.
        completing.set(0);  // bits outside the suit stay as they were
        MarkCompletingRemovals(c.data(), base, completing);
        MarkWaitingRemovals(c.data(), base, waiting);
        MarkOneShortRemovals(c.data(), base, false, oneShort);
        MarkOneShortRemovals(c.data(), base, true, oneShortPair);
        MarkReadyRemovals(c.data(), base, 1, ready);
        // A stage of 2 must mark nothing for any sampled suit, while stage 1 must match the
        // completing set exactly, apart from the seeded bit 0.
        MarkReadyRemovals(c.data(), base, 2, notReady);
        MarkPairStageRemovals(c.data(), base, pairStage);
        const std::string where = "suit index " + std::to_string(index);
        ASSERT_TRUE(completing.test(0)) << where;
        ASSERT_TRUE(notReady.none()) << where;
        for (int kind = 0; kind < kTileKindCount; ++kind) {
            // k is the kind's position inside the suit; kinds outside the suit or not held must
            // never be marked.
            const int k = kind - base;
            const bool inSuit = k >= 0 && k < 9 && c[k] > 0;
            const bool complete = inSuit && Changed(c, k, -1, Complete);
            ASSERT_EQ(complete || kind == 0, completing.test(kind)) << where << " kind " << kind;
            ASSERT_EQ(inSuit && Changed(c, k, -1, Waiting), waiting.test(kind))
                << where << " kind " << kind;
            const bool butOne = inSuit && Changed(c, k, -1, CompleteButOne);
            ASSERT_EQ(butOne, oneShort.test(kind)) << where << " kind " << kind;
            ASSERT_EQ(butOne || (inSuit && Changed(c, k, -1, CompleteWithPair)),
                      oneShortPair.test(kind))
                << where;
            ASSERT_EQ(complete, ready.test(kind)) << where << " kind " << kind;
            // The pair-stage set is the completing set minus kinds already held four times.
            ASSERT_EQ(complete && c[k] < 4, pairStage.test(kind)) << where << " kind " << kind;
        }
    }
}

// Honours sit at base 27. Each row gives the expected marks as a seven-character string of '0' and
// '1', one per honour.
TEST(SuitChecks, HonourKindSetsAndClasses) {
    struct Row {
        const char* name;
        int counts[7];
        const char* triplets;  // marks per honour: 1 marked, 0 not
        const char* onceOrFour;
        const char* onceOrTwice;
        bool meldsComplete;
        SuitPairClass pairClass;
    };
    // clang-format off
    const Row rows[] = {
        {"empty", {0, 0, 0, 0, 0, 0, 0}, "0000000", "0000000", "0000000", true, SUIT_PAIR_COMPLETE},
        {"triplets", {3, 0, 3, 0, 0, 0, 0}, "1010000", "0000000", "0000000", true, SUIT_PAIR_COMPLETE},
        {"triplet and pair", {3, 2, 0, 0, 0, 0, 0}, "1000000", "0000000", "0100000", false, SUIT_PAIR_COMPLETE},
        {"two pairs", {0, 2, 0, 0, 0, 0, 2}, "0000000", "0000000", "0100001", false, SUIT_PAIR_NONE},
        {"single", {0, 0, 0, 1, 3, 0, 0}, "0000100", "0001000", "0001000", false, SUIT_PAIR_NONE},
        {"four", {4, 0, 0, 0, 0, 0, 2}, "0000000", "1000000", "0000001", false, SUIT_PAIR_NONE},
    };
    // clang-format on
    for (const Row& row : rows) {
        SuitKindSet triplets, completing, waiting, oneShort, ready, pairStage;
        // Triplet marks go to honours held exactly three times. Completing, waiting, one-short and
        // ready sets all share the onceOrFour column: honours held once or four times.
        MarkTripletKinds(row.counts, 27, triplets);
        MarkCompletingRemovals(row.counts, 27, completing);
        MarkWaitingRemovals(row.counts, 27, waiting);
        MarkOneShortRemovals(row.counts, 27, true, oneShort);
        MarkReadyRemovals(row.counts, 27, 1, ready);
        MarkPairStageRemovals(row.counts, 27, pairStage);
        for (int k = 0; k < 7; ++k) {
            const bool onceOrFour = row.onceOrFour[k] == '1';
            EXPECT_EQ(row.triplets[k] == '1', triplets.test(27 + k)) << row.name << " honour " << k;
            EXPECT_EQ(onceOrFour, completing.test(27 + k)) << row.name << " honour " << k;
            EXPECT_EQ(onceOrFour, waiting.test(27 + k)) << row.name << " honour " << k;
            EXPECT_EQ(onceOrFour, oneShort.test(27 + k)) << row.name << " honour " << k;
            EXPECT_EQ(onceOrFour, ready.test(27 + k)) << row.name << " honour " << k;
            EXPECT_EQ(row.onceOrTwice[k] == '1', pairStage.test(27 + k))
                << row.name << " honour " << k;
        }
        const SuitKindSet all = triplets | completing | waiting | oneShort | ready | pairStage;
        // The shift discards the seven highest bits, so any bit left over means a kind outside the
        // honours was marked.
        EXPECT_TRUE((all << 7).none()) << row.name << ": a number kind was marked";
        EXPECT_EQ(row.meldsComplete, IsMeldHonourComplete(row.counts)) << row.name;
        EXPECT_EQ(row.pairClass, PairHonourClass(row.counts)) << row.name;
    }
}

TEST(SuitChecks, GreedyWalkTripletKinds) {
    struct Row {
        const char* name;
        Suit counts;
        // The walk marks a kind only when it reads three of that kind as a triplet. The fifth row
        // shows that a leading pair followed by runs marks nothing.
        std::vector<int> kinds;  // kinds 0..8, placed at base 18
    };
    // clang-format off
    const Row rows[] = {
        {"triplet then run", {3, 1, 1, 1, 0, 0, 0, 0, 0}, {0}},
        {"three triplets in a row", {3, 3, 3, 0, 0, 0, 0, 0, 0}, {0, 1, 2}},
        {"both ends", {0, 0, 0, 3, 1, 3, 0, 0, 0}, {3, 5}},
        {"runs only", {1, 1, 1, 0, 0, 0, 1, 1, 1}, {}},
        {"pair at the end is no triplet", {2, 1, 1, 1, 1, 0, 0, 0, 0}, {}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SuitKindSet kinds;
        MarkTripletKinds(row.counts.data(), 18, kinds);
        SuitKindSet expected;
        for (int k : row.kinds) expected.set(static_cast<std::size_t>(18 + k));
        EXPECT_EQ(expected, kinds) << row.name;
    }
}

TEST(SuitChecks, ClassesMatchTheirDefinitionsOnSampledSuits) {
    for (int index = 0; index < kSuitIndexCount; index += 89) {
        Suit c;
        const int tiles = SuitOfIndex(index, c.data());
        if (tiles > 14) continue;
        // Complete takes priority over waiting. A suit that is both complete and waiting with a
        // pair is classed SUIT_PAIR_COMPLETE.
        const SuitPairClass expected = CompleteWithPair(c)  ? SUIT_PAIR_COMPLETE
                                       : WaitingWithPair(c) ? SUIT_PAIR_WAITING
                                                            : SUIT_PAIR_NONE;
        ASSERT_EQ(Complete(c), IsMeldSuitComplete(c.data())) << "suit index " << index;
        ASSERT_EQ(expected, PairSuitClass(c.data())) << "suit index " << index;
    }
}

TEST(SuitChecks, ShapeStepsTakeOnlyWhatIsHeldAndPutItBack) {
    using Take = bool (*)(int*, int);
    using Put = void (*)(int*, int);
    struct Row {
        const char* name;
        Take take;
        Put put;
        std::vector<int> offsets;  // kinds the shape uses, relative to its first kind
    };
    // clang-format off
    const Row rows[] = {
        {"triplet", TakeTriplet, PutTriplet, {0, 0, 0}},
        {"pair", TakePair, PutPair, {0, 0}},
        {"sequence", TakeSequence, PutSequence, {0, 1, 2}},
        {"gapped", TakeGappedPair, PutGappedPair, {0, 2}},
        {"adjacent", TakeAdjacentPair, PutAdjacentPair, {0, 1}},
    };
    // clang-format on
    // Seed 11: random suits; the reference subtracts the shape's tiles and checks the result.
    std::uint32_t state = 11;
    for (const Row& row : rows) {
        for (int trial = 0; trial < 400; ++trial) {
            Suit c;
            for (int& n : c) {
                // One linear congruential step per count. The high bits taken modulo 5 give counts
                // 0..4.
                state = state * 214013u + 2531011u;
                n = static_cast<int>((state >> 16) % 5);
            }
            const int kind =
                static_cast<int>((state >> 8) % 11) - 1;  // -1..9: includes outside kinds
            Suit expected = c;
            bool fits = true;
            for (int offset : row.offsets) {
                const int k = kind + offset;
                // Every tile of the shape is subtracted, even after a failure. The expected suit
                // is only compared when all offsets fit.
                if (k < 0 || k > 8 || --expected[k] < 0) fits = false;
            }
            Suit work = c;
            const bool took = row.take(work.data(), kind);
            ASSERT_EQ(fits, took) << row.name << " trial " << trial;
            // A refused take must leave the counts exactly as they were; a successful one must
            // remove exactly the shape's tiles.
            ASSERT_EQ(fits ? expected : c, work) << row.name << " trial " << trial;
            if (took) {
                row.put(work.data(), kind);
                ASSERT_EQ(c, work) << row.name << " trial " << trial;
            }
        }
    }
}

}  // namespace
