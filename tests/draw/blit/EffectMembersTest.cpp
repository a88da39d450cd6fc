#include <gtest/gtest.h>

#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitLoop.h"
#include "draw/blit/BlitPairTable.h"
#include "tests/draw/BlitReference.h"
#include "tests/draw/blit/BlitCellRunner.h"
#include "tests/draw/blit/TestPosition.h"

namespace {

// Every routine of the add, subtract and blend operations against the reference, through the
// placements where a row loop goes wrong: every width from 1 to 17 at an odd column (the pair
// rows' leading and trailing pixels, the groups of eight and their remainders), stretches of
// 7 onto 17 and 19 onto 7, a start clipped on the left and top, a source rectangle, and
// pitches wider than the rows. Each runs the generic and the fast path, at the edge rates.

constexpr int kOps[] = {2, 3, 4, 5, 6, 7, 8, 9, 14, 15, 16, 17};
constexpr int kRates[] = {0, 1, 127, 128, 254, 255};

struct Placement {
    std::string name;
    int destinationWidth, destinationHeight;
    int sourceWidth, sourceHeight;
    TestPosition::Pair point;
    TestPosition::Pair size;
    std::optional<RECT> sourceRect;
};

std::vector<Placement> Placements() {
    std::vector<Placement> placements;
    for (int width = 1; width <= 17; ++width) {
        placements.push_back({"width " + std::to_string(width) + " at x 1", 20, 3, width, 2,
                              std::make_pair(1, 1), std::nullopt, std::nullopt});
    }
    placements.push_back(
        {"width 16 at x 0", 16, 2, 16, 2, std::nullopt, std::nullopt, std::nullopt});
    placements.push_back({"stretch 7 onto 17", 19, 6, 7, 3, std::make_pair(1, 0),
                          std::make_pair(17, 5), std::nullopt});
    placements.push_back({"stretch 19 onto 7", 8, 4, 19, 5, std::make_pair(1, 1),
                          std::make_pair(7, 3), std::nullopt});
    placements.push_back({"stretch 7 onto 17 clipped at x -5", 12, 4, 7, 3, std::make_pair(-5, -2),
                          std::make_pair(17, 6), std::nullopt});
    placements.push_back(
        {"clipped start", 9, 4, 13, 6, std::make_pair(-3, -2), std::nullopt, std::nullopt});
    placements.push_back(
        {"source rectangle", 9, 4, 13, 6, std::make_pair(2, 1), std::nullopt, RECT{3, 1, 10, 4}});
    return placements;
}

// Calls f(op, destination, source, cell) for every cell of the operations that has a routine;
// the number of cells.
template <class F>
int ForEachRoutine(F&& f) {
    int cells = 0;
    for (int op : kOps) {
        for (int d : kColourTypes) {
            for (int s : kColourTypes) {
                const BlitCellLookup cell = FindBlitCell(op, d, s);
                if (cell.routine != nullptr) {
                    SCOPED_TRACE("op " + std::to_string(op) + " " + TypeName(d) + " <- " +
                                 TypeName(s));
                    f(op, d, s, cell);
                    ++cells;
                }
            }
        }
    }
    return cells;
}

class EffectMembers : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
    void TearDown() override { SetGenericBlitOnly(false); }
};

// Runs one routine over every placement; mmx says which model the routine follows.
void CheckRoutine(int op, int destinationType, int sourceType, BlitRoutine routine, bool mmx) {
    const std::vector<Placement> placements = Placements();
    for (size_t n = 0; n < placements.size(); ++n) {
        const Placement& p = placements[n];
        SCOPED_TRACE(p.name);
        std::mt19937 random(static_cast<uint32_t>(op * 4099 + destinationType * 257 +
                                                  sourceType * 17 + static_cast<int>(n)));
        TestPixels destination(p.destinationWidth, p.destinationHeight, destinationType, 3);
        TestPixels source(p.sourceWidth, p.sourceHeight, sourceType, 2);
        const uint32_t key = random();
        source.View().colorKey = key;
        uint8_t keyPixel[4] = {0, 0, 0, 0};
        reference::EncodeArgb(sourceType, keyPixel, key);
        source.FillSpecial(random, reference::IsKeyed(op) ? keyPixel : nullptr);
        destination.FillSpecial(random, nullptr);
        TestPosition placed(p.point, p.size, p.sourceRect, std::nullopt, 0);

        reference::Operation operation;
        operation.op = op;
        operation.rate = kRates[n % 6];
        operation.rate2 = kRates[(n / 6 + n) % 6];
        operation.key = key;
        operation.mmx = mmx;
        const std::vector<uint8_t> expected =
            reference::ExpectedBlit(operation, destination, source, placed.Get());
        const std::vector<uint8_t> original = destination.Bytes();
        const std::vector<uint8_t> sourceBytes = source.Bytes();
        for (bool generic : {true, false}) {
            SetGenericBlitOnly(generic);
            std::copy(original.begin(), original.end(), destination.Bytes().begin());
            ASSERT_EQ(BlitWith(routine, destination, source, placed.Get(),
                               static_cast<uint8_t>(operation.rate),
                               static_cast<uint8_t>(operation.rate2)),
                      0);
            ASSERT_TRUE(destination.GuardsIntact());
            ASSERT_EQ(source.Bytes(), sourceBytes);
            const long at = FirstDifference(destination.Bytes(), expected);
            ASSERT_EQ(at, -1) << (generic ? "generic" : "fast") << " rate " << operation.rate
                              << " rate2 " << operation.rate2 << ": byte "
                              << at - TestPixels::kGuard << " is " << int(destination.Bytes()[at])
                              << ", not " << int(expected[at]);
        }
    }
}

TEST_F(EffectMembers, EveryRoutineMatchesTheReference) {
    const int cells = ForEachRoutine([](int op, int d, int s, const BlitCellLookup& cell) {
        const bool twoForms = cell.withoutMmx != nullptr;
        CheckRoutine(op, d, s, cell.routine, twoForms);
        if (twoForms) {
            CheckRoutine(op, d, s, cell.withoutMmx, false);
        }
    });
    EXPECT_GT(cells, 0);
}

// Fault: 24-bit pixels must be read and written byte by byte at the end of a surface. Rows of
// every length from 1 to 9 between 3-byte surfaces whose buffers end at their last pixel, so
// that any wider access past it is an address-sanitizer error.
TEST_F(EffectMembers, ThreeBytePixelsAtTheEndOfTheBuffer) {
    ForEachRoutine([](int op, int d, int s, const BlitCellLookup& cell) {
        if (BytesPerPixelOf(d) != 3 && BytesPerPixelOf(s) != 3) {
            return;
        }
        for (int width = 1; width <= 9; ++width) {
            SCOPED_TRACE("width " + std::to_string(width));
            std::mt19937 random(static_cast<uint32_t>(width * 131 + op));
            TestPixels destination(width, 2, d, 0, TestPixels::Guards::NONE);
            TestPixels source(width, 2, s, 0, TestPixels::Guards::NONE);
            source.FillSpecial(random, nullptr);
            destination.FillSpecial(random, nullptr);
            BlitPosition position;
            reference::Operation operation;
            operation.op = op;
            operation.rate = 200;
            operation.rate2 = 100;
            operation.key = source.View().colorKey;
            const std::vector<uint8_t> expected =
                reference::ExpectedBlit(operation, destination, source, position);
            ASSERT_EQ(BlitWith(cell.routine, destination, source, position, 200, 100), 0);
            ASSERT_EQ(FirstDifference(destination.Bytes(), expected), -1);
        }
    });
}

}  // namespace
