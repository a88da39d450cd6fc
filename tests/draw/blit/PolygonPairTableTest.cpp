/*
 * Checks the polygon blit's dispatch table: which destination and source type pairs its three
 * operations draw, which they refuse with result 2 or skip with result 0, that a null record draws
 * nothing, and which pairs share one routine. Each test runs RunPolygonBlit or FindPolygonRoutine
 * on small TestPixels surfaces filled at random. Drawn pairs are compared with IsPolygonPair, the
 * list written out by hand. The blend tables are built once for the suite, before any test runs.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <vector>

#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/PolygonPairTable.h"
#include "tests/draw/blit/TestPixels.h"

namespace {

// The three operations the polygon blit accepts, as OnlyCopyColorKeyAndAlphaBlendAreAccepted
// checks for ops -2 to 20.
constexpr int kPolygonOps[] = {0, 1, 10};

// The pairs the polygon blit draws, as its description states them: each colour type onto
// itself; a cell and its 16-bit type both ways; a 32-bit alpha source onto the 24- and 32-bit
// plain types of its byte order; and every 24- or 32-bit plain source onto both 32-bit alpha
// types.
bool IsPolygonPair(int destination, int source) {
    // A same-type pair is listed only when the type is a colour type, so -1, kSurfaceTypeCount and
    // any other non-colour type onto itself are not.
    const std::set<int> colourTypes(std::begin(kColourTypes), std::end(kColourTypes));
    if (destination == source) {
        return colourTypes.count(destination) != 0;
    }
    const std::set<std::pair<int, int>> partners = {
        {RGB565, ARGB4565}, {ARGB4565, RGB565},   {RGB555, ARGB4555},   {ARGB4555, RGB555},
        {RGB888, ARGB8888}, {XRGB8888, ARGB8888}, {BGR888, ABGR8888},   {XBGR8888, ABGR8888},
        {ARGB8888, RGB888}, {ARGB8888, BGR888},   {ARGB8888, XRGB8888}, {ARGB8888, XBGR8888},
        {ABGR8888, RGB888}, {ABGR8888, BGR888},   {ABGR8888, XRGB8888}, {ABGR8888, XBGR8888},
    };
    return partners.count({destination, source}) != 0;
}

class PolygonPairTableTest : public ::testing::Test {
protected:
    // Built once for the whole suite rather than before each test.
    static void SetUpTestSuite() { BuildBlendTables(); }
};

// Kept at namespace scope so the record's point pointers stay valid for the whole test run.
const std::vector<PolygonPoint> kSquare = {{0, 0}, {5, 0}, {5, 5}, {0, 5}};

// One square serves as both source and destination points. The clip is left at the record's
// default.
PolygonBlitRecord SquareRecord() {
    PolygonBlitRecord record;
    record.sourcePoints = kSquare.data();
    record.destPoints = kSquare.data();
    record.count = 4;
    return record;
}

TEST_F(PolygonPairTableTest, EveryListedKeyDrawsAndEveryOtherPairIsRefusedOrSkipped) {
    const PolygonBlitRecord record = SquareRecord();
    int drawn = 0;
    for (const int op : kPolygonOps) {
        // Both loops run one past each end of the type range, so -1 and kSurfaceTypeCount try
        // types outside the table.
        for (int destinationType = -1; destinationType <= kSurfaceTypeCount; ++destinationType) {
            for (int sourceType = -1; sourceType <= kSurfaceTypeCount; ++sourceType) {
                TestPixels destination(8, 8, destinationType), source(8, 8, sourceType);
                // A seed for each op and pair makes every case's random fill reproducible.
                std::mt19937 random(op * 1000 + destinationType * 20 + sourceType);
                destination.FillRandom(random);
                source.FillRandom(random);
                const std::vector<uint8_t> before = destination.Bytes();
                const bool listed = IsPolygonPair(destinationType, sourceType);
                // An unlisted pair of different types returns 2. An unlisted pair of one type
                // returns 0 but draws nothing, which is the skipped case in the test's name.
                const int expected = listed || destinationType == sourceType ? 0 : 2;
                ASSERT_EQ(RunPolygonBlit(op, source.View(), destination.View(), &record), expected)
                    << "op " << op << " " << TypeName(destinationType) << " from "
                    << TypeName(sourceType);
                EXPECT_EQ(FindPolygonRoutine(op, destinationType, sourceType) != nullptr, listed);
                // A listed pair must change the randomly filled destination. A refused or skipped
                // pair must leave every byte as it was.
                EXPECT_EQ(destination.Bytes() != before, listed)
                    << "op " << op << " " << TypeName(destinationType) << " from "
                    << TypeName(sourceType);
                drawn += listed ? 1 : 0;
            }
        }
    }
    // 26 listed pairs for each of the three operations.
    EXPECT_EQ(drawn, 78);
}

TEST_F(PolygonPairTableTest, ANullRecordDrawsNothingAndIsNoFailure) {
    // Every table cell with every operation: a null record returns 0 and leaves the destination
    // untouched.
    for (const PolygonCell& cell : PolygonCells()) {
        for (const int op : kPolygonOps) {
            TestPixels destination(8, 8, cell.destination), source(8, 8, cell.source);
            std::mt19937 random(op);
            source.FillRandom(random);
            const std::vector<uint8_t> before = destination.Bytes();
            EXPECT_EQ(RunPolygonBlit(op, source.View(), destination.View(), nullptr), 0);
            EXPECT_EQ(destination.Bytes(), before);
        }
    }
}

TEST_F(PolygonPairTableTest, OnlyCopyColorKeyAndAlphaBlendAreAccepted) {
    // The range runs past the accepted ops on both sides, and the op check and the table lookup
    // must agree on each value.
    for (int op = -2; op <= 20; ++op) {
        const bool accepted = op == 0 || op == 1 || op == 10;
        EXPECT_EQ(IsPolygonOp(op), accepted) << op;
        EXPECT_EQ(FindPolygonRoutine(op, RGB565, RGB565) != nullptr, accepted) << op;
    }
}

// Copy has 20 routines, ColorKey 21 and AlphaBlend 26: the pairs below share one routine with
// the pair in their row, because the rule is the same on the bytes it touches.
struct SharedCase {
    int op;
    int destination, source;
    int sharedDestination, sharedSource;
};

TEST_F(PolygonPairTableTest, RoutinesAreSharedWhereTheBytesTouchedAgree) {
    // clang-format off
    const SharedCase cases[] = {
        {0, RGB555, RGB555, RGB565, RGB565},
        {0, XBGR8888, XBGR8888, XRGB8888, XRGB8888},
        {0, ARGB8888, ARGB8888, XRGB8888, XRGB8888},
        {0, ABGR8888, ABGR8888, XRGB8888, XRGB8888},
        {0, ARGB4555, ARGB4555, ARGB4565, ARGB4565},
        {0, ARGB4555, RGB555, ARGB4565, RGB565},
        {1, RGB555, RGB555, RGB565, RGB565},
        {1, XBGR8888, XBGR8888, XRGB8888, XRGB8888},
        {1, ABGR8888, ABGR8888, ARGB8888, ARGB8888},
        {1, ARGB4555, ARGB4555, ARGB4565, ARGB4565},
        {1, ARGB4555, RGB555, ARGB4565, RGB565},
    };
    // clang-format on
    for (const SharedCase& c : cases) {
        EXPECT_EQ(FindPolygonRoutine(c.op, c.destination, c.source),
                  FindPolygonRoutine(c.op, c.sharedDestination, c.sharedSource))
            << "op " << c.op << " " << TypeName(c.destination) << " from " << TypeName(c.source);
    }
    // Counts the distinct routines over all table cells for each operation. These are the counts
    // given above SharedCase.
    for (const auto& [op, routines] : {std::pair{0, 20}, {1, 21}, {10, 26}}) {
        std::set<PolygonRoutine> distinct;
        for (const PolygonCell& cell : PolygonCells()) {
            distinct.insert(FindPolygonRoutine(op, cell.destination, cell.source));
        }
        EXPECT_EQ(static_cast<int>(distinct.size()), routines) << "op " << op;
    }
}

}  // namespace
