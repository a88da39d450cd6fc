#include "draw/blit/AlphaBlit.h"

#include <emmintrin.h>

namespace {

// floor(v / 255) for every 16-bit lane: v * 0x8081 >> 23 is exact over the whole lane.
inline __m128i Div255(__m128i v) {
    return _mm_srli_epi16(_mm_mulhi_epu16(v, _mm_set1_epi16(static_cast<int16_t>(0x8081))), 7);
}

// Per-pixel weights (32-bit lanes, 0..255) spread over the four channels of two pixels each.
inline void SpreadWeights(__m128i weights, __m128i& pixels01, __m128i& pixels23) {
    const __m128i packed = _mm_packs_epi32(weights, weights);
    const __m128i doubled = _mm_unpacklo_epi16(packed, packed);
    pixels01 = _mm_unpacklo_epi32(doubled, doubled);
    pixels23 = _mm_unpackhi_epi32(doubled, doubled);
}

// Four opaque pixels whose colour bytes are floor(s * ws / 255) + floor(d * wd / 255), the
// weights 0..255 in 32-bit lanes, one per pixel.
inline __m128i BlendFour(__m128i s, __m128i d, __m128i ws, __m128i wd) {
    const __m128i zero = _mm_setzero_si128();
    __m128i ws01, ws23, wd01, wd23;
    SpreadWeights(ws, ws01, ws23);
    SpreadWeights(wd, wd01, wd23);
    const __m128i low = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(s, zero), ws01)),
                                      Div255(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), wd01)));
    const __m128i high = _mm_add_epi16(Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(s, zero), ws23)),
                                       Div255(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), wd23)));
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

// The over rule of PixelAlphaOverBytes on four pixels at once. Products of two bytes fit a
// 16-bit lane, and the two weight divisions are exact in single precision (a quotient of
// integers below 65536 that is not whole lies at least 1/255 away from every whole number), so
// every lane gives the bytes of the scalar rule.
inline __m128i OverFour(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi32(255);
    const __m128i sa = _mm_srli_epi32(s, 24);
    const __m128i da = _mm_srli_epi32(d, 24);
    const __m128i k = Div255(_mm_mullo_epi16(da, _mm_sub_epi32(full, sa)));
    const __m128i total = _mm_add_epi32(sa, k);
    const __m128i empty = _mm_cmpeq_epi32(total, zero);
    const __m128 divisor =
        _mm_cvtepi32_ps(_mm_or_si128(total, _mm_and_si128(empty, _mm_set1_epi32(1))));
    const __m128i ws =
        _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_mullo_epi16(sa, full)), divisor));
    const __m128i wd =
        _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_mullo_epi16(k, full)), divisor));
    const __m128i blended = BlendFour(s, d, ws, wd);
    // Both alphas 0: the pixel stays as it was.
    return _mm_or_si128(_mm_and_si128(empty, d), _mm_andnot_si128(empty, blended));
}

// OverFour when all four destinations are opaque: the surviving share of the destination is
// then 255 - sa and the total 255, so the weights are sa and 255 - sa, without a division. The
// source's alpha lane of each pixel, widened, is its weight for all four of its lanes.
inline __m128i OverFourOntoOpaque(__m128i s, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const auto half = [&](__m128i sw, __m128i dw) {
        const __m128i alpha = _mm_shufflehi_epi16(_mm_shufflelo_epi16(sw, 0xFF), 0xFF);
        return _mm_add_epi16(Div255(_mm_mullo_epi16(sw, alpha)),
                             Div255(_mm_mullo_epi16(dw, _mm_sub_epi16(full, alpha))));
    };
    const __m128i low = half(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
    const __m128i high = half(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
    return _mm_or_si128(_mm_packus_epi16(low, high), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}

}  // namespace

void AlphaOverRow32::Row(uint8_t* d, const uint8_t* s, int count) const {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        __m128i* destinationAt = reinterpret_cast<__m128i*>(d + 4 * i);
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i destination = _mm_loadu_si128(destinationAt);
        const __m128i destinationAlpha = _mm_and_si128(destination, alphaMask);
        // Over opaque pixels the weights need no division and hold for every source alpha,
        // clear and opaque included, so the blocks go through without a test of the source.
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(destinationAlpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(destinationAt, OverFourOntoOpaque(source, destination));
            continue;
        }
        const __m128i sourceAlpha = _mm_and_si128(source, alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(sourceAlpha, alphaMask)) == 0xFFFF) {
            _mm_storeu_si128(destinationAt, source);
        } else if (_mm_movemask_epi8(_mm_cmpeq_epi32(sourceAlpha, zero)) == 0xFFFF) {
            // Clear source: the destination keeps its colour and turns opaque unless it was
            // fully clear itself.
            const __m128i clear = _mm_cmpeq_epi32(destinationAlpha, zero);
            _mm_storeu_si128(destinationAt,
                             _mm_or_si128(destination, _mm_andnot_si128(clear, alphaMask)));
        } else {
            _mm_storeu_si128(destinationAt, OverFour(source, destination));
        }
    }
    for (; i < count; ++i) {
        PixelAlphaOverBytes{}(d + 4 * i, s + 4 * i);
    }
}
