#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "data/DataFile.h"
#include "data/FilePath.h"
#include "draw/DIBSurface.h"
#include "draw/FastPlane.h"
#include "draw/ImageLoader.h"
#include "platform/Files.h"
#include "tests/draw/PlaneTestSupport.h"
#include "tests/platform/ScratchFolder.h"

namespace {

std::string CorpusPath(const std::string& name) {
    return SourcePath("tests/draw/images/" + name);
}

// Loads a picture into a fresh plane as the planes load every picture (ARGB8888).
int LoadInto(CFastPlane& plane, const std::string& nativePath) {
    return plane.Load(platform::FromNativePath(nativePath));
}

// clang-format off
const char* const kCorpus[] = {
    "rgba8.png", "palette_trns.png", "grey8.png", "grey4.png", "grey_alpha.png", "rgb16.png",
    "rgb_raw.psd", "rgba_raw.psd", "rgb_packbits.psd", "rgba_packbits.psd",
    "raw.kga", "lzss.kga",
    "rgb24.bmp", "rgb24_topdown.bmp", "rgb555.bmp", "palette8.bmp",
    "frame.gif",
};
// clang-format on

TEST(ImageLoaderTest, CorpusDecodesToTheIndependentlyMadePixels) {
    for (const char* name : kCorpus) {
        SCOPED_TRACE(name);
        CFastPlane plane;
        ASSERT_EQ(LoadInto(plane, CorpusPath(name)), 0);
        EXPECT_EQ(plane.GetSurfaceType(), ARGB8888);
        EXPECT_EQ(PlanePixels(plane), ReadWords(CorpusPath(std::string(name) + ".argb")));
    }
}

TEST(ImageLoaderTest, JpegDecodesThroughTheSystemLibrary) {
    CFastPlane plane;
    ASSERT_EQ(LoadInto(plane, CorpusPath("solid.jpg")), 0);
    int w = 0, h = 0;
    EXPECT_EQ(plane.GetSize(w, h), 0);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 8);
    for (uint32_t v : PlanePixels(plane)) {
        // A solid (150, 60, 30) survives JPEG within a few levels per channel.
        EXPECT_EQ(v >> 24, 0xFFu);
        EXPECT_NEAR(static_cast<int>(v >> 16 & 0xFF), 150, 4);
        EXPECT_NEAR(static_cast<int>(v >> 8 & 0xFF), 60, 4);
        EXPECT_NEAR(static_cast<int>(v & 0xFF), 30, 4);
    }
}

TEST(ImageLoaderTest, PicturesDecodeIntoPlanesOfOtherTypes) {
    // The same PSD into an RGB565 plane: each pixel as the row converter packs it.
    CDataFile file;
    ASSERT_EQ(file.Read(platform::FromNativePath(CorpusPath("rgba_packbits.psd"))), 0);
    CImageLoader loader;
    ASSERT_EQ(loader.Detect(&file), 0);
    int w = 0, h = 0;
    ASSERT_EQ(loader.GetSize(w, h), 0);
    CFastPlane plane;
    ASSERT_EQ(plane.CreateSurface(w, h, RGB565), 0);
    CSurfaceInfo* info = plane.GetSurfaceInfo();
    ASSERT_EQ(info->Lock(), 0);
    EXPECT_EQ(loader.Decode(info), 0);
    info->Unlock();
    const std::vector<uint32_t> expected = ReadWords(CorpusPath("rgba_packbits.psd.argb"));
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const uint32_t e = expected[static_cast<size_t>(y) * w + x];
            uint16_t word;
            std::memcpy(&word, info->GetPixels() + y * info->GetPitch() + x * 2, 2);
            EXPECT_EQ(word, Pack565(e >> 16 & 0xFF, e >> 8 & 0xFF, e & 0xFF)) << x << "," << y;
        }
    }
}

// A picture file changed by a test case: the bytes, and the result the load must give.
struct DamagedCase {
    const char* what;
    const char* source;
    std::vector<uint8_t> (*damage)(std::vector<uint8_t>);
    int expected;
};

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t keep) {
    bytes.resize(std::min(keep, bytes.size()));
    return bytes;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutBig16(std::vector<uint8_t>& bytes, size_t at, uint16_t v) {
    bytes[at] = static_cast<uint8_t>(v >> 8);
    bytes[at + 1] = static_cast<uint8_t>(v);
}

// The byte where a corpus PSD's channel data starts (after the 4-byte resources section).
constexpr size_t kPsdData = 26 + 4 + 4 + 4 + 4 + 2;

// clang-format off
const DamagedCase kDamaged[] = {
    {"53-byte BM file is no BMP", "rgb24.bmp", [](auto b) { return Cut(b, 53); }, -2},
    {"BMP pixel offset past the end", "rgb24.bmp", [](auto b) { Put32(b, 10, 100000); return b; }, -2},
    {"BMP width beyond any screen", "rgb24.bmp", [](auto b) { Put32(b, 18, 0x7FFFFFFF); return b; }, -2},
    {"BMP height of INT32_MIN", "rgb24.bmp", [](auto b) { Put32(b, 22, 0x80000000u); return b; }, -2},
    {"BMP rows cut short", "rgb24.bmp", [](auto b) { return Cut(b, b.size() - 10); }, -5},
    {"8-bit BMP colour table cut", "palette8.bmp", [](auto b) { Put32(b, 46, 200); return b; }, -5},
    {"PNG cut inside its data", "rgba8.png", [](auto b) { return Cut(b, b.size() - 20); }, -5},
    {"PNG header damaged", "rgba8.png", [](auto b) { b[20] ^= 0xFF; return b; }, -2},
    {"PNG under the masked signature", "rgba8.png", [](auto b) { b[0] = 0; b[1] = 0xFF; b[2] = 0; b[3] = 0xFF; return b; }, 0},
    {"PSD cut inside its channels", "rgb_raw.psd", [](auto b) { return Cut(b, b.size() - 1); }, -2},
    {"PSD of two channels", "rgb_raw.psd", [](auto b) { PutBig16(b, 12, 2); return b; }, -2},
    {"PSD of 60 channels", "rgba_packbits.psd", [](auto b) { PutBig16(b, 12, 60); return b; }, -2},
    {"PSD section length past the end", "rgb_raw.psd", [](auto b) { Put32(b, 30, 0x01000000); return b; }, -2},
    {"PSD 16 bits per channel", "rgb_raw.psd", [](auto b) { PutBig16(b, 22, 16); return b; }, -2},
    {"PSD PackBits row count past the end", "rgb_packbits.psd", [](auto b) { PutBig16(b, kPsdData, 0xFFFF); return b; }, -5},
    {"PSD PackBits run past its row", "rgb_packbits.psd", [](auto b) { PutBig16(b, kPsdData, 1); return b; }, -5},
    {"kga whose fourth byte is not 0", "raw.kga", [](auto b) { b[3] = 1; return b; }, -2},
    {"kga raw size that lies", "raw.kga", [](auto b) { Put32(b, 16, 4); return b; }, -2},
    {"kga cut inside its pixels", "raw.kga", [](auto b) { return Cut(b, b.size() - 4); }, -2},
    {"kga side of 2^31", "raw.kga", [](auto b) { Put32(b, 4, 0x80000000u); return b; }, -2},
    {"kga LZSS stream cut short", "lzss.kga", [](auto b) { Put32(b, 20, 12); return b; }, -5},
    {"GIF cut inside its frame", "frame.gif", [](auto b) { return Cut(b, 30); }, -2},
    {"JPEG of nothing but its start", "solid.jpg", [](auto b) { return Cut(b, 4); }, -2},
};
// clang-format on

TEST(ImageLoaderTest, DamagedFilesGiveTheLoadersCodesAndNeverReadPastTheFile) {
    ScratchFolder folder;
    for (const DamagedCase& c : kDamaged) {
        SCOPED_TRACE(c.what);
        folder.Put("damaged", c.damage(ReadBytes(CorpusPath(c.source))));
        CFastPlane plane;
        EXPECT_EQ(plane.Load(folder.Program() + "damaged"), c.expected);
        int w = 0, h = 0;
        if (c.expected == -5) {
            // The plane exists at the picture's size and has been cleared.
            EXPECT_EQ(plane.GetSize(w, h), 0);
            for (uint32_t v : PlanePixels(plane)) ASSERT_EQ(v, 0u);
        } else if (c.expected != 0) {
            EXPECT_EQ(plane.GetSize(w, h), 1);
        }
    }
}

TEST(ImageLoaderTest, MissingFileGivesMinusOneAndLeavesThePlaneReleased) {
    CFastPlane plane;
    ASSERT_EQ(LoadInto(plane, CorpusPath("rgba8.png")), 0);
    EXPECT_EQ(LoadInto(plane, CorpusPath("no-such-picture.png")), -1);
    int w = -1, h = -1;
    EXPECT_EQ(plane.GetSize(w, h), 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

class SusieTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = GetBaseDirectory();
        // The plug-in folder "SPI" lies beside the test programs.
        SetBaseDirectory((platform::ExecutableFolder() + "\\").c_str());
    }
    void TearDown() override { SetBaseDirectory(m_base.c_str()); }

    // A file the test plug-in takes: its tag, width and height, padded to `size` bytes.
    static std::vector<uint8_t> PlugInPicture(size_t size, uint8_t w, uint8_t h) {
        std::vector<uint8_t> bytes(size, 0);
        std::memcpy(bytes.data(), "QZTPIC", 6);
        bytes[6] = w;
        bytes[7] = h;
        return bytes;
    }

    ScratchFolder m_folder;
    std::string m_base;
};

TEST_F(SusieTest, PlugInOfTheExtensionDrawsThePicture) {
    m_folder.Put("picture.qzt", PlugInPicture(2048, 3, 2));
    CFastPlane plane;
    ASSERT_EQ(plane.Load(m_folder.Program() + "picture.qzt"), 0);
    const std::vector<uint32_t> pixels = PlanePixels(plane);
    ASSERT_EQ(pixels.size(), 6u);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            EXPECT_EQ(pixels[y * 3 + x],
                      0xFF000000u | uint32_t(x * 40) << 16 | uint32_t(y * 60) << 8 | 200u);
        }
    }
}

TEST_F(SusieTest, PlugInsAreAskedOnlyAboutWholeHeadsAndPlainExtensions) {
    // clang-format off
    const struct { const char* name; size_t size; } cases[] = {
        {"short.qzt", 2047},     // under 2048 bytes even though the plug-in would take it
        {"picture.q-t", 2048},   // an extension that is not letters and digits
        {"picture.", 2048},      // no extension at all
        {"picture.zzz", 2048},   // no plug-in of that name
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.Put(c.name, PlugInPicture(c.size, 3, 2));
        CFastPlane plane;
        EXPECT_EQ(plane.Load(m_folder.Program() + c.name), -2);
    }
}

TEST(DIBSurfaceTest, SizesPitchesAndTypes) {
    CDIBSurface surface;
    EXPECT_EQ(surface.Create(0, 10, 24, false), 1);
    int w = 0, h = 0;
    EXPECT_EQ(surface.GetSize(w, h), 1);
    ASSERT_EQ(surface.Create(3, 2, 24, false), 0);
    EXPECT_EQ(surface.GetSurfaceInfo()->GetPitch(), 12);
    EXPECT_EQ(surface.GetSurfaceInfo()->GetType(), RGB888);
    ASSERT_EQ(surface.Create(3, 2, 16, true), 0);
    EXPECT_EQ(surface.GetSurfaceInfo()->GetType(), ARGB8888);
    EXPECT_EQ(surface.GetSurfaceInfo()->GetPitch(), 12);
    ASSERT_EQ(surface.Create(3, 2, 16, false), 0);
    EXPECT_EQ(surface.GetSurfaceInfo()->GetType(), RGB555);
    EXPECT_EQ(surface.GetSurfaceInfo()->GetPitch(), 8);
    surface.Release();
    EXPECT_EQ(surface.GetSize(w, h), 1);
    EXPECT_FALSE(surface.GetSurfaceInfo()->IsValid());
}

TEST(DIBSurfaceTest, LoadOfAnUnknownFileGivesOneAndCaptureCopiesARectangle) {
    ScratchFolder folder;
    folder.Put("noise.bin", std::vector<uint8_t>(100, 0x5A));
    CDIBSurface surface;
    EXPECT_EQ(surface.Load(folder.Program() + "noise.bin", 24), 1);
    ASSERT_EQ(surface.Load(platform::FromNativePath(CorpusPath("rgb24.bmp")), 32), 0);
    CDIBSurface copy;
    const RECT rect{1, 1, 4, 3};
    EXPECT_EQ(copy.CaptureFromDC(nullptr, &rect, 24), 1);
    EXPECT_EQ(copy.CaptureFromDC(surface.GetDC(), nullptr, 24), 1);
    ASSERT_EQ(copy.CaptureFromDC(surface.GetDC(), &rect, 24), 0);
    const std::vector<uint32_t> expected = ReadWords(CorpusPath("rgb24.bmp.argb"));
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            const uint8_t* p = copy.GetPixels() + y * copy.GetSurfaceInfo()->GetPitch() + x * 3;
            EXPECT_EQ(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0],
                      expected[(y + 1) * 5 + x + 1] & 0xFFFFFF);
        }
    }
}

TEST(ImageLoaderTest, PaletteOfAnEightBitBmp) {
    CDataFile file;
    ASSERT_EQ(file.Read(platform::FromNativePath(CorpusPath("palette8.bmp"))), 0);
    CImageLoader loader;
    ASSERT_EQ(loader.Detect(&file), 0);
    PaletteSlot entries[256];
    ASSERT_EQ(loader.GetPalette(entries), 0);
    EXPECT_EQ(entries[3].red, 3);
    EXPECT_EQ(entries[3].flags, PC_EXPLICIT);
    EXPECT_EQ(entries[250].red, 250);
    // The file's eight colours from entry 10: (i * 40, 255 - i * 30, i * 17).
    EXPECT_EQ(entries[12].red, 80);
    EXPECT_EQ(entries[12].green, 195);
    EXPECT_EQ(entries[12].blue, 34);
    EXPECT_EQ(entries[12].flags, PC_RESERVED | PC_NOCOLLAPSE);
    CDataFile png;
    ASSERT_EQ(png.Read(platform::FromNativePath(CorpusPath("rgba8.png"))), 0);
    ASSERT_EQ(loader.Detect(&png), 0);
    EXPECT_EQ(loader.GetPalette(entries), 1);
}

}  // namespace
