/*
 * Tests CSurfaceInfo::EffectBlit against the result codes each operation should give for every
 * destination and source type, and its behaviour on lock failures, missing rates and blitting a
 * surface onto itself. ExpectedCode rebuilds those codes from the copy table and the cell lists.
 * BuiltCells turns the same lists into every drawing cell. Each cell is then run on random
 * surfaces and geometry and compared byte for byte with reference::ExpectedBlit. Both suites build
 * the blend and palette tables once, before their tests. Both the generic path and the fast path
 * must match the reference.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "draw/SurfaceInfo.h"
#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitLoop.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "engine/CpuCapability.h"
#include "engine/Exception.h"
#include "tests/draw/BlitReference.h"
#include "tests/draw/TestSurface.h"
#include "tests/draw/blit/TestPosition.h"

namespace {

using korubeniGameSDK3rd::KTL::CRuntimeException;

// The code CSurfaceInfo::EffectBlit takes for an operation.
int Code(BlitEffect op) {
    return static_cast<int>(op);
}

// The blend tables, and a palette for the Palette8 destination.
void BuildTables() {
    // Both suites run this once in SetUpTestSuite, before any blit that reads the blend tables or
    // the palette table.
    BuildBlendTables();
    // A fixed seed keeps the six-entry palette, and so every palette lookup, the same from run to
    // run.
    std::mt19937 random(7);
    std::vector<PaletteEntry> palette(6);
    for (PaletteEntry& e : palette) {
        e = {static_cast<uint8_t>(random()), static_cast<uint8_t>(random()),
             static_cast<uint8_t>(random())};
    }
    BuildRgb555ToPaletteTable(palette.data(), static_cast<int>(palette.size()));
}

// ---------------------------------------------------------------------------------------------
// Result codes of every (operation, destination, source), from the operations' key tables.

int ColumnOf(int type) {
    // clang-format off
    static const std::map<int, int> kColumns = {
        {Palette8, 0}, {RGB565, 1}, {RGB555, 2}, {RGB888, 3}, {BGR888, 4}, {XRGB8888, 5},
        {XBGR8888, 6}, {ARGB4565, 7}, {ARGB4555, 8}, {ARGB8888, 9}, {ABGR8888, 10},
    };
    // clang-format on
    const auto it = kColumns.find(type);
    // Types outside the eleven listed give -1, which ExpectedCode and CopyCell treat as having no
    // column.
    return it == kColumns.end() ? -1 : it->second;
}

// Operation 0, destination rows and source columns in the order of ColumnOf: '0' and '2' are
// the results without a routine, '=' a raw copy, 'v' a conversion, 'P' the palette lookup.
// clang-format off
const char* const kCopyTable[] = {
    "02P22222222",  // Palette8
    "0=vvvvvvvvv",  // RGB565
    "0v=vvvvvvvv",  // RGB555
    "0vv=vvvvvvv",  // RGB888
    "0vvv=vvvvvv",  // BGR888
    "0vvvv=vvvvv",  // XRGB8888
    "0vvvvv=vvvv",  // XBGR8888
    "0v22222=vvv",  // ARGB4565
    "02v2222v=vv",  // ARGB4555
    "022vvvvvv=v",  // ARGB8888
    "0222v2vvvv=",  // ABGR8888
};
// clang-format on

bool CopyCell(int destination, int source) {
    // The destination picks the row and the source the column. For example, Palette8 <- RGB555
    // reads row 0, column 2, which is 'P'.
    const int row = ColumnOf(destination), column = ColumnOf(source);
    if (row < 0 || column < 0) {
        return false;
    }
    const char c = kCopyTable[row][column];
    // '0' and '2' both count as not drawing here, so a cell with either is never added to
    // BuiltCells.
    return c == '=' || c == 'v' || c == 'P';
}

// clang-format off
const std::vector<std::pair<int, int>> kColorKeyCells = {
    {RGB565, RGB565},     {RGB555, RGB555},     {RGB888, RGB888},     {BGR888, BGR888},
    {XRGB8888, XRGB8888}, {XBGR8888, XBGR8888}, {ARGB4565, ARGB4565}, {ARGB4555, ARGB4555},
    {ARGB8888, ARGB8888}, {ABGR8888, ABGR8888}, {RGB565, ARGB4565},   {RGB555, ARGB4555},
    {RGB888, ARGB8888},   {BGR888, ABGR8888},   {XRGB8888, ARGB8888}, {XBGR8888, ABGR8888},
    {ARGB4565, RGB565},   {ARGB4555, RGB555},   {ARGB8888, RGB888},   {ARGB8888, BGR888},
    {ARGB8888, XRGB8888}, {ARGB8888, XBGR8888}, {ABGR8888, RGB888},   {ABGR8888, BGR888},
    {ABGR8888, XRGB8888}, {ABGR8888, XBGR8888},
};

const std::vector<std::pair<int, int>> kAlphaCells = {
    {RGB565, ARGB4565},   {RGB555, ARGB4555},   {RGB888, ARGB8888},   {BGR888, ABGR8888},
    {XRGB8888, ARGB8888}, {XBGR8888, ABGR8888}, {ARGB4565, ARGB4565}, {ARGB4555, ARGB4555},
    {ARGB8888, ARGB8888}, {ABGR8888, ABGR8888},
};
// clang-format on

// The 26 cells shared by the add, subtract and rate-blend operations.
std::vector<std::pair<int, int>> CommonPattern() {
    // Every colour type paired with itself comes first, then the eight mixed pairs, then the eight
    // alpha-from-plain pairs.
    std::vector<std::pair<int, int>> cells;
    for (int type : kColourTypes) {
        cells.emplace_back(type, type);
    }
    // clang-format off
    const std::pair<int, int> others[] = {
        {RGB565, ARGB4565}, {RGB555, ARGB4555},   {RGB888, ARGB8888}, {XRGB8888, ARGB8888},
        {BGR888, ABGR8888}, {XBGR8888, ABGR8888}, {ARGB4565, RGB565}, {ARGB4555, RGB555},
    };
    // clang-format on
    cells.insert(cells.end(), std::begin(others), std::end(others));
    for (int alpha : {ARGB8888, ABGR8888}) {
        for (int plain : {RGB888, BGR888, XRGB8888, XBGR8888}) {
            cells.emplace_back(alpha, plain);
        }
    }
    return cells;
}

// A linear scan is enough, since the lists hold a few dozen pairs.
bool Listed(const std::vector<std::pair<int, int>>& cells, int destination, int source) {
    for (const auto& cell : cells) {
        if (cell.first == destination && cell.second == source) {
            return true;
        }
    }
    return false;
}

// The operations whose cells follow the common pattern, and the two keyed rate operations.
// clang-format off
const BlitEffect kCommonPatternOps[] = {BlitEffect::Add, BlitEffect::Sub, BlitEffect::AddColorKey, BlitEffect::SubColorKey, BlitEffect::AddRate, BlitEffect::SubRate, BlitEffect::BlendRate, BlitEffect::BlendRateColorKey, BlitEffect::BlendTwoRates, BlitEffect::BlendTwoRatesColorKey};
const BlitEffect kRateKeyOps[] = {BlitEffect::AddRateColorKey, BlitEffect::SubRateColorKey};
// clang-format on

bool IsOneOf(int op, std::span<const BlitEffect> ops) {
    // The int code is cast back to the enum, so codes outside the enum are simply not found.
    return std::find(ops.begin(), ops.end(), static_cast<BlitEffect>(op)) != ops.end();
}

// Every listed cell draws (0); a pair outside the lists answers 2, or 0 without drawing when
// its types are equal.
int ExpectedCode(int op, int destination, int source) {
    // Same-type pairs outside a list answer 0 without drawing, so sameType is needed for every
    // keyed, rate and common-pattern branch.
    const bool sameType = destination == source;
    if (op == Code(BlitEffect::Copy)) {
        const int column = ColumnOf(source);
        // A Palette8 source (column 0) or an unlisted source answers 0 whatever the destination.
        // For example, RGB565 <- Palette8 and XRGB8888 <- type 200 both expect 0.
        if (column <= 0) {
            return 0;
        }
        // A listed destination and source with '2' in the table give 2. So does a valid source
        // under an unlisted destination, because CopyCell then returns false.
        return CopyCell(destination, source) ? 0 : 2;
    }
    if (op == Code(BlitEffect::ColorKey)) {
        if (Listed(kColorKeyCells, destination, source)) {
            return 0;
        }
        return sameType ? 0 : 2;
    }
    // Unlike the other operations, an unlisted same-type pair gives 2 here, for example Palette8
    // <- Palette8.
    if (op == Code(BlitEffect::AlphaBlend)) {
        return Listed(kAlphaCells, destination, source) ? 0 : 2;
    }
    if (IsOneOf(op, kRateKeyOps)) {
        // Same types only; RGB888 has no routine and is skipped like Palette8.
        return sameType ? 0 : 2;
    }
    if (IsOneOf(op, kCommonPatternOps)) {
        if (Listed(CommonPattern(), destination, source)) {
            return 0;
        }
        return sameType ? 0 : 2;
    }
    // Any code that is not one of the fifteen operations above, such as -1 or 99, expects 1.
    return 1;
}

class EffectBlitDispatch : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildTables(); }
};

// Goes through every operation code, including unknown ones, with every type code, including
// unknown ones. It checks the returned code and that neither surface is left locked, whatever path
// the dispatch takes.
TEST_F(EffectBlitDispatch, EveryOperationAndTypePairGivesItsCode) {
    // -1 and 200 lie outside the known types on purpose, to reach the no-column and unlisted
    // branches.
    const int types[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 200};
    const int ops[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 99};
    // Rates are always passed here, so rate operations are not refused for missing rates and their
    // codes come from the tables alone.
    EffectRates rates{128, 64};
    for (int op : ops) {
        for (int d : types) {
            for (int s : types) {
                TestSurface destination(1, 1, d), source(1, 1, s);
                BlitPosition position;
                const int code = destination->EffectBlit(op, &source.Info(), &position, &rates);
                ASSERT_EQ(code, ExpectedCode(op, d, s))
                    << "op " << op << " " << TypeName(d) << " <- " << TypeName(s);
                ASSERT_FALSE(destination->IsLocked());
                ASSERT_FALSE(source->IsLocked());
            }
        }
    }
}

// A default CSurfaceInfo serves as a surface that cannot be locked, used once as destination and
// once as source.
TEST_F(EffectBlitDispatch, LockFailuresGiveOneAndLeaveNothingLocked) {
    TestSurface valid(2, 2, XRGB8888), other(2, 2, XRGB8888);
    CSurfaceInfo empty;
    BlitPosition position;
    EXPECT_EQ(empty.EffectBlit(Code(BlitEffect::Copy), &valid.Info(), &position, nullptr), 1);
    EXPECT_EQ(valid->EffectBlit(Code(BlitEffect::Copy), &empty, &position, nullptr), 1);
    EXPECT_FALSE(valid->IsLocked());
    // A plain copy that succeeds after the failures shows the failed calls did not leave the valid
    // surface locked.
    EXPECT_EQ(valid->EffectBlit(Code(BlitEffect::Copy), &other.Info(), &position, nullptr), 0);
}

// Each of the eight rate operations must return 1 when the rates pointer is null, even on matching
// XRGB8888 surfaces, and must leave the destination unlocked.
TEST_F(EffectBlitDispatch, RateOperationWithoutRatesIsRefused) {
    TestSurface destination(2, 2, XRGB8888), source(2, 2, XRGB8888);
    BlitPosition position;
    for (BlitEffect op :
         {BlitEffect::AddRate, BlitEffect::SubRate, BlitEffect::AddRateColorKey,
          BlitEffect::SubRateColorKey, BlitEffect::BlendRate, BlitEffect::BlendRateColorKey,
          BlitEffect::BlendTwoRates, BlitEffect::BlendTwoRatesColorKey}) {
        EXPECT_EQ(destination->EffectBlit(Code(op), &source.Info(), &position, nullptr), 1)
            << Code(op);
    }
    EXPECT_FALSE(destination->IsLocked());
}

TEST_F(EffectBlitDispatch, BlittingASurfaceOntoItselfThrowsAndUnlocks) {
    TestSurface surface(2, 2, ARGB8888);
    BlitPosition position;
    // Destination and source are the same CSurfaceInfo, so the throw must come only after the lock
    // has been released.
    EXPECT_THROW(surface->EffectBlit(Code(BlitEffect::Copy), &surface.Info(), &position, nullptr),
                 CRuntimeException);
    EXPECT_FALSE(surface->IsLocked());
}

// The blend at a rate between XRGB8888 surfaces runs its MMX form when the processor has MMX
// and its plain form when not: rate 255 turns a source byte of 200 into 199 in the MMX form and
// copies it in the plain form.
TEST_F(EffectBlitDispatch, BlendRateBetweenXRGB8888FollowsTheProcessor) {
    // A probe is a function returning a CPUID result, with the first byte of the blended pixel
    // expected under it.
    struct Probe {
        const char* name;
        CpuIdResult (*probe)();
        int expected;
    };
    const Probe probes[] = {
        {"MMX",
         [] {
             // Bit 23 of the returned feature word is the MMX feature bit, so only this probe
             // reports MMX.
             return CpuIdResult{true, 1u << 23};
         },
         199},
        {"no MMX",
         [] {
             return CpuIdResult{true, 0};
         },
         200},
        {"no CPUID",
         [] {
             return CpuIdResult{false, 0};
         },
         200},
    };
    for (const Probe& p : probes) {
        SCOPED_TRACE(p.name);
        // Destroy drops the cached instance so that GetLevel probes again with the injected
        // function, not a level from an earlier test.
        CCpuCapability::Destroy();
        CCpuCapability::Instance()->GetLevel(p.probe);
        TestSurface destination(1, 1, XRGB8888), source(1, 1, XRGB8888);
        source.Pixel(0, 0)[0] = 200;
        destination.Pixel(0, 0)[0] = 7;
        // A rate of 255 shows the difference between the forms: the MMX form gives 199 from 200
        // and the plain form copies 200 over the destination's 7.
        EffectRates rates{255, 0};
        BlitPosition position;
        EXPECT_EQ(
            destination->EffectBlit(Code(BlitEffect::BlendRate), &source.Info(), &position, &rates),
            0);
        EXPECT_EQ(destination.Pixel(0, 0)[0], p.expected);
    }
    // Destroying again afterwards keeps the injected probe's level from carrying into later tests.
    CCpuCapability::Destroy();
}

// ---------------------------------------------------------------------------------------------
// Random surfaces through every built cell, compared with the reference pixel by pixel.

struct RandomGeometry {
    int destinationWidth, destinationHeight, destinationExtra;
    int sourceWidth, sourceHeight, sourceExtra;
    // Each optional part is absent in some cases, so the default placement of point, size, source
    // rect and clip is covered too.
    std::optional<std::pair<int32_t, int32_t>> point;
    std::optional<std::pair<int32_t, int32_t>> size;
    std::optional<RECT> sourceRect;
    std::optional<RECT> clipRect;
    int32_t anchor;
};

// Ranges reach past every edge on purpose. Points land left of or above the destination, sizes go
// down to -1, and rects may be inverted by one (right = left - 1) or stick out by three.
RandomGeometry MakeGeometry(std::mt19937& random) {
    auto uniform = [&](int low, int high) {
        return std::uniform_int_distribution<int>(low, high)(random);
    };
    RandomGeometry g{};
    g.destinationWidth = uniform(1, 37);
    g.destinationHeight = uniform(1, 9);
    g.destinationExtra = uniform(0, 6);
    g.sourceWidth = uniform(1, 37);
    g.sourceHeight = uniform(1, 9);
    g.sourceExtra = uniform(0, 6);
    // The point is set in seven cases out of ten, the size in five, each rect in four.
    if (uniform(0, 9) < 7) {
        g.point = {uniform(-12, g.destinationWidth + 4), uniform(-5, g.destinationHeight + 3)};
    }
    if (uniform(0, 9) < 5) {
        g.size = {uniform(-1, 45), uniform(-1, 14)};
    }
    if (uniform(0, 9) < 4) {
        const int left = uniform(-3, g.sourceWidth), top = uniform(-3, g.sourceHeight);
        g.sourceRect = RECT{left, top, uniform(left - 1, g.sourceWidth + 3),
                            uniform(top - 1, g.sourceHeight + 3)};
    }
    if (uniform(0, 9) < 4) {
        const int left = uniform(-3, g.destinationWidth), top = uniform(-3, g.destinationHeight);
        g.clipRect = RECT{left, top, uniform(left - 1, g.destinationWidth + 3),
                          uniform(top - 1, g.destinationHeight + 3)};
    }
    // The anchor is drawn from -1 to 10, passed unchanged to TestPosition.
    g.anchor = uniform(-1, 10);
    return g;
}

// Builds the failure message, so a failing case can be read back from the log along with its seed.
std::string Describe(const RandomGeometry& g) {
    std::string text = "destination " + std::to_string(g.destinationWidth) + "x" +
                       std::to_string(g.destinationHeight) + " source " +
                       std::to_string(g.sourceWidth) + "x" + std::to_string(g.sourceHeight);
    if (g.point) {
        text += " point " + std::to_string(g.point->first) + "," + std::to_string(g.point->second);
    }
    if (g.size) {
        text += " size " + std::to_string(g.size->first) + "," + std::to_string(g.size->second);
    }
    auto rect = [](const RECT& r) {
        return std::to_string(r.left) + "," + std::to_string(r.top) + "," +
               std::to_string(r.right) + "," + std::to_string(r.bottom);
    };
    if (g.sourceRect) {
        text += " source rect " + rect(*g.sourceRect);
    }
    if (g.clipRect) {
        text += " clip " + rect(*g.clipRect);
    }
    return text + " anchor " + std::to_string(g.anchor);
}

struct BlitCase {
    BlitEffect op;
    int destination;
    int source;
};

std::string CaseName(const BlitCase& cell) {
    return "op " + std::to_string(Code(cell.op)) + " " + TypeName(cell.destination) + " <- " +
           TypeName(cell.source);
}

// Collects every cell expected to draw: copy cells accepted by CopyCell, the color-key, alpha and
// common-pattern lists, and the keyed rate operations on same-type pairs.
std::vector<BlitCase> BuiltCells() {
    std::vector<BlitCase> cases;
    // The type codes are tried in every combination, and only the pairs CopyCell accepts are kept.
    for (int d : {2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 13}) {
        for (int s : {3, 4, 5, 6, 7, 8, 10, 11, 12, 13}) {
            if (CopyCell(d, s)) {
                cases.push_back({BlitEffect::Copy, d, s});
            }
        }
    }
    for (const auto& [d, s] : kColorKeyCells) {
        cases.push_back({BlitEffect::ColorKey, d, s});
    }
    for (const auto& [d, s] : kAlphaCells) {
        cases.push_back({BlitEffect::AlphaBlend, d, s});
    }
    for (BlitEffect op : kCommonPatternOps) {
        for (const auto& [d, s] : CommonPattern()) {
            cases.push_back({op, d, s});
        }
    }
    // RGB888 is left out because the keyed rate operations have no routine for it, matching
    // ExpectedCode's comment.
    for (BlitEffect op : kRateKeyOps) {
        for (int type : kColourTypes) {
            if (type != RGB888) {
                cases.push_back({op, type, type});
            }
        }
    }
    return cases;
}

// The rates every rate operation is tried at, and a random one.
constexpr int kRates[] = {0, 1, 127, 128, 254, 255};

class EffectBlitCells : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildTables(); }
    // Turning generic-only off after each test keeps the switch set by the pixel loop from
    // reaching other tests.
    void TearDown() override { SetGenericBlitOnly(false); }
};

// With the six edge rates first, the remaining 18 cases of each cell use random rates.
constexpr int kCasesPerCell = 24;

TEST_F(EffectBlitCells, MatchesReferenceOnRandomSurfaces) {
    for (const BlitCase cell : BuiltCells()) {
        SCOPED_TRACE(CaseName(cell));
        for (int caseNumber = 0; caseNumber < kCasesPerCell; ++caseNumber) {
            // The seed depends only on the operation, the types and the case number, so a failure
            // printed with its seed can be reproduced alone.
            const uint32_t seed = static_cast<uint32_t>(
                Code(cell.op) * 1000003 + cell.destination * 1009 + cell.source * 31 + caseNumber);
            std::mt19937 random(seed);
            const RandomGeometry g = MakeGeometry(random);
            TestSurface destination(g.destinationWidth, g.destinationHeight, cell.destination,
                                    g.destinationExtra);
            TestSurface source(g.sourceWidth, g.sourceHeight, cell.source, g.sourceExtra);
            // The key is drawn after the geometry, so it comes from the same seeded stream.
            const uint32_t key = random();
            source->SetColorKey(key);
            uint8_t keyPixel[4] = {0, 0, 0, 0};
            // The key is encoded in the source's own pixel format. FillSpecial receives it only
            // for keyed operations and gets null otherwise.
            reference::EncodeArgb(cell.source, keyPixel, key);
            source.FillSpecial(random, reference::IsKeyed(Code(cell.op)) ? keyPixel : nullptr);
            destination.FillSpecial(random, nullptr);
            // The caller's rates: one of the edge rates or a random one, with high bits that
            // must not count.
            const int rate = caseNumber < 6 ? kRates[caseNumber] : static_cast<int>(random() & 255);
            // Bits 8 to 14 are set at random above the rate, and the reference sees only the low
            // byte, so these bits must not change the result.
            EffectRates rates{rate | static_cast<int32_t>(random() & 0x7F00),
                              static_cast<int32_t>(random())};

            TestPosition placed(g.point, g.size, g.sourceRect, g.clipRect, g.anchor);
            BlitPosition& position = placed.Get();

            reference::Operation operation;
            operation.op = Code(cell.op);
            operation.rate = rate;
            operation.rate2 = rates.rate2 & 255;
            operation.key = key;
            // The reference follows the MMX rounding only for the one cell that has an MMX form,
            // and only when the processor reports MMX.
            operation.mmx = cell.op == BlitEffect::BlendRate && cell.destination == XRGB8888 &&
                            cell.source == XRGB8888 && (CpuCapabilityLevel() & CPU_MMX) != 0;
            // Expected bytes are computed before any blit, from the untouched destination, so the
            // generic and fast runs are checked against the same result.
            const std::vector<uint8_t> expected =
                reference::ExpectedBlit(operation, destination, source, position);
            const std::vector<uint8_t> original = destination.Bytes();
            const std::vector<uint8_t> sourceBytes = source.Bytes();

            // The generic-only run comes first and the fast run second. Both must match the single
            // reference result.
            for (bool generic : {true, false}) {
                SetGenericBlitOnly(generic);
                // Restores the destination bytes so the second run does not blend onto the output
                // of the first.
                std::copy(original.begin(), original.end(), destination.Bytes().begin());
                ASSERT_EQ(destination->EffectBlit(Code(cell.op), &source.Info(), &position, &rates),
                          0);
                ASSERT_FALSE(destination->IsLocked());
                ASSERT_FALSE(source->IsLocked());
                // Guard bytes around the destination must survive, so no routine may write outside
                // its pixels.
                ASSERT_TRUE(destination.GuardsIntact()) << "seed " << seed;
                // The source must come through unchanged, including its key pixels.
                ASSERT_EQ(source.Bytes(), sourceBytes) << "seed " << seed;
                // FirstDifference gives -1 when the buffers match. Otherwise the message gives the
                // case, the seed, the path, the pitch and the geometry.
                ASSERT_EQ(FirstDifference(destination.Bytes(), expected), -1)
                    << "case " << caseNumber << " seed " << seed << (generic ? " generic" : " fast")
                    << " pitch " << destination.Pitch() << "\n"
                    << Describe(g);
            }
        }
    }
}

}  // namespace
