/*
 * Checks CSurfaceInfo::Effect against ReferencePixel, a byte-level model of each per-pixel effect
 * (fill, fade, add or subtract a colour, negate) for every pixel type, with mosaic modelled in the
 * random test itself. The random test draws a surface, colour, rate, block and rectangle from a
 * seeded generator. It builds the expected bytes by running the model over the clamped rectangle,
 * then runs Effect and compares every byte, padding included. EffectCases pins single pixels to
 * hand-worked values, and the remaining tests cover refused calls, surfaces with nothing to change
 * and negation undoing itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "draw/PlaneEffects.h"
#include "draw/SurfaceInfo.h"
#include "draw/blit/BlendTables.h"
#include "tests/draw/BlitReference.h"
#include "tests/draw/TestSurface.h"

namespace {

using reference::IsCell;
using reference::PutWord;
using reference::Word;

// The code CSurfaceInfo::Effect takes for an effect.
int Code(PlaneEffectOp op) {
    return static_cast<int>(op);
}

class PlaneEffects : public ::testing::Test {
protected:
    // Builds the blend tables once for the suite, before any of its tests calls Effect.
    static void SetUpTestSuite() { BuildBlendTables(); }
};

// The colour 0xAARRGGBB in a surface's layout, four bytes (cells: word, alpha >> 4, 0).
std::vector<uint8_t> ColourBytes(int type, uint32_t argb) {
    // Four zero bytes, so a type that encodes fewer bytes leaves the rest zero.
    std::vector<uint8_t> v(4, 0);
    reference::EncodeArgb(type, v.data(), argb);
    return v;
}

// Saturating channel arithmetic on a 16-bit word; bit 15 of a 555 word comes out clear.
uint32_t CombineWord(bool is565, uint32_t d, uint32_t s, bool subtract) {
    // Field layout: 565 puts red at bit 11 with six green bits, 555 puts red at bit 10 with five;
    // e.g. red 16 plus red 31 saturates at 31, and red 16 minus red 31 stops at 0.
    const int shifts[3] = {is565 ? 11 : 10, 5, 0};
    const int widths[3] = {5, is565 ? 6 : 5, 5};
    uint32_t out = 0;
    for (int i = 0; i < 3; ++i) {
        const int max = (1 << widths[i]) - 1;
        const int dc = (d >> shifts[i]) & max, sc = (s >> shifts[i]) & max;
        const int v = subtract ? std::max(dc - sc, 0) : std::min(dc + sc, max);
        out |= uint32_t(v) << shifts[i];
    }
    return out;
}

// Applies op in place to the one pixel at p, as the type stores it; the flags pick the branch:
// word types work on the 16-bit word, alpha32 types fade or set byte 3, x32 types clear it on
// fade.
void ReferencePixel(int type, PlaneEffectOp op, uint8_t* p, uint32_t colour, uint8_t rate) {
    const bool is565 = type == RGB565 || type == ARGB4565;
    const bool word = type == RGB565 || type == RGB555 || IsCell(type);
    const bool alpha32 = type == ARGB8888 || type == ABGR8888;
    const bool x32 = type == XRGB8888 || type == XBGR8888;
    const std::vector<uint8_t> c = ColourBytes(type, colour);
    switch (op) {
        case PlaneEffectOp::Fill:
            // Cell types take only word and alpha bytes, so byte 3 stays as it was.
            std::copy_n(c.begin(), IsCell(type) ? 3 : BytesPerPixelOf(type), p);
            break;
        case PlaneEffectOp::Fade:
            if (type == RGB565) {
                // Rate 255 gives level 2 * (255 >> 5) = 14, the case Fade255DropsRGB565ToLevel14
                // below; 565 only reaches even levels.
                PutWord(p, reference::LevelWord(true, Word(p), 2 * (rate >> 5)));
            } else if (type == RGB555) {
                // 555 takes rate >> 4, sixteen levels, so rate 255 gives 15.
                PutWord(p, reference::LevelWord(false, Word(p), rate >> 4));
            } else if (IsCell(type)) {
                // Fades the low four alpha bits and clears the high four; e.g. alpha 15 at rate
                // 128: 16 * 15 * 128 / 255 = 120, and 120 >> 4 = 7.
                p[2] = static_cast<uint8_t>((16 * (p[2] & 15) * rate / 255) >> 4);
            } else if (alpha32) {
                // Only alpha fades; rate 0 leaves the same colour fully transparent.
                p[3] = static_cast<uint8_t>(p[3] * rate / 255);
            } else {
                for (int i = 0; i < 3; ++i) {
                    p[i] = static_cast<uint8_t>(p[i] * rate / 255);
                }
                // The X byte is zeroed even at rate 255.
                if (x32) {
                    p[3] = 0;
                }
            }
            break;
        case PlaneEffectOp::AddColor:
        case PlaneEffectOp::SubColor: {
            const bool subtract = op == PlaneEffectOp::SubColor;
            if (word) {
                // Word types combine with the colour's own encoded word, field by field.
                PutWord(p, CombineWord(is565, Word(p), Word(c.data()), subtract));
            } else {
                for (int i = 0; i < 3; ++i) {
                    p[i] = static_cast<uint8_t>(subtract ? std::max(p[i] - c[i], 0)
                                                         : std::min(p[i] + c[i], 255));
                }
                if (alpha32) {
                    // Adding or subtracting makes an alpha32 pixel opaque, even with colour zero;
                    // x32 types leave byte 3 as it was.
                    p[3] = 255;
                }
            }
            break;
        }
        case PlaneEffectOp::Negate:
            if (type == RGB555) {
                // XOR with 0x7FFF flips the three fields and keeps bit 15 as it was.
                PutWord(p, Word(p) ^ 0x7FFF);
            } else if (word) {
                PutWord(p, Word(p) ^ 0xFFFF);
                if (IsCell(type)) {
                    // Cell types end with alpha byte 15, whatever it held before.
                    p[2] = 15;
                }
            } else {
                for (int i = 0; i < 3; ++i) {
                    p[i] = static_cast<uint8_t>(~p[i]);
                }
                if (alpha32) {
                    // Alpha32 types end with alpha 0; x32 types keep byte 3.
                    p[3] = 0;
                }
            }
            break;
        // Mosaic reads neighbouring pixels, so the caller models it.
        default:
            break;
    }
}

TEST_F(PlaneEffects, RandomRectanglesMatchTheReference) {
    const PlaneEffectOp ops[] = {PlaneEffectOp::Fill,     PlaneEffectOp::Fade,
                                 PlaneEffectOp::AddColor, PlaneEffectOp::SubColor,
                                 PlaneEffectOp::Negate,   PlaneEffectOp::Mosaic};
    for (int type : kColourTypes) {
        for (PlaneEffectOp op : ops) {
            for (int caseNumber = 0; caseNumber < 12; ++caseNumber) {
                // The seed comes from type, op and case, so a failing case printed with its seed
                // can be rerun alone; the random() draws below come in a fixed order, and adding
                // one shifts every later value.
                const uint32_t seed = type * 1000 + static_cast<int>(op) * 100 + caseNumber;
                std::mt19937 random(seed);
                TestSurface surface(1 + random() % 19, 1 + random() % 9, type, random() % 5);
                surface.FillRandom(random);
                const uint32_t colour = random();
                const uint8_t rate = static_cast<uint8_t>(random());
                const int32_t block = 1 + random() % 5;
                surface->SetFillColor(colour);
                std::optional<RECT> rect;
                // Three cases in four pass a rectangle that may start off the surface, run past it
                // or be empty (right down to two less than left); the rest pass null for the whole
                // surface.
                if (random() % 4 != 0) {
                    const int left = int(random() % 24) - 3, top = int(random() % 12) - 3;
                    rect = RECT{left, top, left + int(random() % 24) - 2,
                                top + int(random() % 12) - 2};
                }
                RECT r;
                // ClampRect gives r, the area the test expects Effect to touch; r is only read
                // here, never passed to Effect.
                surface->ClampRect(&r, rect ? &*rect : nullptr);
                std::vector<uint8_t> expected = surface.Bytes();
                // Pixel(0, 0) may lie past the start of Bytes(), so pixel offsets add base.
                const size_t base = surface.Pixel(0, 0) - surface.Bytes().data();
                auto at = [&](auto& bytes, int x, int y) {
                    return bytes.data() + base + size_t(y) * surface.Pitch() +
                           size_t(x) * BytesPerPixelOf(type);
                };
                // Mosaic samples this untouched copy, since expected is overwritten as the loop
                // goes.
                const std::vector<uint8_t> original = surface.Bytes();
                for (int y = r.top; y < r.bottom; ++y) {
                    for (int x = r.left; x < r.right; ++x) {
                        if (op == PlaneEffectOp::Mosaic) {
                            // Blocks align to r's top-left corner: block 3, r.left 2, x 6 gives cx
                            // = 2 + 4 / 3 * 3 = 5.
                            const int cx = r.left + (x - r.left) / block * block;
                            const int cy = r.top + (y - r.top) / block * block;
                            std::copy_n(at(original, cx, cy),
                                        IsCell(type) ? 3 : BytesPerPixelOf(type),
                                        at(expected, x, y));
                        } else {
                            ReferencePixel(type, op, at(expected, x, y), colour, rate);
                        }
                    }
                }
                // Each op reads its own parameter type: a uint8_t rate for Fade, the uint32_t
                // colour for Add and Sub, the int32_t block for Mosaic; Fill takes its colour from
                // SetFillColor and Negate reads nothing.
                const void* parameter = nullptr;
                if (op == PlaneEffectOp::Fade) {
                    parameter = &rate;
                } else if (op == PlaneEffectOp::AddColor || op == PlaneEffectOp::SubColor) {
                    parameter = &colour;
                } else if (op == PlaneEffectOp::Mosaic) {
                    parameter = &block;
                }
                ASSERT_EQ(surface->Effect(Code(op), rect ? &*rect : nullptr, parameter), 0);
                ASSERT_FALSE(surface->IsLocked());
                // Every byte is compared, so bytes outside the rectangle and row padding must be
                // left alone.
                ASSERT_TRUE(surface.Bytes() == expected)
                    << TypeName(type) << " op " << static_cast<int>(op) << " seed " << seed;
            }
        }
    }
}

// One pixel before and after an effect; parameter holds the colour, or the rate in its low byte
// for Fade.
struct EffectCase {
    const char* name;
    int type;
    std::vector<uint8_t> pixel;
    PlaneEffectOp op;
    uint32_t parameter;
    std::vector<uint8_t> expected;
};

// clang-format off
const EffectCase kEffectCases[] = {
    {"Fade255DropsRGB565ToLevel14", RGB565, {0xFF, 0xFF}, PlaneEffectOp::Fade, 255, {0x5C, 0xE7}},
    {"Fade255KeepsRGB555", RGB555, {0xFF, 0x7F}, PlaneEffectOp::Fade, 255, {0xFF, 0x7F}},
    {"Fade255ClearsTheXByte", XRGB8888, {1, 2, 3, 4}, PlaneEffectOp::Fade, 255, {1, 2, 3, 0}},
    {"Fade0MakesAlphaTransparent", ARGB8888, {1, 2, 3, 200}, PlaneEffectOp::Fade, 0, {1, 2, 3, 0}},
    {"FadeCellHalf", ARGB4565, {1, 2, 15, 9}, PlaneEffectOp::Fade, 128, {1, 2, 7, 9}},
    {"AddZeroMakesAlphaOpaque", ABGR8888, {1, 2, 3, 4}, PlaneEffectOp::AddColor, 0, {1, 2, 3, 255}},
    {"AddRedSaturates", RGB565, {0x00, 0x80}, PlaneEffectOp::AddColor, 0x00FF0000, {0x00, 0xF8}},
    {"SubRedClamps", RGB565, {0x10, 0x80}, PlaneEffectOp::SubColor, 0x00FF0000, {0x10, 0x00}},
    {"NegateAlphaBecomesZero", ARGB8888, {0, 0xFF, 0x10, 200}, PlaneEffectOp::Negate, 0, {0xFF, 0, 0xEF, 0}},
    {"NegateCellAlphaBecomesOpaque", ARGB4555, {0, 0, 3, 9}, PlaneEffectOp::Negate, 0, {0xFF, 0xFF, 15, 9}},
};
// clang-format on

class EffectCases : public ::testing::Test {
protected:
    static void SetUpTestSuite() { BuildBlendTables(); }
};

TEST_F(EffectCases, ChangeOnePixel) {
    for (const EffectCase& c : kEffectCases) {
        SCOPED_TRACE(c.name);
        TestSurface surface(1, 1, c.type);
        std::copy(c.pixel.begin(), c.pixel.end(), surface.Pixel(0, 0));
        // Fade reads one byte through its pointer, so it gets a narrowed copy; the other ops read
        // the uint32_t itself.
        const uint8_t rate = static_cast<uint8_t>(c.parameter);
        const void* parameter =
            c.op == PlaneEffectOp::Fade ? static_cast<const void*>(&rate) : &c.parameter;
        ASSERT_EQ(surface->Effect(Code(c.op), nullptr, parameter), 0);
        // Only as many bytes as the case lists are compared.
        EXPECT_EQ(
            std::vector<uint8_t>(surface.Pixel(0, 0), surface.Pixel(0, 0) + c.expected.size()),
            c.expected);
    }
}

TEST_F(PlaneEffects, RefusalsAndSurfacesWithoutAWorker) {
    TestSurface surface(4, 4, RGB565);
    std::mt19937 random(1);
    surface.FillRandom(random);
    const std::vector<uint8_t> before = surface.Bytes();
    // Codes outside the effects are refused with 1.
    EXPECT_EQ(surface->Effect(6, nullptr, nullptr), 1);
    EXPECT_EQ(surface->Effect(-1, nullptr, nullptr), 1);
    const int32_t zero = 0;
    // Mosaic refuses a block of zero and Fade a null rate, each with 1.
    EXPECT_EQ(surface->Effect(Code(PlaneEffectOp::Mosaic), nullptr, &zero), 1);
    EXPECT_EQ(surface->Effect(Code(PlaneEffectOp::Fade), nullptr, nullptr), 1);
    // Left equals right, so the rectangle is empty: Negate succeeds and changes nothing, and the
    // check below shows none of the refusals changed a byte either.
    const RECT empty{2, 0, 2, 4};
    EXPECT_EQ(surface->Effect(Code(PlaneEffectOp::Negate), &empty, nullptr), 0);
    EXPECT_EQ(surface.Bytes(), before);
    EXPECT_FALSE(surface->IsLocked());

    TestSurface palette(4, 4, Palette8);
    palette.FillRandom(random);
    const std::vector<uint8_t> paletteBefore = palette.Bytes();
    // A palette surface reports success, yet Fill leaves its bytes alone.
    EXPECT_EQ(palette->Effect(Code(PlaneEffectOp::Fill), nullptr, nullptr), 0);
    EXPECT_EQ(palette.Bytes(), paletteBefore);

    // A default-constructed CSurfaceInfo is refused with 1.
    CSurfaceInfo invalid;
    EXPECT_EQ(invalid.Effect(Code(PlaneEffectOp::Fill), nullptr, nullptr), 1);
}

TEST_F(PlaneEffects, NegateTwiceRestoresTheColour) {
    for (int type : kColourTypes) {
        TestSurface surface(5, 3, type);
        std::mt19937 random(type);
        surface.FillRandom(random);
        std::vector<uint8_t> before = surface.Bytes();
        ASSERT_EQ(surface->Effect(Code(PlaneEffectOp::Negate), nullptr, nullptr), 0);
        ASSERT_EQ(surface->Effect(Code(PlaneEffectOp::Negate), nullptr, nullptr), 0);
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < 5; ++x) {
                const uint8_t* now = surface.Pixel(x, y);
                const uint8_t* was = before.data() + (now - surface.Bytes().data());
                // Negate sets the alpha byte of four-byte types, so only their three colour bytes
                // can come back; two- and three-byte types compare whole.
                const int colourBytes = BytesPerPixelOf(type) == 4 ? 3 : BytesPerPixelOf(type);
                // Cell types force the alpha byte to 15, so only their word is compared; 555 keeps
                // bit 15, so its whole word returns.
                if (IsCell(type)) {
                    ASSERT_EQ(Word(now), Word(was));
                } else if (type == RGB555) {
                    ASSERT_EQ(Word(now), Word(was));
                } else {
                    ASSERT_TRUE(std::equal(now, now + colourBytes, was)) << TypeName(type);
                }
            }
        }
    }
}

}  // namespace
