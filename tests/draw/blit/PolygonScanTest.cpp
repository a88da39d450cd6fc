/*
 * Tests PolygonWalk, the polygon blit's walk over destination and source pixels, on XRGB8888
 * surfaces. Walk runs it with a Recorder that turns each visited pointer pair back into
 * destination x, y and source u, v. This lets a test compare the visiting order with hand-worked
 * lists or with reference::PolygonVisits, the closed-form model. Polygon owns its point vectors
 * and optional clip, and the record it builds points into them, so a record is valid only while
 * that Polygon lives unchanged. Cases cover inclusive corners, the exclusive source end, winding,
 * flat tops and bottoms, degenerate shapes, clipping and 400 random polygons.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <random>
#include <utility>
#include <vector>

#include "draw/blit/PixelFormat.h"
#include "draw/blit/PolygonScan.h"
#include "tests/draw/blit/PolygonReference.h"
#include "tests/draw/blit/TestPixels.h"

namespace {

using reference::Visit;

// A polygon pair by value, and the record over it.
struct Polygon {
    Polygon() = default;
    // Points are moved in. By default there is no clip and the source end is inclusive.
    Polygon(std::vector<PolygonPoint> sourcePoints, std::vector<PolygonPoint> destinationPoints,
            std::optional<RECT> clipRect = std::nullopt, bool exclusiveEnd = false)
        : source(std::move(sourcePoints)),
          destination(std::move(destinationPoints)),
          clip(clipRect),
          exclusive(exclusiveEnd) {}

    std::vector<PolygonPoint> source;
    std::vector<PolygonPoint> destination;
    std::optional<RECT> clip;
    bool exclusive = false;

    // Built on each call from this object's own storage, so the point and clip pointers dangle
    // once the Polygon dies or a vector reallocates. count comes from the destination points, so
    // the source list must be at least as long.
    PolygonBlitRecord Record() const {
        PolygonBlitRecord r;
        r.sourcePoints = source.data();
        r.destPoints = destination.data();
        r.clip = clip ? &*clip : nullptr;
        r.sourceEndExclusive = exclusive ? 1 : 0;
        r.count = static_cast<int32_t>(destination.size());
        return r;
    }
};

// Records the destination and source pixel of every visit, in visiting order.
struct Recorder {
    const SurfaceView* source;
    const SurfaceView* destination;
    std::vector<Visit>* visits;
    // The offset divided by the pitch gives the row, and the remainder over 4 bytes gives the
    // column. This holds because Walk uses XRGB8888 on both sides.
    void operator()(uint8_t* d, const uint8_t* s) const {
        const ptrdiff_t at = d - destination->pixels, from = s - source->pixels;
        visits->push_back({int(at % destination->pitch / 4), int(at / destination->pitch),
                           int(from % source->pitch / 4), int(from / source->pitch)});
    }
};

struct Sizes {
    // A 24 by 24 destination and a 16 by 16 source unless a test passes its own, for example to
    // put the source's last column where it needs it.
    int destinationWidth = 24, destinationHeight = 24, sourceWidth = 16, sourceHeight = 16;
};

// Runs the real walk and requires a return of 0 for every polygon passed in, whether or not it
// draws anything.
std::vector<Visit> Walk(const Polygon& polygon, const Sizes& sizes = {}) {
    TestPixels destination(sizes.destinationWidth, sizes.destinationHeight, XRGB8888);
    TestPixels source(sizes.sourceWidth, sizes.sourceHeight, XRGB8888);
    std::vector<Visit> visits;
    const PolygonBlitRecord record = polygon.Record();
    const int result = PolygonWalk<FormatXRGB8888, FormatXRGB8888>(
        source.View(), destination.View(), &record,
        Recorder{&source.View(), &destination.View(), &visits});
    EXPECT_EQ(result, 0);
    return visits;
}

// The model's visits for the same record and sizes.
std::vector<Visit> Expected(const Polygon& polygon, const Sizes& sizes = {}) {
    const PolygonBlitRecord record = polygon.Record();
    return reference::PolygonVisits(record, sizes.destinationWidth, sizes.destinationHeight,
                                    sizes.sourceWidth, sizes.sourceHeight);
}

// Corners from the top left, clockwise on screen, where y grows downwards.
std::vector<PolygonPoint> Square(int left, int top, int right, int bottom) {
    return {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
}

// Both corner rows and both corner columns are drawn, so 0 to 10 gives 11 pixels a side. Visits
// come row by row, left to right, and the identical source maps each pixel onto itself.
TEST(PolygonScan, RectangleByItsCornersCoversElevenByElevenPixels) {
    const Polygon square{Square(0, 0, 10, 10), Square(0, 0, 10, 10)};
    std::vector<Visit> expected;
    for (int y = 0; y <= 10; ++y) {
        for (int x = 0; x <= 10; ++x) {
            expected.push_back({x, y, x, y});
        }
    }
    EXPECT_EQ(Walk(square), expected);
}

// The rounding of the source steps: with the exclusive end each step divides by the pixels an
// edge or a row spans, so the steps fall short of the end point.
struct SequenceCase {
    bool exclusive;
    int sourceEnd;
    std::vector<int> samples;
};

// With the exclusive end and end 8, the step is 8/9 of a column. Column 5 samples floor(0.5 + 5 *
// 8/9) = floor(4.94) = 4, repeating 4, and column 8 reaches only 7. With end 9 the step is exactly
// 1, which gives the inclusive sequence.
TEST(PolygonScan, NinePixelsSampleTheSourceInTheseSequences) {
    // clang-format off
    const SequenceCase cases[] = {
        {false, 8, {0, 1, 2, 3, 4, 5, 6, 7, 8}},
        {true, 8, {0, 1, 2, 3, 4, 4, 5, 6, 7}},
        {true, 9, {0, 1, 2, 3, 4, 5, 6, 7, 8}},  // the end point lies on the source's right edge
    };
    // clang-format on
    const Sizes sizes{24, 24, 9, 9};
    for (const SequenceCase& c : cases) {
        // Along a row: nine columns of a two-row rectangle.
        const Polygon row{{{0, 0}, {c.sourceEnd, 0}, {c.sourceEnd, 0}, {0, 0}},
                          Square(0, 0, 8, 1),
                          std::nullopt,
                          c.exclusive};
        // The rectangle spans rows 0 and 1; only row 0 is kept.
        std::vector<int> columns;
        for (const Visit& v : Walk(row, sizes)) {
            if (v.y == 0) {
                columns.push_back(v.u);
            }
        }
        EXPECT_EQ(columns, c.samples) << "row, exclusive " << c.exclusive << " end " << c.sourceEnd;
        // Along an edge: nine rows of a vertical line.
        const Polygon line{{{0, 0}, {0, c.sourceEnd}}, {{0, 0}, {0, 8}}, std::nullopt, c.exclusive};
        std::vector<int> rows;
        // With two points both sides are the same edge, so each row has one pixel and its v
        // follows the edge's step.
        for (const Visit& v : Walk(line, sizes)) {
            rows.push_back(v.v);
        }
        EXPECT_EQ(rows, c.samples) << "edge, exclusive " << c.exclusive << " end " << c.sourceEnd;
    }
}

TEST(PolygonScan, ClockwiseAndCounterClockwiseDrawTheSame) {
    // A convex quadrilateral lying wholly inside the 24 by 24 destination.
    const Polygon clockwise{{{0, 0}, {15, 0}, {15, 15}, {0, 15}},
                            {{12, 2}, {22, 9}, {15, 20}, {5, 12}}};
    const std::vector<Visit> visits = Walk(clockwise);
    ASSERT_FALSE(visits.empty());
    for (int start = 0; start < 4; ++start) {
        Polygon reversed;
        for (int i = 0; i < 4; ++i) {
            // Lists the points backwards from point start, so every rotation of the reversed order
            // is tried. Each source point moves with its destination point.
            const int k = (start + 4 - i) % 4;
            reversed.source.push_back(clockwise.source[k]);
            reversed.destination.push_back(clockwise.destination[k]);
        }
        EXPECT_EQ(Walk(reversed), visits) << "listed backwards from point " << start;
    }
}

// The columns of a row in a list of visits, first and last.
std::pair<int, int> RowExtent(const std::vector<Visit>& visits, int y) {
    // The sentinel pair stays when the row has no visits, which the crossed-sides test relies on.
    std::pair<int, int> extent{1 << 20, -(1 << 20)};
    for (const Visit& v : visits) {
        if (v.y == y) {
            extent.first = std::min(extent.first, v.x);
            extent.second = std::max(extent.second, v.x);
        }
    }
    return extent;
}

TEST(PolygonScan, FlatTopAndFlatBottomRowsRunBetweenTheirPoints) {
    const Polygon flatTop{{{0, 0}, {6, 0}, {3, 6}}, {{2, 0}, {8, 0}, {5, 6}}};
    const std::vector<Visit> top = Walk(flatTop);
    // The flat top row runs from (2, 0) to (8, 0) inclusive, and the shape narrows to its apex at
    // (5, 6).
    EXPECT_EQ(RowExtent(top, 0), std::make_pair(2, 8));
    EXPECT_EQ(RowExtent(top, 6), std::make_pair(5, 5));
    EXPECT_EQ(top, Expected(flatTop));

    const Polygon flatBottom{{{3, 0}, {6, 6}, {0, 6}}, {{5, 0}, {8, 6}, {2, 6}}};
    const std::vector<Visit> bottom = Walk(flatBottom);
    EXPECT_EQ(RowExtent(bottom, 0), std::make_pair(5, 5));
    EXPECT_EQ(RowExtent(bottom, 6), std::make_pair(2, 8));
    EXPECT_EQ(bottom, Expected(flatBottom));
}

TEST(PolygonScan, TwoPointsDrawOnePixelARowAlongTheLine) {
    // Destination x moves 4 columns over 8 rows, half a column a row from the pixel centre, so row
    // y lands on floor(3.5 + y / 2) as listed below. The source diagonal moves one pixel a row.
    const Polygon line{{{0, 0}, {8, 8}}, {{3, 0}, {7, 8}}};
    const int columns[] = {3, 4, 4, 5, 5, 6, 6, 7, 7};
    std::vector<Visit> expected;
    for (int y = 0; y <= 8; ++y) {
        expected.push_back({columns[y], y, y, y});
    }
    EXPECT_EQ(Walk(line), expected);
}

// Zero area counts as clockwise: the left side is the edge walked backwards from the top, here
// the one from point 0 to point 2, whose source runs down column 0.
TEST(PolygonScan, AZeroAreaTriangleIsWalkedAsClockwise) {
    const Polygon flat{{{0, 0}, {8, 0}, {0, 8}}, {{0, 0}, {4, 4}, {8, 8}}};
    std::vector<Visit> expected;
    for (int y = 0; y <= 8; ++y) {
        expected.push_back({y, y, 0, y});
    }
    EXPECT_EQ(Walk(flat), expected);
}

// A tilted quadrilateral over the whole 16 by 16 source, whose points reach column and row 15, the
// source's last.
Polygon Diamond(bool exclusive) {
    return {{{0, 0}, {15, 0}, {15, 15}, {0, 15}},
            {{11, 1}, {23, 10}, {13, 22}, {2, 12}},
            std::nullopt,
            exclusive};
}

TEST(PolygonScan, RowsBelowAClippedTopAreTheUnclippedRows) {
    for (const bool exclusive : {false, true}) {
        const std::vector<Visit> whole = Walk(Diamond(exclusive));
        // Clip tops of 1, 4 and so on up to 22 cut the diamond at many heights. The rows left must
        // match the unclipped ones exactly, so clipping the top must not shift the stepping of
        // later rows.
        for (int clipTop = 1; clipTop <= 22; clipTop += 3) {
            Polygon clipped = Diamond(exclusive);
            clipped.clip = RECT{0, clipTop, 24, 24};
            std::vector<Visit> expected;
            for (const Visit& v : whole) {
                if (v.y >= clipTop) {
                    expected.push_back(v);
                }
            }
            EXPECT_EQ(Walk(clipped), expected) << "clip top " << clipTop << " " << exclusive;
        }
    }
}

TEST(PolygonScan, ARowCutOnTheLeftRestartsAtWholeStepsWithoutTheHalf) {
    // Nine columns over source columns 0 to 12: a step of 1.5 columns. Uncut, column c samples
    // floor(0.5 + 1.5 c); cut at column 3, it samples floor(1.5 c).
    Polygon row{{{0, 0}, {12, 0}, {12, 0}, {0, 0}}, Square(0, 0, 8, 1)};
    // 13 columns, so source column 12 is still inside.
    const Sizes sizes{24, 24, 13, 1};
    std::vector<int> uncut;
    for (const Visit& v : Walk(row, sizes)) {
        if (v.y == 0) {
            uncut.push_back(v.u);
        }
    }
    EXPECT_EQ(uncut, (std::vector<int>{0, 2, 3, 5, 6, 8, 9, 11, 12}));
    row.clip = RECT{3, 0, 24, 24};
    std::vector<Visit> cut;
    for (const Visit& v : Walk(row, sizes)) {
        if (v.y == 0) {
            cut.push_back(v);
        }
    }
    // Cut at column 3, the left end lies 3 columns outside. The steps restart at 3 * 1.5 = 4.5
    // without the half, so column c samples floor(1.5 c): 4, 6, 7, 9, 10 and 12.
    const std::vector<Visit> expected = {{3, 0, 4, 0}, {4, 0, 6, 0},  {5, 0, 7, 0},
                                         {6, 0, 9, 0}, {7, 0, 10, 0}, {8, 0, 12, 0}};
    EXPECT_EQ(cut, expected);
}

struct NothingCase {
    const char* name;
    Polygon polygon;
};

TEST(PolygonScan, PolygonsOutsideTheClipOrOutsideTheLimitsDrawNothing) {
    // The destination square lies inside the 24 by 24 destination, and its source square lies
    // inside the default source unless a case replaces it.
    const std::vector<PolygonPoint> square = Square(2, 2, 9, 9);
    const std::vector<PolygonPoint> source = Square(0, 0, 7, 7);
    // clang-format off
    const NothingCase cases[] = {
        {"wholly below the clip", {source, square, RECT{0, 10, 24, 24}}},
        {"wholly above the clip", {source, square, RECT{0, 0, 24, 2}}},
        {"left of the clip", {source, square, RECT{10, 0, 24, 24}}},
        {"right of the clip", {source, square, RECT{0, 0, 2, 24}}},
        {"empty clip", {source, square, RECT{5, 5, 5, 9}}},
        {"inverted clip", {source, square, RECT{9, 9, 3, 3}}},
        {"clip beyond the destination", {source, square, RECT{30, 30, 60, 60}}},
        {"one point", {{{0, 0}}, {{4, 4}}}},
        {"all points on one row", {{{0, 0}, {5, 0}, {7, 0}}, {{1, 4}, {6, 4}, {9, 4}}}},
        {"a point twice", {{{0, 0}, {0, 0}}, {{3, 3}, {3, 3}}}},
        {"coordinate beyond 14 bits", {source, {{2, 2}, {8192, 2}, {9, 9}, {2, 9}}}},
        {"spread beyond 14 bits", {source, {{-5000, 2}, {5000, 2}, {9, 9}, {2, 9}}}},
        {"source point left of the source", {{{-1, 0}, {7, 0}, {7, 7}, {0, 7}}, square}},
        {"source point below the source", {{{0, 0}, {7, 0}, {7, 17}, {0, 7}}, square}},
        {"horizontal edge inside a side", {{{0, 0}, {9, 0}, {9, 4}, {4, 4}, {4, 9}, {0, 9}},
                                           {{0, 0}, {10, 0}, {10, 5}, {5, 5}, {5, 10}, {0, 10}}}},
        {"a side that rises", {{{0, 0}, {9, 0}, {9, 9}, {4, 2}, {0, 9}},
                               {{0, 0}, {10, 3}, {10, 10}, {5, 2}, {0, 10}}}},
    };
    // clang-format on
    for (const NothingCase& c : cases) {
        // The clip cases lie wholly beside the square, are empty or inverted, or miss the
        // destination. The rest are degenerate shapes, coordinates past the limits, source points
        // beyond the source, or sides that do not go strictly down. Each must draw nothing and
        // still return 0.
        EXPECT_TRUE(Walk(c.polygon).empty()) << c.name;
    }
}

TEST(PolygonScan, MissingRecordOrPointsDrawNothing) {
    TestPixels destination(8, 8, XRGB8888), source(8, 8, XRGB8888);
    // Any pixel handed to this functor fails the test.
    const auto fail = [](uint8_t*, const uint8_t*) { ADD_FAILURE() << "a pixel was drawn"; };
    // A null record returns -1, unlike any polygon walked through Walk, which returns 0.
    EXPECT_EQ((PolygonWalk<FormatXRGB8888, FormatXRGB8888>(source.View(), destination.View(),
                                                           nullptr, fail)),
              -1);
    const std::vector<PolygonPoint> square = Square(0, 0, 5, 5);
    // Only the destination points and the count are set; the source points keep the record's
    // default. The walk must return 0 without drawing.
    PolygonBlitRecord record;
    record.destPoints = square.data();
    record.count = 4;
    EXPECT_EQ((PolygonWalk<FormatXRGB8888, FormatXRGB8888>(source.View(), destination.View(),
                                                           &record, fail)),
              0);
}

// Fixed bug: with the exclusive end the row's divisor (xr - xl) + 1 was formed before the row
// was found empty, and a row whose right end lies one column left of its left end divided by 0.
TEST(PolygonScan, CrossedSidesWithTheExclusiveEndDrawNothingOnTheEmptyRow) {
    // The right side passes from (8, 2) to (4, 4), one column left of the left side x = 5.
    const Polygon crossed{
        {{0, 0}, {6, 4}, {0, 8}, {2, 15}}, {{5, 0}, {8, 2}, {4, 4}, {5, 10}}, std::nullopt, true};
    const std::vector<Visit> visits = Walk(crossed);
    // An empty row 4 leaves RowExtent at its sentinel.
    EXPECT_EQ(RowExtent(visits, 4), std::make_pair(1 << 20, -(1 << 20)));
    // The model computes its row steps only when xr > xl, so it too leaves row 4 empty while the
    // other rows must still match.
    EXPECT_EQ(visits, Expected(crossed));
}

// A random convex quadrilateral (a rotated rectangle whose sides stay convex once rounded) or a
// random triangle, on and around a 24 by 24 destination.
Polygon RandomPolygon(std::mt19937& random, const Sizes& sizes) {
    // Centres and triangle points range from -10 to 34, so shapes often cross the destination's
    // edges.
    std::uniform_int_distribution<int> coordinate(-10, 34);
    Polygon p;
    if (random() % 2 == 0) {
        const double cx = coordinate(random), cy = coordinate(random);
        const double hw = 3 + random() % 18, hh = 3 + random() % 18;
        // Half sizes run from 3 to 20, and the angle is one of 3600 even steps of a full turn.
        const double angle = (random() % 3600) * M_PI / 1800;
        const double c = std::cos(angle), s = std::sin(angle);
        const double corners[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
        for (const auto& k : corners) {
            p.destination.push_back({int(std::lround(cx + k[0] * c - k[1] * s)),
                                     int(std::lround(cy + k[0] * s + k[1] * c))});
        }
    } else {
        // Redrawn until the three points do not all share one row.
        do {
            p.destination.clear();
            for (int i = 0; i < 3; ++i) {
                p.destination.push_back({coordinate(random), coordinate(random)});
            }
        } while (p.destination[0].y == p.destination[1].y &&
                 p.destination[1].y == p.destination[2].y);
    }
    // Reversing half the polygons covers both windings.
    if (random() % 2 == 0) {
        std::reverse(p.destination.begin(), p.destination.end());
    }
    // Source points anywhere in the source, its far edges included.
    for (size_t i = 0; i < p.destination.size(); ++i) {
        // u goes up to sourceWidth and v up to sourceHeight inclusive, the far edges that the
        // model pulls back inside.
        p.source.push_back(
            {int(random() % (sizes.sourceWidth + 1)), int(random() % (sizes.sourceHeight + 1))});
    }
    // Two cases in three get a clip with each edge from -4 to 28, which may be empty, inverted or
    // partly outside the destination.
    if (random() % 3 != 0) {
        std::uniform_int_distribution<int> edge(-4, 28);
        p.clip = RECT{edge(random), edge(random), edge(random), edge(random)};
    }
    p.exclusive = random() % 2 == 0;
    return p;
}

TEST(PolygonScan, RandomPolygonsVisitWhatTheModelVisits) {
    const Sizes sizes;
    for (int n = 0; n < 400; ++n) {
        // Seeding by case number lets a failing case be rerun on its own. ASSERT stops at the
        // first mismatch.
        std::mt19937 random(n);
        const Polygon polygon = RandomPolygon(random, sizes);
        ASSERT_EQ(Walk(polygon, sizes), Expected(polygon, sizes)) << "case " << n;
    }
}

}  // namespace
