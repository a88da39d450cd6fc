/*
 * Runs the rate blend on four XRGB8888 pixels per SSE2 step, then finishes the row pixel by pixel
 * through operator(), whose bytes match the vector path.
 */
#include "draw/blit/BlendRateBlit.h"

#include <emmintrin.h>

void PixelBlendRateMmx::Row(uint8_t* d, const uint8_t* s, int count) const {
    // Four pixels a step: bytes widened to 16-bit lanes, multiplied by their weight (0 for the
    // X byte), each product shifted down on its own, summed and narrowed.
    const __m128i zero = _mm_setzero_si128();
    const auto weights = [](int w) {
        // _mm_set_epi16 lists lanes from high to low, so lanes 3 and 7, the X bytes of the two
        // pixels, get weight 0.
        return _mm_set_epi16(0, static_cast<int16_t>(w), static_cast<int16_t>(w),
                             static_cast<int16_t>(w), 0, static_cast<int16_t>(w),
                             static_cast<int16_t>(w), static_cast<int16_t>(w));
    };
    const __m128i sourceWeight = weights(rate), destinationWeight = weights(255 - rate);
    const auto blend = [&](__m128i sv, __m128i dv) {
        // Each product is at most 255 * 255 = 65025, whole in a 16-bit lane; e.g. s 200, d 100,
        // rate 128 gives 100 + 49 = 149.
        return _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(sv, sourceWeight), 8),
                             _mm_srli_epi16(_mm_mullo_epi16(dv, destinationWeight), 8));
    };
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        __m128i* at = reinterpret_cast<__m128i*>(d + 4 * i);
        const __m128i dv = _mm_loadu_si128(at);
        const __m128i low = blend(_mm_unpacklo_epi8(sv, zero), _mm_unpacklo_epi8(dv, zero));
        const __m128i high = blend(_mm_unpackhi_epi8(sv, zero), _mm_unpackhi_epi8(dv, zero));
        _mm_storeu_si128(at, _mm_packus_epi16(low, high));
    }
    for (; i < count; ++i) {
        (*this)(d + 4 * i, s + 4 * i);
    }
}
