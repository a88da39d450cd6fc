/*
 * Tests of CSurfaceInfo: lock bookkeeping, per-format pixel reading through GetPixel, rectangle
 * clamping, packing helpers and alpha-partner lookup, and the BMP and kga writers. The file
 * writers are checked byte by byte after each written file is read back and removed. Each test
 * builds a TestSurface, writes raw pixels through Pixel(x, y), calls the surface through
 * operator-> and compares the results. The last group installs a counting lock functor to show how
 * EffectBlit brackets its work with Lock and Unlock, and what it does when Lock is refused.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "data/LZSSCodec.h"
#include "draw/SurfaceInfo.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "draw/blit/PixelFormat.h"
#include "draw/blit/SurfaceType.h"
#include "engine/Exception.h"
#include "tests/draw/TestSurface.h"

namespace {

using korubeniGameSDK3rd::KTL::CRuntimeException;

// A file name below the base directory, which is the current directory of the test run.
std::string TempPath(const std::string& name) {
    // The process id in the name keeps two concurrent runs from writing the same file.
    return "draw_core_" + std::to_string(::getpid()) + "_" + name;
}

std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A missing file yields an empty vector, which the later size assertions catch.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Little32(const std::vector<uint8_t>& bytes, size_t at) {
    // The top byte is widened to uint32_t before the shift by 24, so a byte of 0x80 or more cannot
    // reach the sign bit of int.
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

TEST(SurfaceInfoLock, InvalidSurfaceRefusesBoth) {
    CSurfaceInfo info;
    // A default CSurfaceInfo has no surface, so Lock and Unlock return -1 instead of throwing, and
    // the lock flag stays clear.
    EXPECT_EQ(info.Lock(), -1);
    EXPECT_EQ(info.Unlock(), -1);
    EXPECT_FALSE(info.IsLocked());
}

// Both messages are compared exactly, because they differ in shape: only the Lock one has
// parentheses.
TEST(SurfaceInfoLock, DoubleLockAndDoubleUnlockThrowWithTheirMessages) {
    TestSurface surface(2, 2, RGB565);
    EXPECT_EQ(surface->Lock(), 0);
    try {
        surface->Lock();
        FAIL() << "no exception";
    } catch (const CRuntimeException& e) {
        EXPECT_EQ(e.GetMessage(), "２重Lock(CSurfaceInfo::Lock)");
    }
    EXPECT_EQ(surface->Unlock(), 0);
    try {
        surface->Unlock();
        FAIL() << "no exception";
    } catch (const CRuntimeException& e) {
        EXPECT_EQ(e.GetMessage(), "２重UnlockCSurfaceInfo::Unlock");
    }
}

// One GetPixel table row: the surface type, up to four raw bytes for a single pixel, the expected
// return code and the expected ARGB value.
struct PixelCase {
    const char* name;
    int type;
    uint8_t bytes[4];
    int result;
    uint32_t argb;
};

// clang-format off
const PixelCase kPixelCases[] = {
    {"Palette8ReadsZero", Palette8, {7, 0, 0, 0}, 0, 0},
    {"RGB565White", RGB565, {0xFF, 0xFF, 0, 0}, 0, 0x00F8FCF8},
    {"RGB555WhiteIgnoresBit15", RGB555, {0xFF, 0xFF, 0, 0}, 0, 0x00F8F8F8},
    {"RGB888", RGB888, {1, 2, 3, 0}, 0, 0x00030201},
    {"BGR888", BGR888, {1, 2, 3, 0}, 0, 0x00010203},
    {"XRGB8888IgnoresX", XRGB8888, {1, 2, 3, 9}, 0, 0x00030201},
    {"XBGR8888IgnoresX", XBGR8888, {1, 2, 3, 9}, 0, 0x00010203},
    {"ARGB4565Opaque", ARGB4565, {0x00, 0xF8, 15, 0}, 0, 0xF0F80000},
    {"ARGB4555AlphaHighBitsDropped", ARGB4555, {0x1F, 0x00, 0x13, 0}, 0, 0x300000F8},
    {"ARGB8888", ARGB8888, {1, 2, 3, 4}, 0, 0x04030201},
    {"ABGR8888", ABGR8888, {1, 2, 3, 4}, 0, 0x04010203},
    {"Type9HasNoDecoding", SURFACE_RESERVED, {1, 2, 3, 4}, -2, 0},
};
// clang-format on

class GetPixelCases : public ::testing::Test {};

TEST_F(GetPixelCases, DecodesTheLayout) {
    for (const PixelCase& c : kPixelCases) {
        SCOPED_TRACE(c.name);
        TestSurface surface(3, 2, c.type);
        // When BytesPerPixelOf is not positive, as for the reserved type, four bytes are copied
        // anyway.
        const int bytes = BytesPerPixelOf(c.type) > 0 ? BytesPerPixelOf(c.type) : 4;
        std::copy(c.bytes, c.bytes + bytes, surface.Pixel(2, 1));
        // This sentinel is never an expected value, so each row, including the reserved one
        // returning -2, proves GetPixel wrote argb. For example, ARGB4555 bytes 1F 00 13 give blue
        // 0xF8 from word 0x001F, and alpha 0x13 keeps only its low nibble, 3, which becomes 0x30.
        uint32_t argb = 0xDEADBEEF;
        EXPECT_EQ(surface->GetPixel(2, 1, &argb), c.result);
        EXPECT_EQ(argb, c.argb) << std::hex << argb;
        // GetPixel must leave the surface unlocked when it returns.
        EXPECT_FALSE(surface->IsLocked());
    }
}

TEST(GetPixel, OutsideTheSurfaceAndOnAnInvalidOne) {
    TestSurface surface(3, 2, RGB565);
    uint32_t argb = 77;
    // x equal to the width, 3, is already outside, like a negative y; both return -1 and leave
    // argb untouched.
    EXPECT_EQ(surface->GetPixel(3, 0, &argb), -1);
    EXPECT_EQ(surface->GetPixel(0, -1, &argb), -1);
    EXPECT_EQ(argb, 77u);
    EXPECT_FALSE(surface->IsLocked());
    CSurfaceInfo empty;
    // On a surface-less info GetPixel returns 0 yet still leaves argb untouched.
    EXPECT_EQ(empty.GetPixel(0, 0, &argb), 0);
    EXPECT_EQ(argb, 77u);
}

TEST(SurfaceInfo, ClampRectPullsEdgesInsideWithoutOrderingThem) {
    TestSurface surface(10, 8, RGB888);
    RECT out;
    // A null rectangle clamps the whole surface, giving right 10 and bottom 8.
    surface->ClampRect(&out, nullptr);
    EXPECT_EQ(out.right, 10);
    EXPECT_EQ(out.bottom, 8);
    // Left -5 becomes 0 and right 20 becomes 10, while top 3 and bottom 2 stay inverted because
    // clamping never swaps edges.
    const RECT wild{-5, 3, 20, 2};
    surface->ClampRect(&out, &wild);
    EXPECT_EQ(out.left, 0);
    EXPECT_EQ(out.top, 3);
    EXPECT_EQ(out.right, 10);
    EXPECT_EQ(out.bottom, 2);
}

TEST(SurfaceTypes, PackingAndPartners) {
    uint16_t word = 0;
    PackRGB565(&word, 255, 255, 255);
    EXPECT_EQ(word, 0xFFFF);
    PackRGB555(&word, 255, 255, 255);
    EXPECT_EQ(word, 0x7FFF);
    PackRGB565(&word, 255, 128, 64);
    // 255>>3 = 0x1F at bit 11 gives 0xF800, 128>>2 = 0x20 at bit 5 gives 0x0400, and 64>>3 = 8
    // gives 0xFC08.
    EXPECT_EQ(word, 0xFC08);
    // Each listed type maps to its alpha-carrying partner; the rows paired with themselves,
    // including 9 and 42, must come back unchanged.
    const int partners[][2] = {{Palette8, ARGB4555},
                               {RGB565, ARGB4565},
                               {RGB555, ARGB4555},
                               {RGB888, ARGB8888},
                               {XRGB8888, ARGB8888},
                               {BGR888, ABGR8888},
                               {XBGR8888, ABGR8888},
                               {ARGB8888, ARGB8888},
                               {0, 0},
                               {9, 9},
                               {42, 42}};
    for (const auto& pair : partners) {
        EXPECT_EQ(GetAlphaType(pair[0]), pair[1]) << pair[0];
    }
}

TEST(SaveBMP, EmptyRectangleWritesNothing) {
    TestSurface surface(20, 30, RGB565);
    const std::string path = TempPath("empty.bmp");
    // The file is removed first so a leftover from an earlier run cannot satisfy the check.
    std::remove(path.c_str());
    // Left equals right, so the width is zero.
    const RECT r{10, 10, 10, 20};
    EXPECT_EQ(surface->SaveBMP(path.c_str(), &r), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(SaveBMP, OnePixelFileIsPaddedWithZeros) {
    TestSurface surface(3, 3, XRGB8888);
    std::copy_n("\x11\x22\x33\x44", 4, surface.Pixel(1, 1));
    const std::string path = TempPath("one.bmp");
    const RECT r{1, 1, 2, 2};
    ASSERT_EQ(surface->SaveBMP(path.c_str(), &r), 0);
    const std::vector<uint8_t> file = ReadFile(path);
    std::remove(path.c_str());
    // One 24-bit pixel takes 3 bytes, padded to the 4-byte BMP row boundary, so the file is 54
    // header bytes plus 4.
    ASSERT_EQ(file.size(), 58u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Little32(file, 2), 58u);
    // Pixel data offset 54, info header size 40, then width 1 and height 1.
    EXPECT_EQ(Little32(file, 10), 54u);
    EXPECT_EQ(Little32(file, 14), 40u);
    EXPECT_EQ(Little32(file, 18), 1u);
    EXPECT_EQ(Little32(file, 22), 1u);
    EXPECT_EQ(file[26] | file[27] << 8, 1);
    EXPECT_EQ(file[28] | file[29] << 8, 24);
    // The BMP horizontal and vertical resolution fields.
    EXPECT_EQ(Little32(file, 38), 3780u);
    EXPECT_EQ(Little32(file, 42), 3780u);
    const std::vector<uint8_t> pixels(file.begin() + 54, file.end());
    // The X byte 0x44 is dropped, the three colour bytes keep their order, and one zero pads the
    // row.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{0x11, 0x22, 0x33, 0}));
}

TEST(SaveBMP, RowsRunBottomUpFromAnyType) {
    TestSurface surface(2, 2, RGB565, 3);
    const uint16_t words[4] = {0xF800, 0x07E0, 0x001F, 0xFFFF};
    for (int i = 0; i < 4; ++i) {
        // i runs (0,0) red, (1,0) green, (0,1) blue, (1,1) white.
        Store16(surface.Pixel(i % 2, i / 2), words[i]);
    }
    const std::string path = TempPath("rows.bmp");
    ASSERT_EQ(surface->SaveBMP(path.c_str(), nullptr), 0);
    const std::vector<uint8_t> file = ReadFile(path);
    std::remove(path.c_str());
    // The bottom row comes first, and each 565 word expands to B, G, R with its low bits zero. For
    // example, 0x07E0 gives 00 FC 00. Two pixels take 6 bytes, padded to 8.
    const std::vector<uint8_t> expected = {
        0xF8, 0, 0,    0xF8, 0xFC, 0xF8, 0, 0,  // bottom row: blue, white, pad
        0,    0, 0xF8, 0,    0xFC, 0,    0, 0,  // top row: red, green, pad
    };
    ASSERT_EQ(file.size(), 54 + expected.size());
    EXPECT_EQ(std::vector<uint8_t>(file.begin() + 54, file.end()), expected);
}

TEST(SaveKga, SmallSurfaceIsStoredRawEvenWhenCompressionIsAsked) {
    TestSurface surface(2, 2, ARGB8888);
    for (int i = 0; i < 16; ++i) {
        surface.Pixel(0, 0)[i] = static_cast<uint8_t>(i * 7);
    }
    const std::string path = TempPath("small.kga");
    ASSERT_EQ(surface->SaveKga(path.c_str(), nullptr, true), 0);
    const std::vector<uint8_t> file = ReadFile(path);
    std::remove(path.c_str());
    // The 24-byte header holds the magic, width, height, compression flag, raw size and stored
    // size, followed by 2×2×4 = 16 pixel bytes.
    ASSERT_EQ(file.size(), 40u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), std::string("kga\0", 4));
    EXPECT_EQ(Little32(file, 4), 2u);
    EXPECT_EQ(Little32(file, 8), 2u);
    // The flag is 0 and both sizes are 16, so this small block is stored raw although compression
    // was asked.
    EXPECT_EQ(Little32(file, 12), 0u);
    EXPECT_EQ(Little32(file, 16), 16u);
    EXPECT_EQ(Little32(file, 20), 16u);
    EXPECT_TRUE(std::equal(file.begin() + 24, file.end(), surface.Pixel(0, 0)));
}

TEST(SaveKga, CompressedPixelsDecodeToTheConvertedRectangle) {
    TestSurface surface(40, 20, RGB565, 2);
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            // The value changes only every 8 columns, giving long repeated runs for the codec.
            Store16(surface.Pixel(x, y), static_cast<uint16_t>((x / 8) * 0x0841));
        }
    }
    const std::string path = TempPath("packed.kga");
    const RECT r{4, 2, 36, 18};
    ASSERT_EQ(surface->SaveKga(path.c_str(), &r, true), 0);
    const std::vector<uint8_t> file = ReadFile(path);
    std::remove(path.c_str());
    ASSERT_GE(file.size(), 24u);
    EXPECT_EQ(Little32(file, 12), 1u);
    const uint32_t raw = Little32(file, 16), stored = Little32(file, 20);
    // The rectangle {4,2,36,18} is 32×16 pixels, stored at 4 bytes each: 2048 bytes.
    ASSERT_EQ(raw, 32u * 16u * 4u);
    ASSERT_EQ(file.size(), 24u + stored);
    CLZSSCodec codec;
    uint8_t* pixels = nullptr;
    // pixels starts null, Decode fills it, and it is released with delete[] after the loop.
    ASSERT_EQ(codec.Decode(file.data() + 24, stored, pixels, raw, true), 0);
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 32; ++x) {
            const uint16_t w = Load16(surface.Pixel(x + 4, y + 2));
            const uint8_t* p = pixels + (y * 32 + x) * 4;
            // The expected bytes are B, G, R, A: the 565 fields shifted up with their low bits
            // zero, and alpha 255.
            ASSERT_EQ(p[0], (w << 3) & 0xF8);
            ASSERT_EQ(p[1], (w >> 3) & 0xFC);
            ASSERT_EQ(p[2], (w >> 8) & 0xF8);
            ASSERT_EQ(p[3], 255);
        }
    }
    delete[] pixels;
}

TEST(SaveKga, UnconvertibleTypeWritesZeroRows) {
    TestSurface surface(3, 2, ABGR8888);
    // A fixed seed keeps the random fill reproducible.
    std::mt19937 random(3);
    surface.FillRandom(random);
    const std::string path = TempPath("abgr.kga");
    ASSERT_EQ(surface->SaveKga(path.c_str(), nullptr, false), 0);
    const std::vector<uint8_t> file = ReadFile(path);
    std::remove(path.c_str());
    // A 24-byte header plus 3×2×4 pixel bytes, all zero despite the random content, since ABGR8888
    // is not converted here.
    ASSERT_EQ(file.size(), 24u + 24u);
    EXPECT_TRUE(std::all_of(file.begin() + 24, file.end(), [](uint8_t b) { return b == 0; }));
}

}  // namespace

namespace {

// A lock functor that counts calls and returns a chosen Lock result; its Unlock always returns 0.
class CountingLockFunctor : public CSurfaceLockFunctor {
public:
    explicit CountingLockFunctor(int lockResult) : m_lockResult(lockResult) {}
    int Lock() override {
        ++locks;
        return m_lockResult;
    }
    int Unlock() override {
        ++unlocks;
        return 0;
    }
    int locks = 0;
    int unlocks = 0;

private:
    int m_lockResult;
};

TEST(SurfaceInfoLock, TheFunctorRunsAndARefusalLeavesTheSurfaceUnlocked) {
    TestSurface surface(2, 2, ARGB8888), source(2, 2, ARGB8888);
    auto* counting = new CountingLockFunctor(0);
    // The COwningPtr takes ownership; the raw pointer is kept only to read the counters while the
    // surface holds the functor.
    surface->SetLockFunctor(COwningPtr<CSurfaceLockFunctor>(counting));
    BlitPosition position;
    EXPECT_EQ(surface->EffectBlit(static_cast<int>(BlitEffect::AlphaBlend), &source.Info(),
                                  &position, nullptr),
              0);
    // One blit calls Lock exactly once and Unlock exactly once.
    EXPECT_EQ(counting->locks, 1);
    EXPECT_EQ(counting->unlocks, 1);

    auto* refusing = new CountingLockFunctor(5);
    surface->SetLockFunctor(COwningPtr<CSurfaceLockFunctor>(refusing));
    // The functor's nonzero result is passed back unchanged, and the surface does not count as
    // locked.
    EXPECT_EQ(surface->Lock(), 5);
    EXPECT_FALSE(surface->IsLocked());
    EXPECT_EQ(surface->EffectBlit(static_cast<int>(BlitEffect::AlphaBlend), &source.Info(),
                                  &position, nullptr),
              1);
    EXPECT_EQ(refusing->unlocks, 0);

    // With an empty functor, Lock and Unlock succeed without any callback.
    surface->SetLockFunctor(COwningPtr<CSurfaceLockFunctor>());
    EXPECT_EQ(surface->Lock(), 0);
    EXPECT_EQ(surface->Unlock(), 0);
}

}  // namespace
