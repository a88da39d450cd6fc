#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "draw/blit/BlendConst.h"

namespace {

// One channel of the family from its definition: T_k(x) sums x / 2^(8 - j) over the set bits j
// of k; level c gives a - T_c(a) + T_c(b) up to 127, a / 2 + b / 2 at 128, and
// T_(256 - c)(a) + b - T_(256 - c)(b) above.
int Take(int k, int x) {
    int sum = 0;
    for (int j = 0; j < 7; ++j) {
        if ((k >> j) & 1) {
            sum += x >> (8 - j);
        }
    }
    return sum;
}
int ChannelModel(int level, int a, int b) {
    if (level == 0) {
        return a;
    }
    if (level < 128) {
        return a - Take(level, a) + Take(level, b);
    }
    if (level == 128) {
        return a / 2 + b / 2;
    }
    return Take(256 - level, a) + b - Take(256 - level, b);
}

uint32_t Splat(int v) {
    return 0x01010101u * static_cast<uint32_t>(v);
}

// a and b blended at level give expected.
struct ConstCase {
    int level;
    uint32_t a, b, expected;
    const char* name;
};

// clang-format off
const ConstCase kConstCases[] = {
    {64, Splat(200), Splat(100), Splat(175), "Level64Exact"},
    {3, Splat(255), Splat(0), Splat(254), "Level3OfWhite"},
    {3, Splat(0), Splat(255), Splat(1), "Level3OntoWhite"},
    {128, Splat(255), Splat(255), Splat(254), "Level128LosesTheLowBit"},
    {128, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFEFEFEFEu, "Level128OfAllOnes"},
    {127, Splat(0), Splat(255), Splat(120), "Level127FallsShort"},
    {129, Splat(0), Splat(255), Splat(135), "Level129"},
    {1, Splat(10), Splat(250), Splat(10), "Level1KeepsA"},
    {255, Splat(10), Splat(250), Splat(250), "Level255GivesB"},
    {200, 0x00FF00FFu, 0xFF00FF00u, 0xCA35CA35u, "BytesStayApart"},
    // Fault: the level indexed the 256 members unchecked; outside 0..255 it is clamped.
    {-1, Splat(10), Splat(250), Splat(10), "LevelBelowZeroIsZero"},
    {256, Splat(10), Splat(250), Splat(250), "Level256Is255"},
    {1 << 30, Splat(10), Splat(250), Splat(250), "HugeLevelIs255"},
};
// clang-format on

TEST(BlendConst, WorkedValues) {
    for (const ConstCase& c : kConstCases) {
        EXPECT_EQ(BlendConst(c.a, c.b, c.level), c.expected) << c.name;
    }
}

// Every level over pairs of channel values in all four bytes at once: each byte is the
// channel model, and lies within 6.504 of the exact mix (1 at levels 1, 2, 254, 255).
TEST(BlendConst, EveryLevelMatchesTheChannelRuleWithinTheErrorBound) {
    for (int level = 0; level < 256; ++level) {
        double worst = 0;
        for (int a = 0; a < 256; ++a) {
            for (int b = level % 4; b < 256; b += 4) {
                const int b2 = 255 - b, b3 = (b * 7) & 255;
                const uint32_t x = Splat(a), y = uint32_t(b) | uint32_t(b2) << 8 |
                                                 uint32_t(b3) << 16 | uint32_t(a ^ b) << 24;
                const uint32_t result = BlendConst(x, y, level);
                const int bs[4] = {b, b2, b3, a ^ b};
                for (int i = 0; i < 4; ++i) {
                    const int got = (result >> (8 * i)) & 255;
                    ASSERT_EQ(got, ChannelModel(level, a, bs[i]))
                        << "level " << level << " a " << a << " b " << bs[i];
                    const double exact = (a * (256.0 - level) + bs[i] * level) / 256;
                    worst = std::max(worst, std::fabs(got - exact));
                }
            }
        }
        const bool edge = level == 1 || level == 2 || level == 254 || level == 255;
        EXPECT_LE(worst, edge ? 1.0 : 6.504) << "level " << level;
    }
}

TEST(BlendConst, MirrorAndSelfBlend) {
    std::mt19937 random(9);
    for (int n = 0; n < 2000; ++n) {
        const uint32_t a = random(), b = random();
        const int level = 1 + static_cast<int>(random() % 127);
        ASSERT_EQ(BlendConst(a, b, 256 - level), BlendConst(b, a, level)) << level;
        ASSERT_EQ(BlendConst(a, a, level), a) << level;
        ASSERT_EQ(BlendConst(a, a, 256 - level), a) << level;
    }
}

}  // namespace
