#include "draw/blit/AlphaBlit.h"

#include <emmintrin.h>

namespace {

// OverWeight[x][t] = 255 * x / t for 0 < t, x <= t: the two weights of the over rule.
struct OverWeightTable {
    uint8_t weight[256][256];
    OverWeightTable() : weight{} {
        for (int t = 1; t < 256; ++t) {
            for (int x = 0; x <= t; ++x) {
                weight[x][t] = static_cast<uint8_t>(255 * x / t);
            }
        }
    }
};

const OverWeightTable& OverWeights() {
    static const OverWeightTable table;
    return table;
}

inline void OverPixel(uint8_t* d, const uint8_t* s, const OverWeightTable& table) {
    const int sa = s[3];
    if (sa == 255) {
        std::memcpy(d, s, 4);
        return;
    }
    if (sa == 0) {
        // The destination keeps its colour and becomes opaque unless it was fully clear.
        if (d[3] != 0) {
            d[3] = 255;
        }
        return;
    }
    const int da = MulDiv255Table[d[3]][255 - sa];
    const int total = sa + da;
    const uint8_t* ws = MulDiv255Table[table.weight[sa][total]];
    const uint8_t* wd = MulDiv255Table[table.weight[da][total]];
    d[0] = static_cast<uint8_t>(ws[s[0]] + wd[d[0]]);
    d[1] = static_cast<uint8_t>(ws[s[1]] + wd[d[1]]);
    d[2] = static_cast<uint8_t>(ws[s[2]] + wd[d[2]]);
    d[3] = 255;
}

}  // namespace

void AlphaOverRow32::Row(uint8_t* d, const uint8_t* s, int count) const {
    const OverWeightTable& table = OverWeights();
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    const __m128i zero = _mm_setzero_si128();
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i source = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 4 * i));
        const __m128i sourceAlpha = _mm_and_si128(source, alphaMask);
        const int opaque = _mm_movemask_epi8(_mm_cmpeq_epi32(sourceAlpha, alphaMask));
        if (opaque == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), source);
            continue;
        }
        const int clear = _mm_movemask_epi8(_mm_cmpeq_epi32(sourceAlpha, zero));
        if (clear == 0xFFFF) {
            const __m128i destination = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + 4 * i));
            const __m128i destinationClear =
                _mm_cmpeq_epi32(_mm_and_si128(destination, alphaMask), zero);
            const __m128i raise = _mm_andnot_si128(destinationClear, alphaMask);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + 4 * i), _mm_or_si128(destination, raise));
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            OverPixel(d + 4 * (i + k), s + 4 * (i + k), table);
        }
    }
    for (; i < count; ++i) {
        OverPixel(d + 4 * i, s + 4 * i, table);
    }
}
