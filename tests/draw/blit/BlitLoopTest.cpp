#include <gtest/gtest.h>

#include <vector>

#include "draw/blit/BlitLoop.h"
#include "draw/blit/PixelFormat.h"
#include "tests/draw/blit/TestPixels.h"

namespace {

// Marks every destination pixel it visits: the low byte counts single visits, the high byte
// pair visits; a pair records whether its word was 4-byte aligned in the row.
struct RecordingPairOp {
    std::vector<int>* misalignedPairs;
    const uint8_t* rowStart;
    void operator()(uint8_t* d, const uint8_t*) const { d[0] = static_cast<uint8_t>(d[0] + 1); }
    void Pair(uint8_t* d, const uint8_t*) const {
        d[1] = static_cast<uint8_t>(d[1] + 1);
        d[3] = static_cast<uint8_t>(d[3] + 1);
        if (((d - rowStart) & 3) != 0) {
            misalignedPairs->push_back(static_cast<int>(d - rowStart));
        }
    }
};

// Widths 1..37 at even and odd columns: every pixel is visited once, pairs land on 4-byte
// boundaries, and at most the first and last pixel of a row go alone.
TEST(BlitLoopPairs, EveryPixelOnceAndPairsAligned) {
    for (int width = 1; width <= 37; ++width) {
        for (int left = 0; left < 2; ++left) {
            TestPixels destination(48, 2, RGB565), source(width, 2, RGB565);
            std::fill(destination.Bytes().begin() + TestPixels::kGuard,
                      destination.Bytes().end() - TestPixels::kGuard, 0);
            std::vector<int> misaligned;
            const int32_t point[2] = {left, 0};
            BlitPosition position;
            position.point = point;
            RecordingPairOp op{&misaligned, destination.Pixel(0, 0)};
            ASSERT_EQ((BlitLoop<FormatRGB565, FormatRGB565>(source.View(), destination.View(),
                                                            &position, op)),
                      0);
            EXPECT_TRUE(misaligned.empty()) << "width " << width << " left " << left;
            int singles = 0;
            for (int x = 0; x < 48; ++x) {
                const uint8_t* p = destination.Pixel(x, 0);
                const int visits = p[0] + p[1];
                ASSERT_EQ(visits, x >= left && x < left + width ? 1 : 0)
                    << "width " << width << " left " << left << " x " << x;
                singles += p[0];
            }
            EXPECT_LE(singles, 2);
            EXPECT_EQ(singles, (left & 1) + ((width - (left & 1)) & 1));
        }
    }
}

}  // namespace
