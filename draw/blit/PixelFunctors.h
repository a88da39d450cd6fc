#pragma once

#include <algorithm>
#include <cstdint>

#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/PixelFormat.h"

// The per-pixel arithmetic of the blit routines and the plane effects: each member combines one
// destination pixel d (read and written) with one source pixel s. Only the bytes a member is
// defined to change are written. "By position" pairs byte i of the source with byte i of the
// destination; "crossed" exchanges the source's bytes 0 and 2 first (opposite byte orders).
// A cell alpha is the low four bits of a cell's third byte and weighs 16 * a.

// --- channel helpers --------------------------------------------------------------------------

inline uint8_t CellAlpha(const uint8_t* cell) {
    return cell[2] & 15;
}

struct Channels16 {
    uint32_t r, g, b;
};

template <bool Is565>
inline Channels16 Split16(uint32_t w) {
    if constexpr (Is565) {
        return {w >> 11 & 31, w >> 5 & 63, w & 31};
    } else {
        return {w >> 10 & 31, w >> 5 & 31, w & 31};
    }
}

template <bool Is565>
inline uint16_t Join16(uint32_t r, uint32_t g, uint32_t b) {
    return static_cast<uint16_t>(Is565 ? (r << 11 | g << 5 | b) : (r << 10 | g << 5 | b));
}

// Per-channel saturating add and clamped subtract of two 16-bit words; the 555 forms clear
// bit 15.
template <bool Is565>
inline uint16_t AddSaturate16(uint32_t d, uint32_t s) {
    const Channels16 a = Split16<Is565>(d), b = Split16<Is565>(s);
    return Join16<Is565>(std::min(a.r + b.r, 31u), std::min(a.g + b.g, Is565 ? 63u : 31u),
                         std::min(a.b + b.b, 31u));
}
template <bool Is565>
inline uint16_t SubSaturate16(uint32_t d, uint32_t s) {
    const Channels16 a = Split16<Is565>(d), b = Split16<Is565>(s);
    return Join16<Is565>(a.r > b.r ? a.r - b.r : 0, a.g > b.g ? a.g - b.g : 0,
                         a.b > b.b ? a.b - b.b : 0);
}

inline uint8_t AddSaturate8(uint32_t d, uint32_t s) {
    return static_cast<uint8_t>(std::min(d + s, 255u));
}
inline uint8_t SubSaturate8(uint32_t d, uint32_t s) {
    return static_cast<uint8_t>(d > s ? d - s : 0);
}

// What a member writes into the destination's fourth byte.
enum class FourthByte { KEEP, ZERO, OPAQUE };

template <FourthByte F>
inline void WriteFourth(uint8_t* d) {
    if constexpr (F == FourthByte::ZERO) {
        d[3] = 0;
    } else if constexpr (F == FourthByte::OPAQUE) {
        d[3] = 255;
    }
}

// --- blend by the source's alpha into a destination without alpha -----------------------------

template <FourthByte F>
struct PixelAlphaBytes {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        if (d[0] == s[0] && d[1] == s[1] && d[2] == s[2]) {
            return d;
        }
        const uint8_t* source = MulDiv255Table[s[3]];
        const uint8_t* destination = MulInv255Table[s[3]];
        for (int i = 0; i < 3; ++i) {
            d[i] = static_cast<uint8_t>(source[s[i]] + destination[d[i]]);
        }
        WriteFourth<F>(d);
        return d;
    }
};
using PixelAlpha_ARGB8888_RGB888 = PixelAlphaBytes<FourthByte::KEEP>;
using PixelAlpha_ABGR8888_BGR888 = PixelAlphaBytes<FourthByte::KEEP>;
using PixelAlpha_ARGB8888_XRGB8888 = PixelAlphaBytes<FourthByte::ZERO>;
using PixelAlpha_ABGR8888_XBGR8888 = PixelAlphaBytes<FourthByte::ZERO>;

// --- alpha over, between two alpha pixels of one type -----------------------------------------

template <bool Is565>
struct PixelAlphaOverCell {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        const int sw = 16 * CellAlpha(s);
        const int dw = MulDiv255Table[16 * CellAlpha(d)][240 - sw];
        const int total = sw + dw;
        d[2] = static_cast<uint8_t>(total >> 4);
        if (total == 0) {
            return d;
        }
        const auto& level = Is565 ? Level565Table : Level555Table;
        Store16(d, static_cast<uint16_t>(level[15 * sw / total][Load16(s)] +
                                         level[15 * dw / total][Load16(d)]));
        return d;
    }
};
using PixelAlphaOver_ARGB4565 = PixelAlphaOverCell<true>;
using PixelAlphaOver_ARGB4555 = PixelAlphaOverCell<false>;

struct PixelAlphaOverBytes {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        const int sa = s[3];
        const int da = MulDiv255Table[d[3]][255 - sa];
        const int total = sa + da;
        if (total == 0) {
            return d;
        }
        const uint8_t* ws = MulDiv255Table[255 * sa / total];
        const uint8_t* wd = MulDiv255Table[255 * da / total];
        for (int i = 0; i < 3; ++i) {
            d[i] = static_cast<uint8_t>(ws[s[i]] + wd[d[i]]);
        }
        d[3] = 255;
        return d;
    }
};
using PixelAlphaOver_ARGB8888 = PixelAlphaOverBytes;
using PixelAlphaOver_ABGR8888 = PixelAlphaOverBytes;

// ==============================================================================================
// Nothing reaches the members below yet: they are kept for the add, subtract, rate-blend and
// colour-keyed blend routines and the polygon blits, which are built on them next.

// --- widened channels and crossed bytes -------------------------------------------------------

// Widened 8-bit channels of a 16-bit word, and a byte triple narrowed back.
template <bool Is565>
inline Rgba8 Widen16(uint32_t w) {
    return Is565 ? Decode565(w) : Decode555(w);
}
template <bool Is565>
inline uint16_t Narrow16(uint32_t r, uint32_t g, uint32_t b) {
    return Join16<Is565>((r & 255) >> 3, (g & 255) >> (Is565 ? 2 : 3), (b & 255) >> 3);
}

// Source byte i as seen from a destination of the other byte order, when crossed.
template <bool Crossed>
inline uint8_t SourceByte(const uint8_t* s, int i) {
    return Crossed ? s[2 - i] : s[i];
}

// --- saturating add and subtract --------------------------------------------------------------

struct PixelAdd_RGB565 {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        Store16(d, AddSaturate16<true>(Load16(d), Load16(s)));
        return d;
    }
};
struct PixelAdd_RGB555 {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        Store16(d, AddSaturate16<false>(Load16(d), Load16(s)));
        return d;
    }
};
struct PixelSub_RGB565 {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        Store16(d, SubSaturate16<true>(Load16(d), Load16(s)));
        return d;
    }
};
using PixelSubSat_RGB565 = PixelSub_RGB565;
struct PixelSub_RGB555 {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        Store16(d, SubSaturate16<false>(Load16(d), Load16(s)));
        return d;
    }
};
struct PixelSub_RGB888 {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        for (int i = 0; i < 3; ++i) {
            d[i] = SubSaturate8(d[i], s[i]);
        }
        return d;
    }
};

// Add into a 32-bit alpha destination, which becomes opaque.
template <bool Crossed>
struct PixelAddOpaque {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        for (int i = 0; i < 3; ++i) {
            d[i] = AddSaturate8(d[i], SourceByte<Crossed>(s, i));
        }
        d[3] = 255;
        return d;
    }
};
using PixelAddOpaque_24_32a = PixelAddOpaque<false>;
using PixelAddOpaque_24_32b = PixelAddOpaque<false>;
using PixelAddOpaque_32r = PixelAddOpaque<true>;
using PixelAddOpaque_32s = PixelAddOpaque<true>;

// --- add and subtract of a source scaled by its own alpha -------------------------------------

struct PixelAddAlpha_RGB565 {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        const uint16_t scaled = Level565Table[s[2] & 14][Load16(s)];
        Store16(d, AddSaturate16<true>(Load16(d), scaled));
        return d;
    }
};

template <bool Subtract, FourthByte F>
struct PixelAlphaScaledBytes {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        const uint8_t* weight = MulDiv255Table[s[3]];
        for (int i = 0; i < 3; ++i) {
            d[i] = Subtract ? SubSaturate8(d[i], weight[s[i]]) : AddSaturate8(d[i], weight[s[i]]);
        }
        WriteFourth<F>(d);
        return d;
    }
};
using PixelAddAlpha_24a = PixelAlphaScaledBytes<false, FourthByte::KEEP>;
using PixelAddAlpha_24b = PixelAlphaScaledBytes<false, FourthByte::KEEP>;
using PixelAddAlpha_32a = PixelAlphaScaledBytes<false, FourthByte::KEEP>;
using PixelAddAlpha_32b = PixelAlphaScaledBytes<false, FourthByte::KEEP>;
using PixelSubAlpha_24 = PixelAlphaScaledBytes<true, FourthByte::KEEP>;
using PixelSubAlpha_24b = PixelAlphaScaledBytes<true, FourthByte::KEEP>;
using PixelSubAlpha_32 = PixelAlphaScaledBytes<true, FourthByte::KEEP>;
using PixelSubAlpha_32s = PixelAlphaScaledBytes<true, FourthByte::ZERO>;

// --- add and subtract of a source scaled by a rate --------------------------------------------
// Operations of a RateParam (or RateKeyParam) record: rate r, and the key of the key members.

struct PixelAddRate_RGB565 {
    uint8_t rate;
    void operator()(uint8_t* d, const uint8_t* s) const {
        const uint16_t scaled = Level565Table[2 * (rate >> 5)][Load16(s)];
        Store16(d, AddSaturate16<true>(Load16(d), scaled));
    }
};
struct PixelAddRate_RGB555 {
    uint8_t rate;
    void operator()(uint8_t* d, const uint8_t* s) const {
        Store16(d, AddSaturate16<false>(Load16(d), Level555Table[rate >> 4][Load16(s)]));
    }
};
struct PixelSubRate_RGB555 {
    uint8_t rate;
    void operator()(uint8_t* d, const uint8_t* s) const {
        Store16(d, SubSaturate16<false>(Load16(d), Level555Table[rate >> 4][Load16(s)]));
    }
};
// Two RGB565 pixels in one 32-bit word, the left pixel in the low half.
struct PixelSubRate_RGB565x2 {
    uint8_t rate;
    void operator()(uint8_t* d, const uint8_t* s) const {
        const uint16_t* level = Level565Table[rate >> 4];
        Store16(d, SubSaturate16<true>(Load16(d), level[Load16(s)]));
        Store16(d + 2, SubSaturate16<true>(Load16(d + 2), level[Load16(s + 2)]));
    }
};
struct PixelAddRateAlpha_RGB555 {
    uint8_t rate;
    void operator()(uint8_t* d, const uint8_t* s) const {
        const int level = MulDiv255Table[rate][16 * CellAlpha(s)] >> 4;
        Store16(d, AddSaturate16<false>(Load16(d), Level555Table[level][Load16(s)]));
    }
};

template <bool Subtract, int Bytes>
struct PixelRateScaledBytes {
    uint8_t rate;
    void operator()(uint8_t* d, const uint8_t* s) const {
        const uint8_t* weight = MulDiv255Table[rate];
        for (int i = 0; i < 3; ++i) {
            d[i] = Subtract ? SubSaturate8(d[i], weight[s[i]]) : AddSaturate8(d[i], weight[s[i]]);
        }
    }
};
using PixelAddRate_24a = PixelRateScaledBytes<false, 3>;
using PixelAddRate_24b = PixelRateScaledBytes<false, 3>;
using PixelAddRate_32a = PixelRateScaledBytes<false, 4>;
using PixelAddRate_32b = PixelRateScaledBytes<false, 4>;
using PixelSubRate_24 = PixelRateScaledBytes<true, 3>;
using PixelSubRate_32a = PixelRateScaledBytes<true, 4>;
using PixelSubRate_32b = PixelRateScaledBytes<true, 4>;

// Key members: nothing happens when the source shows the key (3 bytes, or the whole 32 bits).
template <bool Subtract, int Bytes>
struct PixelRateKeyBytes {
    uint8_t rate;
    uint32_t key;
    void operator()(uint8_t* d, const uint8_t* s) const {
        const uint32_t raw = Bytes == 3 ? Load24(s) : Load32(s);
        const uint32_t mask = Bytes == 3 ? 0xFFFFFFu : 0xFFFFFFFFu;
        if (((raw ^ key) & mask) == 0) {
            return;
        }
        PixelRateScaledBytes<Subtract, Bytes>{rate}(d, s);
    }
};
using PixelAddRateKey_24 = PixelRateKeyBytes<false, 3>;
using PixelAddRateKey_32a = PixelRateKeyBytes<false, 4>;
using PixelAddRateKey_32b = PixelRateKeyBytes<false, 4>;
using PixelSubRateKey_32a = PixelRateKeyBytes<true, 4>;
using PixelSubRateKey_32b = PixelRateKeyBytes<true, 4>;

// --- colour words of cells and 16-bit rows ----------------------------------------------------

// Colour word of a cell blended with a cell's colour by the source cell's alpha, on widened
// channels; the destination's alpha byte is not touched.
template <bool Is565>
struct PixelAlphaCellWord {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        const int w = 16 * CellAlpha(s);
        const Rgba8 dc = Widen16<Is565>(Load16(d)), sc = Widen16<Is565>(Load16(s));
        const uint8_t* t1 = MulDiv255Table[w];
        const uint8_t* t2 = MulInv255Table[w];
        Store16(d, Narrow16<Is565>(t2[dc.r] + t1[sc.r], t2[dc.g] + t1[sc.g], t2[dc.b] + t1[sc.b]));
        return d;
    }
};
using PixelAlpha_ARGB4565_RGB565 = PixelAlphaCellWord<true>;
using PixelAlpha_ARGB4555_RGB555 = PixelAlphaCellWord<false>;

// The cell rule at the fixed weight 255: the source word (555: bit 15 cleared).
template <bool Is565>
struct PixelBlendRowsWord {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        Store16(d, Is565 ? Load16(s) : Load16(s) & 0x7FFF);
        return d;
    }
};
using PixelBlendRows_RGB565 = PixelBlendRowsWord<true>;
using PixelBlendRows_RGB555 = PixelBlendRowsWord<false>;

// --- blend at one rate ------------------------------------------------------------------------

// Weight of a source: the rate, scaled by the source's alpha when it has one.
enum class SourceWeight { RATE, ALPHA8, CELL };

template <SourceWeight W>
inline int WeightOf(const uint8_t* s, uint8_t rate) {
    if constexpr (W == SourceWeight::ALPHA8) {
        return MulDiv255Table[s[3]][rate];
    } else if constexpr (W == SourceWeight::CELL) {
        return MulDiv255Table[16 * CellAlpha(s)][rate];
    } else {
        return rate;
    }
}

template <bool Crossed, SourceWeight W, FourthByte F>
struct PixelBlendRateBytes {
    uint8_t* operator()(uint8_t* d, const uint8_t* s, uint8_t rate) const {
        const uint8_t s0 = SourceByte<Crossed>(s, 0), s1 = s[1], s2 = SourceByte<Crossed>(s, 2);
        if (d[0] == s0 && d[1] == s1 && d[2] == s2) {
            return d;
        }
        const int w = WeightOf<W>(s, rate);
        const uint8_t* t1 = MulDiv255Table[w];
        const uint8_t* t2 = MulInv255Table[w];
        d[0] = static_cast<uint8_t>(t1[s0] + t2[d[0]]);
        d[1] = static_cast<uint8_t>(t1[s1] + t2[d[1]]);
        d[2] = static_cast<uint8_t>(t1[s2] + t2[d[2]]);
        WriteFourth<F>(d);
        return d;
    }
};
using PixelBlendRate_24a = PixelBlendRateBytes<false, SourceWeight::RATE, FourthByte::KEEP>;
using PixelBlendRate_32a = PixelBlendRateBytes<false, SourceWeight::RATE, FourthByte::KEEP>;
using PixelBlendRate_32r = PixelBlendRateBytes<false, SourceWeight::RATE, FourthByte::ZERO>;
using PixelBlendRate_32b = PixelBlendRateBytes<false, SourceWeight::RATE, FourthByte::ZERO>;
using PixelBlendRateAlpha_24a = PixelBlendRateBytes<false, SourceWeight::ALPHA8, FourthByte::KEEP>;
using PixelBlendRateAlpha_24b = PixelBlendRateBytes<false, SourceWeight::ALPHA8, FourthByte::KEEP>;
using PixelBlendRateAlpha_32a = PixelBlendRateBytes<false, SourceWeight::ALPHA8, FourthByte::ZERO>;
using PixelBlendRateAlpha_32b = PixelBlendRateBytes<false, SourceWeight::ALPHA8, FourthByte::ZERO>;
using PixelBlendRateOpaque_24_32a =
    PixelBlendRateBytes<false, SourceWeight::RATE, FourthByte::OPAQUE>;
using PixelBlendRateOpaque_32a = PixelBlendRateBytes<false, SourceWeight::RATE, FourthByte::OPAQUE>;
using PixelBlendRateOpaque_32r = PixelBlendRateBytes<true, SourceWeight::RATE, FourthByte::OPAQUE>;
using PixelBlendRateOpaque_24_32b =
    PixelBlendRateBytes<true, SourceWeight::RATE, FourthByte::OPAQUE>;
using PixelBlendRateOpaque_32s = PixelBlendRateBytes<false, SourceWeight::RATE, FourthByte::OPAQUE>;
using PixelBlendRateOpaque_32b = PixelBlendRateBytes<true, SourceWeight::RATE, FourthByte::OPAQUE>;
using PixelBlendRateAlphaOpaque_32a =
    PixelBlendRateBytes<false, SourceWeight::ALPHA8, FourthByte::OPAQUE>;
using PixelBlendRateAlphaOpaque_32b =
    PixelBlendRateBytes<false, SourceWeight::ALPHA8, FourthByte::OPAQUE>;

// Colour word of a cell from a 16-bit word or a cell, on widened channels; no skip, the alpha
// byte untouched.
template <bool Is565, SourceWeight W>
struct PixelBlendRateWord {
    uint8_t* operator()(uint8_t* d, const uint8_t* s, uint8_t rate) const {
        const int w = WeightOf<W>(s, rate);
        const uint8_t* t1 = MulDiv255Table[w];
        const uint8_t* t2 = MulInv255Table[w];
        const Rgba8 dc = Widen16<Is565>(Load16(d)), sc = Widen16<Is565>(Load16(s));
        Store16(d, Narrow16<Is565>(t1[sc.r] + t2[dc.r], t1[sc.g] + t2[dc.g], t1[sc.b] + t2[dc.b]));
        return d;
    }
};
using PixelBlendRate_RGB565 = PixelBlendRateWord<true, SourceWeight::RATE>;
using PixelBlendRate_RGB555 = PixelBlendRateWord<false, SourceWeight::RATE>;
using PixelBlendRateAlpha_RGB565 = PixelBlendRateWord<true, SourceWeight::CELL>;
using PixelBlendRateAlpha_RGB555 = PixelBlendRateWord<false, SourceWeight::CELL>;

// --- blend at two rates (byte sums wrap modulo 256) -------------------------------------------

// Weight of a destination: rate2, scaled by the destination's alpha when it has one.
enum class DestinationWeight { RATE, ALPHA8, CELL };

template <DestinationWeight W>
inline int WeightOfDestination(const uint8_t* d, uint8_t rate2) {
    if constexpr (W == DestinationWeight::ALPHA8) {
        return MulDiv255Table[d[3]][rate2];
    } else if constexpr (W == DestinationWeight::CELL) {
        return MulDiv255Table[16 * CellAlpha(d)][rate2];
    } else {
        return rate2;
    }
}

template <bool Crossed, SourceWeight WS, DestinationWeight WD, FourthByte F>
struct PixelBlendTwoRatesBytes {
    uint8_t* operator()(uint8_t* d, const uint8_t* s, uint8_t rate1, uint8_t rate2) const {
        const uint8_t* t1 = MulDiv255Table[WeightOf<WS>(s, rate1)];
        const uint8_t* t2 = MulDiv255Table[WeightOfDestination<WD>(d, rate2)];
        for (int i = 0; i < 3; ++i) {
            d[i] = static_cast<uint8_t>(t1[SourceByte<Crossed>(s, i)] + t2[d[i]]);
        }
        WriteFourth<F>(d);
        return d;
    }
};
using PixelBlendTwoRates_32a =
    PixelBlendTwoRatesBytes<false, SourceWeight::RATE, DestinationWeight::RATE, FourthByte::ZERO>;
using PixelBlendTwoRates_32b = PixelBlendTwoRates_32a;
using PixelBlendTwoRates_24a =
    PixelBlendTwoRatesBytes<false, SourceWeight::ALPHA8, DestinationWeight::RATE, FourthByte::KEEP>;
using PixelBlendTwoRates_24b = PixelBlendTwoRates_24a;
using PixelBlendTwoRates_32c =
    PixelBlendTwoRatesBytes<false, SourceWeight::ALPHA8, DestinationWeight::RATE, FourthByte::ZERO>;
using PixelBlendTwoRates_32d = PixelBlendTwoRates_32c;
using PixelBlendTwoRatesAlpha_32a =
    PixelBlendTwoRatesBytes<false, SourceWeight::RATE, DestinationWeight::ALPHA8,
                            FourthByte::OPAQUE>;
using PixelBlendTwoRatesAlpha_32b =
    PixelBlendTwoRatesBytes<true, SourceWeight::RATE, DestinationWeight::ALPHA8,
                            FourthByte::OPAQUE>;
using PixelBlendTwoRatesAlpha_32c = PixelBlendTwoRatesAlpha_32b;
using PixelBlendTwoRatesAlpha_32d = PixelBlendTwoRatesAlpha_32a;
using PixelBlendTwoRatesOpaque_32a =
    PixelBlendTwoRatesBytes<false, SourceWeight::ALPHA8, DestinationWeight::ALPHA8,
                            FourthByte::OPAQUE>;
using PixelBlendTwoRatesOpaque_32b = PixelBlendTwoRatesOpaque_32a;

template <bool Is565, SourceWeight WS>
struct PixelBlendTwoRatesWord {
    uint8_t* operator()(uint8_t* d, const uint8_t* s, uint8_t rate1, uint8_t rate2) const {
        const uint8_t* t1 = MulDiv255Table[WeightOf<WS>(s, rate1)];
        const uint8_t* t2 = MulDiv255Table[WeightOfDestination<DestinationWeight::CELL>(d, rate2)];
        const Rgba8 dc = Widen16<Is565>(Load16(d)), sc = Widen16<Is565>(Load16(s));
        Store16(d, Narrow16<Is565>(t1[sc.r] + t2[dc.r], t1[sc.g] + t2[dc.g], t1[sc.b] + t2[dc.b]));
        return d;
    }
};
using PixelBlendTwoRates_RGB565 = PixelBlendTwoRatesWord<true, SourceWeight::RATE>;
using PixelBlendTwoRates_RGB555 = PixelBlendTwoRatesWord<false, SourceWeight::RATE>;
using PixelBlendTwoRatesAlpha_ARGB4565 = PixelBlendTwoRatesWord<true, SourceWeight::CELL>;
using PixelBlendTwoRatesAlpha_ARGB4555 = PixelBlendTwoRatesWord<false, SourceWeight::CELL>;
