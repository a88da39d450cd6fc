#include "draw/Rotation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <immintrin.h>
#include <numbers>
#include <vector>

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
};

const OpaqueWeights& OpaqueWeightTable() {
    static const OpaqueWeights table = [] {
        OpaqueWeights w{};
        for (uint32_t u = 0; u <= 256; ++u) {
            const LerpWeights weights = WeightsOf(255, 255, 256 - u, u);
            w.first[u] = static_cast<uint16_t>(weights.first);
            w.second[u] = static_cast<uint16_t>(weights.second);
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

// DestinationBox of a source of the size turned by the entry about (x, y).
bool TurnedBox(int sourceWidth, int sourceHeight, const RotationEntry& e, int x, int y,
               const RECT* clip, int targetWidth, int targetHeight, RECT& box) {
    int ex = 0, ey = 0;
    RotatedHalfExtents(sourceWidth / 2, sourceHeight / 2, e, ex, ey);
    return DestinationBox(x, y, ex, ey, clip, targetWidth, targetHeight, box);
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
    RECT box;
    if (!TurnedBox(sourceWidth, sourceHeight, e, x, y, clip, targetWidth, targetHeight, box)) {
        return;
    }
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
    // A channel times its weight, and the sum of two such (wa + wb <= 256), stay within 16
    // bits (255 x 256): with each weight in both halves of its lane, red and blue multiply in
    // the two halves at once, and so do green and alpha.
    const __m256i pairA = _mm256_or_si256(wa, _mm256_slli_epi32(wa, 16));
    const __m256i pairB = _mm256_or_si256(wb, _mm256_slli_epi32(wb, 16));
    const __m256i redBlueMask = _mm256_set1_epi32(0xFF00FF);
    const __m256i redBlue =
        _mm256_add_epi16(_mm256_mullo_epi16(_mm256_and_si256(x, redBlueMask), pairA),
                         _mm256_mullo_epi16(_mm256_and_si256(y, redBlueMask), pairB));
    const __m256i green = _mm256_add_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(x, 8), pairA),
                                           _mm256_mullo_epi16(_mm256_srli_epi16(y, 8), pairB));
    return _mm256_or_si256(_mm256_srli_epi16(redBlue, 8),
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

// The eight 16.16 source positions fit 32 bits, the four reads of each block fit 32-bit
// offsets, and columns, rows and the pitch fit 15 bits (BlockOffsets).
bool FitsBilinearEight(const CSurfaceInfo* source) {
    return source->GetWidth() < 32768 && source->GetHeight() < 32768 &&
           source->GetPitch() < 32768 &&
           int64_t{source->GetPitch()} * source->GetHeight() < (int64_t{1} << 31);
}

// A target whose byte offsets fit 32 bits: the pending lanes of the filter address it so.
bool FitsPendingOffsets(const CSurfaceInfo* target) {
    return int64_t{target->GetPitch()} * target->GetHeight() < (int64_t{1} << 31);
}

// BlendOver256 of eight sources over eight old pixels: alpha 0 keeps the old one, 255 takes
// the source, else the mix by alpha.
__attribute__((target("avx2"))) inline __m256i BlendOverValues(__m256i old, __m256i source) {
    const __m256i c256 = _mm256_set1_epi32(256);
    const __m256i a = _mm256_srli_epi32(source, 24);
    const __m256i mixed =
        _mm256_or_si256(_mm256_set1_epi32(static_cast<int>(0xFF000000u)),
                        MixColourWide(source, old, a, _mm256_sub_epi32(c256, a)));
    const __m256i clear = _mm256_cmpeq_epi32(a, _mm256_setzero_si256());
    const __m256i full = _mm256_cmpeq_epi32(a, _mm256_set1_epi32(0xFF));
    return _mm256_blendv_epi8(_mm256_blendv_epi8(mixed, source, full), old, clear);
}

// BlendOver256 of eight pixels onto the used lanes of the targets.
__attribute__((target("avx2"))) inline void BlendOverWide(int* at, __m256i used, __m256i source) {
    _mm256_maskstore_epi32(at, used, BlendOverValues(_mm256_maskload_epi32(at, used), source));
}

// BlendOver256 of one colour onto the first `lanes` (1..8) targets.
__attribute__((target("avx2"))) void ColourOverEight(uint32_t* target, uint32_t colour, int lanes) {
    const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    BlendOverWide(reinterpret_cast<int*>(target), used,
                  _mm256_set1_epi32(static_cast<int>(colour)));
}

// The 16.16 source positions of eight targets from (sx, sy) onwards, (c, s) apart.
__attribute__((target("avx2"))) inline void LanePositions(int64_t sx, int64_t sy, int64_t c,
                                                          int64_t s, __m256i& x, __m256i& y) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    x = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(sx)),
                         _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int32_t>(c))));
    y = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(sy)),
                         _mm256_mullo_epi32(steps, _mm256_set1_epi32(static_cast<int32_t>(s))));
}

// The multiplier pair of BlockOffsets for a pitch: 4 bytes a column, `pitch` a row.
__attribute__((target("avx2"))) inline __m256i ColumnAndRowSteps(ptrdiff_t pitch) {
    return _mm256_set1_epi32(static_cast<int32_t>(pitch << 16 | 4));
}

// The byte offsets of the top-left pixels of eight blocks at 16.16 positions (x, y): the
// column in the low half of each lane and the row in the high half, so that one multiply-add
// with (4, pitch) gives column x 4 + row x pitch (FitsBilinearEight keeps all within 15 bits).
__attribute__((target("avx2"))) inline __m256i BlockOffsets(__m256i x, __m256i y,
                                                            __m256i columnAndRowSteps) {
    return _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(x, 16), y, 0xAA),
                             columnAndRowSteps);
}

// Four pairs of pixels at the offsets; with kMasked, only in the lanes the mask keeps (0 in
// the others).
template <bool kMasked>
__attribute__((target("avx2"))) inline __m256 GatherPairs(const long long* row, __m128i offsets,
                                                          __m256i mask) {
    if constexpr (kMasked) {
        return _mm256_castsi256_ps(
            _mm256_mask_i32gather_epi64(_mm256_setzero_si256(), row, offsets, mask, 1));
    } else {
        return _mm256_castsi256_ps(_mm256_i32gather_epi64(row, offsets, 1));
    }
}

// Eight lanes from an aligned array.
__attribute__((target("avx2"))) inline __m256i LoadLanes(const void* from) {
    return _mm256_load_si256(static_cast<const __m256i*>(from));
}

// The 2 x 2 blocks at the offsets; with kMasked, only in the used lanes (the others read
// nothing and hold 0). Each block row is read as one pair of pixels, half as many reads as
// pixel by pixel; lanes 0, 1, 4, 5 and 2, 3, 6, 7 are read into the two halves, so that
// splitting the pairs brings every pixel back to its own lane.
template <bool kMasked>
__attribute__((target("avx2"))) inline void GatherBlocks(const uint8_t* pixels, ptrdiff_t pitch,
                                                         __m256i offsets, __m256i used,
                                                         __m256i& p00, __m256i& p10, __m256i& p01,
                                                         __m256i& p11) {
    const __m256i order = _mm256_setr_epi32(0, 1, 4, 5, 2, 3, 6, 7);
    const __m256i at = _mm256_permutevar8x32_epi32(offsets, order);
    const __m128i atA = _mm256_castsi256_si128(at), atB = _mm256_extracti128_si256(at, 1);
    __m256i maskA = used, maskB = used;
    if constexpr (kMasked) {
        const __m256i mask = _mm256_permutevar8x32_epi32(used, order);
        maskA = _mm256_cvtepi32_epi64(_mm256_castsi256_si128(mask));
        maskB = _mm256_cvtepi32_epi64(_mm256_extracti128_si256(mask, 1));
    }
    const auto* top = reinterpret_cast<const long long*>(pixels);
    const auto* bottom = reinterpret_cast<const long long*>(pixels + pitch);
    const __m256 topA = GatherPairs<kMasked>(top, atA, maskA);
    const __m256 topB = GatherPairs<kMasked>(top, atB, maskB);
    const __m256 bottomA = GatherPairs<kMasked>(bottom, atA, maskA);
    const __m256 bottomB = GatherPairs<kMasked>(bottom, atB, maskB);
    p00 = _mm256_castps_si256(_mm256_shuffle_ps(topA, topB, 0x88));
    p10 = _mm256_castps_si256(_mm256_shuffle_ps(topA, topB, 0xDD));
    p01 = _mm256_castps_si256(_mm256_shuffle_ps(bottomA, bottomB, 0x88));
    p11 = _mm256_castps_si256(_mm256_shuffle_ps(bottomA, bottomB, 0xDD));
}

// The shadows a rotated sprite casts: the plain one, whose blocks of nearly opaque pixels
// (alphas summing to 1018 or more) stamp 255, and the soft one, which stamps three quarters of
// every block's alpha in a wider band.
enum class ShadowKind { PLAIN, SOFT };

// The shadow strengths (BlockAlpha; for the plain shadow 255 where the block is nearly opaque)
// of `count` positions from 16.16 source position (sx, sy) onwards, (c, s) apart, every block
// inside the source, as bytes; eight at a time, so up to seven bytes past them are written as
// 0.
template <ShadowKind kKind>
__attribute__((target("avx2"))) void StrengthRow(uint8_t* strength, const uint8_t* pixels,
                                                 ptrdiff_t pitch, int64_t sx, int64_t sy, int64_t c,
                                                 int64_t s, int count) {
    __m256i x, y;
    LanePositions(sx, sy, c, s, x, y);
    const __m256i stepX = _mm256_set1_epi32(static_cast<int32_t>(8 * c));
    const __m256i stepY = _mm256_set1_epi32(static_cast<int32_t>(8 * s));
    const __m256i columnAndRowSteps = ColumnAndRowSteps(pitch);
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    const __m256i c256 = _mm256_set1_epi32(256);
    for (int i = 0; i < count;
         i += 8, x = _mm256_add_epi32(x, stepX), y = _mm256_add_epi32(y, stepY)) {
        const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), steps);
        __m256i p00, p10, p01, p11;
        GatherBlocks<true>(pixels, pitch, BlockOffsets(x, y, columnAndRowSteps), used, p00, p10,
                           p01, p11);
        const __m256i u = _mm256_and_si256(_mm256_srli_epi32(x, 8), byteMask);
        const __m256i v = _mm256_and_si256(_mm256_srli_epi32(y, 8), byteMask);
        // Each row's two alphas in the halves of a lane, weighted 256 - u and u by one
        // multiply-add.
        const __m256i weights =
            _mm256_or_si256(_mm256_sub_epi32(c256, u), _mm256_slli_epi32(u, 16));
        const __m256i upperAlphas = _mm256_or_si256(
            _mm256_srli_epi32(p00, 24), _mm256_slli_epi32(_mm256_srli_epi32(p10, 24), 16));
        const __m256i lowerAlphas = _mm256_or_si256(
            _mm256_srli_epi32(p01, 24), _mm256_slli_epi32(_mm256_srli_epi32(p11, 24), 16));
        const __m256i upperRow = _mm256_madd_epi16(upperAlphas, weights);
        const __m256i lowerRow = _mm256_madd_epi16(lowerAlphas, weights);
        const __m256i alpha = _mm256_srli_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(lowerRow, v),
                             _mm256_mullo_epi32(upperRow, _mm256_sub_epi32(c256, v))),
            16);
        __m256i value = alpha;
        if constexpr (kKind == ShadowKind::PLAIN) {
            const __m256i ones = _mm256_set1_epi32(0x10001);
            const __m256i sum = _mm256_add_epi32(_mm256_madd_epi16(upperAlphas, ones),
                                                 _mm256_madd_epi16(lowerAlphas, ones));
            const __m256i opaque = _mm256_cmpgt_epi32(sum, _mm256_set1_epi32(1017));
            value = _mm256_or_si256(alpha, _mm256_and_si256(opaque, byteMask));
        }
        // Values are 0..255 in 32-bit lanes: pack to bytes in lane order.
        const __m256i words = _mm256_packus_epi32(value, value);
        const __m256i bytes = _mm256_packus_epi16(words, words);
        const uint32_t low = static_cast<uint32_t>(_mm256_cvtsi256_si32(bytes));
        const uint32_t high = static_cast<uint32_t>(_mm256_extract_epi32(bytes, 4));
        std::memcpy(strength + i, &low, 4);
        std::memcpy(strength + i + 4, &high, 4);
    }
}

// Three quarters of each byte, rounded down by halves and quarters: (v >> 1) + (v >> 2).
__attribute__((target("avx2"))) inline __m256i ThreeQuarters(__m256i v) {
    return _mm256_add_epi8(_mm256_and_si256(_mm256_srli_epi16(v, 1), _mm256_set1_epi8(0x7F)),
                           _mm256_and_si256(_mm256_srli_epi16(v, 2), _mm256_set1_epi8(0x3F)));
}

uint8_t ThreeQuarters(uint8_t v) {
    return static_cast<uint8_t>((v >> 1) + (v >> 2));
}

// The strengths whose stamps reach one mask row, each read along the row (null for a row
// outside the box): for the plain shadow five, stamped as they are; for the soft one the eight
// of its band, stamped at three quarters, and the far corner's, at three quarters of that.
struct StampSources {
    const uint8_t* band[8];
    const uint8_t* corner;
};

// RaiseRow for the 32 bytes from i. Three quarters of a strength grows with it, so the
// largest of a band's stamps is three quarters of its largest strength.
template <ShadowKind kKind>
__attribute__((target("avx2"))) inline void RaiseRowAt(uint8_t* row, const StampSources& from,
                                                       int i) {
    __m256i most = _mm256_setzero_si256();
    for (const uint8_t* band : from.band) {
        if (band != nullptr) {
            most = _mm256_max_epu8(most,
                                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(band + i)));
        }
    }
    if constexpr (kKind == ShadowKind::SOFT) {
        most = ThreeQuarters(most);
        if (from.corner != nullptr) {
            most = _mm256_max_epu8(most, ThreeQuarters(ThreeQuarters(_mm256_loadu_si256(
                                             reinterpret_cast<const __m256i*>(from.corner + i)))));
        }
    }
    auto* at = reinterpret_cast<__m256i*>(row + i);
    _mm256_storeu_si256(at, _mm256_max_epu8(_mm256_loadu_si256(at), most));
}

// Raises `count` bytes of a mask row to the stamps that reach it. When the row is 32 bytes or
// longer its end is done as one more 32 that overlaps the last: a byte raised twice to the
// same value is raised once.
template <ShadowKind kKind>
__attribute__((target("avx2"))) void RaiseRow(uint8_t* row, const StampSources& from, int count) {
    if (count >= 32) {
        for (int i = 0; i + 32 <= count; i += 32) RaiseRowAt<kKind>(row, from, i);
        if (count % 32 != 0) RaiseRowAt<kKind>(row, from, count - 32);
        return;
    }
    for (int i = 0; i < count; ++i) {
        uint8_t most = 0;
        for (const uint8_t* band : from.band) {
            if (band != nullptr) most = std::max(most, band[i]);
        }
        if constexpr (kKind == ShadowKind::SOFT) {
            most = ThreeQuarters(most);
            if (from.corner != nullptr) {
                most = std::max(most, ThreeQuarters(ThreeQuarters(from.corner[i])));
            }
        }
        row[i] = std::max(row[i], most);
    }
}

// The smallest inset d at which all the pixels [d, W - 1 - d] x [d, H - 1 - d] of the source
// are opaque, -1 when none leaves a 2 x 2 block inside. Each row is asked for the
// non-opaque pixel nearest its middle (eight pixels at a time: only the nearest pixel of a
// group matters), which an inset must leave out.
__attribute__((target("avx2"))) int OpaqueInset(const CSurfaceInfo* info) {
    const int w = info->GetWidth(), h = info->GetHeight();
    if (w < 2 || h < 2) return -1;
    thread_local std::vector<int> reach;
    reach.assign(static_cast<size_t>(h), 0);
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const int middle = (w - 1) / 2;
    for (int j = 0; j < h; ++j) {
        const uint8_t* row = info->GetPixels() + static_cast<ptrdiff_t>(j) * info->GetPitch();
        int need = 0;
        for (int x = 0; x < w; x += 8) {
            int open = 0;
            if (x + 8 <= w) {
                const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + 4 * x));
                open = ~_mm256_movemask_ps(_mm256_castsi256_ps(
                           _mm256_cmpeq_epi32(_mm256_and_si256(p, alpha), alpha))) &
                       0xFF;
            } else {
                for (int i = x; i < w; ++i) {
                    uint32_t v;
                    std::memcpy(&v, row + 4 * i, 4);
                    if (v >> 24 != 0xFF) open |= 1 << (i - x);
                }
            }
            while (open != 0) {
                // Left of the middle the last such pixel is nearest it, right of it the first.
                const int i = x + 7 < middle ? 31 - __builtin_clz(static_cast<unsigned>(open))
                                             : __builtin_ctz(static_cast<unsigned>(open));
                need = std::max(need, std::min(x + i, w - 1 - (x + i)) + 1);
                if (x + 7 < middle || x > middle) break;
                open &= open - 1;
            }
        }
        reach[static_cast<size_t>(j)] = need;
    }
    // The rows an inset keeps shrink as it grows, so the largest need among them only falls:
    // walking in from the middle, the insets stay valid down to the smallest.
    int best = -1, most = 0;
    for (int d = (h - 1) / 2; d >= 0; --d) {
        most =
            std::max({most, reach[static_cast<size_t>(d)], reach[static_cast<size_t>(h - 1 - d)]});
        if (most > d) break;
        best = d;
    }
    if (best < 0 || w - 2 - best < best || h - 2 - best < best) return -1;
    return best;
}

// The shadow stamps with AVX2: the strengths of the whole turned box first, into a scratch
// area with zeros where no position lies, then each mask row raised once to the stamps that
// reach it (five for the plain shadow, nine for the soft one), instead of each position's row
// of strengths raised into each of its stamps' rows. Zeros raise nothing, so the mask bytes no
// stamp reaches keep their values. The scratch area is kept per thread, so that a frame of
// sprites allocates it once.
template <ShadowKind kKind>
void ShadowMaskWide(ByteMask* mask, const CSurfaceInfo* info, int angle, int x, int y,
                    int fractionX, int fractionY, const RECT* clip) {
    constexpr int kLead = 8;   // zeros before a row's first strength: stamps reach 7 back
    constexpr int kTail = 48;  // zeros after it: 7 stamps, 7 past a group, 32 past a raise
    RECT box;
    if (!TurnedBox(info->GetWidth(), info->GetHeight(), RotationTable[angle & 0x3FF], x, y, clip,
                   mask->width, mask->height, box)) {
        return;
    }
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    const size_t stride = static_cast<size_t>(kLead + boxWidth + kTail);
    thread_local std::vector<uint8_t> strengths;
    strengths.assign(stride * static_cast<size_t>(boxHeight), 0);
    const uint8_t* pixels = info->GetPixels();
    const ptrdiff_t pitch = info->GetPitch();
    // The blocks of the opaque core all have strength 255: within a row the positions on them
    // are one run (the core is a rectangle), found as the span is, and only the rest are read.
    const int inset = OpaqueInset(info);
    const int64_t coreX = int64_t{inset} * 65536, coreY = coreX;
    const int64_t coreWidth = int64_t{info->GetWidth() - 2 - 2 * inset} * 65536 + 65535;
    const int64_t coreHeight = int64_t{info->GetHeight() - 2 - 2 * inset} * 65536 + 65535;
    InverseMapSpans(
        info->GetWidth(), info->GetHeight(), angle, x, y, fractionX, fractionY, clip, mask->width,
        mask->height, [&](int X, int Y, int count, int64_t sx, int64_t sy, int64_t c, int64_t s) {
            uint8_t* row = strengths.data() + static_cast<size_t>(Y - box.top) * stride + kLead +
                           (X - box.left);
            int64_t first = 0, last = count - 1;
            if (inset >= 0) {
                KeepInside(sx - coreX, c, coreWidth, first, last);
                KeepInside(sy - coreY, s, coreHeight, first, last);
            }
            if (inset < 0 || first > last) {
                StrengthRow<kKind>(row, pixels, pitch, sx, sy, c, s, count);
                return;
            }
            // Each part writes zeros up to seven bytes past its end: the leading part's land in
            // the core, stamped after it, the trailing part's past the span.
            if (first > 0) {
                StrengthRow<kKind>(row, pixels, pitch, sx, sy, c, s, static_cast<int>(first));
            }
            if (last + 1 < count) {
                StrengthRow<kKind>(row + last + 1, pixels, pitch, sx + c * (last + 1),
                                   sy + s * (last + 1), c, s, static_cast<int>(count - last - 1));
            }
            std::memset(row + first, 255, static_cast<size_t>(last - first + 1));
        });
    // The nearest stamp lies one (plain) or three (soft) pixels right of and below its
    // position, the farthest five or seven.
    constexpr int kNear = kKind == ShadowKind::PLAIN ? 1 : 3;
    constexpr int kFar = kKind == ShadowKind::PLAIN ? 5 : 7;
    const int left = box.left + kNear, right = std::min(box.right + kFar, mask->width);
    const int bottom = std::min(box.bottom + kFar, mask->height);
    if (left >= right) return;
    // The strengths of the position dx columns left of and dy rows above a mask byte, along
    // the mask row.
    const auto source = [&](int row, int dx, int dy) -> const uint8_t* {
        const int sourceRow = row - dy - box.top;
        if (sourceRow < 0 || sourceRow >= boxHeight) return nullptr;
        return strengths.data() + static_cast<size_t>(sourceRow) * stride + kLead +
               (left - dx - box.left);
    };
    for (int row = box.top + kNear; row < bottom; ++row) {
        uint8_t* bytes = mask->pixels + static_cast<size_t>(row) * mask->width + left;
        StampSources from{};
        if constexpr (kKind == ShadowKind::PLAIN) {
            // Stamped at (X + k, Y + k), k = 1..5.
            for (int k = 1; k <= 5; ++k) from.band[k - 1] = source(row, k, k);
        } else {
            // Stamped at (X + 3 + k, Y + 4 + k) and (X + 4 + k, Y + 3 + k), k = 0..3, and at
            // (X + 7, Y + 7).
            for (int k = 0; k < 4; ++k) {
                from.band[2 * k] = source(row, 3 + k, 4 + k);
                from.band[2 * k + 1] = source(row, 4 + k, 3 + k);
            }
            from.corner = source(row, 7, 7);
        }
        RaiseRow<kKind>(bytes, from, right - left);
    }
}

// The fraction byte of each 16.16 position (bits 8..15) in both 16-bit halves of its lane.
__attribute__((target("avx2"))) inline __m256i FractionPairs(__m256i position) {
    // The byte shuffle picks within each 128-bit half: byte 1 of dword k is byte 4k + 1.
    constexpr char z = static_cast<char>(0x80);
    const __m256i pick = _mm256_setr_epi8(1, z, 1, z, 5, z, 5, z, 9, z, 9, z, 13, z, 13, z, 1, z, 1,
                                          z, 5, z, 5, z, 9, z, 9, z, 13, z, 13, z);
    return _mm256_shuffle_epi8(position, pick);
}

// The weight of the second of two opaque pixels weighted 256 - u and u (u 0..255, in 16-bit
// halves), as the normalising steps of LerpArgbByAlpha leave it: 0 below 2, u - 1 up to 63
// and from 192, u + 1 from 64 to 191, and 256 at 255. The first weight is 256 less this.
__attribute__((target("avx2"))) inline __m256i OpaqueSecondWeight(__m256i u) {
    const __m256i middle = _mm256_andnot_si256(_mm256_cmpgt_epi16(u, _mm256_set1_epi16(191)),
                                               _mm256_cmpgt_epi16(u, _mm256_set1_epi16(63)));
    const __m256i near =
        _mm256_max_epi16(_mm256_sub_epi16(_mm256_sub_epi16(u, _mm256_set1_epi16(1)),
                                          _mm256_add_epi16(middle, middle)),
                         _mm256_setzero_si256());
    return _mm256_add_epi16(near, _mm256_and_si256(_mm256_cmpeq_epi16(u, _mm256_set1_epi16(255)),
                                                   _mm256_set1_epi16(2)));
}

// a x wa + b x wb in each 16-bit half; the caller keeps it within 16 bits.
__attribute__((target("avx2"))) inline __m256i MixHalves(__m256i a, __m256i b, __m256i wa,
                                                         __m256i wb) {
    return _mm256_add_epi16(_mm256_mullo_epi16(a, wa), _mm256_mullo_epi16(b, wb));
}

// The filter of eight opaque blocks, as the per-pixel form takes it: both rows mixed by the
// column fraction, then the two by the row fraction, each channel on its own 16-bit half
// (red and blue from the even bytes, green and alpha from the odd ones), alpha 255.
__attribute__((target("avx2"))) inline __m256i OpaqueFilter(__m256i p00, __m256i p10, __m256i p01,
                                                            __m256i p11, __m256i x, __m256i y) {
    const __m256i c256 = _mm256_set1_epi16(256);
    const __m256i secondU = OpaqueSecondWeight(FractionPairs(x));
    const __m256i secondV = OpaqueSecondWeight(FractionPairs(y));
    const __m256i firstU = _mm256_sub_epi16(c256, secondU);
    const __m256i firstV = _mm256_sub_epi16(c256, secondV);
    const __m256i even = _mm256_set1_epi32(0xFF00FF);
    const __m256i upperEven = _mm256_srli_epi16(
        MixHalves(_mm256_and_si256(p00, even), _mm256_and_si256(p10, even), firstU, secondU), 8);
    const __m256i lowerEven = _mm256_srli_epi16(
        MixHalves(_mm256_and_si256(p01, even), _mm256_and_si256(p11, even), firstU, secondU), 8);
    const __m256i upperOdd = _mm256_srli_epi16(
        MixHalves(_mm256_srli_epi16(p00, 8), _mm256_srli_epi16(p10, 8), firstU, secondU), 8);
    const __m256i lowerOdd = _mm256_srli_epi16(
        MixHalves(_mm256_srli_epi16(p01, 8), _mm256_srli_epi16(p11, 8), firstU, secondU), 8);
    const __m256i redBlue = _mm256_srli_epi16(MixHalves(upperEven, lowerEven, firstV, secondV), 8);
    const __m256i green =
        _mm256_and_si256(MixHalves(upperOdd, lowerOdd, firstV, secondV), _mm256_set1_epi32(0xFF00));
    return _mm256_or_si256(_mm256_or_si256(redBlue, green),
                           _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// For each 8-bit lane mask, the lanes it selects, first to last, one byte each: the lanes a
// permutation brings to the front.
struct LaneSelection {
    uint64_t lanes[256];
};

constexpr LaneSelection BuildLaneSelection() {
    LaneSelection selection{};
    for (int mask = 0; mask < 256; ++mask) {
        int next = 0;
        for (int lane = 0; lane < 8; ++lane) {
            if ((mask >> lane & 1) != 0) selection.lanes[mask] |= uint64_t(lane) << (8 * next++);
        }
    }
    return selection;
}

constexpr LaneSelection kLaneSelection = BuildLaneSelection();

// Blocks that need the full filter, gathered from several groups so that the filter runs on
// eight of them at a time: their pixels, fractions and the byte offsets of their targets.
// Each target is written once per blit, so the order in which they are finished is free.
struct PendingBlocks {
    static constexpr int kLanes = 8;
    // Room for a full group arriving while seven wait.
    alignas(32) uint32_t p00[2 * kLanes], p10[2 * kLanes], p01[2 * kLanes], p11[2 * kLanes];
    alignas(32) uint32_t u[2 * kLanes], v[2 * kLanes];
    alignas(32) int32_t at[2 * kLanes];
    int count = 0;
};

// The full filter and BlendOver256 on the first `lanes` (1..8) pending blocks, onto their
// targets in the plane whose pixels start at `base`.
__attribute__((target("avx2"))) void FilterPending(PendingBlocks& pending, int lanes,
                                                   uint8_t* base) {
    const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes),
                                            _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256i at = LoadLanes(pending.at);
    const __m256i old = _mm256_mask_i32gather_epi32(
        _mm256_setzero_si256(), reinterpret_cast<const int*>(base), at, used, 1);
    const __m256i c256 = _mm256_set1_epi32(256);
    const __m256i u = LoadLanes(pending.u), v = LoadLanes(pending.v);
    const __m256i notU = _mm256_sub_epi32(c256, u);
    const __m256i upper = LerpWide(LoadLanes(pending.p00), LoadLanes(pending.p10), notU, u);
    const __m256i lower = LerpWide(LoadLanes(pending.p01), LoadLanes(pending.p11), notU, u);
    alignas(32) uint32_t result[PendingBlocks::kLanes];
    _mm256_store_si256(reinterpret_cast<__m256i*>(result),
                       BlendOverValues(old, LerpWide(upper, lower, _mm256_sub_epi32(c256, v), v)));
    for (int i = 0; i < lanes; ++i) std::memcpy(base + pending.at[i], &result[i], 4);
}

// Moves the lanes of the mask (bit i for lane i) to the end of the pending blocks, and filters
// the first eight once there are eight.
__attribute__((target("avx2"))) inline void AddPending(PendingBlocks& pending, int mask,
                                                       __m256i p00, __m256i p10, __m256i p01,
                                                       __m256i p11, __m256i u, __m256i v,
                                                       __m256i at, uint8_t* base) {
    const __m256i select = _mm256_cvtepu8_epi32(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(&kLaneSelection.lanes[mask])));
    uint32_t* const arrays[] = {pending.p00,
                                pending.p10,
                                pending.p01,
                                pending.p11,
                                pending.u,
                                pending.v,
                                reinterpret_cast<uint32_t*>(pending.at)};
    const __m256i values[] = {p00, p10, p01, p11, u, v, at};
    for (int k = 0; k < 7; ++k) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(arrays[k] + pending.count),
                            _mm256_permutevar8x32_epi32(values[k], select));
    }
    pending.count += __builtin_popcount(static_cast<unsigned>(mask));
    if (pending.count < PendingBlocks::kLanes) return;
    FilterPending(pending, PendingBlocks::kLanes, base);
    pending.count -= PendingBlocks::kLanes;
    for (uint32_t* lanes : arrays) {
        _mm256_store_si256(reinterpret_cast<__m256i*>(lanes), LoadLanes(lanes + 8));
    }
}

// Eight targets of a row of the bilinear blit, the `lanes` (1..8, all 8 unless kMasked) of
// them from byte offset `at` of the target plane (pixels from `base`) at 16.16 source
// positions (x, y), every block inside the source. Opaque blocks are filtered with the opaque
// weights, as the per-pixel form does, and stored; clear ones (nothing to draw) are left; the
// rest wait in `pending` for the full filter.
template <bool kMasked>
__attribute__((target("avx2"))) inline void BilinearGroup(uint8_t* base, int32_t at, int lanes,
                                                          const uint8_t* pixels, ptrdiff_t pitch,
                                                          __m256i x, __m256i y,
                                                          __m256i columnAndRowSteps,
                                                          PendingBlocks& pending) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i used =
        kMasked ? _mm256_cmpgt_epi32(_mm256_set1_epi32(lanes), steps) : _mm256_set1_epi32(-1);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    __m256i p00, p10, p01, p11;
    GatherBlocks<kMasked>(pixels, pitch, BlockOffsets(x, y, columnAndRowSteps), used, p00, p10, p01,
                          p11);
    const __m256i opaque = _mm256_cmpeq_epi32(
        _mm256_and_si256(_mm256_and_si256(_mm256_and_si256(p00, p10), _mm256_and_si256(p01, p11)),
                         alphaMask),
        alphaMask);
    const int usedLanes = kMasked ? _mm256_movemask_ps(_mm256_castsi256_ps(used)) : 0xFF;
    const int opaqueLanes = _mm256_movemask_ps(_mm256_castsi256_ps(opaque)) & usedLanes;
    auto* target = reinterpret_cast<int*>(base + at);
    if (opaqueLanes != 0) {
        const __m256i filtered = OpaqueFilter(p00, p10, p01, p11, x, y);
        if (opaqueLanes == 0xFF) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(target), filtered);
            return;
        }
        _mm256_maskstore_epi32(target, _mm256_and_si256(opaque, used), filtered);
        if (opaqueLanes == usedLanes) return;
    }
    const __m256i anyAlpha = _mm256_and_si256(
        _mm256_or_si256(_mm256_or_si256(p00, p10), _mm256_or_si256(p01, p11)), alphaMask);
    const int drawnLanes = usedLanes & ~opaqueLanes &
                           ~_mm256_movemask_ps(_mm256_castsi256_ps(
                               _mm256_cmpeq_epi32(anyAlpha, _mm256_setzero_si256())));
    if (drawnLanes == 0) return;
    const __m256i byteMask = _mm256_set1_epi32(0xFF);
    AddPending(pending, drawnLanes, p00, p10, p01, p11,
               _mm256_and_si256(_mm256_srli_epi32(x, 8), byteMask),
               _mm256_and_si256(_mm256_srli_epi32(y, 8), byteMask),
               _mm256_add_epi32(_mm256_set1_epi32(at), _mm256_slli_epi32(steps, 2)), base);
}

// One row of the bilinear blit: `count` targets from byte offset `first` of the target plane
// (pixels from `base`) rightwards, the first at 16.16 source position (sx, sy), each next
// (c, s) further, every block inside the source; eight at a time.
__attribute__((target("avx2"))) void BilinearRow(uint8_t* base, int32_t first, int count,
                                                 const uint8_t* pixels, ptrdiff_t pitch, int64_t sx,
                                                 int64_t sy, int64_t c, int64_t s,
                                                 PendingBlocks& pending) {
    __m256i x, y;
    LanePositions(sx, sy, c, s, x, y);
    const __m256i stepX = _mm256_set1_epi32(static_cast<int32_t>(8 * c));
    const __m256i stepY = _mm256_set1_epi32(static_cast<int32_t>(8 * s));
    const __m256i columnAndRowSteps = ColumnAndRowSteps(pitch);
    int i = 0;
    for (; i + 8 <= count; i += 8, x = _mm256_add_epi32(x, stepX), y = _mm256_add_epi32(y, stepY)) {
        BilinearGroup<false>(base, first + 4 * i, 8, pixels, pitch, x, y, columnAndRowSteps,
                             pending);
    }
    if (i < count) {
        BilinearGroup<true>(base, first + 4 * i, count - i, pixels, pitch, x, y, columnAndRowSteps,
                            pending);
    }
}

// A row of the bilinear blit whose positions all lie on whole source pixels (a quarter turn
// from a whole position): both lerps then give the block's top-left pixel itself, whatever
// the alphas, so that pixel alone is read and blended, eight at a time. `count` targets, the
// first reading the pixel at byte offset `first` of the source, each next `step` bytes
// further (4 along a source row, read as it lies).
__attribute__((target("avx2"))) void WholePixelRow(uint32_t* target, const uint8_t* pixels,
                                                   int32_t first, int32_t step, int count) {
    const __m256i steps = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    __m256i offsets = _mm256_add_epi32(_mm256_set1_epi32(first),
                                       _mm256_mullo_epi32(steps, _mm256_set1_epi32(step)));
    const __m256i groupStep = _mm256_set1_epi32(8 * step);
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    const auto* base = reinterpret_cast<const int*>(pixels);
    int i = 0;
    for (; i + 8 <= count; i += 8, offsets = _mm256_add_epi32(offsets, groupStep)) {
        const __m256i source =
            step == 4 ? _mm256_loadu_si256(reinterpret_cast<const __m256i*>(pixels + first + 4 * i))
                      : _mm256_i32gather_epi32(base, offsets, 1);
        auto* at = reinterpret_cast<__m256i*>(target + i);
        const __m256i opaque = _mm256_cmpeq_epi32(_mm256_and_si256(source, alphaMask), alphaMask);
        _mm256_storeu_si256(at, _mm256_movemask_ps(_mm256_castsi256_ps(opaque)) == 0xFF
                                    ? source
                                    : BlendOverValues(_mm256_loadu_si256(at), source));
    }
    if (i < count) {
        const __m256i used = _mm256_cmpgt_epi32(_mm256_set1_epi32(count - i), steps);
        BlendOverWide(reinterpret_cast<int*>(target + i), used,
                      _mm256_mask_i32gather_epi32(_mm256_setzero_si256(), base, offsets, used, 1));
    }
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

// FadeFour of eight pixels, each by its shade byte (the bytes of shades, first pixel lowest).
__attribute__((target("avx2"))) inline __m256i FadeEight(__m256i pixels, uint64_t shades) {
    const __m256i zero = _mm256_setzero_si256();
    // Unpacking works within 128-bit halves: the low words hold pixels 0, 1 and 4, 5, the high
    // ones 2, 3 and 6, 7; each pixel's four words take its shade byte.
    const __m256i spread = _mm256_set1_epi64x(static_cast<int64_t>(shades));
    constexpr char z = static_cast<char>(0x80);
    const __m256i lowShades = _mm256_shuffle_epi8(
        spread, _mm256_setr_epi8(0, z, 0, z, 0, z, 0, z, 1, z, 1, z, 1, z, 1, z, 4, z, 4, z, 4, z,
                                 4, z, 5, z, 5, z, 5, z, 5, z));
    const __m256i highShades = _mm256_shuffle_epi8(
        spread, _mm256_setr_epi8(2, z, 2, z, 2, z, 2, z, 3, z, 3, z, 3, z, 3, z, 6, z, 6, z, 6, z,
                                 6, z, 7, z, 7, z, 7, z, 7, z));
    const __m256i fifty = _mm256_set1_epi16(50);
    const __m256i low = _mm256_unpacklo_epi8(pixels, zero);
    const __m256i high = _mm256_unpackhi_epi8(pixels, zero);
    const __m256i fadedLow =
        _mm256_sub_epi16(low, _mm256_mulhi_epu16(_mm256_mullo_epi16(low, fifty), lowShades));
    const __m256i fadedHigh =
        _mm256_sub_epi16(high, _mm256_mulhi_epu16(_mm256_mullo_epi16(high, fifty), highShades));
    return _mm256_or_si256(_mm256_packus_epi16(fadedLow, fadedHigh),
                           _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// The pixels of one row of ShadeRect from x on, 32 at a time while 32 remain: where all 32
// shade bytes are 0 the fade is the identity and only the alpha is set. Returns where it
// stopped.
__attribute__((target("avx2"))) int ShadeRowWide(const uint8_t* shade, const uint32_t* source,
                                                 uint32_t* row, int x, int right) {
    const __m256i alpha = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    for (; x + 32 <= right; x += 32) {
        const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(shade + x));
        const bool plain = _mm256_testz_si256(bytes, bytes) != 0;
        for (int k = 0; k < 32; k += 8) {
            const __m256i p = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(source + x + k));
            uint64_t shades = 0;
            if (!plain) std::memcpy(&shades, shade + x + k, 8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(row + x + k),
                                shades == 0 ? _mm256_or_si256(p, alpha) : FadeEight(p, shades));
        }
    }
    return x;
}

// to's pixels of the rectangle (already cut to the mask and both surfaces) become from's,
// darkened through FadeTable by the mask bytes at the same places, alpha 255; from may be to.
void ShadeRect(const ByteMask* mask, CSurfaceInfo* from, CSurfaceInfo* to, const RECT& r) {
    // Most of a mask is unshaded: where sixteen bytes in a row are 0 the fade is the identity
    // and only the alpha is set (once the table is built; before that every pixel fades).
    constexpr int kRun = 16;
    const bool plainAtZero = FadeTable[0][255] == 255;
    const bool wide = plainAtZero && BlitSimdLevel() == SimdLevel::AVX2;
    const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* shade = mask->pixels + static_cast<size_t>(y) * mask->width;
        const uint32_t* source = PixelAt(from, 0, y);
        uint32_t* row = PixelAt(to, 0, y);
        int x = wide ? ShadeRowWide(shade, source, row, r.left, r.right) : r.left;
        while (x < r.right) {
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
            WholePixelRow(target, from->GetPixels(),
                          static_cast<int32_t>(first - from->GetPixels()),
                          static_cast<int32_t>(place.stepX), count);
            i = count;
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
    const bool wide =
        BlitSimdLevel() == SimdLevel::AVX2 && FitsBilinearEight(from) && FitsPendingOffsets(to);
    uint8_t* base = to->GetPixels();
    PendingBlocks pending;
    InverseMapSpans(from->GetWidth(), from->GetHeight(), angle, x, y, fractionX, fractionY, clip,
                    to->GetWidth(), to->GetHeight(),
                    [&](int X, int Y, int count, int64_t sx, int64_t sy, int64_t c, int64_t s) {
                        uint32_t* target = PixelAt(to, X, Y);
                        int i = 0;
                        const bool whole = ((sx | sy | c | s) & 0xFFFF) == 0;
                        if (wide && whole) {
                            WholePixelRow(target, pixels,
                                          static_cast<int32_t>((sy >> 16) * pitch + (sx >> 16) * 4),
                                          static_cast<int32_t>((s >> 16) * pitch + (c >> 16) * 4),
                                          count);
                            i = count;
                        } else if (wide) {
                            const auto first =
                                static_cast<int32_t>(reinterpret_cast<uint8_t*>(target) - base);
                            BilinearRow(base, first, count, pixels, pitch, sx, sy, c, s, pending);
                            i = count;
                        }
                        for (; i < count; ++i, sx += c, sy += s) pixel(target + i, sx, sy);
                    });
    if (pending.count > 0) FilterPending(pending, pending.count, base);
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
    if (BlitSimdLevel() == SimdLevel::AVX2 && FitsBilinearEight(info)) {
        ShadowMaskWide<ShadowKind::PLAIN>(mask, info, angle, x, y, fractionX, fractionY, clip);
        return;
    }
    // Each position raises the five bytes diagonally below it to its strength. Along a row of
    // positions those bytes are five runs, one a row further down and a column further right
    // each: the strengths of a stretch of the row are worked out once, then raised into each
    // run with byte maxima, sixteen at a time. Maxima commute, so the order does not matter.
    constexpr int kStretch = 256;
    InverseMapSpans(
        info->GetWidth(), info->GetHeight(), angle, x, y, fractionX, fractionY, clip,
        mask->width, mask->height,
        [&](int X, int Y, int count, int64_t sx, int64_t sy, int64_t c, int64_t s) {
            uint8_t strength[kStretch];
            for (int done = 0; done < count; done += kStretch) {
                const int n = std::min(kStretch, count - done);
                for (int i = 0; i < n; ++i, sx += c, sy += s) {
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
    if (mask == nullptr || mask->pixels == nullptr || source == nullptr) return;
    if (BlitSimdLevel() == SimdLevel::AVX2) {
        CSurfaceInfo* info = source->GetSurfaceInfo();
        SingleLock lock(info);
        if (!lock) return;
        if (FitsBilinearEight(info)) {
            ShadowMaskWide<ShadowKind::SOFT>(mask, info, angle, x, y, fractionX, fractionY, clip);
            return;
        }
    }
    ShadowStamp(mask, source, angle, x, y, fractionX, fractionY, clip,
                [&](int X, int Y, int64_t sx, int64_t sy, const CSurfaceInfo* info) {
                    bool opaque = false;
                    const uint8_t s = static_cast<uint8_t>(BlockAlpha(info, sx, sy, opaque));
                    const uint8_t t = ThreeQuarters(s), u = ThreeQuarters(t);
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
