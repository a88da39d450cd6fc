#include "draw/Rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <numbers>

#include "draw/FastPlane.h"
#include "draw/SurfaceInfo.h"
#include "draw/blit/SimdLevel.h"
#include "engine/TrigTables.h"

namespace {

std::array<RotationEntry, 1024> BuildRotationTable() {
    std::array<RotationEntry, 1024> table{};
    for (int k = 0; k < 1024; ++k) {
        const double angle = 2 * std::numbers::pi * k / 1024;
        table[k] = {static_cast<int32_t>(std::floor(65536 * std::cos(angle))),
                    static_cast<int32_t>(std::floor(65536 * std::sin(angle)))};
    }
    // The quarter turns are exact; the floating-point form leaves a stray -1 at some of them.
    table[0] = {65536, 0};
    table[256] = {0, 65536};
    table[512] = {-65536, 0};
    table[768] = {0, -65536};
    return table;
}

std::array<uint8_t, 256> BuildShiftTable() {
    std::array<uint8_t, 256> table{};
    for (int a = 0; a < 256; ++a) {
        table[a] = a < 2     ? 0
                   : a < 4   ? 1
                   : a < 8   ? 2
                   : a < 16  ? 3
                   : a < 32  ? 4
                   : a < 64  ? 6
                   : a < 128 ? 7
                             : 8;
    }
    return table;
}

CImageManager* screenUpdater = nullptr;

}  // namespace

const std::array<uint8_t, 256> ShiftTable = BuildShiftTable();

namespace {

// (x * wa + y * wb) >> 8 for the three colour channels at once, wa + wb <= 256: red and blue
// share one multiply, green another, and no lane overflows into the next.
uint32_t MixColour(uint32_t x, uint32_t y, uint32_t wa, uint32_t wb) {
    const uint32_t redBlue = (((x & 0xFF00FF) * wa + (y & 0xFF00FF) * wb) >> 8) & 0xFF00FF;
    const uint32_t green = (((x >> 8) & 0xFF) * wa + ((y >> 8) & 0xFF) * wb) & 0xFF00;
    return redBlue | green;
}

// The alpha of LerpArgbByAlpha's result and the two colour weights it mixes with.
struct LerpWeights {
    uint32_t alpha;
    uint32_t first;
    uint32_t second;
};

inline __attribute__((always_inline)) LerpWeights WeightsOf(uint32_t alphaA, uint32_t alphaB, uint32_t wa, uint32_t wb) {
    uint32_t ca = alphaA * wa, cb = alphaB * wb;
    const uint32_t alpha = (ca + cb) >> 8;
    if (ca < 256 || cb < 256) {
        return cb >= 256 ? LerpWeights{alpha, 0, 256} : LerpWeights{alpha, 256, 0};
    }
    uint32_t k = ShiftTable[alpha];
    // The table brings low alphas only to between 256 and 511: one more shift keeps the two
    // weights within 256, so the remainder below never wraps.
    while ((ca >> k) + (cb >> k) > 256) ++k;
    ca >>= k;
    cb >>= k;
    const uint32_t r = 256 - ca - cb;
    const uint32_t m = ((cb - ca) >> 7) - 1;
    cb = std::min<uint32_t>(cb + (m & r), 256);
    ca = std::min<uint32_t>(ca + (~m & r), 256 - cb);
    return {alpha, ca, cb};
}

// BlendArgbOver256, inlined where it runs per pixel.
inline __attribute__((always_inline)) void BlendOver256(uint32_t source, uint32_t* destination) {
    const uint32_t a = source >> 24;
    if (a == 0) return;
    if (a == 255) {
        *destination = source;
        return;
    }
    *destination = 0xFF000000u | MixColour(source, *destination, a, 256 - a);
}

// LerpArgbByAlpha, inlined where it runs per pixel.
inline __attribute__((always_inline)) uint32_t LerpByAlpha(uint32_t a, uint32_t b, uint32_t wa,
                                                           uint32_t wb) {
    const LerpWeights w = WeightsOf(a >> 24, b >> 24, wa, wb);
    return w.alpha << 24 | MixColour(a, b, w.first, w.second);
}

// The weights of two opaque pixels at 256 - u and u: a fully opaque 2 x 2 block is filtered
// with these directly, to the same value.
struct OpaqueWeights {
    uint16_t first[257];
    uint16_t second[257];
    uint32_t packed[257];  // first | second << 16
};

const OpaqueWeights& OpaqueWeightTable() {
    static const OpaqueWeights table = [] {
        OpaqueWeights w{};
        for (uint32_t u = 0; u <= 256; ++u) {
            const LerpWeights weights = WeightsOf(255, 255, 256 - u, u);
            w.first[u] = static_cast<uint16_t>(weights.first);
            w.second[u] = static_cast<uint16_t>(weights.second);
            w.packed[u] = weights.first | weights.second << 16;
        }
        return w;
    }();
    return table;
}

uint32_t Alpha(uint32_t v) {
    return v >> 24;
}

// Locks two 32-bit surfaces for a rotated blit, source first; false (nothing locked) when
// either has no pixels, is not 32-bit, they are one surface, or a lock fails.
class PairLock {
public:
    PairLock(CSurfaceInfo* source, CSurfaceInfo* destination)
        : m_source(source), m_destination(destination) {
        if (source == nullptr || destination == nullptr || source == destination ||
            !source->IsValid() || !destination->IsValid() || source->GetBytesPerPixel() != 4 ||
            destination->GetBytesPerPixel() != 4 || source->Lock() != 0) {
            return;
        }
        if (destination->Lock() != 0) {
            source->Unlock();
            return;
        }
        m_locked = true;
    }
    ~PairLock() {
        if (m_locked) {
            m_destination->Unlock();
            m_source->Unlock();
        }
    }
    PairLock(const PairLock&) = delete;
    PairLock& operator=(const PairLock&) = delete;
    explicit operator bool() const { return m_locked; }

private:
    CSurfaceInfo* m_source;
    CSurfaceInfo* m_destination;
    bool m_locked = false;
};

class SingleLock {
public:
    explicit SingleLock(CSurfaceInfo* info) : m_info(info) {
        m_locked = info != nullptr && info->IsValid() && info->GetBytesPerPixel() == 4 &&
                   info->Lock() == 0;
    }
    ~SingleLock() {
        if (m_locked) m_info->Unlock();
    }
    SingleLock(const SingleLock&) = delete;
    SingleLock& operator=(const SingleLock&) = delete;
    explicit operator bool() const { return m_locked; }

private:
    CSurfaceInfo* m_info;
    bool m_locked = false;
};

uint32_t* PixelAt(CSurfaceInfo* info, int x, int y) {
    return reinterpret_cast<uint32_t*>(info->GetPixels() +
                                       static_cast<ptrdiff_t>(y) * info->GetPitch()) +
           x;
}

uint32_t Read(const CSurfaceInfo* info, int x, int y) {
    uint32_t v;
    std::memcpy(&v,
                info->GetPixels() + static_cast<ptrdiff_t>(y) * info->GetPitch() +
                    static_cast<ptrdiff_t>(x) * 4,
                4);
    return v;
}

// The box a rotated blit writes: the turned source's box about (x, y), cut to the clip and to
// the target area. False when nothing is left.
bool DestinationBox(int x, int y, int ex, int ey, const RECT* clip, int width, int height,
                    RECT& box) {
    box = {x - ex, y - ey, x + ex + 1, y + ey + 1};
    if (clip != nullptr) {
        box.left = std::max(box.left, clip->left);
        box.top = std::max(box.top, clip->top);
        box.right = std::min(box.right, clip->right);
        box.bottom = std::min(box.bottom, clip->bottom);
    }
    box = ClampToSize(&box, width, height);
    return box.left < box.right && box.top < box.bottom;
}

int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

int64_t CeilDiv(int64_t a, int64_t b) {
    return -FloorDiv(-a, b);
}

// Narrows [first, last] to the steps i at which start + step * i lies within [0, limit].
void KeepInside(int64_t start, int64_t step, int64_t limit, int64_t& first, int64_t& last) {
    if (step == 0) {
        if (start < 0 || start > limit) last = first - 1;
    } else if (step > 0) {
        first = std::max(first, CeilDiv(-start, step));
        last = std::min(last, FloorDiv(limit - start, step));
    } else {
        first = std::max(first, CeilDiv(limit - start, step));
        last = std::min(last, FloorDiv(-start, step));
    }
}

// Walks the destination box of an arbitrary-angle operation row by row and calls
// visitSpan(X, Y, count, sx, sy, c, s) for the run of count positions from (X, Y) rightwards
// whose 2 x 2 source blocks lie inside the source, the first at 16.16 source position (sx, sy),
// each next one (c, s) further. The source position moves linearly along a row, so the
// positions inside are one run, found by division rather than by testing every column.
template <class VisitSpan>
void InverseMapSpans(int sourceWidth, int sourceHeight, int angle, int x, int y, int fractionX,
                     int fractionY, const RECT* clip, int targetWidth, int targetHeight,
                     VisitSpan&& visitSpan) {
    const RotationEntry& e = RotationTable[angle & 0x3FF];
    int ex = 0, ey = 0;
    RotatedHalfExtents(sourceWidth / 2, sourceHeight / 2, e, ex, ey);
    RECT box;
    if (!DestinationBox(x, y, ex, ey, clip, targetWidth, targetHeight, box)) return;
    const int64_t limitX = int64_t{sourceWidth} * 65536 - 65537;
    const int64_t limitY = int64_t{sourceHeight} * 65536 - 65537;
    const int64_t c = e.cos, s = e.sin;
    const int64_t dx0 = box.left - x;
    int64_t rowX =
        int64_t{sourceWidth / 2} * 65536 + (fractionX & 0xFFFF) + c * dx0 - s * (box.top - y);
    int64_t rowY =
        int64_t{sourceHeight / 2} * 65536 + (fractionY & 0xFFFF) + s * dx0 + c * (box.top - y);
    for (int Y = box.top; Y < box.bottom; ++Y, rowX -= s, rowY += c) {
        int64_t first = 0, last = box.right - box.left - 1;
        KeepInside(rowX, c, limitX, first, last);
        KeepInside(rowY, s, limitY, first, last);
        if (first <= last) {
            visitSpan(box.left + static_cast<int>(first), Y, static_cast<int>(last - first + 1),
                      rowX + c * first, rowY + s * first, c, s);
        }
    }
}

// InverseMapSpans, calling visit(X, Y, sx, sy) for each position.
template <class Visit>
void InverseMap(int sourceWidth, int sourceHeight, int angle, int x, int y, int fractionX,
                int fractionY, const RECT* clip, int targetWidth, int targetHeight, Visit&& visit) {
    InverseMapSpans(sourceWidth, sourceHeight, angle, x, y, fractionX, fractionY, clip,
                    targetWidth, targetHeight,
                    [&](int X, int Y, int count, int64_t sx, int64_t sy, int64_t c, int64_t s) {
                        for (int i = 0; i < count; ++i, sx += c, sy += s) visit(X + i, Y, sx, sy);
                    });
}

// The bilinear alpha of the 2 x 2 block at (sx, sy) and whether the block is fully opaque.
uint32_t BlockAlpha(const CSurfaceInfo* source, int64_t sx, int64_t sy, bool& opaque) {
    const int ix = static_cast<int>(sx >> 16), iy = static_cast<int>(sy >> 16);
    const uint32_t u = (sx >> 8) & 0xFF, v = (sy >> 8) & 0xFF;
    const uint32_t a00 = Alpha(Read(source, ix, iy)), a10 = Alpha(Read(source, ix + 1, iy));
    const uint32_t a01 = Alpha(Read(source, ix, iy + 1));
    const uint32_t a11 = Alpha(Read(source, ix + 1, iy + 1));
    opaque = a00 + a10 + a01 + a11 >= 1018;
    return ((a01 * (256 - u) + a11 * u) * v + (a00 * (256 - u) + a10 * u) * (256 - v)) >> 16;
}

// Raises a mask byte to at least value; positions past the mask are dropped.
void Raise(ByteMask* mask, int x, int y, uint32_t value) {
    if (x < 0 || y < 0 || x >= mask->width || y >= mask->height) return;
    uint8_t& byte = mask->pixels[static_cast<size_t>(y) * mask->width + x];
    byte = std::max<uint8_t>(byte, static_cast<uint8_t>(value));
}

template <class Stamp>
void ShadowStamp(ByteMask* mask, CFastPlane* source, int angle, int x, int y, int fractionX,
                 int fractionY, const RECT* clip, Stamp&& stamp) {
    if (mask == nullptr || mask->pixels == nullptr || source == nullptr) return;
    CSurfaceInfo* info = source->GetSurfaceInfo();
    SingleLock lock(info);
    if (!lock) return;
    InverseMap(info->GetWidth(), info->GetHeight(), angle, x, y, fractionX, fractionY, clip,
               mask->width, mask->height,
               [&](int X, int Y, int64_t sx, int64_t sy) { stamp(X, Y, sx, sy, info); });
}

// --- the bilinear filter, eight pixels at a time with AVX2 ---------------------------------
//
// Every step of the per-pixel filter (LerpByAlpha three times, then BlendOver256) in 32-bit
// lanes, one pixel a lane, with the same integer arithmetic, so every lane writes the bytes of
// the per-pixel form. The opaque and clear shortcuts of the per-pixel form need no lanes of
// their own: on an opaque block the general steps give the opaque table's weights and alpha
// 255, and on a clear one alpha 0, which leaves the target.

__attribute__((target("avx2"))) inline __m256i MixColourWide(__m256i x, __m256i y, __m256i wa,
                                                             __m256i wb) {
    const __m256i redBlueMask = _mm256_set1_epi32(0xFF00FF);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i redBlue = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_and_si256(x, redBlueMask), wa),
        _mm256_mullo_epi32(_mm256_and_si256(y, redBlueMask), wb));
    // Green and weights both fit 16 bits with a zero high half: one 16-bit multiply a lane.
    const __m256i green = _mm256_add_epi32(
        _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(x, 8), byteMask), wa),
        _mm256_mullo_epi16(_mm256_and_si256(_mm256_srli_epi32(y, 8), byteMask), wb));
    return _mm256_or_si256(_mm256_and_si256(_mm256_srli_epi32(redBlue, 8), redBlueMask),
                           _mm256_and_si256(green, _mm256_set1_epi32(0xFF00)));
}

// ShiftTable[alpha] for alphas 0..255: floor(log2 alpha) (0 for alphas 0 and 1), one more from
// 32 on. The logarithm is the exponent of the alpha as a float, which holds it exactly.
__attribute__((target("avx2"))) inline __m256i ShiftWide(__m256i alpha) {
    const __m256i exponent = _mm256_sub_epi32(
        _mm256_srli_epi32(_mm256_castps_si256(_mm256_cvtepi32_ps(alpha)), 23),
        _mm256_set1_epi32(127));
    const __m256i log2 = _mm256_max_epi32(exponent, _mm256_setzero_si256());
    return _mm256_sub_epi32(log2, _mm256_cmpgt_epi32(alpha, _mm256_set1_epi32(31)));
}

// LerpByAlpha of eight pairs: the alpha and both weights of WeightsOf, then MixColour.
__attribute__((target("avx2"))) inline __m256i LerpWide(__m256i a, __m256i b, __m256i wa,
                                                        __m256i wb) {
    const __m256i c256 = _mm256_set1_epi32(256);
    // Alphas and weights fit 16 bits with a zero high half, their products too.
    const __m256i ca = _mm256_mullo_epi16(_mm256_srli_epi32(a, 24), wa);
    const __m256i cb = _mm256_mullo_epi16(_mm256_srli_epi32(b, 24), wb);
    const __m256i alpha = _mm256_srli_epi32(_mm256_add_epi32(ca, cb), 8);
    const __m256i bLow = _mm256_cmpgt_epi32(c256, cb);
    const __m256i early = _mm256_or_si256(_mm256_cmpgt_epi32(c256, ca), bLow);
    // The early weights: all to b when b's share reaches 256, else all to a.
    const __m256i earlySecond = _mm256_andnot_si256(bLow, c256);
    const __m256i earlyFirst = _mm256_sub_epi32(c256, earlySecond);
    __m256i k = ShiftWide(alpha);
    __m256i cs = _mm256_srlv_epi32(ca, k), ds = _mm256_srlv_epi32(cb, k);
    for (;;) {
        const __m256i more =
            _mm256_andnot_si256(early, _mm256_cmpgt_epi32(_mm256_add_epi32(cs, ds), c256));
        if (_mm256_testz_si256(more, more)) break;
        k = _mm256_sub_epi32(k, more);
        cs = _mm256_srlv_epi32(ca, k);
        ds = _mm256_srlv_epi32(cb, k);
    }
    const __m256i r = _mm256_sub_epi32(_mm256_sub_epi32(c256, cs), ds);
    const __m256i m = _mm256_sub_epi32(_mm256_srli_epi32(_mm256_sub_epi32(ds, cs), 7),
                                       _mm256_set1_epi32(1));
    const __m256i second = _mm256_min_epu32(_mm256_add_epi32(ds, _mm256_and_si256(m, r)), c256);
    const __m256i first = _mm256_min_epu32(_mm256_add_epi32(cs, _mm256_andnot_si256(m, r)),
                                           _mm256_sub_epi32(c256, second));
    const __m256i wFirst = _mm256_blendv_epi8(first, earlyFirst, early);
    const __m256i wSecond = _mm256_blendv_epi8(second, earlySecond, early);
    return _mm256_or_si256(_mm256_slli_epi32(alpha, 24), MixColourWide(a, b, wFirst, wSecond));
}

// The eight 16.16 source positions fit 32 bits and the four reads of each block fit 32-bit
// offsets.
bool FitsBilinearEight(const CSurfaceInfo* source) {
    return source->GetWidth() < 32768 && source->GetHeight() < 32768 &&
           int64_t{source->GetPitch()} * source->GetHeight() < (int64_t{1} << 31);
}

// BlendOver256 of eight pixels onto the used lanes of the targets: alpha 0 leaves a target,
// 255 replaces it, else the mix by alpha.
__attribute__((target("avx2"))) inline void BlendOverWide(int* at, __m256i used, __m256i source) {
    const __m256i c256 = _mm256_set1_epi32(256);
    const __m256i old = _mm256_maskload_epi32(at, used);
    const __m256i a = _mm256_srli_epi32(source, 24);
    const __m256i mixed =
        _mm256_or_si256(_mm256_set1_epi32(static_cast<int>(0xFF000000u)),
                        MixColourWide(source, old, a, _mm256_sub_epi32(c256, a)));
    const __m256i clear = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    const __m256i full = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(0xFF));
    const __m256i blended =
        _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, source, full), old, clear);
    _mm256_maskstore_epi32(at, used, blended);
}

// BlendOver256 of the pixels at `at`, `step` bytes apart, onto the first `lanes` (1..8)
// targets.
__attribute__((target("avx2"))) void QuarterEight(uint32_t* target, const uint8_t* at,
                                                  ptrdiff_t step, int lanes) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes), steps);
    const __m256i offsets = _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int32_t>(step)));
    const __m256i pixels = _mm256_mask_i32gather_epi32(
        _mm256_setzero_si256(), reinterpret_cast<const int*>(at), offsets, used, 1);
    BlendOverWide(reinterpret_cast<int*>(target), used, pixels);
}

// BlendOver256 of one colour onto the first `lanes` (1..8) targets.
__attribute__((target("avx2"))) void ColourOverEight(uint32_t* target, uint32_t colour, int lanes) {
    const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    BlendOverWide(reinterpret_cast<int*>(target), used,
                  _mm256_set1_epi32(static_cast<int>(colour)));
}

// The 16.16 source positions of eight blocks from (sx, sy) onwards, (c, s) apart, and the byte
// offsets of their top-left pixels.
__attribute__((target("avx2"))) inline void EightPositions(int64_t sx, int64_t sy, int64_t c,
                                                           int64_t s, ptrdiff_t pitch, __m256i& x,
                                                           __m256i& y, __m256i& offsets) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    x = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(sx)),
                         _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int32_t>(c))));
    y = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(sy)),
                         _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int32_t>(s))));
    offsets = _mm256_add_epi32(
        _mm256_mullo_epi32(_mm256_srli_epi32(y, 16), _mm256_set1_epi32(static_cast<int32_t>(pitch))),
        _mm256_slli_epi32(_mm256_srli_epi32(x, 16), 2));
}

// The shadow strengths of eight blocks (BlockAlpha, 255 where the block is opaque), as bytes.
__attribute__((target("avx2"))) void StrengthEight(uint8_t* strength, const uint8_t* pixels,
                                                   ptrdiff_t pitch, int64_t sx, int64_t sy,
                                                   int64_t c, int64_t s) {
    __m256i x, y, offsets;
    EightPositions(sx, sy, c, s, pitch, x, y, offsets);
    const auto* base = reinterpret_cast<const int*>(pixels);
    const auto* below = reinterpret_cast<const int*>(pixels + pitch);
    const __m256i a00 = _mm256_srli_epi32(_mm256_i32gather_epi32(base, offsets, 1), 24);
    const __m256i a10 = _mm256_srli_epi32(_mm256_i32gather_epi32(base + 1, offsets, 1), 24);
    const __m256i a01 = _mm256_srli_epi32(_mm256_i32gather_epi32(below, offsets, 1), 24);
    const __m256i a11 = _mm256_srli_epi32(_mm256_i32gather_epi32(below + 1, offsets, 1), 24);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i c256 = _mm256_set1_epi32(256);
    const __m256i u = _mm256_and_si256(_mm256_srli_epi32(x, 8), byteMask);
    const __m256i v = _mm256_and_si256(_mm256_srli_epi32(y, 8), byteMask);
    const __m256i notU = _mm256_sub_epi32(c256, u);
    const __m256i lowerRow =
        _mm256_add_epi32(_mm256_mullo_epi32(a01, notU), _mm256_mullo_epi32(a11, u));
    const __m256i upperRow =
        _mm256_add_epi32(_mm256_mullo_epi32(a00, notU), _mm256_mullo_epi32(a10, u));
    const __m256i alpha = _mm256_srli_epi32(
        _mm256_add_epi32(_mm256_mullo_epi32(lowerRow, v),
                         _mm256_mullo_epi32(upperRow, _mm256_sub_epi32(c256, v))),
        16);
    const __m256i sum = _mm256_add_epi32(_mm256_add_epi32(a00, a10), _mm256_add_epi32(a01, a11));
    const __m256i opaque = _mm256_cmpgt_epi32(sum, _mm256_set1_epi32(1017));
    const __m256i value = _mm256_or_si256(alpha, _mm256_and_si256(opaque, byteMask));
    // Values are 0..255 in 32-bit lanes: pack to bytes in lane order.
    const __m256i words = _mm256_packus_epi32(value, value);
    const __m256i bytes = _mm256_packus_epi16(words, words);
    const uint32_t low = static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes));
    const uint32_t high = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 4));
    std::memcpy(strength, &low, 4);
    std::memcpy(strength + 4, &high, 4);
}

// The first `lanes` (1..8) targets from (sx, sy) onwards, (c, s) apart, every block of them
// inside the source; the lanes past them neither read nor write. When all the blocks are
// opaque, the weights come from the opaque table, as the per-pixel form takes them, and the
// targets are replaced.
__attribute__((target("avx2"))) void BilinearEight(uint32_t* target, const uint8_t* pixels,
                                                   ptrdiff_t pitch, int64_t sx, int64_t sy,
                                                   int64_t c, int64_t s,
                                                   const uint32_t* opaqueWeights, int lanes) {
    __m256i x, y, offsets;
    EightPositions(sx, sy, c, s, pitch, x, y, offsets);
    const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const auto* base = reinterpret_cast<const int*>(pixels);
    const auto* below = reinterpret_cast<const int*>(pixels + pitch);
    const __m256i none = _mm256_setzero_si256();
    const __m256i p00 = _mm256_mask_i32gather_epi32(none, base, offsets, used, 1);
    const __m256i p10 = _mm256_mask_i32gather_epi32(none, base + 1, offsets, used, 1);
    const __m256i p01 = _mm256_mask_i32gather_epi32(none, below, offsets, used, 1);
    const __m256i p11 = _mm256_mask_i32gather_epi32(none, below + 1, offsets, used, 1);
    auto* at = reinterpret_cast<int*>(target);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i c256 = _mm256_set1_epi32(256);
    const __m256i u = _mm256_and_si256(_mm256_srli_epi32(x, 8), byteMask);
    const __m256i v = _mm256_and_si256(_mm256_srli_epi32(y, 8), byteMask);
    const __m256i allAlpha = _mm256_or_si256(
        _mm256_and_si256(_mm256_and_si256(p00, p10), _mm256_and_si256(p01, p11)),
        _mm256_andnot_si256(used, _mm256_set1_epi32(-1)));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(_mm256_srli_epi32(allAlpha, 24), byteMask)) == -1) {
        // Each table entry holds the first weight in its low half and the second in its high.
        const auto* table = reinterpret_cast<const int*>(opaqueWeights);
        const __m256i wu = _mm256_i32gather_epi32(table, u, 4);
        const __m256i wv = _mm256_i32gather_epi32(table, v, 4);
        const __m256i low = _mm256_set1_epi32(0xFFFF);
        const __m256i firstU = _mm256_and_si256(wu, low), secondU = _mm256_srli_epi32(wu, 16);
        const __m256i upperOpaque = MixColourWide(p00, p10, firstU, secondU);
        const __m256i lowerOpaque = MixColourWide(p01, p11, firstU, secondU);
        _mm256_maskstore_epi32(
            at, used,
            _mm256_or_si256(_mm256_set1_epi32(static_cast<int>(0xFF000000u)),
                                MixColourWide(upperOpaque, lowerOpaque, _mm256_and_si256(wv, low),
                                              _mm256_srli_epi32(wv, 16))));
        return;
    }
    const __m256i notU = _mm256_sub_epi32(c256, u);
    const __m256i upper = LerpWide(p00, p10, notU, u);
    const __m256i lower = LerpWide(p01, p11, notU, u);
    BlendOverWide(at, used, LerpWide(upper, lower, _mm256_sub_epi32(c256, v), v));
}

// The same eight targets when every position lies on a whole source pixel (a quarter turn
// from a whole position): both lerps then give the block's top-left pixel itself, whatever the
// alphas, so that pixel alone is read and blended.
__attribute__((target("avx2"))) void WholePixelEight(uint32_t* target, const uint8_t* pixels,
                                                     ptrdiff_t pitch, int64_t sx, int64_t sy,
                                                     int64_t c, int64_t s, int lanes) {
    __m256i x, y, offsets;
    EightPositions(sx, sy, c, s, pitch, x, y, offsets);
    const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i p00 = _mm256_mask_i32gather_epi32(
        _mm256_setzero_si256(), reinterpret_cast<const int*>(pixels), offsets, used, 1);
    BlendOverWide(reinterpret_cast<int*>(target), used, p00);
}

// FadeTable[m][c] = c - floor(c x 50 x m / 65536) on the colour bytes of four pixels, each by
// its own shade byte m (the bytes of shades, first pixel lowest), alpha 255. c x 50 fits 16
// bits, so the floor is one high multiply.
inline __m128i FadeFour(__m128i pixels, uint32_t shades) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i m = _mm_unpacklo_epi8(_mm_cvtsi32_si128(static_cast<int>(shades)), zero);
    const __m128i spread = _mm_unpacklo_epi16(m, m);  // m0 m0 m1 m1 m2 m2 m3 m3
    const __m128i low = _mm_unpacklo_epi32(spread, spread);
    const __m128i high = _mm_unpackhi_epi32(spread, spread);
    const __m128i fifty = _mm_set1_epi16(50);
    const auto fade = [&](__m128i c, __m128i weight) {
        return _mm_sub_epi16(c, _mm_mulhi_epu16(_mm_mullo_epi16(c, fifty), weight));
    };
    const __m128i faded = _mm_packus_epi16(fade(_mm_unpacklo_epi8(pixels, zero), low),
                                           fade(_mm_unpackhi_epi8(pixels, zero), high));
    return _mm_or_si128(faded, _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// to's pixels of the rectangle (already cut to the mask and both surfaces) become from's,
// darkened through FadeTable by the mask bytes at the same places, alpha 255; from may be to.
void ShadeRect(const ByteMask* mask, CSurfaceInfo* from, CSurfaceInfo* to, const RECT& r) {
    // Most of a mask is unshaded: where sixteen bytes in a row are 0 the fade is the identity
    // and only the alpha is set (once the table is built; before that every pixel fades).
    constexpr int kRun = 16;
    const bool plainAtZero = FadeTable[0][255] == 255;
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* shade = mask->pixels + static_cast<size_t>(y) * mask->width;
        const uint32_t* source = PixelAt(from, 0, y);
        uint32_t* row = PixelAt(to, 0, y);
        for (int x = r.left; x < r.right;) {
            if (plainAtZero && x + kRun <= r.right) {
                const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(shade + x));
                if (_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, _mm_setzero_si128())) == 0xFFFF) {
                    for (int k = 0; k < kRun; k += 4) {
                        const __m128i p =
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x + k));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x + k),
                                         _mm_or_si128(p, alpha));
                    }
                    x += kRun;
                    continue;
                }
            }
            if (plainAtZero && x + 4 <= r.right) {
                uint32_t shades;
                std::memcpy(&shades, shade + x, 4);
                const __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + x));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x), FadeFour(p, shades));
                x += 4;
                continue;
            }
            const uint8_t* fade = FadeTable[shade[x]];
            const uint32_t p = source[x];
            row[x] = 0xFF000000u | uint32_t{fade[(p >> 16) & 0xFF]} << 16 |
                     uint32_t{fade[(p >> 8) & 0xFF]} << 8 | fade[p & 0xFF];
            ++x;
        }
    }
}

}  // namespace

const std::array<RotationEntry, 1024> RotationTable = BuildRotationTable();

// clang-format off
const int32_t GlowKernel[5][5] = {
    {35, 197, 252, 197, 35},
    {197, 256, 256, 256, 197},
    {252, 256, 256, 256, 252},
    {197, 256, 256, 256, 197},
    {35, 197, 252, 197, 35},
};
// clang-format on

uint8_t FadeTable[256][256];

void BuildFadeTable() {
    static bool built = false;
    if (built) return;
    for (int m = 0; m < 256; ++m) {
        for (int c = 0; c < 256; ++c) {
            FadeTable[m][c] = static_cast<uint8_t>(c - c * 50 * m / 65536);
        }
    }
    built = true;
}

uint8_t* ByteMask::Alloc(int w, int h) {
    Free();
    if (w <= 0 || h <= 0) return nullptr;
    pixels = new uint8_t[static_cast<size_t>(w) * h];
    width = w;
    height = h;
    return pixels;
}

void ByteMask::Free() {
    delete[] pixels;
    pixels = nullptr;
    width = 0;
    height = 0;
}

void ByteMask::Clear() {
    if (pixels != nullptr) std::memset(pixels, 0, static_cast<size_t>(width) * height);
}

void BlendArgbOver256(uint32_t source, uint32_t* destination) {
    BlendOver256(source, destination);
}

uint32_t LerpArgbByAlpha(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb) {
    return LerpByAlpha(a, b, wa, wb);
}

void RotatedHalfExtents(int hw, int hh, const RotationEntry& entry, int& ex, int& ey) {
    const int64_t c = entry.cos, s = entry.sin;
    const int64_t x = std::max(std::llabs(hh * s - hw * c), std::llabs(hw * c + hh * s));
    const int64_t y = std::max(std::llabs(hw * s + hh * c), std::llabs(hh * c - hw * s));
    ex = static_cast<int>((x + 0xFFFF) >> 16);
    ey = static_cast<int>((y + 0xFFFF) >> 16);
}

int RotatedBounds(RECT* out, CFastPlane* plane, int angle, int x, int y, int, int) {
    CSurfaceInfo* info = plane != nullptr ? plane->GetSurfaceInfo() : nullptr;
    if (info == nullptr || !info->IsValid()) return 0;
    const int locked = info->Lock();
    if (locked != 0) return locked;
    int ex = 0, ey = 0;
    RotatedHalfExtents(info->GetWidth() / 2, info->GetHeight() / 2, RotationTable[angle & 0x3FF],
                       ex, ey);
    *out = {x - ex, y - ey, x + ex + 1, y + ey + 1};
    return info->Unlock();
}

void RotatedRect(int x, int y, CFastPlane* plane, RECT* out, uint8_t angle) {
    int w = 0, h = 0;
    plane->GetSize(w, h);
    const int32_t* cosine = GetTrigTables().cosine;
    const int64_t c = cosine[(2 * angle) & 0x1FF], s = cosine[(2 * angle - 128) & 0x1FF];
    const int64_t X = int64_t{x} * 65536, Y = int64_t{y} * 65536;
    const int64_t xs[4] = {X, X + w * c, X + w * c - h * s, X - h * s};
    const int64_t ys[4] = {Y, Y + w * s, Y + w * s + h * c, Y + h * c};
    // 16.16 to whole pixels, halves away from zero.
    auto round = [](int64_t v) {
        return static_cast<int32_t>(v >= 0 ? (v + 32768) >> 16 : -((-v + 32768) >> 16));
    };
    RECT r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (int i = 0; i < 4; ++i) {
        r.left = std::min(r.left, round(xs[i]));
        r.top = std::min(r.top, round(ys[i]));
        r.right = std::max(r.right, round(xs[i]) + 1);
        r.bottom = std::max(r.bottom, round(ys[i]) + 1);
    }
    *out = r;
}

int RectsOverlap(const RECT& a, const RECT& b) {
    return static_cast<int>((a.right > b.left) & (b.right > a.left) & (a.bottom > b.top) &
                            (b.bottom > a.top));
}

void RotateBlitQuarter(CFastPlane* destination, CFastPlane* source, int angle, int x, int y, int,
                       int, const RECT* clip) {
    if (destination == nullptr || source == nullptr) return;
    CSurfaceInfo* to = destination->GetSurfaceInfo();
    CSurfaceInfo* from = source->GetSurfaceInfo();
    PairLock lock(from, to);
    if (!lock) return;
    const int q = (angle / 256) & 3;
    RECT box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    if (clip != nullptr) box = *clip;
    box = ClampToSize(&box, to->GetWidth(), to->GetHeight());
    // Source pixel (i, j) lands at (x + i, y + j) turned q quarter turns about (x, y): walked
    // from the target's side, each target row reads one source row or column, a fixed step
    // apart, starting from the source pixel of its first column.
    const int w = from->GetWidth(), h = from->GetHeight();
    const ptrdiff_t pitch = from->GetPitch();
    struct Placement {
        RECT area;                 // where the turned source lies
        ptrdiff_t stepX, stepY;    // bytes per target column and row
        int originI, originJ;      // the source pixel at the area's top-left
    };
    const Placement placements[4] = {
        {{x, y, x + w, y + h}, 4, pitch, 0, 0},
        {{x - h + 1, y, x + 1, y + w}, -pitch, 4, 0, h - 1},
        {{x - w + 1, y - h + 1, x + 1, y + 1}, -4, -pitch, w - 1, h - 1},
        {{x, y - w + 1, x + h, y + 1}, pitch, -4, w - 1, 0},
    };
    const Placement& place = placements[q];
    const RECT area{std::max(box.left, place.area.left), std::max(box.top, place.area.top),
                    std::min(box.right, place.area.right), std::min(box.bottom, place.area.bottom)};
    if (area.left >= area.right || area.top >= area.bottom) return;
    const uint8_t* origin = from->GetPixels() + place.originJ * pitch + place.originI * 4;
    const bool wide = BlitSimdLevel() == SimdLevel::AVX2 && FitsBilinearEight(from);
    const int count = area.right - area.left;
    for (int Y = area.top; Y < area.bottom; ++Y) {
        const uint8_t* first = origin + (Y - place.area.top) * place.stepY +
                               (area.left - place.area.left) * place.stepX;
        uint32_t* target = PixelAt(to, area.left, Y);
        int i = 0;
        if (wide) {
            for (; i < count; i += 8) {
                QuarterEight(target + i, first + i * place.stepX, place.stepX,
                             std::min(8, count - i));
            }
        }
        for (; i < count; ++i) {
            uint32_t pixel;
            std::memcpy(&pixel, first + i * place.stepX, 4);
            BlendOver256(pixel, target + i);
        }
    }
}

void RotateBlitBilinear(CFastPlane* destination, CFastPlane* source, int angle, int x, int y,
                        int fractionX, int fractionY, const RECT* clip) {
    if (destination == nullptr || source == nullptr) return;
    CSurfaceInfo* to = destination->GetSurfaceInfo();
    CSurfaceInfo* from = source->GetSurfaceInfo();
    PairLock lock(from, to);
    if (!lock) return;
    const OpaqueWeights& opaque = OpaqueWeightTable();
    const uint8_t* pixels = from->GetPixels();
    const ptrdiff_t pitch = from->GetPitch();
    const auto pixel = [&](uint32_t* target, int64_t sx, int64_t sy) {
        const uint8_t* top = pixels + (sy >> 16) * pitch + (sx >> 16) * 4;
        uint32_t p00, p10, p01, p11;
        std::memcpy(&p00, top, 4);
        std::memcpy(&p10, top + 4, 4);
        std::memcpy(&p01, top + pitch, 4);
        std::memcpy(&p11, top + pitch + 4, 4);
        const uint32_t u = (sx >> 8) & 0xFF, v = (sy >> 8) & 0xFF;
        if ((p00 & p10 & p01 & p11) >> 24 == 0xFF) {
            // An opaque block: the same filter without the normalising steps.
            const uint32_t upper = MixColour(p00, p10, opaque.first[u], opaque.second[u]);
            const uint32_t lower = MixColour(p01, p11, opaque.first[u], opaque.second[u]);
            *target = 0xFF000000u | MixColour(upper, lower, opaque.first[v], opaque.second[v]);
            return;
        }
        if ((p00 | p10 | p01 | p11) >> 24 == 0) return;  // nothing to draw
        const uint32_t upper = LerpByAlpha(p00, p10, 256 - u, u);
        const uint32_t lower = LerpByAlpha(p01, p11, 256 - u, u);
        BlendOver256(LerpByAlpha(upper, lower, 256 - v, v), target);
    };
    const bool wide = BlitSimdLevel() == SimdLevel::AVX2 && FitsBilinearEight(from);
    InverseMapSpans(from->GetWidth(), from->GetHeight(), angle, x, y, fractionX, fractionY, clip,
                    to->GetWidth(), to->GetHeight(),
                    [&](int X, int Y, int count, int64_t sx, int64_t sy, int64_t c, int64_t s) {
                        uint32_t* target = PixelAt(to, X, Y);
                        int i = 0;
                        const bool whole = ((sx | sy | c | s) & 0xFFFF) == 0;
                        if (wide && whole) {
                            for (; i < count; i += 8, sx += 8 * c, sy += 8 * s) {
                                WholePixelEight(target + i, pixels, pitch, sx, sy, c, s,
                                                std::min(8, count - i));
                            }
                        } else if (wide) {
                            for (; i < count; i += 8, sx += 8 * c, sy += 8 * s) {
                                BilinearEight(target + i, pixels, pitch, sx, sy, c, s,
                                              opaque.packed, std::min(8, count - i));
                            }
                        }
                        for (; i < count; ++i, sx += c, sy += s) pixel(target + i, sx, sy);
                    });
}

void RotateBlitTinted(CFastPlane* destination, CFastPlane* source, uint32_t tint, int angle, int x,
                      int y, int fractionX, int fractionY, const RECT* clip) {
    if (destination == nullptr || source == nullptr) return;
    CSurfaceInfo* to = destination->GetSurfaceInfo();
    CSurfaceInfo* from = source->GetSurfaceInfo();
    PairLock lock(from, to);
    if (!lock) return;
    InverseMap(from->GetWidth(), from->GetHeight(), angle, x, y, fractionX, fractionY, clip,
               to->GetWidth(), to->GetHeight(), [&](int X, int Y, int64_t sx, int64_t sy) {
                   const uint32_t p =
                       Read(from, static_cast<int>(sx >> 16), static_cast<int>(sy >> 16));
                   uint32_t tinted = 0;
                   for (int shift = 0; shift < 32; shift += 8) {
                       tinted |= (((p >> shift) & 0xFF) * ((tint >> shift) & 0xFF) / 255) << shift;
                   }
                   BlendArgbOver256(tinted, PixelAt(to, X, Y));
               });
}

void RotatedShadowMask(ByteMask* mask, CFastPlane* source, int angle, int x, int y, int fractionX,
                       int fractionY, const RECT* clip) {
    if (mask == nullptr || mask->pixels == nullptr || source == nullptr) return;
    CSurfaceInfo* info = source->GetSurfaceInfo();
    SingleLock lock(info);
    if (!lock) return;
    // Each position raises the five bytes diagonally below it to its strength. Along a row of
    // positions those bytes are five runs, one a row further down and a column further right
    // each: the strengths of a stretch of the row are worked out once, then raised into each
    // run with byte maxima, sixteen at a time. Maxima commute, so the order does not matter.
    constexpr int kStretch = 256;
    const bool wide = BlitSimdLevel() == SimdLevel::AVX2 && FitsBilinearEight(info);
    const uint8_t* pixels = info->GetPixels();
    const ptrdiff_t pitch = info->GetPitch();
    InverseMapSpans(
        info->GetWidth(), info->GetHeight(), angle, x, y, fractionX, fractionY, clip,
        mask->width, mask->height,
        [&](int X, int Y, int count, int64_t sx, int64_t sy, int64_t c, int64_t s) {
            uint8_t strength[kStretch];
            for (int done = 0; done < count; done += kStretch) {
                const int n = std::min(kStretch, count - done);
                int i = 0;
                if (wide) {
                    for (; i + 8 <= n; i += 8, sx += 8 * c, sy += 8 * s) {
                        StrengthEight(strength + i, pixels, pitch, sx, sy, c, s);
                    }
                }
                for (; i < n; ++i, sx += c, sy += s) {
                    bool opaque = false;
                    const uint32_t alpha = BlockAlpha(info, sx, sy, opaque);
                    strength[i] = static_cast<uint8_t>(opaque ? 255 : alpha);
                }
                for (int k = 1; k <= 5; ++k) {
                    const int row = Y + k, first = X + done + k;
                    if (row >= mask->height) break;
                    const int length = std::min(n, mask->width - first);
                    uint8_t* bytes = mask->pixels + static_cast<size_t>(row) * mask->width + first;
                    int i = 0;
                    for (; i + 16 <= length; i += 16) {
                        const __m128i raised = _mm_max_epu8(
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i)),
                            _mm_loadu_si128(reinterpret_cast<const __m128i*>(strength + i)));
                        _mm_storeu_si128(reinterpret_cast<__m128i*>(bytes + i), raised);
                    }
                    for (; i < length; ++i) bytes[i] = std::max(bytes[i], strength[i]);
                }
            }
        });
}

void RotatedShadowMaskSoft(ByteMask* mask, CFastPlane* source, int angle, int x, int y,
                           int fractionX, int fractionY, const RECT* clip) {
    ShadowStamp(mask, source, angle, x, y, fractionX, fractionY, clip,
                [&](int X, int Y, int64_t sx, int64_t sy, const CSurfaceInfo* info) {
                    bool opaque = false;
                    const uint32_t s = BlockAlpha(info, sx, sy, opaque);
                    const uint32_t t = (s >> 1) + (s >> 2), u = (t >> 1) + (t >> 2);
                    for (int k = 0; k < 4; ++k) {
                        Raise(mask, X + 3 + k, Y + 4 + k, t);
                        Raise(mask, X + 4 + k, Y + 3 + k, t);
                    }
                    Raise(mask, X + 7, Y + 7, u);
                });
}

void ClearAlphaMask(ByteMask* mask, const RECT& rect) {
    if (mask == nullptr || mask->pixels == nullptr) return;
    const RECT r = ClampToSize(&rect, mask->width, mask->height);
    for (int y = r.top; y < r.bottom; ++y) {
        if (r.left < r.right) {
            std::memset(mask->pixels + static_cast<size_t>(y) * mask->width + r.left, 0,
                        r.right - r.left);
        }
    }
}

void ApplyAlphaMask(ByteMask* mask, CFastPlane* plane, const RECT& rect) {
    if (mask == nullptr || mask->pixels == nullptr || plane == nullptr) return;
    CSurfaceInfo* info = plane->GetSurfaceInfo();
    SingleLock lock(info);
    if (!lock) return;
    RECT r = ClampToSize(&rect, mask->width, mask->height);
    r = ClampToSize(&r, info->GetWidth(), info->GetHeight());
    ShadeRect(mask, info, info, r);
}

void CopyWithAlphaMask(ByteMask* mask, CFastPlane* plane, CFastPlane* background,
                       const RECT& rect) {
    if (mask == nullptr || mask->pixels == nullptr || plane == nullptr || background == nullptr) {
        return;
    }
    CSurfaceInfo* to = plane->GetSurfaceInfo();
    CSurfaceInfo* from = background->GetSurfaceInfo();
    if (from == nullptr || to == nullptr || from->GetType() != ARGB8888 ||
        to->GetType() != ARGB8888) {
        // Other pixel types take the two steps.
        plane->BltPlane(background, 0, 0, nullptr, nullptr, &rect);
        ApplyAlphaMask(mask, plane, rect);
        return;
    }
    PairLock lock(from, to);
    if (!lock) return;
    RECT r = ClampToSize(&rect, mask->width, mask->height);
    r = ClampToSize(&r, to->GetWidth(), to->GetHeight());
    r = ClampToSize(&r, from->GetWidth(), from->GetHeight());
    ShadeRect(mask, from, to, r);
}

void ForEachPixelInRect(uint32_t colour, CFastPlane* plane, const RECT& rect) {
    if (plane == nullptr) return;
    CSurfaceInfo* info = plane->GetSurfaceInfo();
    SingleLock lock(info);
    if (!lock) return;
    const RECT r = ClampToSize(&rect, info->GetWidth(), info->GetHeight());
    const bool wide = BlitSimdLevel() == SimdLevel::AVX2;
    for (int y = r.top; y < r.bottom; ++y) {
        uint32_t* row = PixelAt(info, 0, y);
        int x = r.left;
        if (wide) {
            for (; x < r.right; x += 8) ColourOverEight(row + x, colour, std::min(8, r.right - x));
        }
        for (; x < r.right; ++x) BlendOver256(colour, row + x);
    }
}

CImageManager* GetScreenUpdater() {
    return screenUpdater;
}

void SetScreenUpdater(CImageManager* store) {
    screenUpdater = store;
}
