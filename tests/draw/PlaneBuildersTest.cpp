#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "draw/FastPlane.h"
#include "draw/PlaneBuilders.h"
#include "draw/Rotation.h"
#include "platform/Files.h"
#include "platform/image/PngWriter.h"
#include "tests/draw/PlaneTestSupport.h"

// The builders' pictures against golden images that were looked over when they were made.
// With MJ_WRITE_GOLDEN=1 in the environment the tests write the pictures as the new golden
// images instead (look at them before checking them in). Beside them, every picture is checked
// pixel by pixel against the rules of its shape, worked out here on their own: the arrow's
// outline and shading by the distance to its border, the label plate's gradient, rim codes and
// halo, the button's fading band, gradient and silhouette.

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

// Channel c (0 blue, 1 green, 2 red) of a colour.
int Channel(uint32_t colour, int c) {
    return static_cast<int>(colour >> (8 * c) & 0xFF);
}

// The diagonal gradient of the plates: colour a at the top-left corner, b at the bottom-right.
uint32_t GradientAt(int x, int y, int w, int h, uint32_t a, uint32_t b) {
    const int u = 256 * (w * (w - x) + h * (h - y)) / (w * w + h * h);
    uint32_t v = 0xFF000000u;
    for (int c = 0; c < 3; ++c) {
        v |= static_cast<uint32_t>((Channel(a, c) * u + Channel(b, c) * (256 - u)) >> 8) << (8 * c);
    }
    return v;
}

bool Near(uint32_t got, uint32_t want, int tolerance = 1) {
    for (int c = 0; c < 4; ++c) {
        const int g = static_cast<int>(got >> (8 * c) & 0xFF);
        const int w = static_cast<int>(want >> (8 * c) & 0xFF);
        if (std::abs(g - w) > tolerance) return false;
    }
    return true;
}

// The arrow's shading: K of the distance d to the border in pixels for the arrow's smaller
// side, and the colour that K mixes.
int ArrowK(double d, int side) {
    const int n = std::min(256, static_cast<int>(d * 256) * (1024 / side) / 256);
    return (256 - n) * (256 - n) / 256;
}

TEST(PlaneBuildersTest, ArrowsFollowTheirOutlineAndShadeByTheDistanceToIt) {
    const uint32_t colour1 = 0xFF0000;
    const uint32_t colour2 = 0x404040;
    for (int size : {16, 24, 32}) {
        SCOPED_TRACE(size);
        CFastPlane arrow;
        BuildARGBPlaneB(&arrow, size, size, colour1, colour2);
        const std::vector<uint32_t> pixels = PlanePixels(arrow);
        ASSERT_EQ(pixels.size(), static_cast<size_t>(size * size));
        const int w = size;
        const int h = size;
        const int half = h / 2;
        auto at = [&](int i, int j) { return pixels[static_cast<size_t>(i * w + j)]; };
        // Classify by the outline: above the 45-degree lines from the top centre nothing, on
        // them colour 2 at half alpha; the stem a band of the middle half, its edge columns
        // colour 2 fading in downwards. Everything else is shaded, opaque.
        std::vector<bool> border(pixels.size(), false);
        std::vector<bool> shaded(pixels.size(), false);
        for (int i = 0; i < h; ++i) {
            for (int j = 0; j < w; ++j) {
                SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
                const size_t k = static_cast<size_t>(i * w + j);
                EXPECT_EQ(at(i, j), at(i, w - 1 - j)) << "the arrow is symmetric";
                if (i < half) {
                    const int left = i + j - w / 2;
                    const int right = i + (w - 1 - j) - w / 2;
                    if (left < 0 || right < 0) {
                        EXPECT_EQ(at(i, j), 0u);
                        border[k] = true;
                    } else if (left == 0 || right == 0) {
                        EXPECT_EQ(at(i, j), 0x80000000u | colour2);
                        border[k] = true;
                    } else {
                        shaded[k] = true;
                    }
                } else if (j < w / 4 || j > w - 1 - w / 4) {
                    EXPECT_EQ(at(i, j), 0u);
                    border[k] = true;
                } else if (j == w / 4 || j == w - 1 - w / 4) {
                    const uint32_t alpha = std::min(255, (i - half) * 256 / half);
                    EXPECT_EQ(at(i, j), alpha << 24 | colour2);
                    border[k] = true;
                } else {
                    shaded[k] = true;
                }
            }
        }
        // A shaded pixel mixes the two colours by K of its distance to the nearest border
        // pixel (the stem's bottom row is itself border); allow a pixel either way for the
        // distance field's own measure.
        for (int i = 0; i < h; ++i) {
            for (int j = 0; j < w; ++j) {
                if (!shaded[static_cast<size_t>(i * w + j)]) continue;
                SCOPED_TRACE(std::to_string(i) + "," + std::to_string(j));
                double d = i >= half ? h - 1 - i : 1e9;
                for (int bi = 0; bi < h; ++bi) {
                    for (int bj = 0; bj < w; ++bj) {
                        if (border[static_cast<size_t>(bi * w + bj)])
                            d = std::min(d, std::hypot(bi - i, bj - j));
                    }
                }
                const uint32_t v = at(i, j);
                ASSERT_EQ(v >> 24, 255u);
                std::vector<int> ks;
                for (int kk = 0; kk <= 256; ++kk) {
                    uint32_t mix = 0;
                    for (int c = 0; c < 3; ++c) {
                        mix |=
                            static_cast<uint32_t>(
                                (Channel(colour2, c) * kk + Channel(colour1, c) * (256 - kk)) >> 8)
                            << (8 * c);
                    }
                    if (mix == (v & 0xFFFFFF)) ks.push_back(kk);
                }
                ASSERT_FALSE(ks.empty()) << "not a mix of the two colours";
                const int low = ArrowK(d + 1, std::min(w, h));
                const int high = ArrowK(std::max(0.0, d - 1), std::min(w, h));
                EXPECT_LE(ks.front(), high) << "d " << d;
                EXPECT_GE(ks.back(), low) << "d " << d;
            }
        }
        // The stem's bottom row is its border: colour 2.
        EXPECT_EQ(at(h - 1, w / 2), 0xFF000000u | colour2);
    }
}

// The eight rim codes and what each does to a channel.
const int kRimCodes[8] = {-4, -16, -12, 8, -8, 12, 16, 4};
int Rimmed(int c, int code) {
    return code < 0 ? 255 - (255 - c) * (32 + code) * 8 / 256 : c * (256 - 8 * code) / 256;
}

// A label with a solid block in its middle, as a text plane holds a glyph.
void BlockLabel(CFastPlane& label, int w, int h, int bx, int by, int bw, int bh) {
    label.CreateSurface(w, h, ARGB8888);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const bool in = x >= bx && x < bx + bw && y >= by && y < by + bh;
            SetPixel(label, x, y, in ? 0xFFFFFFFFu : 0);
        }
    }
}

// The halo weights of the label, 5 x 5 out of 256.
const int kGlow[5][5] = {{35, 197, 252, 197, 35},
                         {197, 256, 256, 256, 197},
                         {252, 256, 256, 256, 252},
                         {197, 256, 256, 256, 197},
                         {35, 197, 252, 197, 35}};

// The label's colour rule on a plate pixel p (label alpha at lx, ly from the block): the
// plate doubled under the label, darkened by the strongest weighted alpha around it.
uint32_t Labelled(uint32_t plate, const std::vector<uint32_t>& label, int lw, int lh, int lx,
                  int ly) {
    auto alpha = [&](int x, int y) -> int {
        if (x < 0 || y < 0 || x >= lw || y >= lh) return 0;
        return static_cast<int>(label[static_cast<size_t>(y * lw + x)] >> 24);
    };
    if (alpha(lx, ly) == 255) {
        uint32_t doubled = 0xFF000000u;
        for (int c = 0; c < 3; ++c)
            doubled |= static_cast<uint32_t>(std::min(255, 2 * Channel(plate, c))) << (8 * c);
        return doubled;
    }
    int g = 0;
    for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx)
            g = std::max(g, alpha(lx + dx, ly + dy) * kGlow[dy + 2][dx + 2]);
    g >>= 8;
    if (g == 0) return plate;
    return LerpArgbByAlpha(plate, 0xFF000000u, static_cast<uint32_t>(256 - g),
                           static_cast<uint32_t>(g));
}

TEST(PlaneBuildersTest, TheLabelPlateFollowsItsGradientRimCodesAndHalo) {
    const int w = 53, h = 41, bevel = 4;
    const uint32_t a = 0xA3B2C3, b = 0x626D77;
    CFastPlane label, plate;
    BlockLabel(label, 21, 11, 8, 4, 5, 3);
    const std::vector<uint32_t> labelPixels = PlanePixels(label);
    BuildARGBPlaneC(&plate, &label, w, h, a, b, bevel, 16);
    const std::vector<uint32_t> pixels = PlanePixels(plate);
    ASSERT_EQ(pixels.size(), static_cast<size_t>(w * h));
    const int ox = (w - 21) / 2, oy = (h - 11) / 2;
    std::set<int> codesSeen;
    int interior = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const uint32_t v = pixels[static_cast<size_t>(y * w + x)];
            // The outline: symmetric both ways, transparent only at the cut corners.
            EXPECT_EQ(v >> 24 == 0, pixels[static_cast<size_t>(y * w + (w - 1 - x))] >> 24 == 0);
            EXPECT_EQ(v >> 24 == 0, pixels[static_cast<size_t>((h - 1 - y) * w + x)] >> 24 == 0);
            if (v >> 24 == 0) {
                EXPECT_EQ(v, 0u);
                EXPECT_TRUE((x < w / 4 || x >= w - w / 4) && (y < h / 4 || y >= h - h / 4))
                    << "cut away outside a corner";
                continue;
            }
            EXPECT_EQ(v >> 24, 255u);
            const uint32_t gradient = GradientAt(x, y, w, h, a, b);
            const int fx = std::min(x, w - 1 - x), fy = std::min(y, h - 1 - y);
            if (fx >= bevel + 4 && fy >= bevel + 4) {
                // Well inside the rim: the gradient, the label doubled, or its halo.
                EXPECT_TRUE(Near(v, Labelled(gradient, labelPixels, 21, 11, x - ox, y - oy)))
                    << std::hex << v;
                ++interior;
            } else if (fx < bevel || fy < bevel) {
                // On the rim: the gradient lightened or darkened by one of the eight codes.
                int matched = 0;
                for (int code : kRimCodes) {
                    uint32_t rim = 0xFF000000u;
                    for (int c = 0; c < 3; ++c)
                        rim |= static_cast<uint32_t>(Rimmed(Channel(gradient, c), code)) << (8 * c);
                    if (Near(v, rim)) {
                        codesSeen.insert(code);
                        ++matched;
                    }
                }
                EXPECT_GE(matched, 1) << std::hex << v;
            }
        }
    }
    EXPECT_GT(interior, 200);
    EXPECT_EQ(codesSeen.size(), 8u) << "every edge direction has its code";
    // Light comes from the top: the top rim is lighter than the bottom rim.
    EXPECT_GT(Channel(pixels[static_cast<size_t>(1 * w + w / 2)], 1),
              Channel(GradientAt(w / 2, 1, w, h, a, b), 1));
    EXPECT_LT(Channel(pixels[static_cast<size_t>((h - 2) * w + w / 2)], 1),
              Channel(GradientAt(w / 2, h - 2, w, h, a, b), 1));
}

TEST(PlaneBuildersTest, TheButtonFadesInAtItsEdgesOverAGradientAndCastsASilhouette) {
    const int w = 96, h = 32;
    const uint32_t a = 0x5080C0, b = 0x203050;
    CFastPlane label, normal, hover, silhouette;
    BlockLabel(label, 21, 11, 8, 4, 5, 3);
    const std::vector<uint32_t> labelPixels = PlanePixels(label);
    CFastPlane* planes[3] = {&normal, &hover, &silhouette};
    BuildFramePlanes(planes, &label, w, h, a, b);
    const std::vector<uint32_t> faces[2] = {PlanePixels(normal), PlanePixels(hover)};
    const std::vector<uint32_t> shadow = PlanePixels(silhouette);
    ASSERT_EQ(shadow.size(), static_cast<size_t>(w * h));
    auto at = [&](const std::vector<uint32_t>& p, int x, int y) {
        return p[static_cast<size_t>(y * w + x)];
    };
    // Along the straight edges the coverage falls by 51 a pixel over the outer five pixels;
    // the band is black at a quarter of it, the silhouette black at a quarter everywhere.
    const uint32_t band[5] = {0, 51 / 4, 102 / 4, 153 / 4, 204 / 4};
    for (int k = 0; k < 8; ++k) {
        SCOPED_TRACE(k);
        for (const auto& [x, y] :
             {std::pair{w / 2, k}, {w / 2, h - 1 - k}, {k, h / 2}, {w - 1 - k, h / 2}}) {
            const uint32_t quarter = k < 5 ? band[k] : 255 / 4;
            EXPECT_EQ(at(shadow, x, y), quarter << 24);
            for (const std::vector<uint32_t>& face : faces) {
                if (k < 5) {
                    EXPECT_EQ(at(face, x, y), quarter << 24);
                } else {
                    EXPECT_EQ(at(face, x, y) >> 24, 255u);
                }
            }
        }
    }
    // The corners are rounded: the corner pixel is empty, and coverage grows inwards along
    // the diagonal.
    for (const std::vector<uint32_t>* plane : {&faces[0], &faces[1], &shadow}) {
        EXPECT_EQ(at(*plane, 0, 0), 0u);
        if (plane != &shadow) {
            EXPECT_EQ(at(*plane, 1, 1) >> 24, 0u) << "a radius of 5 leaves (1, 1) outside";
        } else {
            EXPECT_GT(at(*plane, 1, 1) >> 24, 0u) << "the silhouette's radius is 3";
        }
        for (int d = 0; d < 6; ++d)
            EXPECT_LE(at(*plane, d, d) >> 24, at(*plane, d + 1, d + 1) >> 24);
    }
    // Inside, away from the band and its darker ring: the gradient with the label; next to
    // the band both faces are darker than the gradient, and not alike.
    const int ox = (w - 21) / 2, oy = (h - 11) / 2;
    int checked = 0;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
            const int fx = std::min(x, w - 1 - x), fy = std::min(y, h - 1 - y);
            const uint32_t gradient = GradientAt(x, y, w, h, a, b);
            if (fx >= 10 && fy >= 10) {
                for (const std::vector<uint32_t>& face : faces) {
                    EXPECT_TRUE(Near(at(face, x, y),
                                     Labelled(gradient, labelPixels, 21, 11, x - ox, y - oy)));
                }
                ++checked;
            } else if (std::min(fx, fy) == 5 && std::max(fx, fy) >= 10) {
                for (const std::vector<uint32_t>& face : faces) {
                    const uint32_t v = at(face, x, y);
                    EXPECT_EQ(v >> 24, 255u);
                    for (int c = 0; c < 3; ++c) EXPECT_LE(Channel(v, c), Channel(gradient, c));
                    EXPECT_LT(Channel(v, 0), Channel(gradient, 0)) << "darker next to the band";
                }
                EXPECT_NE(at(faces[0], x, y), at(faces[1], x, y));
            }
        }
    }
    EXPECT_GT(checked, 500);
}

}  // namespace
