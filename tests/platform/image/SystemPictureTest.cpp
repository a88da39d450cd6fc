#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/image/SystemPicture.h"
#include "tests/platform/image/PictureBytes.h"

namespace {

using platform::PictureLimits;
using platform::PixelTarget;
using platform::SystemPictureResult;

constexpr PictureLimits kLimits{16384, 4096 * 4096};

struct SizeRow {
    const char* what;
    const char* file;
    size_t keep;  // bytes kept from the start; 0 keeps them all
    SystemPictureResult result;
    int width;
    int height;
};

// The scan header of solid.jpg ends at byte 282: what follows is entropy data.
// clang-format off
const SizeRow kSizeRows[] = {
    {"GIF", "frame.gif", 0, platform::PICTURE_OK, 4, 2},
    {"GIF cut inside its pixel data: its headers are whole", "frame.gif", 61, platform::PICTURE_OK, 4, 2},
    {"GIF cut inside its colour table", "frame.gif", 30, platform::PICTURE_DAMAGED, 0, 0},
    {"JPEG", "solid.jpg", 0, platform::PICTURE_OK, 16, 8},
    {"JPEG without its entropy data", "solid.jpg", 282, platform::PICTURE_OK, 16, 8},
    {"JPEG of nothing but its start", "solid.jpg", 4, platform::PICTURE_DAMAGED, 0, 0},
    // Both were decoded whole, 1 GiB of pixels, before a size was returned.
    {"GIF bomb: 16384 x 16384 in 32 bytes", "bomb.gif", 0, platform::PICTURE_TOO_LARGE, 0, 0},
    {"JPEG bomb: 16384 x 16384 in 287 bytes", "bomb.jpg", 0, platform::PICTURE_TOO_LARGE, 0, 0},
    {"PNG is for another reader", "rgba8.png", 0, platform::PICTURE_UNKNOWN, 0, 0},
};
// clang-format on

TEST(SystemPictureTest, SizesComeFromTheHeadersAlone) {
    for (const SizeRow& row : kSizeRows) {
        SCOPED_TRACE(row.what);
        std::vector<uint8_t> bytes = PictureCorpus(row.file);
        ASSERT_FALSE(bytes.empty());
        if (row.keep != 0) bytes.resize(row.keep);
        int w = 0, h = 0;
        EXPECT_EQ(platform::ReadSystemPictureSize(bytes.data(), bytes.size(), kLimits, w, h),
                  row.result);
        EXPECT_EQ(w, row.width);
        EXPECT_EQ(h, row.height);
    }
}

TEST(SystemPictureTest, LimitsCountPixelsAndSides) {
    // clang-format off
    const struct { int w, h; SystemPictureResult result; } rows[] = {
        {4096, 4096, platform::PICTURE_OK}, {4097, 4096, platform::PICTURE_TOO_LARGE},
        {16384, 1024, platform::PICTURE_OK}, {16384, 1025, platform::PICTURE_TOO_LARGE},
        {1, 16385, platform::PICTURE_TOO_LARGE},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.w) + " x " + std::to_string(row.h));
        for (const std::vector<uint8_t>& bytes :
             {GifSized(PictureCorpus("frame.gif"), row.w, row.h),
              JpegSized(PictureCorpus("solid.jpg"), row.w, row.h)}) {
            int w = 0, h = 0;
            EXPECT_EQ(platform::ReadSystemPictureSize(bytes.data(), bytes.size(), kLimits, w, h),
                      row.result);
        }
    }
}

// A target of w x h cells of the given size, every byte 0xAB to start with.
struct Canvas {
    Canvas(int w, int h, int bytesPerPixel)
        : pixels(static_cast<size_t>(w) * h * bytesPerPixel, 0xAB),
          target{pixels.data(), w * bytesPerPixel, w, h, bytesPerPixel} {}
    const uint8_t* At(int x, int y) const {
        return pixels.data() + y * target.pitch + x * target.bytesPerPixel;
    }
    std::vector<uint8_t> pixels;
    PixelTarget target;
};

TEST(SystemPictureTest, GifFramesDrawOverWhatIsUnderThemAndClipToTheTarget) {
    // frame.gif.argb holds the expected colours; pixel (3, 0) is transparent.
    const std::vector<uint8_t> gif = PictureCorpus("frame.gif");
    const std::vector<uint8_t> argb = PictureCorpus("frame.gif.argb");
    ASSERT_EQ(argb.size(), 4u * 2 * 4);
    for (int bytes : {3, 4}) {
        for (int width : {4, 3}) {
            SCOPED_TRACE(std::to_string(bytes) + " bytes, " + std::to_string(width) + " wide");
            Canvas canvas(width, 2, bytes);
            ASSERT_EQ(platform::DrawSystemPicture(gif.data(), gif.size(), kLimits, canvas.target),
                      platform::PICTURE_OK);
            for (int y = 0; y < 2; ++y) {
                for (int x = 0; x < width; ++x) {
                    const uint8_t* p = canvas.At(x, y);
                    const uint8_t* e = argb.data() + (y * 4 + x) * 4;  // B, G, R, A
                    const bool transparent = x == 3 && y == 0;
                    for (int c = 0; c < 3; ++c) {
                        EXPECT_EQ(p[c], transparent ? 0xAB : e[c]) << x << "," << y;
                    }
                    if (bytes == 4) {
                        EXPECT_EQ(p[3], 0xAB) << "fourth byte of " << x << "," << y;
                    }
                }
            }
        }
    }
}

TEST(SystemPictureTest, JpegRowsDrawStraightIntoTheTarget) {
    const std::vector<uint8_t> jpeg = PictureCorpus("solid.jpg");
    Canvas canvas(16, 8, 4);
    ASSERT_EQ(platform::DrawSystemPicture(jpeg.data(), jpeg.size(), kLimits, canvas.target),
              platform::PICTURE_OK);
    for (int y = 0; y < 8; ++y) {
        for (int x = 0; x < 16; ++x) {
            // A solid (150, 60, 30) survives JPEG within a few levels per channel.
            const uint8_t* p = canvas.At(x, y);
            EXPECT_NEAR(p[0], 30, 4);
            EXPECT_NEAR(p[1], 60, 4);
            EXPECT_NEAR(p[2], 150, 4);
            EXPECT_EQ(p[3], 0xAB);
        }
    }
}

// progressive.jpg (a grey 16 x 8 picture in six scans) with more copies of its first scan
// before its end marker. Each scan of a progressive picture is a pass over all its blocks.
std::vector<uint8_t> WithRepeatedScan(const std::vector<uint8_t>& bytes, int copies) {
    const uint8_t marker[2] = {0xFF, 0xDA};
    const auto scan = std::search(bytes.begin(), bytes.end(), marker, marker + 2);
    // The scan's data runs to the next marker: 0xFF followed by neither a stuffed 0 nor a
    // restart marker.
    auto end = scan + 2 + (scan[2] << 8 | scan[3]);
    while (end + 1 < bytes.end() &&
           !(end[0] == 0xFF && end[1] != 0 && (end[1] < 0xD0 || end[1] > 0xD7))) {
        ++end;
    }
    std::vector<uint8_t> out(bytes.begin(), bytes.end() - 2);
    for (int i = 0; i < copies; ++i) out.insert(out.end(), scan, end);
    out.push_back(0xFF);
    out.push_back(0xD9);
    return out;
}

TEST(SystemPictureTest, DrawingRefusesDamageTooLargePicturesAndOtherTargets) {
    struct Row {
        const char* what;
        std::vector<uint8_t> bytes;
        int bytesPerPixel;
        SystemPictureResult result;
    };
    std::vector<uint8_t> cutGif = PictureCorpus("frame.gif");
    cutGif.resize(cutGif.size() - 4);
    // clang-format off
    const Row rows[] = {
        // Was decoded from padding: the library made up every missing block.
        {"JPEG of 512 x 512 whose data holds a few blocks", JpegSized(PictureCorpus("solid.jpg"), 512, 512), 3, platform::PICTURE_DAMAGED},
        {"GIF cut inside its pixel data", cutGif, 3, platform::PICTURE_DAMAGED},
        {"GIF bomb", PictureCorpus("bomb.gif"), 3, platform::PICTURE_TOO_LARGE},
        {"JPEG bomb", PictureCorpus("bomb.jpg"), 3, platform::PICTURE_TOO_LARGE},
        {"16-bit target", PictureCorpus("solid.jpg"), 2, platform::PICTURE_BAD_TARGET},
        {"PNG is for another reader", PictureCorpus("rgba8.png"), 3, platform::PICTURE_UNKNOWN},
        {"progressive JPEG of 100 scans", WithRepeatedScan(PictureCorpus("progressive.jpg"), 94), 3, platform::PICTURE_OK},
        // A small file of many tiny scans took as many passes over the whole picture.
        {"progressive JPEG of 101 scans", WithRepeatedScan(PictureCorpus("progressive.jpg"), 95), 3, platform::PICTURE_DAMAGED},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Canvas canvas(512, 512, row.bytesPerPixel);
        EXPECT_EQ(
            platform::DrawSystemPicture(row.bytes.data(), row.bytes.size(), kLimits, canvas.target),
            row.result);
    }
}

}  // namespace
