#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/DataFile.h"
#include "data/FilePath.h"
#include "draw/DIBSurface.h"
#include "draw/FastPlane.h"
#include "draw/ImageLoader.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "tests/data/ArchiveImages.h"
#include "tests/draw/PlaneTestSupport.h"
#include "tests/platform/HeapPeak.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/image/PictureBytes.h"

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
    "frame.gif", "noise.gif", "noise2.gif",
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

// The byte where a corpus PSD's channel data starts (after the 4-byte resources section).
constexpr size_t kPsdData = 26 + 4 + 4 + 4 + 4 + 2;

// clang-format off
const DamagedCase kDamaged[] = {
    {"53-byte BM file is no BMP", "rgb24.bmp", [](auto b) { return Cut(b, 53); }, -2},
    {"BMP pixel offset past the end", "rgb24.bmp", [](auto b) { Put32(b, 10, 100000); return b; }, -2},
    {"BMP width beyond any screen", "rgb24.bmp", [](auto b) { Put32(b, 18, 0x7FFFFFFF); return b; }, -2},
    {"BMP height of INT32_MIN", "rgb24.bmp", [](auto b) { Put32(b, 22, 0x80000000u); return b; }, -2},
    // Refused from the header, before a plane of its size is made.
    {"BMP rows cut short", "rgb24.bmp", [](auto b) { return Cut(b, b.size() - 10); }, -2},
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
    // Allocated 1 GiB for the picture before reading its first row (32 bytes, 10-20 s).
    {"GIF bomb: a 16384 x 16384 frame", "bomb.gif", [](auto b) { return b; }, -2},
    // Allocated 1 GiB and decoded every padded row (287 bytes, 10-20 s).
    {"JPEG bomb: a 16384 x 16384 frame", "bomb.jpg", [](auto b) { return b; }, -2},
    // Its rows are decoded even where they fall outside the screen.
    {"GIF frame of 16384 x 16384 on a 4 x 2 screen", "frame.gif", [](auto b) { PutLittle16(b, kGifFrame, 16384); PutLittle16(b, kGifFrame + 2, 16384); return b; }, -2},
    // Detection reads headers only: damage past them shows when the picture is drawn.
    {"GIF cut inside its pixel data", "frame.gif", [](auto b) { return Cut(b, b.size() - 4); }, -5},
    // Decoded from padding: the library made up every missing block and the load succeeded.
    {"JPEG of 512 x 512 whose data holds a few blocks", "solid.jpg", [](auto b) { return JpegSized(b, 512, 512); }, -5},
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

// Minimal files of each format whose header names a picture of w x h; each holds as much data
// as its detector asks of a picture of that size, so only the size can make it refuse.
// A field of a header: its offset, value and size in bytes.
struct HeaderField {
    size_t at;
    uint32_t value;
    int bytes;
};

void PutLittleFields(std::vector<uint8_t>& b, std::initializer_list<HeaderField> fields) {
    for (const HeaderField& f : fields) {
        for (int i = 0; i < f.bytes; ++i) b[f.at + i] = static_cast<uint8_t>(f.value >> (8 * i));
    }
}

void PutBigFields(std::vector<uint8_t>& b, std::initializer_list<HeaderField> fields) {
    for (const HeaderField& f : fields) {
        for (int i = 0; i < f.bytes; ++i) {
            b[f.at + i] = static_cast<uint8_t>(f.value >> (8 * (f.bytes - 1 - i)));
        }
    }
}

// The file and info headers of a bitmap of `bitCount` bits whose bits start at `bitsAt`.
void PutBmpHeaders(std::vector<uint8_t>& b, uint32_t bitsAt, uint32_t w, uint32_t h,
                   uint32_t bitCount) {
    b[0] = 'B';
    b[1] = 'M';
    PutLittleFields(b, {{2, static_cast<uint32_t>(b.size()), 4},
                        {10, bitsAt, 4},
                        {14, 40, 4},
                        {18, w, 4},
                        {22, h, 4},
                        {26, 1, 2},
                        {28, bitCount, 2}});
}

// 24 bits; with `rows` false only the headers and two bytes.
std::vector<uint8_t> BmpOfSize(uint32_t w, uint32_t h, bool rows) {
    const size_t bits = rows ? ((size_t{w} * 3 + 3) & ~size_t{3}) * h : 2;
    std::vector<uint8_t> b(54 + bits, 0);
    PutBmpHeaders(b, 54, w, h, 24);
    return b;
}

std::vector<uint8_t> BmpOfSize(uint32_t w, uint32_t h) {
    return BmpOfSize(w, h, true);
}

// The header and `data` bytes of pixel data, which are counted but not read for the size.
std::vector<uint8_t> PngOfSize(uint32_t w, uint32_t h, size_t data) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header(13, 0);
    // Width, height, depth 8, RGBA.
    PutBigFields(header, {{0, w, 4}, {4, h, 4}, {8, 8, 1}, {9, 6, 1}});
    PutPngChunk(b, "IHDR", header);
    PutPngChunk(b, "IDAT", std::vector<uint8_t>(data, 0));
    return b;
}

// As little pixel data as deflate, at 1032 bytes out for each in, needs for the rows.
std::vector<uint8_t> PngOfSize(uint32_t w, uint32_t h) {
    return PngOfSize(w, h, (size_t{w} * h * 4 + 1031) / 1032);
}

// RGB, PackBits: the row counts and two bytes for each 128 of a row.
std::vector<uint8_t> PsdOfSize(uint32_t w, uint32_t h) {
    const size_t rows = size_t{3} * h;
    std::vector<uint8_t> b(26 + 12 + 2 + rows * (2 + 2 * ((w + 127) / 128)), 0);
    std::memcpy(b.data(), "8BPS", 4);
    // Version, channels, height, width, depth, colour mode, then the compression.
    PutBigFields(
        b, {{4, 1, 2}, {12, 3, 2}, {14, h, 4}, {18, w, 4}, {22, 8, 2}, {24, 3, 2}, {38, 1, 2}});
    return b;
}

// LZSS-packed: width, height, the packed flag, the raw and the stored size, then `stored`
// bytes.
std::vector<uint8_t> KgaPacked(uint32_t w, uint32_t h, uint32_t stored) {
    std::vector<uint8_t> b(24 + stored, 0);
    std::memcpy(b.data(), "kga", 4);
    PutLittleFields(b, {{4, w, 4}, {8, h, 4}, {12, 1, 4}, {16, w * h * 4, 4}, {20, stored, 4}});
    return b;
}

// The fewest stored bytes that can expand to the picture: LZSS makes at most 144 bytes of 17.
std::vector<uint8_t> KgaOfSize(uint32_t w, uint32_t h) {
    return KgaPacked(w, h, static_cast<uint32_t>((uint64_t{w} * h * 4 * 17 + 143) / 144));
}

std::vector<uint8_t> GifOfSize(uint32_t w, uint32_t h) {
    return GifSized(PictureCorpus("frame.gif"), static_cast<uint16_t>(w), static_cast<uint16_t>(h));
}

std::vector<uint8_t> JpegOfSize(uint32_t w, uint32_t h) {
    return JpegSized(PictureCorpus("solid.jpg"), static_cast<uint16_t>(w),
                     static_cast<uint16_t>(h));
}

struct BoundCase {
    const char* format;
    std::vector<uint8_t> (*make)(uint32_t w, uint32_t h);
    uint32_t w;
    uint32_t h;
    bool taken;
};

// 16 Mi pixels and 16384 a side at most: 4096 x 4096 and 16384 x 1024 are the largest taken.
// clang-format off
const BoundCase kBounds[] = {
    {"BMP", BmpOfSize, 4096, 4096, true},
    {"BMP", BmpOfSize, 4097, 4096, false},
    {"BMP", BmpOfSize, 16384, 1024, true},
    {"BMP", BmpOfSize, 1024, 16385, false},
    {"PNG", PngOfSize, 4096, 4096, true},
    {"PNG", PngOfSize, 4097, 4096, false},
    {"PNG", PngOfSize, 16384, 1024, true},
    {"PNG", PngOfSize, 1024, 16385, false},
    {"PSD", PsdOfSize, 4096, 4096, true},
    {"PSD", PsdOfSize, 4097, 4096, false},
    {"PSD", PsdOfSize, 16384, 1024, true},
    {"PSD", PsdOfSize, 1024, 16385, false},
    {"kga", KgaOfSize, 4096, 4096, true},
    {"kga", KgaOfSize, 4097, 4096, false},
    {"kga", KgaOfSize, 16384, 1024, true},
    {"kga", KgaOfSize, 1024, 16385, false},
    {"GIF", GifOfSize, 4096, 4096, true},
    {"GIF", GifOfSize, 4097, 4096, false},
    {"GIF", GifOfSize, 16384, 1024, true},
    {"GIF", GifOfSize, 1024, 16385, false},
    {"JPEG", JpegOfSize, 4096, 4096, true},
    {"JPEG", JpegOfSize, 4097, 4096, false},
    {"JPEG", JpegOfSize, 16384, 1024, true},
    {"JPEG", JpegOfSize, 1024, 16385, false},
};
// clang-format on

TEST(ImageLoaderTest, EveryFormatIsSizedFromItsHeaderAndRefusedPastThePixelBound) {
    static_assert(kMaxPicturePixels == 4096 * 4096 && kMaxPictureSide == 16384);
    for (const BoundCase& c : kBounds) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.w) + " x " +
                     std::to_string(c.h));
        const std::vector<uint8_t> bytes = c.make(c.w, c.h);
        CDataFile file;
        ASSERT_EQ(file.Read(CDataFile::MemoryBlockName(bytes.data(),
                                                       static_cast<uint32_t>(bytes.size()))),
                  0);
        CImageLoader loader;
        int w = 0, h = 0;
        if (c.taken) {
            ASSERT_EQ(loader.Detect(&file), 0);
            ASSERT_EQ(loader.GetSize(w, h), 0);
            EXPECT_EQ(w, static_cast<int>(c.w));
            EXPECT_EQ(h, static_cast<int>(c.h));
        } else {
            EXPECT_NE(loader.Detect(&file), 0);
            EXPECT_EQ(loader.GetSize(w, h), 1);
        }
    }
}

// Picture bombs: small inputs that once made a load take seconds, or hold gigabytes, for a
// picture of a few pixels or of none. Each is made here, next to what it used to cost.
std::vector<uint8_t> PngOfOnePixel(const std::vector<uint8_t>& between) {
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header(13, 0);
    PutBigFields(header, {{0, 1, 4}, {4, 1, 4}, {8, 8, 1}, {9, 6, 1}});
    PutPngChunk(b, "IHDR", header);
    b.insert(b.end(), between.begin(), between.end());
    // One row: its filter byte and one RGBA pixel.
    const uint8_t row[5] = {0, 10, 20, 30, 40};
    std::vector<uint8_t> packed(compressBound(sizeof(row)));
    uLongf length = packed.size();
    compress(packed.data(), &length, row, sizeof(row));
    packed.resize(length);
    PutPngChunk(b, "IDAT", packed);
    PutPngChunk(b, "IEND", {});
    return b;
}

// A chunk header that claims 2^31 - 1 bytes, and then the file ends.
std::vector<uint8_t> PngHugeChunk(const char* kind) {
    std::vector<uint8_t> b = PngOfOnePixel({});
    b.resize(33);
    b.insert(b.end(), {0x7F, 0xFF, 0xFF, 0xFF});
    b.insert(b.end(), kind, kind + 4);
    return b;
}

// Compressed text chunks, each inflating to just under the 8 MiB a chunk may take.
std::vector<uint8_t> PngOfCompressedTexts(int count) {
    const std::vector<uint8_t> text((8u << 20) - 4096, 'a');
    std::vector<uint8_t> chunk = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    std::vector<uint8_t> packed(compressBound(text.size()));
    uLongf length = packed.size();
    compress(packed.data(), &length, text.data(), text.size());
    chunk.insert(chunk.end(), packed.begin(), packed.begin() + length);
    std::vector<uint8_t> texts;
    for (int i = 0; i < count; ++i) PutPngChunk(texts, "zTXt", chunk);
    return PngOfOnePixel(texts);
}

// Raw deflate blocks of `bytes` zeros that need nothing before them and end on a byte.
std::vector<uint8_t> DeflatedZeros(size_t bytes) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY);
    std::vector<uint8_t> zeros(bytes, 0);
    std::vector<uint8_t> out(deflateBound(&z, bytes) + 64);
    z.next_in = zeros.data();
    z.avail_in = static_cast<uInt>(bytes);
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FULL_FLUSH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

// A PNG of one pixel whose data stream goes on past its one row with `tailMiB` MiB of zeros,
// packed 1032 to 1: the pixel is read at once, then the rest was inflated to nowhere.
std::vector<uint8_t> PngWithLongTail(int tailMiB) {
    const uint8_t row[5] = {0, 10, 20, 30, 40};
    std::vector<uint8_t> data = {0x78, 0xDA};
    // The row as a stored block, then the zeros, then an empty final block and the check value.
    data.insert(data.end(), {0x00, 0x05, 0x00, 0xFA, 0xFF});
    data.insert(data.end(), row, row + sizeof(row));
    const size_t block = size_t{16} << 20;
    const std::vector<uint8_t> zeros = DeflatedZeros(block);
    uLong check = adler32(1, row, sizeof(row));
    const uLong zerosCheck = adler32_z(1, std::vector<uint8_t>(block, 0).data(), block);
    for (int i = 0; i < tailMiB / 16; ++i) {
        data.insert(data.end(), zeros.begin(), zeros.end());
        check = adler32_combine(check, zerosCheck, static_cast<z_off_t>(block));
    }
    data.insert(data.end(), {0x03, 0x00});
    for (int i = 3; i >= 0; --i) data.push_back(static_cast<uint8_t>(check >> (8 * i)));
    std::vector<uint8_t> b = PngOfOnePixel({});
    // The header as PngOfOnePixel writes it, and this data in place of its own.
    b.resize(33);
    PutPngChunk(b, "IDAT", data);
    PutPngChunk(b, "IEND", {});
    return b;
}

// A GIF frame of w x h with a first code size of 7, so that every code stays a byte, of the
// codes given (0x80 the clear code, 0x81 the end code, below 0x80 a pixel of that colour).
std::vector<uint8_t> GifOfCodeBytes(uint16_t w, uint16_t h, const std::vector<uint8_t>& codes) {
    // The screen with a table of black and white, then the frame's descriptor at (0, 0).
    std::vector<uint8_t> b = {'G', 'I', 'F', '8', '9', 'a'};
    b.insert(b.end(), {0, 0, 0, 0, 0x80, 0, 0, 0, 0, 0, 255, 255, 255});
    b.insert(b.end(), {0x2C, 0, 0, 0, 0, 0, 0, 0, 0, 0, 7});
    PutLittleFields(b, {{6, w, 2}, {8, h, 2}, {24, w, 2}, {26, h, 2}});
    b.reserve(b.size() + codes.size() + codes.size() / 255 + 3);
    for (size_t at = 0; at < codes.size();) {
        const size_t block = std::min<size_t>(codes.size() - at, 255);
        b.push_back(static_cast<uint8_t>(block));
        b.insert(b.end(), codes.begin() + at, codes.begin() + at + block);
        at += block;
    }
    b.insert(b.end(), {0, 0x3B});
    return b;
}

// `bare` clear codes, then for each run a clear code and that many pixels of colour 0 (each a
// code of its own, too few to widen the codes), then the end code.
std::vector<uint8_t> GifOfCodes(uint16_t w, uint16_t h, size_t bare,
                                std::initializer_list<size_t> runs) {
    std::vector<uint8_t> codes(bare, 0x80);
    for (const size_t run : runs) {
        codes.push_back(0x80);
        codes.insert(codes.end(), run, 0x00);
    }
    codes.push_back(0x81);
    return GifOfCodeBytes(w, h, codes);
}

// Nothing but clear codes.
std::vector<uint8_t> GifOfClearCodes(uint16_t w, uint16_t h, size_t count) {
    return GifOfCodes(w, h, count, {});
}

struct BombCase {
    const char* what;
    std::vector<uint8_t> (*make)();
    int expected;
};

// clang-format off
const BombCase kBombs[] = {
    // libpng took and filled 2 GiB for each while only the size was being read (7.6 s).
    {"PNG tEXt of 2^31 - 1 bytes", [] { return PngHugeChunk("tEXt"); }, -2},
    {"PNG zTXt of 2^31 - 1 bytes", [] { return PngHugeChunk("zTXt"); }, -2},
    {"PNG iTXt of 2^31 - 1 bytes", [] { return PngHugeChunk("iTXt"); }, -2},
    {"PNG sPLT of 2^31 - 1 bytes", [] { return PngHugeChunk("sPLT"); }, -2},
    // Every text was inflated and kept: 8 MiB a chunk, 128 MiB for a picture of one pixel.
    {"PNG of 16 zTXt chunks of 8 MiB", [] { return PngOfCompressedTexts(16); }, 0},
    // libpng inflated the whole stream to its end after the last row: 1 GiB for one pixel.
    {"PNG of one pixel and 1 GiB more in its stream (1 MB)", [] { return PngWithLongTail(1024); }, -5},
    // giflib empties its table at each clear code: 23 s with nothing drawn.
    {"GIF 1 x 1 of 16 MiB of clear codes", [] { return GifOfClearCodes(1, 1, 16u << 20); }, -2},
    {"GIF 4096 x 4096 of 16 MiB of clear codes", [] { return GifOfClearCodes(4096, 4096, 16u << 20); }, -2},
    // Headers alone: the plane (64 MiB) and the drawing surface (48 MiB) were made first.
    {"BMP header of 4096 x 4096", [] { return BmpOfSize(4096, 4096, false); }, -2},
    {"PNG header of 4096 x 4096 and no data", [] { return PngOfSize(4096, 4096, 0); }, -2},
    // Kept every coefficient (48 MiB) beside the plane and the drawing surface: 3.5 s.
    {"progressive JPEG of 4096 x 4096 (99 KB)", [] { return PictureCorpus("progressive_4096.jpg"); }, -2},
    {"kga of 4096 x 4096 packed 72 times", [] { return KgaPacked(4096, 4096, (4096 * 4096 * 4 + 71) / 72); }, -2},
};
// clang-format on

TEST(ImageLoaderTest, BombsAreDoneWithinASecondAndHoldLittleBeyondTheirPixels) {
    ASSERT_TRUE(HeapPeak::Available()) << "the heap can be counted";
    constexpr int64_t kBeyondPixels = int64_t{64} << 20;
    for (const BombCase& c : kBombs) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = c.make();
        CFastPlane plane;
        int result = 0;
        int64_t held = 0;
        const auto start = std::chrono::steady_clock::now();
        {
            HeapPeak peak;
            result = plane.Load(
                CDataFile::MemoryBlockName(bytes.data(), static_cast<uint32_t>(bytes.size())));
            held = peak.Bytes();
        }
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(result, c.expected);
        EXPECT_LT(took.count(), 1.0);
        int w = 0, h = 0;
        const int64_t pixels = plane.GetSize(w, h) == 0 ? int64_t{w} * h * 4 : 0;
        EXPECT_LE(held - pixels, kBeyondPixels);
        RecordProperty(c.what,
                       std::to_string(took.count()) + " s, " + std::to_string(held >> 10) + " KiB");
    }
}

// An RGBA PNG of w x h whose pixel (x, y) has the bytes x, y, x + y and 255, with its rows in
// the seven passes of interlacing or in order, packed at `level`.
std::vector<uint8_t> PngOfPattern(uint32_t w, uint32_t h, bool interlaced, int level) {
    struct Pass {
        uint32_t x0, y0, dx, dy;
    };
    const Pass whole[] = {{0, 0, 1, 1}};
    const Pass seven[] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    std::vector<uint8_t> rows;
    for (const Pass& pass :
         interlaced ? std::vector<Pass>(seven, seven + 7) : std::vector<Pass>(whole, whole + 1)) {
        // A pass without columns has no rows either, not even their filter bytes.
        if (pass.x0 >= w) continue;
        for (uint32_t y = pass.y0; y < h; y += pass.dy) {
            rows.push_back(0);
            for (uint32_t x = pass.x0; x < w; x += pass.dx) {
                rows.insert(rows.end(), {static_cast<uint8_t>(x), static_cast<uint8_t>(y),
                                         static_cast<uint8_t>(x + y), 255});
            }
        }
    }
    std::vector<uint8_t> packed(compressBound(rows.size()));
    uLongf length = packed.size();
    compress2(packed.data(), &length, rows.data(), rows.size(), level);
    packed.resize(length);
    std::vector<uint8_t> b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header(13, 0);
    PutBigFields(header, {{0, w, 4}, {4, h, 4}, {8, 8, 1}, {9, 6, 1}, {12, interlaced, 1}});
    PutPngChunk(b, "IHDR", header);
    PutPngChunk(b, "IDAT", packed);
    PutPngChunk(b, "IEND", {});
    return b;
}

TEST(ImageLoaderTest, PngsDecodeWholeInterlacedOrNotAndHoweverPacked) {
    // The rows are read one by one, the last within a bound on what it may still read.
    struct Row {
        uint32_t w, h;
    };
    const Row rows[] = {{1, 1}, {3, 2}, {9, 9}, {64, 33}, {1000, 3}, {2, 700}, {16384, 2}};
    for (const Row& row : rows) {
        for (const bool interlaced : {false, true}) {
            for (const int level : {0, 9}) {
                SCOPED_TRACE(std::to_string(row.w) + " x " + std::to_string(row.h) +
                             (interlaced ? " interlaced" : "") + " level " + std::to_string(level));
                const std::vector<uint8_t> bytes = PngOfPattern(row.w, row.h, interlaced, level);
                CFastPlane plane;
                ASSERT_EQ(plane.Load(CDataFile::MemoryBlockName(
                              bytes.data(), static_cast<uint32_t>(bytes.size()))),
                          0);
                const std::vector<uint32_t> pixels = PlanePixels(plane);
                ASSERT_EQ(pixels.size(), size_t{row.w} * row.h);
                for (uint32_t y = 0; y < row.h; ++y) {
                    for (uint32_t x = 0; x < row.w; ++x) {
                        const uint32_t expected =
                            0xFF000000u | (x & 0xFF) << 16 | (y & 0xFF) << 8 | ((x + y) & 0xFF);
                        ASSERT_EQ(pixels[size_t{y} * row.w + x], expected) << x << ", " << y;
                    }
                }
            }
        }
    }
}

// A frame may have 64 clear codes and one more for each 128 of its pixels.
// clang-format off
const BombCase kClearCodeAllowance[] = {
    {"1 x 1 after 64 clear codes", [] { return GifOfCodes(1, 1, 63, {1}); }, 0},
    {"1 x 1 after 65 clear codes", [] { return GifOfCodes(1, 1, 64, {1}); }, -2},
    {"256 x 1 after 66 clear codes", [] { return GifOfCodes(256, 1, 63, {100, 100, 56}); }, 0},
    {"256 x 1 after 67 clear codes", [] { return GifOfCodes(256, 1, 64, {100, 100, 56}); }, -2},
};
// clang-format on

TEST(ImageLoaderTest, GifFramesHaveAFewClearCodesAndOnePer128Pixels) {
    for (const BombCase& c : kClearCodeAllowance) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> bytes = c.make();
        CFastPlane plane;
        ASSERT_EQ(plane.Load(CDataFile::MemoryBlockName(bytes.data(),
                                                        static_cast<uint32_t>(bytes.size()))),
                  c.expected);
        if (c.expected == 0) {
            for (uint32_t v : PlanePixels(plane)) ASSERT_EQ(v, 0xFF000000u);
        }
    }
}

TEST(ImageLoaderTest, SystemPicturesDrawIntoDibsOfBothDepths) {
    // The transparent pixel of frame.gif keeps what is under it: the DIB's zero.
    const std::vector<uint32_t> expected = ReadWords(CorpusPath("frame.gif.argb"));
    for (int bits : {24, 32}) {
        SCOPED_TRACE(bits);
        CDIBSurface surface;
        ASSERT_EQ(surface.Load(platform::FromNativePath(CorpusPath("frame.gif")), bits), 0);
        const int bytes = bits / 8;
        const int pitch = surface.GetSurfaceInfo()->GetPitch();
        for (int y = 0; y < 2; ++y) {
            for (int x = 0; x < 4; ++x) {
                const uint8_t* p = surface.GetPixels() + y * pitch + x * bytes;
                const uint32_t e = expected[static_cast<size_t>(y) * 4 + x];
                EXPECT_EQ(uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0], e & 0xFFFFFF)
                    << x << "," << y;
                if (bytes == 4) {
                    EXPECT_EQ(p[3], 0) << "the fourth byte is left as it was";
                }
            }
        }
    }
    // Neither 24 nor 32 bits: nothing is drawn.
    CDataFile file;
    ASSERT_EQ(file.Read(platform::FromNativePath(CorpusPath("solid.jpg"))), 0);
    CImageLoader loader;
    ASSERT_EQ(loader.Detect(&file), 0);
    CDIBSurface surface;
    ASSERT_EQ(surface.Create(16, 8, 16, false), 0);
    EXPECT_EQ(loader.Draw(surface.GetDC()), 1);
}

// 8 bits, a grey table of 256 colours and rows of index 1: drawn, not decoded.
std::vector<uint8_t> Bmp8OfSize(uint32_t w, uint32_t h) {
    const uint32_t bitsAt = 54 + 256 * 4;
    std::vector<uint8_t> b(bitsAt, 0);
    for (uint32_t i = 0; i < 256; ++i) {
        for (uint32_t c = 0; c < 3; ++c) b[54 + i * 4 + c] = static_cast<uint8_t>(i);
    }
    b.resize(bitsAt + size_t{(w + 3) & ~3u} * h, 1);
    PutBmpHeaders(b, bitsAt, w, h, 8);
    return b;
}

// LZSS groups of eight references of the longest match into the zero-filled ring.
std::vector<uint8_t> KgaOfZeros(uint32_t w, uint32_t h) {
    const uint32_t raw = w * h * 4;
    const uint32_t groups = (raw + 143) / 144;
    std::vector<uint8_t> b = KgaPacked(w, h, groups * 17);
    for (uint32_t g = 0; g < groups; ++g) {
        for (uint32_t i = 0; i < 8; ++i) b[24 + g * 17 + 1 + i * 2 + 1] = 0x0F;
    }
    return b;
}

// A frame of runs of 126 pixels of colour 0, each after a clear code: as many clear codes as a
// frame of 516,096 pixels or fewer may have.
std::vector<uint8_t> GifOfRuns(uint16_t w, uint16_t h) {
    std::vector<uint8_t> codes;
    for (size_t left = size_t{w} * h; left > 0; left -= std::min<size_t>(left, 126)) {
        codes.push_back(0x80);
        codes.insert(codes.end(), std::min<size_t>(left, 126), 0x00);
    }
    codes.push_back(0x81);
    return GifOfCodeBytes(w, h, codes);
}

// Fixed bug: a picture of 4096 x 4096 was decoded whole whatever came meanwhile (up to 0.7 s),
// so that the end of the run waited for it. Every decoder, each way a picture is read, looks
// whether its work is called off on its way and gives up when it is: from the start (an end
// signal came first), or late in the work (the thread's own check finds an end at its last
// look but one of a whole load). The plane is left empty.
TEST(ImageLoaderTest, APictureGivesUpWhenItsWorkIsCalledOff) {
    // clang-format off
    struct Row { const char* format; std::vector<uint8_t> bytes; };
    const Row rows[] = {
        {"PSD PackBits", FlatPicture(4096, 4096)},
        {"PSD stored", FlatPicture(4096, 2048, false)},
        {"PNG", PngOfPattern(4096, 4096, false, 1)},
        {"PNG interlaced", PngOfPattern(2048, 2048, true, 1)},
        {"kga", KgaOfZeros(4096, 4096)},
        {"BMP of 24 bits", BmpOfSize(4096, 4096)},
        {"BMP of 8 bits", Bmp8OfSize(4096, 4096)},
        {"GIF", GifOfRuns(512, 1000)},
        {"JPEG", PictureCorpus("baseline_4096.jpg")},
    };
    // clang-format on
    for (const Row& row : rows) {
        ASSERT_FALSE(row.bytes.empty()) << row.format;
        const std::string name =
            CDataFile::MemoryBlockName(row.bytes.data(), static_cast<uint32_t>(row.bytes.size()));
        int looks = 0;
        {
            SCOPED_TRACE(std::string(row.format) + ", whole");
            platform::EndCheckScope counting([&looks] {
                ++looks;
                return false;
            });
            CFastPlane plane;
            ASSERT_EQ(plane.Load(name), 0);
        }
        // Two looks before the decoder's work, and some in it.
        EXPECT_GT(looks, 2) << row.format;
        for (const bool signal : {true, false}) {
            SCOPED_TRACE(std::string(row.format) + (signal ? ", end signal" : ", check"));
            int asks = 0;
            platform::EndCheckScope check([&] { return ++asks == looks - 1; });
            if (signal) platform::RequestEnd();
            CFastPlane plane;
            const int result = plane.Load(name);
            platform::ClearEndRequest();
            EXPECT_EQ(result, -5);
            int w = -1, h = -1;
            EXPECT_EQ(plane.GetSize(w, h), 1);
            EXPECT_EQ(w, 0);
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

TEST_F(SusieTest, PlugInSizesPastThePixelBoundAreRefused) {
    // clang-format off
    const struct { int32_t w, h; bool taken; } cases[] = {
        {4096, 4096, true}, {4097, 4096, false}, {1024, 16385, false}, {-4, 4, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
        std::vector<uint8_t> bytes(2048, 0);
        std::memcpy(bytes.data(), "QZTBIG", 6);
        Put32(bytes, 6, static_cast<uint32_t>(c.w));
        Put32(bytes, 10, static_cast<uint32_t>(c.h));
        m_folder.Put("big.qzt", bytes);
        CDataFile file;
        ASSERT_EQ(file.Read(m_folder.Program() + "big.qzt"), 0);
        CImageLoader loader;
        ASSERT_EQ(loader.Detect(&file), 0);
        int w = 0, h = 0;
        EXPECT_EQ(loader.GetSize(w, h), c.taken ? 0 : 1);
        if (c.taken) {
            EXPECT_EQ(w, c.w);
            EXPECT_EQ(h, c.h);
        }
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
