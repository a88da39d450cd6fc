#include "draw/blit/AlphaBlit.h"

#include <immintrin.h>

#include "draw/blit/SimdLevel.h"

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

// Four pixels by the rules above: without a division over opaque destinations, copied or
// left for opaque and clear sources, else the full over rule.
inline void AlphaOverFour(uint8_t* d, const uint8_t* s) {
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    __m128i* destinationAt = reinterpret_cast<__m128i*>(d);
    const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s));
    const __m128i destination = _mm_loadu_si128(destinationAt);
    const __m128i destinationAlpha = _mm_and_si128(destination, alphaMask);
    // Over opaque pixels the weights need no division and hold for every source alpha,
    // clear and opaque included, so the blocks go through without a test of the source.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(destinationAlpha, alphaMask)) == 0xFFFF) {
        _mm_storeu_si128(destinationAt, OverFourOntoOpaque(source, destination));
        return;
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

// OverFourOntoOpaque on eight pixels with AVX2. The channels are split by masks and shifts
// instead of unpacking (blue and red in the even 16-bit lanes, green and alpha in the odd
// ones), each pixel's alpha spread over both lanes of its 32-bit word; the alpha lanes are
// worked out too and then overwritten with 255.
__attribute__((target("avx2"))) inline __m256i Div255Wide(__m256i v) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(v, _mm256_set1_epi16(static_cast<int16_t>(0x8081))),
                             7);
}

__attribute__((target("avx2"))) inline __m256i OverEightOntoOpaque(__m256i s, __m256i d) {
    const __m256i evenBytes = _mm256_set1_epi32(0x00FF00FF);
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i alpha = _mm256_srli_epi32(s, 24);
    const __m256i weight = _mm256_or_si256(alpha, _mm256_slli_epi32(alpha, 16));
    const __m256i rest = _mm256_sub_epi16(full, weight);
    const __m256i blueRed =
        _mm256_add_epi16(Div255Wide(_mm256_mullo_epi16(_mm256_and_si256(s, evenBytes), weight)),
                         Div255Wide(_mm256_mullo_epi16(_mm256_and_si256(d, evenBytes), rest)));
    const __m256i green =
        _mm256_add_epi16(Div255Wide(_mm256_mullo_epi16(_mm256_srli_epi16(s, 8), weight)),
                         Div255Wide(_mm256_mullo_epi16(_mm256_srli_epi16(d, 8), rest)));
    return _mm256_or_si256(_mm256_or_si256(blueRed, _mm256_slli_epi16(green, 8)),
                           _mm256_set1_epi32(static_cast<int>(0xFF000000u)));
}

// Blocks of eight over opaque destinations with AVX2, any other block of eight as two of four.
// Returns the pixels done: a multiple of eight.
__attribute__((target("avx2"))) int AlphaOverRowAvx2(uint8_t* d, const uint8_t* s, int count) {
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* destinationAt = reinterpret_cast<__m256i*>(d + 4 * i);
        const __m256i destination = _mm256_loadu_si256(destinationAt);
        const __m256i opaque =
            _mm256_cmpeq_epi32(_mm256_and_si256(destination, alphaMask), alphaMask);
        if (_mm256_movemask_epi8(opaque) == -1) {
            const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 4 * i));
            // Opaque sources over opaque destinations: the rule gives the source itself.
            const __m256i sourceOpaque =
                _mm256_cmpeq_epi32(_mm256_and_si256(source, alphaMask), alphaMask);
            _mm256_storeu_si256(destinationAt, _mm256_movemask_epi8(sourceOpaque) == -1
                                                    ? source
                                                    : OverEightOntoOpaque(source, destination));
        } else {
            AlphaOverFour(d + 4 * i, s + 4 * i);
            AlphaOverFour(d + 4 * i + 16, s + 4 * i + 16);
        }
    }
    return i;
}

// PixelAlphaBytes on four pixels: OverFourOntoOpaque's colour, the fourth byte fourthSet (0 or
// 255 in the top byte of each lane), and a pixel whose colour already equals the source's left
// as it was.
inline __m128i AlphaBytesFour(__m128i s, __m128i d, __m128i fourthSet) {
    const __m128i colourMask = _mm_set1_epi32(0x00FFFFFF);
    const __m128i blended =
        _mm_or_si128(_mm_and_si128(OverFourOntoOpaque(s, d), colourMask), fourthSet);
    const __m128i same =
        _mm_cmpeq_epi32(_mm_and_si128(_mm_xor_si128(s, d), colourMask), _mm_setzero_si128());
    return _mm_or_si128(_mm_and_si128(same, d), _mm_andnot_si128(same, blended));
}

__attribute__((target("avx2"))) int AlphaBytesRowAvx2(uint8_t* d, const uint32_t* s, int count,
                                                      uint32_t fourthSet) {
    const __m256i colourMask = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i set = _mm256_set1_epi32(static_cast<int>(fourthSet));
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        __m256i* destinationAt = reinterpret_cast<__m256i*>(d + 4 * i);
        const __m256i source = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i destination = _mm256_loadu_si256(destinationAt);
        const __m256i blended = _mm256_or_si256(
            _mm256_and_si256(OverEightOntoOpaque(source, destination), colourMask), set);
        const __m256i same = _mm256_cmpeq_epi32(
            _mm256_and_si256(_mm256_xor_si256(source, destination), colourMask),
            _mm256_setzero_si256());
        _mm256_storeu_si256(destinationAt, _mm256_blendv_epi8(blended, destination, same));
    }
    return i;
}

}  // namespace

void AlphaOverRow32::Row(uint8_t* d, const uint8_t* s, int count) const {
    int i = BlitSimdLevel() == SimdLevel::AVX2 ? AlphaOverRowAvx2(d, s, count) : 0;
    for (; i + 4 <= count; i += 4) {
        AlphaOverFour(d + 4 * i, s + 4 * i);
    }
    for (; i < count; ++i) {
        PixelAlphaOverBytes{}(d + 4 * i, s + 4 * i);
    }
}

void AlphaBytesRow32(uint8_t* d, const uint32_t* s, int count, FourthByte fourth) {
    const uint32_t fourthSet = fourth == FourthByte::OPAQUE ? 0xFF000000u : 0;
    int i = BlitSimdLevel() == SimdLevel::AVX2 ? AlphaBytesRowAvx2(d, s, count, fourthSet) : 0;
    const __m128i set = _mm_set1_epi32(static_cast<int>(fourthSet));
    for (; i + 4 <= count; i += 4) {
        __m128i* destinationAt = reinterpret_cast<__m128i*>(d + 4 * i);
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        _mm_storeu_si128(destinationAt,
                         AlphaBytesFour(source, _mm_loadu_si128(destinationAt), set));
    }
    for (; i < count; ++i) {
        const auto* source = reinterpret_cast<const uint8_t*>(s + i);
        if (fourth == FourthByte::OPAQUE) {
            PixelAlphaBytes<FourthByte::OPAQUE>{}(d + 4 * i, source);
        } else {
            PixelAlphaBytes<FourthByte::ZERO>{}(d + 4 * i, source);
        }
    }
}
