#pragma once

#include <cstdint>

#include "draw/blit/BlitLoop.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ColorKeyBlit.h"
#include "draw/blit/PixelFormat.h"
#include "draw/blit/PixelFunctors.h"

// Operations 14 to 17: source and destination weighed against each other at one rate
// (source * rate + destination * (255 - rate), an alpha source's rate scaled by its alpha) or
// at two rates (source * rate1 + destination * rate2, each side's rate scaled by its own
// alpha), plain or skipping the source's key colour. The two-rate sums are not clamped: they
// wrap modulo 256 per byte, and modulo 65536 on a whole 16-bit word, carries crossing into
// the next channel up, as callers of these operations get them.

// Onto a 16-bit colour type, at a level of the level tables. From the same type (level
// rate >> 4) a destination equal to the source is left alone; from a cell the level is
// T1[rate][16 * alpha] >> 4 and every pixel is written.
template <class Dst, class Src>
class BlendRateLevelPixel {
public:
    explicit BlendRateLevelPixel(uint8_t rate) : m_rate(rate) {}

    void operator()(uint8_t* d, const uint8_t* s) const {
        const uint32_t destination = Load16(d), source = Load16(s);
        if constexpr (Src::kHasAlpha) {
            const int level = MulDiv255Table[m_rate][16 * CellAlpha(s)] >> 4;
            Store16(d, LevelWord<Dst::kIs565>(destination, 15 - level) +
                           LevelWord<Dst::kIs565>(source, level));
        } else if (destination != source) {
            const int level = m_rate >> 4;
            Store16(d, LevelWord<Dst::kIs565>(destination, 15 - level) +
                           LevelWord<Dst::kIs565>(source, level));
        }
    }

private:
    uint8_t m_rate;
};

// Two rates onto a 16-bit colour type: L[l1][source] + L[l2][destination] as one word. From the
// same type l1 = rate1 >> 4 and l2 = rate2 >> 4; from a cell l1 = T1[rate1][16 * alpha] >> 4
// and the destination counts as an opaque cell, l2 = T1[rate2][240] >> 4.
template <class Dst, class Src>
class BlendTwoRatesLevelPixel {
public:
    BlendTwoRatesLevelPixel(uint8_t rate1, uint8_t rate2)
        : m_rate1(rate1),
          m_destinationLevel(Src::kHasAlpha ? MulDiv255Table[rate2][240] >> 4 : rate2 >> 4) {}

    void operator()(uint8_t* d, const uint8_t* s) const {
        const int sourceLevel =
            Src::kHasAlpha ? MulDiv255Table[m_rate1][16 * CellAlpha(s)] >> 4 : m_rate1 >> 4;
        Store16(d, LevelWord<Dst::kIs565>(Load16(s), sourceLevel) +
                       LevelWord<Dst::kIs565>(Load16(d), m_destinationLevel));
    }

private:
    uint8_t m_rate1;
    int m_destinationLevel;
};

// A three-argument pixel member with its rate, or its two rates, bound.
template <class Step>
struct WithRate {
    Step step;
    uint8_t rate;
    void operator()(uint8_t* d, const uint8_t* s) const { step(d, s, rate); }
};
template <class Step>
struct WithRates {
    Step step;
    uint8_t rate1;
    uint8_t rate2;
    void operator()(uint8_t* d, const uint8_t* s) const { step(d, s, rate1, rate2); }
};

// What a byte destination's fourth byte becomes.
template <class Dst>
inline constexpr FourthByte kBlendFourth = Dst::kHasAlpha     ? FourthByte::OPAQUE
                                           : Dst::kBytes == 4 ? FourthByte::ZERO
                                                              : FourthByte::KEEP;

// The step of a pair at one rate. Channels pair by colour; byte formats skip a destination of
// the source's colour (its fourth byte too), cells are always written and keep their alpha.
template <class Dst, class Src>
auto BlendRateStep(uint8_t rate) {
    if constexpr (Dst::kColourWord && !Dst::kHasAlpha) {
        return BlendRateLevelPixel<Dst, Src>(rate);
    } else if constexpr (Dst::kColourWord) {
        using Step = PixelBlendRateWord<Dst::kIs565,
                                        Src::kHasAlpha ? SourceWeight::CELL : SourceWeight::RATE>;
        return WithRate<Step>{{}, rate};
    } else {
        using Step = PixelBlendRateBytes<Dst::kRed != Src::kRed,
                                         Src::kHasAlpha ? SourceWeight::ALPHA8 : SourceWeight::RATE,
                                         kBlendFourth<Dst>>;
        return WithRate<Step>{{}, rate};
    }
}

template <class Dst, class Src>
auto BlendTwoRatesStep(uint8_t rate1, uint8_t rate2) {
    if constexpr (Dst::kColourWord && !Dst::kHasAlpha) {
        return BlendTwoRatesLevelPixel<Dst, Src>(rate1, rate2);
    } else if constexpr (Dst::kColourWord) {
        using Step = PixelBlendTwoRatesWord<Dst::kIs565, Src::kHasAlpha ? SourceWeight::CELL
                                                                        : SourceWeight::RATE>;
        return WithRates<Step>{{}, rate1, rate2};
    } else {
        using Step = PixelBlendTwoRatesBytes<
            Dst::kRed != Src::kRed, Src::kHasAlpha ? SourceWeight::ALPHA8 : SourceWeight::RATE,
            Dst::kHasAlpha ? DestinationWeight::ALPHA8 : DestinationWeight::RATE,
            kBlendFourth<Dst>>;
        return WithRates<Step>{{}, rate1, rate2};
    }
}

template <class Dst, class Src>
int BltBlendRate(const SurfaceView& source, const SurfaceView& destination, RateParam record,
                 BlitPosition* position) {
    return BlitLoop<Dst, Src>(source, destination, position, BlendRateStep<Dst, Src>(record.rate));
}

template <class Dst, class Src>
int BltBlendRateColorKey(const SurfaceView& source, const SurfaceView& destination,
                         KeyRateParam record, BlitPosition* position) {
    using Step = decltype(BlendRateStep<Dst, Src>(0));
    return BlitLoop<Dst, Src>(
        source, destination, position,
        KeyPixel<Src, Step>{record.key, BlendRateStep<Dst, Src>(record.rate)});
}

template <class Dst, class Src>
int BltBlendTwoRates(const SurfaceView& source, const SurfaceView& destination,
                     TwoRatesParam record, BlitPosition* position) {
    return BlitLoop<Dst, Src>(source, destination, position,
                              BlendTwoRatesStep<Dst, Src>(record.rate1, record.rate2));
}

template <class Dst, class Src>
int BltBlendTwoRatesColorKey(const SurfaceView& source, const SurfaceView& destination,
                             KeyTwoRatesParam record, BlitPosition* position) {
    using Step = decltype(BlendTwoRatesStep<Dst, Src>(0, 0));
    return BlitLoop<Dst, Src>(
        source, destination, position,
        KeyPixel<Src, Step>{record.key, BlendTwoRatesStep<Dst, Src>(record.rate1, record.rate2)});
}

// The MMX form of the blend at a rate between XRGB8888 surfaces: the weights are r / 256 and
// (255 - r) / 256, each product truncated on its own, so every colour byte becomes
// s * r / 256 + d * (255 - r) / 256 (never above 254) and the X byte 0; no pixel is skipped.
// A stretch reads each source pixel before it steps (see SamplesFirst). It gives other pixels
// than the plain form; both are kept, and the processor chooses (the dispatch asks whether it
// has MMX, which every x86-64 processor has, so this is the form that runs).
struct PixelBlendRateMmx {
    static constexpr bool kSamplesFirst = true;
    uint8_t rate;
    void operator()(uint8_t* d, const uint8_t* s) const {
        const uint32_t source = rate, destination = 255u - rate;
        for (int i = 0; i < 3; ++i) {
            d[i] = static_cast<uint8_t>(((s[i] * source) >> 8) + ((d[i] * destination) >> 8));
        }
        d[3] = 0;
    }
    void Row(uint8_t* d, const uint8_t* s, int count) const;
};

template <class Dst, class Src>
int BltBlendRateMmx(const SurfaceView& source, const SurfaceView& destination, RateParam record,
                    BlitPosition* position) {
    return BlitLoop<Dst, Src>(source, destination, position, PixelBlendRateMmx{record.rate});
}
