/*
 * Draws the procedural planes declared in the header pixel by pixel. Each builder opens a Canvas,
 * which recreates and locks the destination as a w x h ARGB8888 memory plane, and then writes
 * every pixel once through Put. Source pictures (tail, label) are read through Picture, which
 * reads 0 outside its bounds or when it cannot be locked, so a missing picture draws nothing
 * rather than failing. Shared helpers blend colours (Mix, Gradient, Doubled), draw the label with
 * its halo (WithLabel) and give the soft edge of a rounded rectangle (RoundedCoverage). Both
 * wrappers unlock in their destructors, so a surface stays locked only while its builder loops.
 */
#include "draw/PlaneBuilders.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "draw/FastPlane.h"
#include "draw/Rotation.h"
#include "draw/SurfaceInfo.h"

namespace {

constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr uint32_t kOpaque = 0xFF000000u;
// Distances are counted in 1/256 pixel; a diagonal step counts about 1/sqrt(2).
constexpr int kStep = 256;
constexpr int kDiagonalStep = 181;
constexpr int kFrameRadius = 5;
constexpr int kSilhouetteRadius = 3;
constexpr int kCoveragePerPixel = 51;

// The destination made again as a w x h ARGB8888 memory plane and locked; released and
// unlocked with the object.
class Canvas {
public:
    // A null plane, a failed creation (nonzero) or a failed lock all leave m_info null, so the
    // bool test fails and the builder writes nothing. The old contents are released before the
    // memory flag is set and the surface is recreated.
    Canvas(CFastPlane* plane, int width, int height) : m_info(nullptr) {
        if (plane == nullptr) return;
        plane->Release();
        plane->SetSystemMemory(true);
        if (plane->CreateSurfaceByType(width, height, ARGB8888) != 0) return;
        CSurfaceInfo* info = plane->GetSurfaceInfo();
        if (info->Lock() == 0) m_info = info;
    }
    // Unlocks only what the constructor locked; copying is deleted so this runs once per lock.
    ~Canvas() {
        if (m_info != nullptr) m_info->Unlock();
    }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;
    explicit operator bool() const { return m_info != nullptr; }
    // Does no bounds check: callers keep 0 <= x < w and 0 <= y < h. It steps by the pitch per row
    // and 4 bytes per pixel.
    void Put(int x, int y, uint32_t v) {
        std::memcpy(m_info->GetPixels() + static_cast<ptrdiff_t>(y) * m_info->GetPitch() + x * 4,
                    &v, 4);
    }

private:
    CSurfaceInfo* m_info;
};

// The pixels of a 32-bit picture to read from (a text plane, the balloon's tail); reads
// outside it, or of a picture that cannot be locked, give 0.
class Picture {
public:
    // Only a valid surface of 4 bytes per pixel that locks is read; otherwise width and height
    // stay 0 and every At gives 0.
    explicit Picture(CFastPlane* plane) {
        CSurfaceInfo* info = plane != nullptr ? plane->GetSurfaceInfo() : nullptr;
        if (info != nullptr && info->IsValid() && info->GetBytesPerPixel() == 4 &&
            info->Lock() == 0) {
            m_info = info;
            width = info->GetWidth();
            height = info->GetHeight();
        }
    }
    ~Picture() {
        if (m_info != nullptr) m_info->Unlock();
    }
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;
    uint32_t At(int x, int y) const {
        if (m_info == nullptr || x < 0 || y < 0 || x >= width || y >= height) return 0;
        uint32_t v;
        std::memcpy(
            &v, m_info->GetPixels() + static_cast<ptrdiff_t>(y) * m_info->GetPitch() + x * 4, 4);
        return v;
    }
    uint32_t AlphaAt(int x, int y) const { return At(x, y) >> 24; }

    int width = 0;
    int height = 0;

private:
    CSurfaceInfo* m_info = nullptr;
};

// Blends the three low bytes with weightA/256 of a, 0..256; the top byte of the result is always
// 0, so callers OR in kOpaque. Example: channels 200 and 100 at weight 128 give (25600 + 12800) >>
// 8 = 150.
uint32_t Mix(uint32_t a, uint32_t b, uint32_t weightA) {
    uint32_t result = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        result |= ((((a >> shift) & 0xFF) * weightA + ((b >> shift) & 0xFF) * (256 - weightA)) >> 8)
                  << shift;
    }
    return result;
}

// The diagonal gradient: colour a at the top-left corner, b at the bottom-right.
uint32_t Gradient(int x, int y, int w, int h, uint32_t a, uint32_t b) {
    // u is 256 at (0,0) and falls towards the bottom-right. Example w = h = 10 at (9,9): 256 * 20
    // / 200 = 25, mostly b. The max(1, ...) keeps a zero-sized plane from dividing by zero.
    const int64_t u = 256 * (int64_t{w} * (w - x) + int64_t{h} * (h - y)) /
                      std::max<int64_t>(1, int64_t{w} * w + int64_t{h} * h);
    return Mix(a, b, static_cast<uint32_t>(std::clamp<int64_t>(u, 0, 256)));
}

// Brightens each colour channel twofold, saturating: 100 becomes 200, 130 becomes 255. Alpha is
// kept.
uint32_t Doubled(uint32_t colour) {
    uint32_t result = colour & 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (colour >> shift) & 0xFF;
        result |= (c < 128 ? 2 * c : 255) << shift;
    }
    return result;
}

// A light label on the plate, with a dark halo around it through the glow kernel.
uint32_t WithLabel(uint32_t plate, const Picture& label, int lx, int ly) {
    const uint32_t alpha = label.AlphaAt(lx, ly);
    // A covered label pixel blends black with the doubled plate, weighted 256 - alpha and alpha.
    if (alpha > 0) return LerpArgbByAlpha(kOpaqueBlack, Doubled(plate), 256 - alpha, alpha);
    uint32_t glow = 0;
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            glow = std::max<uint32_t>(glow, label.AlphaAt(lx + dx, ly + dy) *
                                                static_cast<uint32_t>(GlowKernel[dy + 2][dx + 2]));
        }
    }
    // The halo strength is the strongest label alpha in the 5x5 neighbourhood, weighted by the
    // kernel and scaled back by 256. Where it is 0 the plate is returned untouched.
    const uint32_t g = glow >> 8;
    return g == 0 ? plate : LerpArgbByAlpha(plate, kOpaqueBlack, 256 - g, g);
}

// Coverage 0..255 of a rounded rectangle whose border fades over five pixels: 0 at the
// outermost pixel, 51 more for each pixel inwards; corners measured from the corner circle.
int RoundedCoverage(int x, int y, int w, int h, int radius) {
    const int fx = std::min(x, w - 1 - x), fy = std::min(y, h - 1 - y);
    double inward;
    if (fx < radius && fy < radius) {
        // dx and dy are measured from the pixel centre to the corner circle's centre, radius
        // pixels in from both edges. Example radius 5 at fx = fy = 0: the distance is about 6.36,
        // inward is about -1.86, and coverage clamps to 0.
        const double dx = radius - fx - 0.5, dy = radius - fy - 0.5;
        inward = radius - std::sqrt(dx * dx + dy * dy) - 0.5;
    } else {
        inward = std::min(fx, fy);
    }
    // Example on a straight edge: fx = 4 gives 204, and fx = 5 or more gives 255.
    const int coverage = static_cast<int>(std::floor(inward * kCoveragePerPixel + 0.5));
    return std::clamp(coverage, 0, 255);
}

}  // namespace

// Picture is built before Canvas so the tail can be read while the destination is written. A
// missing tail gives th = 0, and the band then fills every row.
void BuildARGBPlaneA(CFastPlane* destination, CFastPlane* tail, int w, int h) {
    Picture picture(tail);
    Canvas canvas(destination, w, h);
    if (!canvas) return;
    const int th = picture.height, tw = picture.width;
    const int quarter = w / 4;
    const double fadeWidth = w * 0.25;
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            uint32_t v = 0;
            // Rows at or below h - th show the tail centred horizontally; requiring i >= th lets
            // the tail win when h < 2 * th. Rows above th keep v = 0.
            if (i >= h - th && i >= th) {
                v = picture.At(j - (w - tw) / 2, i - (h - th));
            } else if (i >= th) {
                uint32_t alpha;
                if (j < quarter) {
                    // The alpha ramps over the outer quarter on each side. Example w = 100: j = 10
                    // gives 10 / 25 * 255 = 102; the last column gives 0.
                    alpha = static_cast<uint32_t>(std::floor(j / fadeWidth * 255 + 0.5));
                } else if (j < w - quarter) {
                    alpha = 255;
                } else {
                    alpha = static_cast<uint32_t>(std::floor((w - j - 1) / fadeWidth * 255 + 0.5));
                }
                // Example th = 10, h = 60: band rows 10..49; rows 10..13 and 46..49 are white,
                // rows 14 and 45 fully transparent, rows 15..44 black, all carrying the horizontal
                // fade.
                if (i == th + 4 || i == h - th - 5) alpha = 0;
                const bool edge = i < th + 4 || i > h - th - 5;
                v = std::min<uint32_t>(alpha, 255) << 24 | (edge ? 0xFFFFFFu : 0u);
            }
            canvas.Put(j, i, v);
        }
    }
}

void BuildARGBPlaneB(CFastPlane* destination, int w, int h, uint32_t colour1, uint32_t colour2) {
    Canvas canvas(destination, w, h);
    if (!canvas) return;
    // The head fills the upper half between the two 45-degree slopes meeting at apex; the stem
    // spans the middle half of the width below it.
    const int half = h / 2, apex = w / 2, stemLeft = w / 4, stemRight = 3 * w / 4 - 1;
    const int side = std::max(1, std::min(w, h));
    auto shade = [&](int64_t d) {
        // n reaches 256, pure colour 1, at d * (1024 / side) = 65536. Example side = 64: that is
        // 4096, 16 pixels, a quarter of the shorter side.
        const int64_t n = std::min<int64_t>(d * (1024 / side) / 256, 256);
        // Squaring keeps colour 2 near the border longer. Example d = 512 at side 64: n = 32, k =
        // 224 * 224 / 256 = 196 of colour 2.
        const uint32_t k = static_cast<uint32_t>((256 - n) * (256 - n) / 256);
        return kOpaque | Mix(colour2 & 0xFFFFFF, colour1 & 0xFFFFFF, k);
    };
    for (int i = 0; i < h; ++i) {
        for (int j = 0; j < w; ++j) {
            uint32_t v = 0;
            const int mirrored = w - 1 - j;
            if (i < half) {
                // left and right count diagonal steps inside the slopes; negative is outside the
                // head and 0 is the slope line itself, drawn half transparent.
                const int left = i + j - apex, right = i + mirrored - apex;
                if (left < 0 || right < 0) {
                    v = 0;
                } else if (left == 0 || right == 0) {
                    v = 0x80000000u | (colour2 & 0xFFFFFF);
                } else {
                    // The slanted outline, the underside beside the stem, the stem's corner.
                    int64_t d = int64_t{std::min(left, right)} * kDiagonalStep;
                    // Beside the stem the nearest border is the underside at row half.
                    if (j < stemLeft || j > stemRight) {
                        d = std::min<int64_t>(d, int64_t{half - i} * kStep);
                    } else {
                        // Over the stem the nearest border is the stem's corner point, at
                        // (stemLeft or stemRight, half).
                        const double cx = j < apex ? j - stemLeft : stemRight - j;
                        d = std::min<int64_t>(
                            d, static_cast<int64_t>(
                                   std::sqrt(cx * cx + double(half - i) * (half - i)) * kStep));
                    }
                    v = shade(d);
                }
            } else if (j >= stemLeft && j <= stemRight) {
                // The stem's side columns fade in from transparent at half to opaque two
                // half-heights down. Example half = 32, row 40: 8 * 256 / 32 = 64.
                if (j == stemLeft || j == stemRight) {
                    const uint32_t alpha =
                        std::min<uint32_t>(255, (i - half) * 256 / std::max(1, half));
                    v = alpha << 24 | (colour2 & 0xFFFFFF);
                } else {
                    // Inside the stem the shading uses the nearest of the two sides and the bottom
                    // row.
                    const int64_t d =
                        int64_t{std::min({j - stemLeft, stemRight - j, h - 1 - i})} * kStep;
                    v = shade(d);
                }
            }
            canvas.Put(j, i, v);
        }
    }
}

void BuildARGBPlaneC(CFastPlane* destination, CFastPlane* label, int w, int h, uint32_t colourA,
                     uint32_t colourB, int bevel, int size) {
    Picture picture(label);
    Canvas canvas(destination, w, h);
    if (!canvas) return;
    // The corners are cut at 45 degrees, `size` pixels along each edge.
    const int chamfer = std::max(0, std::min({size, w / 2, h / 2}));
    // Label offsets centre it; an absent label has size 0 and every read gives 0.
    const int ox = (w - picture.width) / 2, oy = (h - picture.height) / 2;
    // Edge codes: negative lightens, positive darkens; the light comes from the top left.
    enum Edge { TOP_LEFT, TOP, LEFT, TOP_RIGHT, BOTTOM_LEFT, RIGHT, BOTTOM, BOTTOM_RIGHT };
    // Indexed by Edge: the top and left faces and the top-left chamfer lighten, the opposite ones
    // darken, and the chamfer magnitude is largest.
    static constexpr int kCode[8] = {-16, -12, -8, -4, 4, 8, 12, 16};
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int fx = std::min(x, w - 1 - x), fy = std::min(y, h - 1 - y);
            // Distance inside the outline: the nearer of the straight edges and the chamfer.
            const int corner = fx + fy - chamfer;
            // Negative means beyond the 45-degree cut, so the corner is transparent.
            if (corner < 0) {
                canvas.Put(x, y, 0);
                continue;
            }
            // Gradient gives alpha 0, so opacity is ORed in.
            const uint32_t plate = kOpaque | Gradient(x, y, w, h, colourA, colourB);
            // The chamfer distance is scaled by 181/256 to run perpendicular to the cut. Example
            // chamfer 8, fx = fy = 5: corner 2 gives 1.
            const int inside = std::min({fx, fy, corner * kDiagonalStep / kStep});
            if (inside >= bevel) {
                canvas.Put(x, y, WithLabel(plate, picture, x - ox, y - oy));
                continue;
            }
            const bool left = x < w / 2, top = y < h / 2;
            Edge edge;
            // Ties go to the chamfer, then to the horizontal edges when fy <= fx.
            if (corner * kDiagonalStep / kStep == inside && chamfer > 0) {
                edge = top ? (left ? TOP_LEFT : TOP_RIGHT) : (left ? BOTTOM_LEFT : BOTTOM_RIGHT);
            } else if (fy <= fx) {
                edge = top ? TOP : BOTTOM;
            } else {
                edge = left ? LEFT : RIGHT;
            }
            const int code = kCode[edge];
            uint32_t v = kOpaque;
            for (int shift = 0; shift < 24; shift += 8) {
                const int c = static_cast<int>((plate >> shift) & 0xFF);
                // Lightening moves a channel towards 255 and darkening scales it towards 0.
                // Example c = 100: TOP_LEFT gives 255 - 155 * 128 / 256 = 178, BOTTOM_RIGHT gives
                // 50. Bevel pixels carry no label.
                const int lit =
                    code < 0 ? 255 - (255 - c) * (32 + code) * 8 / 256 : c * (256 - 8 * code) / 256;
                v |= static_cast<uint32_t>(std::clamp(lit, 0, 255)) << shift;
            }
            canvas.Put(x, y, v);
        }
    }
}

void BuildFramePlanes(CFastPlane* planes[3], CFastPlane* label, int w, int h, uint32_t colourA,
                      uint32_t colourB) {
    Picture picture(label);
    const int ox = (w - picture.width) / 2, oy = (h - picture.height) / 2;
    // The ring inside the band is darkened: by a half on the first face, a quarter on the
    // second, so the second reads as lit.
    static constexpr uint32_t kRingWeight[2] = {128, 192};
    for (int face = 0; face < 2; ++face) {
        // Each face's Canvas unlocks at the end of its iteration; a face that cannot be made is
        // skipped, and the others are still drawn.
        Canvas canvas(planes[face], w, h);
        if (!canvas) continue;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const int coverage = RoundedCoverage(x, y, w, h, kFrameRadius);
                if (coverage < 255) {
                    // The fading rim is black with at most alpha 63, a quarter of the coverage.
                    canvas.Put(x, y, static_cast<uint32_t>(coverage / 4) << 24);
                    continue;
                }
                uint32_t plate = kOpaque | Gradient(x, y, w, h, colourA, colourB);
                const int fx = std::min(x, w - 1 - x), fy = std::min(y, h - 1 - y);
                // The ring is the row and column exactly kFrameRadius in, plus the corner pixels
                // not fully inside a circle one pixel larger.
                if (std::min(fx, fy) == kFrameRadius ||
                    RoundedCoverage(x, y, w, h, kFrameRadius + 1) < 255) {
                    // Weight 128 keeps half the plate and 192 keeps three quarters; Mix drops
                    // alpha, so it is restored.
                    plate = kOpaque | Mix(plate, 0, kRingWeight[face]);
                }
                canvas.Put(x, y, WithLabel(plate, picture, x - ox, y - oy));
            }
        }
    }
    // Drawn last; if it cannot be made, both faces are already complete.
    Canvas silhouette(planes[2], w, h);
    if (!silhouette) return;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int coverage = RoundedCoverage(x, y, w, h, kSilhouetteRadius);
            // A black plane whose alpha is a quarter of a tighter rounded shape, at most 63.
            silhouette.Put(x, y, static_cast<uint32_t>(coverage / 4) << 24);
        }
    }
}
