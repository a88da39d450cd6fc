/*
 * Pins platform::Srand and platform::Rand to a linear congruential sequence in three ways: the
 * first draws after seed 1 against known values, a thousand draws for each of several seeds
 * against ReferenceStep, and the same sequence again after reseeding with the same value.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/Random.h"

namespace {

// Reference: the recurrence written out in 64-bit arithmetic and reduced by hand.
int ReferenceStep(std::uint64_t& state) {
    // Traced for seed 1: 1 * 214013 + 2531011 = 2745024, and 2745024 / 65536 = 41, which is the
    // first expected draw.
    state = (state * 214013ull + 2531011ull) % 4294967296ull;
    return static_cast<int>((state / 65536ull) % 32768ull);
}

TEST(RandomTest, FirstValuesAfterSeedOneMatchThePublishedRuntimeSequence) {
    // The first draws of the runtime after srand(1), as documented for it.
    const int expected[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358};
    platform::Srand(1);
    for (int value : expected) {
        EXPECT_EQ(value, platform::Rand());
    }
}

TEST(RandomTest, FollowsTheRecurrenceForSeveralSeeds) {
    // 0xFFFFFFFF checks that the whole 32-bit seed is kept.
    const std::uint32_t seeds[] = {0u, 2u, 12345u, 0x7FFFFFFFu, 0xFFFFFFFFu};
    for (std::uint32_t seed : seeds) {
        SCOPED_TRACE(seed);
        platform::Srand(seed);
        std::uint64_t reference = seed;
        for (int i = 0; i < 1000; ++i) {
            const int value = platform::Rand();
            ASSERT_EQ(ReferenceStep(reference), value) << "draw " << i;
            ASSERT_GE(value, 0);
            ASSERT_LE(value, platform::kRandLimit);
        }
    }
}

TEST(RandomTest, ReseedingRepeatsTheSequence) {
    platform::Srand(777);
    int first[16];
    for (int& value : first) {
        value = platform::Rand();
    }
    platform::Srand(777);
    for (int value : first) {
        EXPECT_EQ(value, platform::Rand());
    }
}

}  // namespace
