#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "draw/FastPlane.h"
#include "draw/PlaneBuilders.h"
#include "platform/Files.h"
#include "platform/image/PngWriter.h"
#include "tests/draw/PlaneTestSupport.h"

// The builders' pictures against golden images that were looked over when they were made.
// With MJ_WRITE_GOLDEN=1 in the environment the tests write the pictures as the new golden
// images instead (look at them before checking them in).

namespace {

std::string GoldenPath(const std::string& name) {
    return SourcePath("tests/draw/golden/" + name + ".png");
}

void ExpectGolden(CFastPlane& plane, const std::string& name) {
    SCOPED_TRACE(name);
    const std::vector<uint32_t> pixels = PlanePixels(plane);
    int w = 0, h = 0;
    ASSERT_EQ(plane.GetSize(w, h), 0);
    ASSERT_EQ(plane.GetSurfaceType(), ARGB8888);
    if (std::getenv("MJ_WRITE_GOLDEN") != nullptr) {
        ASSERT_TRUE(platform::WritePng(GoldenPath(name), pixels.data(), w, h, true));
        return;
    }
    CFastPlane golden;
    ASSERT_EQ(golden.Load(platform::FromNativePath(GoldenPath(name))), 0);
    EXPECT_EQ(PlanePixels(golden), pixels);
}

// A label: a cross with soft edges, as a text plane holds one.
void Label(CFastPlane& plane) {
    plane.CreateSurface(21, 11, ARGB8888);
    for (int y = 0; y < 11; ++y) {
        for (int x = 0; x < 21; ++x) {
            const int dx = std::abs(x - 10), dy = std::abs(y - 5);
            const int d = std::min(dx, dy * 2);
            const uint32_t a = d <= 1 ? 255 : d == 2 ? 128 : 0;
            SetPixel(plane, x, y, a << 24 | 0xFFFFFF);
        }
    }
}

TEST(PlaneBuildersTest, BalloonPlate) {
    CFastPlane tail;
    tail.CreateSurface(10, 6, ARGB8888);
    for (int y = 0; y < 6; ++y) {
        for (int x = 0; x < 10; ++x) {
            SetPixel(tail, x, y, std::abs(x - 5) < 6 - y ? 0xFF000000 : 0);
        }
    }
    CFastPlane plate;
    plate.CreateSurface(4, 4, XRGB8888);
    BuildARGBPlaneA(&plate, &tail, 48, 30);
    // Exact rows: the tail's rows are transparent on top, the band's fifth row has alpha 0.
    const std::vector<uint32_t> pixels = PlanePixels(plate);
    EXPECT_EQ(pixels[0], 0u);
    EXPECT_EQ(pixels[6 * 48 + 24], 0xFFFFFFFFu);
    EXPECT_EQ(pixels[10 * 48 + 24] >> 24, 0u);
    EXPECT_EQ(pixels[12 * 48 + 24], 0xFF000000u);
    EXPECT_EQ(pixels[12 * 48 + 0], 0x00000000u);
    EXPECT_EQ(pixels[(30 - 6) * 48 + 24], 0xFF000000u);
    ExpectGolden(plate, "balloon");
}

TEST(PlaneBuildersTest, Arrows) {
    CFastPlane small, large;
    BuildARGBPlaneB(&small, 24, 24, 0xFF0000, 0x404040);
    BuildARGBPlaneB(&large, 32, 32, 0xFF0000, 0x404040);
    ExpectGolden(small, "arrow24");
    ExpectGolden(large, "arrow32");
}

TEST(PlaneBuildersTest, LabelPlate) {
    CFastPlane label, plate;
    Label(label);
    BuildARGBPlaneC(&plate, &label, 21 + 32, 41, 0xA3B2C3, 0x626D77, 4, 16);
    ExpectGolden(plate, "plate");
}

TEST(PlaneBuildersTest, ButtonFaces) {
    CFastPlane label, normal, hover, silhouette;
    Label(label);
    CFastPlane* planes[3] = {&normal, &hover, &silhouette};
    BuildFramePlanes(planes, &label, 96, 32, 0x5080C0, 0x203050);
    ExpectGolden(normal, "button_face");
    ExpectGolden(hover, "button_hover");
    ExpectGolden(silhouette, "button_silhouette");
}

}  // namespace
