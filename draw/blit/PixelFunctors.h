#pragma once

#include <emmintrin.h>

#include <algorithm>
#include <array>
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

// A 16-bit colour word with every channel scaled to channel * level / 15 (level 0..15): entry
// [level][word] of the level tables, worked out rather than looked up, because a row whose
// level follows each pixel's alpha roams over a megabyte of table. The channels sit 22 bits
// apart in one 64-bit word, so one multiplication scales all three, and * 2185 >> 15 divides
// each by 15 exactly for every product that occurs (at most 63 * 15).
template <bool Is565>
inline uint16_t LevelWord(uint32_t word, int level) {
    const Channels16 c = Split16<Is565>(word);
    const uint64_t lanes = c.r | uint64_t{c.g} << 22 | uint64_t{c.b} << 44;
    const uint64_t quotients = (lanes * static_cast<uint64_t>(level * 2185)) >> 15;
    return Join16<Is565>(quotients & 0x3F, (quotients >> 22) & 0x3F, (quotients >> 44) & 0x3F);
}

// Per-channel saturating add and clamped subtract of 16-bit words, two at once (the left pixel
// in the low half), without unpacking: the carry (or borrow) out of every channel gives a mask
// of ones over the channels that saturate. The 555 form takes words whose bits 15 and 31 are
// clear.
template <bool Is565>
inline uint32_t ChannelCarries16x2(uint32_t d, uint32_t s) {
    if constexpr (Is565) {
        const uint32_t carries = ((((d ^ s) >> 1) & 0x7BEF7BEFu) + (d & s)) & 0x84108410u;
        const auto spread = static_cast<uint32_t>(static_cast<int32_t>(carries + 0x3DF7BDF0u) >> 5);
        return ((spread & 0xFBFF7BFFu) + 0x02004200u) ^ 0x03EF7BEFu;
    } else {
        const uint32_t carries = ((((d ^ s) & 0x7BDE7BDEu) + ((d & s) << 1)) >> 5) & 0x04210421u;
        return (carries + 0x3DEF3DEFu) ^ 0x3DEF3DEFu;
    }
}
template <bool Is565>
inline uint32_t AddSaturate16x2(uint32_t d, uint32_t s) {
    const uint32_t full = ChannelCarries16x2<Is565>(d, s);
    return (d + s - full) | full;
}
template <bool Is565>
inline uint32_t SubSaturate16x2(uint32_t d, uint32_t s) {
    const uint32_t below = ChannelCarries16x2<Is565>(~d, s);
    return (d | below) - (s | below);
}

// Per-channel saturating add and clamped subtract of two 16-bit words, as the pair form with
// an empty upper word: no branch per channel, which random content would mispredict half the
// time. Bit 15 of a 555 word is no colour; the result has it clear.
template <bool Is565>
inline uint16_t AddSaturate16(uint32_t d, uint32_t s) {
    constexpr uint32_t kColour = Is565 ? 0xFFFF : 0x7FFF;
    return static_cast<uint16_t>(AddSaturate16x2<Is565>(d & kColour, s & kColour));
}
template <bool Is565>
inline uint16_t SubSaturate16(uint32_t d, uint32_t s) {
    constexpr uint32_t kColour = Is565 ? 0xFFFF : 0x7FFF;
    return static_cast<uint16_t>(SubSaturate16x2<Is565>(d & kColour, s & kColour));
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

// The over rule of two cell alphas, for all 16 x 16 pairs: weights on the 0..240 scale,
// s = 16 * source alpha and k = T1[16 * destination alpha][240 - s] (the table divides by 255);
// the cell alpha becomes (s + k) >> 4 and the colour L[15s / (s + k)][source] +
// L[15k / (s + k)][destination], unless both alphas are 0. Worked out once, so no pixel divides.
struct CellOver {
    uint8_t alpha;
    uint8_t sourceLevel;
    uint8_t destinationLevel;
    bool blends;
};
inline constexpr auto kCellOver = [] {
    std::array<std::array<CellOver, 16>, 16> table{};
    for (int source = 0; source < 16; ++source) {
        for (int destination = 0; destination < 16; ++destination) {
            const int s = 16 * source, k = 16 * destination * (240 - s) / 255, total = s + k;
            table[source][destination] = {
                static_cast<uint8_t>(total >> 4), static_cast<uint8_t>(total ? 15 * s / total : 0),
                static_cast<uint8_t>(total ? 15 * k / total : 0), total != 0};
        }
    }
    return table;
}();

template <bool Is565>
struct PixelAlphaOverCell {
    uint8_t* operator()(uint8_t* d, const uint8_t* s) const {
        const CellOver& over = kCellOver[CellAlpha(s)][CellAlpha(d)];
        d[2] = over.alpha;
        if (over.blends) {
            Store16(d, static_cast<uint16_t>(LevelWord<Is565>(Load16(s), over.sourceLevel) +
                                             LevelWord<Is565>(Load16(d), over.destinationLevel)));
        }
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

// How an add or subtract scales its source first; one way for the whole blit.
//   NONE        the source as it is.
//   OWN_ALPHA   by its own alpha: a 565 cell at the even levels alpha & 14 (an opaque cell adds
//               14/15 of its colour), a 555 cell at level alpha, a 32-bit pixel through T1[alpha].
//   RATE        by the rate: 565 words at the eight even levels (rate & 0xE0) >> 4, 555 words at
//               rate >> 4, bytes through T1[rate].
//   RATE_ALPHA  by the rate times its own alpha, a' = T1[rate][alpha] (a cell's alpha a weighs
//               16a and gives the level a' >> 4, even for 565), then as OWN_ALPHA with a'.
enum class SourceScale { NONE, OWN_ALPHA, RATE, RATE_ALPHA };

// Adds (or subtracts) a source pixel of Src, scaled as Scale says, to a destination pixel of
// Dst, every channel saturating at its maximum (clamped at 0); channels pair by colour, so
// bytes 0 and 2 trade places between opposite byte orders. What is written:
// - a colour word: an RGB555 pixel keeps its spare bit 15 and a cell's word gets 0 there; the
//   alpha and fourth byte of a cell stay;
// - bytes 0-2 of a byte format, then: an alpha destination becomes opaque; an X destination
//   keeps its X byte, except that between two X pixels the X bytes add (subtract) modulo 256
//   with the rest of the word unless a rate scaled the source, and that XBGR8888 minus
//   ABGR8888 writes 0 there (its XRGB8888 twin keeps the byte).
// Same-type 16-bit words also go two at a time (Pair), with the same result per pixel.
// Whether a pair adds and subtracts whole rows of bytes four pixels at a time: unscaled 4-byte
// pixels of one byte order.
template <class Dst, class Src, SourceScale Scale>
constexpr bool HasAddSubByteRow() {
    if constexpr (Dst::kColourWord || Src::kColourWord || Dst::kBytes != 4 || Src::kBytes != 4) {
        return false;
    } else {
        return Scale == SourceScale::NONE && Dst::kRed == Src::kRed;
    }
}

template <class Dst, class Src, bool Subtract, SourceScale Scale>
class AddSubPixel {
public:
    explicit AddSubPixel(uint8_t rate = 255) {
        if constexpr (Scale == SourceScale::RATE && Src::kColourWord) {
            m_level = Src::kIs565 ? (rate & 0xE0) >> 4 : rate >> 4;
        } else {
            m_weight = MulDiv255Table[rate];
        }
    }

    void operator()(uint8_t* d, const uint8_t* s) const { Combine(d, Scaled(s)); }

    // Unscaled 4-byte pixels of one byte order, four at a time: saturating byte arithmetic on
    // the colour bytes; the fourth byte opaque, or between X pixels added (subtracted) as it is.
    void Row(uint8_t* d, const uint8_t* s, int count) const
        requires(HasAddSubByteRow<Dst, Src, Scale>()) {
        const __m128i fourth = _mm_set1_epi32(static_cast<int>(0xFF000000u));
        const auto four = [&](uint8_t* dp, const uint8_t* sp) {
            __m128i* at = reinterpret_cast<__m128i*>(dp);
            const __m128i sv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(sp));
            const __m128i dv = _mm_loadu_si128(at);
            const __m128i colour = Subtract ? _mm_subs_epu8(dv, sv) : _mm_adds_epu8(dv, sv);
            if constexpr (Dst::kHasAlpha) {
                _mm_storeu_si128(at, _mm_or_si128(colour, fourth));
            } else {
                const __m128i wrapped = Subtract ? _mm_sub_epi8(dv, sv) : _mm_add_epi8(dv, sv);
                _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(fourth, colour),
                                                  _mm_and_si128(wrapped, fourth)));
            }
        };
        int i = 0;
        for (; i + 16 <= count; i += 16) {
            four(d + 4 * i, s + 4 * i);
            four(d + 4 * i + 16, s + 4 * i + 16);
            four(d + 4 * i + 32, s + 4 * i + 32);
            four(d + 4 * i + 48, s + 4 * i + 48);
        }
        for (; i + 4 <= count; i += 4) {
            four(d + 4 * i, s + 4 * i);
        }
        for (; i < count; ++i) {
            (*this)(d + 4 * i, s + 4 * i);
        }
    }

    void Pair(uint8_t* d, const uint8_t* s) const
        requires(Dst::kType == Src::kType && Dst::kBytes == 2 &&
                 (Scale == SourceScale::NONE || Scale == SourceScale::RATE)) {
        constexpr uint32_t kColour = Dst::kIs565 ? 0xFFFFFFFFu : 0x7FFF7FFFu;
        uint32_t source = Load32(s);
        if constexpr (Scale == SourceScale::RATE) {
            source = LevelWord<Src::kIs565>(source & 0xFFFF, m_level) |
                     static_cast<uint32_t>(LevelWord<Src::kIs565>(source >> 16, m_level)) << 16;
        }
        const uint32_t destination = Load32(d);
        const uint32_t dc = destination & kColour, sc = source & kColour;
        const uint32_t result =
            Subtract ? SubSaturate16x2<Dst::kIs565>(dc, sc) : AddSaturate16x2<Dst::kIs565>(dc, sc);
        Store32(d, result | (destination & ~kColour));
    }

private:
    // The scaled source: a colour word, or bytes 0-2 in bits 0-23 (with an unscaled X source's
    // X byte in bits 24-31).
    uint32_t Scaled(const uint8_t* s) const {
        if constexpr (Src::kColourWord) {
            const uint32_t word = Load16(s);
            if constexpr (Scale == SourceScale::NONE) {
                return word;
            } else if constexpr (Scale == SourceScale::RATE) {
                return LevelWord<Src::kIs565>(word, m_level);
            } else {
                const int alpha = Scale == SourceScale::OWN_ALPHA
                                      ? CellAlpha(s)
                                      : m_weight[16 * CellAlpha(s)] >> 4;
                return LevelWord<Src::kIs565>(word, Src::kIs565 ? alpha & 14 : alpha);
            }
        } else if constexpr (Scale == SourceScale::NONE) {
            return Src::Raw(s);
        } else {
            const uint8_t* w = Scale == SourceScale::RATE        ? m_weight
                               : Scale == SourceScale::OWN_ALPHA ? MulDiv255Table[s[3]]
                                                                 : MulDiv255Table[m_weight[s[3]]];
            return w[s[0]] | w[s[1]] << 8 | w[s[2]] << 16;
        }
    }

    static uint8_t Combine8(uint32_t d, uint32_t s) {
        return Subtract ? SubSaturate8(d, s) : AddSaturate8(d, s);
    }

    static void Combine(uint8_t* d, uint32_t s) {
        if constexpr (Dst::kColourWord) {
            const uint32_t word = Load16(d);
            const uint32_t result = Subtract ? SubSaturate16<Dst::kIs565>(word, s)
                                             : AddSaturate16<Dst::kIs565>(word, s);
            Store16(d, Dst::kType == RGB555 ? result | (word & 0x8000) : result);
        } else {
            constexpr bool kCrossed = Dst::kRed != Src::kRed;
            d[0] = Combine8(d[0], (s >> (kCrossed ? 16 : 0)) & 0xFF);
            d[1] = Combine8(d[1], (s >> 8) & 0xFF);
            d[2] = Combine8(d[2], (s >> (kCrossed ? 0 : 16)) & 0xFF);
            if constexpr (Dst::kHasAlpha) {
                d[3] = 255;
            } else if constexpr (Subtract && Dst::kType == XBGR8888 && Src::kType == ABGR8888) {
                d[3] = 0;
            } else if constexpr (Dst::kBytes == 4 && Src::kType == Dst::kType) {
                d[3] = static_cast<uint8_t>(Subtract ? d[3] - (s >> 24) : d[3] + (s >> 24));
            }
        }
    }

    int m_level = 0;
    const uint8_t* m_weight = nullptr;
};

// The add and subtract members the pixel tests reach by their usual names.
using PixelAdd_RGB565 = AddSubPixel<FormatARGB4565, FormatRGB565, false, SourceScale::NONE>;
using PixelAdd_RGB555 = AddSubPixel<FormatARGB4555, FormatRGB555, false, SourceScale::NONE>;
using PixelSub_RGB565 = AddSubPixel<FormatRGB565, FormatRGB565, true, SourceScale::NONE>;
using PixelAddRate_24a = AddSubPixel<FormatRGB888, FormatRGB888, false, SourceScale::RATE>;
using PixelAddRate_32a = AddSubPixel<FormatXRGB8888, FormatXRGB8888, false, SourceScale::RATE>;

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

// ==============================================================================================
// Nothing reaches the members below yet: they are kept for the polygon blits, which are built
// on them next.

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
