#pragma once

// Slow, obviously correct models of the blits, written straight from the pixel layouts and
// the per-operation rules, for comparing the blitters against. Nothing here uses the
// blitters' own formats, loops or lookup tables (the palette table excepted, which has tests
// of its own).

#include <algorithm>
#include <cstdint>
#include <optional>
#include <vector>

#include "draw/blit/BlendTables.h"
#include "draw/blit/ClipBlit.h"
#include "draw/blit/SurfaceType.h"
#include "tests/draw/blit/TestPixels.h"

namespace reference {

inline uint32_t Word(const uint8_t* p) {
    return p[0] | p[1] << 8;
}
inline void PutWord(uint8_t* p, uint32_t w) {
    p[0] = w & 0xFF;
    p[1] = (w >> 8) & 0xFF;
}

struct Colour {
    int r, g, b, a;
};

inline bool Is16(int type) {
    return type == RGB565 || type == RGB555;
}
inline bool IsCell(int type) {
    return type == ARGB4565 || type == ARGB4555;
}
inline bool Is565Word(int type) {
    return type == RGB565 || type == ARGB4565;
}
inline bool RedFirst(int type) {
    return type == BGR888 || type == XBGR8888 || type == ABGR8888;
}
inline bool HasAlpha(int type) {
    return type >= 10;
}

// Channels widened by a shift; alpha 255 for types without it, a cell alpha shifted by 4.
inline Colour Decode(int type, const uint8_t* p) {
    if (Is16(type) || IsCell(type)) {
        const uint32_t w = Word(p);
        Colour c{};
        if (Is565Word(type)) {
            c = {int((w >> 11) & 31) * 8, int((w >> 5) & 63) * 4, int(w & 31) * 8, 255};
        } else {
            c = {int((w >> 10) & 31) * 8, int((w >> 5) & 31) * 8, int(w & 31) * 8, 255};
        }
        if (IsCell(type)) {
            c.a = (p[2] << 4) & 0xFF;
        }
        return c;
    }
    Colour c{};
    if (RedFirst(type)) {
        c = {p[0], p[1], p[2], 255};
    } else {
        c = {p[2], p[1], p[0], 255};
    }
    if (HasAlpha(type)) {
        c.a = p[3];
    }
    return c;
}

inline void Encode(int type, uint8_t* p, Colour c) {
    if (Is16(type) || IsCell(type)) {
        const uint32_t w = Is565Word(type) ? (c.r / 8) << 11 | (c.g / 4) << 5 | c.b / 8
                                           : (c.r / 8) << 10 | (c.g / 8) << 5 | c.b / 8;
        PutWord(p, w);
        if (IsCell(type)) {
            p[2] = static_cast<uint8_t>(c.a / 16);
        }
        return;
    }
    const int first = RedFirst(type) ? c.r : c.b;
    const int last = RedFirst(type) ? c.b : c.r;
    p[0] = static_cast<uint8_t>(first);
    p[1] = static_cast<uint8_t>(c.g);
    p[2] = static_cast<uint8_t>(last);
    if (HasAlpha(type)) {
        p[3] = static_cast<uint8_t>(c.a);
    } else if (BytesPerPixelOf(type) == 4) {
        p[3] = 0;
    }
}

// A 0xAARRGGBB colour written in a type's layout.
inline void EncodeArgb(int type, uint8_t* p, uint32_t argb) {
    Encode(type, p,
           {int(argb >> 16 & 0xFF), int(argb >> 8 & 0xFF), int(argb & 0xFF), int(argb >> 24)});
}

// Operation 0 on one pixel.
inline void CopyPixel(int dstType, int srcType, uint8_t* d, const uint8_t* s) {
    if (dstType == srcType) {
        const int bytes = IsCell(dstType) ? 3 : BytesPerPixelOf(dstType);
        std::copy(s, s + bytes, d);
        return;
    }
    if (dstType == Palette8) {
        d[0] = Rgb555ToPaletteTable[Word(s) & 0x7FFF];
        return;
    }
    // A cell from its own 16-bit type keeps the word as it is.
    if ((dstType == ARGB4565 && srcType == RGB565) || (dstType == ARGB4555 && srcType == RGB555)) {
        d[0] = s[0];
        d[1] = s[1];
        d[2] = 15;
        return;
    }
    Encode(dstType, d, Decode(srcType, s));
}

// The bits of a source pixel that a colour-key copy compares with the key.
inline bool ShowsKey(int srcType, const uint8_t* s, uint32_t argb) {
    const int r = (argb >> 16) & 0xFF, g = (argb >> 8) & 0xFF, b = argb & 0xFF;
    switch (srcType) {
        case RGB565:
        case ARGB4565:
            return Word(s) == uint32_t((r >> 3) << 11 | (g >> 2) << 5 | b >> 3);
        case RGB555:
            return Word(s) == uint32_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        case ARGB4555:
            return Word(s) == uint32_t((r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
        case RGB888:
        case ARGB8888:
            return s[0] == b && s[1] == g && s[2] == r;
        case BGR888:
        case ABGR8888:
            return s[0] == r && s[1] == g && s[2] == b;
        case XRGB8888:
            return s[0] == b && s[1] == g && s[2] == r && s[3] == 0;
        case XBGR8888:
            return s[0] == r && s[1] == g && s[2] == b && s[3] == 0;
        default:
            return false;
    }
}

inline int MulDiv(int a, int x) {
    return a * x / 255;
}
inline int Level(int channel, int level) {
    return channel * level / 15;
}

inline uint32_t LevelWord(bool is565, uint32_t w, int level) {
    if (is565) {
        return Level((w >> 11) & 31, level) << 11 | Level((w >> 5) & 63, level) << 5 |
               Level(w & 31, level);
    }
    return Level((w >> 10) & 31, level) << 10 | Level((w >> 5) & 31, level) << 5 |
           Level(w & 31, level);
}

// Operation 10 on one pixel.
inline void AlphaPixel(int dstType, uint8_t* d, const uint8_t* s) {
    if (Is16(dstType)) {
        const bool is565 = dstType == RGB565;
        const int a = s[2] & 15;
        PutWord(d, (LevelWord(is565, Word(d), 15 - a) + LevelWord(is565, Word(s), a)) & 0xFFFF);
        return;
    }
    if (IsCell(dstType)) {
        const bool is565 = dstType == ARGB4565;
        const int sa = 16 * (s[2] & 15);
        const int k = MulDiv(16 * (d[2] & 15), 240 - sa);
        const int t = sa + k;
        d[2] = static_cast<uint8_t>(t >> 4);
        if (t != 0) {
            PutWord(d, (LevelWord(is565, Word(s), 15 * sa / t) +
                        LevelWord(is565, Word(d), 15 * k / t)) &
                           0xFFFF);
        }
        return;
    }
    if (HasAlpha(dstType)) {
        const int sa = s[3];
        const int k = MulDiv(d[3], 255 - sa);
        const int t = sa + k;
        if (t == 0) {
            return;
        }
        const int ws = 255 * sa / t, wd = 255 * k / t;
        for (int i = 0; i < 3; ++i) {
            d[i] = static_cast<uint8_t>(MulDiv(ws, s[i]) + MulDiv(wd, d[i]));
        }
        d[3] = 255;
        return;
    }
    if (d[0] == s[0] && d[1] == s[1] && d[2] == s[2]) {
        return;
    }
    const int a = s[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = static_cast<uint8_t>(MulDiv(a, s[i]) + d[i] * (255 - a) / 255);
    }
    if (BytesPerPixelOf(dstType) == 4) {
        d[3] = 0;
    }
}

// Channels by name of a byte pixel, and the pixel written back by name; byte 3 untouched.
inline Colour ByName(int type, const uint8_t* p) {
    return Decode(type, p);
}
inline void PutByName(int type, uint8_t* p, int r, int g, int b) {
    p[RedFirst(type) ? 0 : 2] = static_cast<uint8_t>(r);
    p[1] = static_cast<uint8_t>(g);
    p[RedFirst(type) ? 2 : 0] = static_cast<uint8_t>(b);
}

// The three channels of a 16-bit colour word and their maxima.
struct WordChannels {
    int c[3];
};
inline WordChannels SplitWord(bool is565, uint32_t w) {
    if (is565) {
        return {{int((w >> 11) & 31), int((w >> 5) & 63), int(w & 31)}};
    }
    return {{int((w >> 10) & 31), int((w >> 5) & 31), int(w & 31)}};
}
inline uint32_t JoinWord(bool is565, const WordChannels& w) {
    return is565 ? uint32_t(w.c[0] << 11 | w.c[1] << 5 | w.c[2])
                 : uint32_t(w.c[0] << 10 | w.c[1] << 5 | w.c[2]);
}
inline int WordMax(bool is565, int channel) {
    return is565 && channel == 1 ? 63 : 31;
}

inline bool IsSubtract(int op) {
    return op == 3 || op == 5 || op == 7 || op == 9;
}
inline bool IsRated(int op) {
    return op >= 6 && op <= 9;
}

// Operations 2 to 9 on one pixel (the key test is the caller's). Without a rate an alpha
// source onto a type without alpha is scaled by its alpha (a 565 cell at level alpha & 14, a
// 555 cell at alpha); with one, a source without alpha is scaled by the rate (565 at level
// (rate & 0xE0) >> 4, 555 at rate >> 4) and an alpha source by a' = rate * alpha / 255 (a cell
// alpha weighing 16a, its level a' >> 4, even for 565).
inline void AddSubPixel(int op, int dstType, int srcType, uint8_t* d, const uint8_t* s, int rate) {
    const bool subtract = IsSubtract(op), rated = IsRated(op);
    const auto combine = [&](int x, int y, int maximum) {
        return subtract ? std::max(x - y, 0) : std::min(x + y, maximum);
    };
    if (Is16(dstType) || IsCell(dstType)) {
        const bool is565 = Is565Word(dstType);
        uint32_t sw = Word(s);
        if (rated) {
            int level = is565 ? (rate & 0xE0) >> 4 : rate >> 4;
            if (IsCell(srcType)) {
                const int e = MulDiv(rate, 16 * (s[2] & 15));
                level = is565 ? (e >> 4) & 14 : e >> 4;
            }
            sw = LevelWord(is565, sw, level);
        } else if (IsCell(srcType) && Is16(dstType)) {
            sw = LevelWord(is565, sw, is565 ? s[2] & 14 : s[2] & 15);
        }
        const WordChannels a = SplitWord(is565, Word(d)), b = SplitWord(is565, sw);
        WordChannels result{};
        for (int i = 0; i < 3; ++i) {
            result.c[i] = combine(a.c[i], b.c[i], WordMax(is565, i));
        }
        const uint32_t spare = dstType == RGB555 ? Word(d) & 0x8000 : 0;
        PutWord(d, JoinWord(is565, result) | spare);
        return;
    }
    const Colour dc = ByName(dstType, d), sc = ByName(srcType, s);
    int weight = 255;
    if (rated) {
        weight = HasAlpha(srcType) ? MulDiv(rate, sc.a) : rate;
    } else if (HasAlpha(srcType) && !HasAlpha(dstType)) {
        weight = sc.a;
    }
    PutByName(dstType, d, combine(dc.r, MulDiv(weight, sc.r), 255),
              combine(dc.g, MulDiv(weight, sc.g), 255), combine(dc.b, MulDiv(weight, sc.b), 255));
    if (HasAlpha(dstType)) {
        d[3] = 255;
    } else if (subtract && dstType == XBGR8888 && srcType == ABGR8888) {
        d[3] = 0;
    } else if (BytesPerPixelOf(dstType) == 4 && srcType == dstType && !rated) {
        d[3] = static_cast<uint8_t>(subtract ? d[3] - s[3] : d[3] + s[3]);
    }
}

// A 16-bit colour word widened to bytes by a shift, and a byte triple narrowed back by
// dropping the low bits (each byte taken modulo 256 first).
inline Colour Widen(bool is565, uint32_t w) {
    const WordChannels c = SplitWord(is565, w);
    return {c.c[0] << 3, c.c[1] << (is565 ? 2 : 3), c.c[2] << 3, 255};
}
inline uint32_t Narrow(bool is565, int r, int g, int b) {
    return JoinWord(is565, {{(r & 255) >> 3, (g & 255) >> (is565 ? 2 : 3), (b & 255) >> 3}});
}
inline int Inverse(int w, int x) {
    return x * (255 - w) / 255;
}

// Operations 14 and 15 on one pixel (the key test is the caller's). The MMX form of XRGB8888
// onto itself weighs by r / 256 and (255 - r) / 256 and skips nothing.
inline void BlendRatePixel(int dstType, int srcType, uint8_t* d, const uint8_t* s, int rate,
                           bool mmx) {
    if (mmx) {
        for (int i = 0; i < 3; ++i) {
            d[i] = static_cast<uint8_t>(s[i] * rate / 256 + d[i] * (255 - rate) / 256);
        }
        d[3] = 0;
        return;
    }
    if (Is16(dstType)) {
        const bool is565 = dstType == RGB565;
        int level = rate >> 4;
        if (IsCell(srcType)) {
            level = MulDiv(rate, 16 * (s[2] & 15)) >> 4;
        } else if (Word(d) == Word(s)) {
            return;
        }
        PutWord(
            d, (LevelWord(is565, Word(d), 15 - level) + LevelWord(is565, Word(s), level)) & 0xFFFF);
        return;
    }
    if (IsCell(dstType)) {
        const bool is565 = dstType == ARGB4565;
        const int w = IsCell(srcType) ? MulDiv(16 * (s[2] & 15), rate) : rate;
        const Colour dc = Widen(is565, Word(d)), sc = Widen(is565, Word(s));
        PutWord(d, Narrow(is565, MulDiv(w, sc.r) + Inverse(w, dc.r),
                          MulDiv(w, sc.g) + Inverse(w, dc.g), MulDiv(w, sc.b) + Inverse(w, dc.b)));
        return;
    }
    const Colour dc = ByName(dstType, d), sc = ByName(srcType, s);
    if (dc.r == sc.r && dc.g == sc.g && dc.b == sc.b) {
        return;
    }
    const int w = HasAlpha(srcType) ? MulDiv(sc.a, rate) : rate;
    PutByName(dstType, d, MulDiv(w, sc.r) + Inverse(w, dc.r), MulDiv(w, sc.g) + Inverse(w, dc.g),
              MulDiv(w, sc.b) + Inverse(w, dc.b));
    if (HasAlpha(dstType)) {
        d[3] = 255;
    } else if (BytesPerPixelOf(dstType) == 4) {
        d[3] = 0;
    }
}

// Operations 16 and 17 on one pixel: source * w1 + destination * w2, unclamped, each side's
// rate scaled by its own alpha; a 16-bit colour destination adds two level-table words.
inline void BlendTwoRatesPixel(int dstType, int srcType, uint8_t* d, const uint8_t* s, int rate1,
                               int rate2) {
    if (Is16(dstType)) {
        const bool is565 = dstType == RGB565;
        int l1 = rate1 >> 4, l2 = rate2 >> 4;
        if (IsCell(srcType)) {
            l1 = MulDiv(rate1, 16 * (s[2] & 15)) >> 4;
            l2 = MulDiv(rate2, 240) >> 4;
        }
        PutWord(d, (LevelWord(is565, Word(s), l1) + LevelWord(is565, Word(d), l2)) & 0xFFFF);
        return;
    }
    if (IsCell(dstType)) {
        const bool is565 = dstType == ARGB4565;
        const int ws = IsCell(srcType) ? MulDiv(16 * (s[2] & 15), rate1) : rate1;
        const int wd = MulDiv(16 * (d[2] & 15), rate2);
        const Colour dc = Widen(is565, Word(d)), sc = Widen(is565, Word(s));
        PutWord(d,
                Narrow(is565, MulDiv(ws, sc.r) + MulDiv(wd, dc.r),
                       MulDiv(ws, sc.g) + MulDiv(wd, dc.g), MulDiv(ws, sc.b) + MulDiv(wd, dc.b)));
        return;
    }
    const Colour dc = ByName(dstType, d), sc = ByName(srcType, s);
    const int ws = HasAlpha(srcType) ? MulDiv(sc.a, rate1) : rate1;
    const int wd = HasAlpha(dstType) ? MulDiv(dc.a, rate2) : rate2;
    PutByName(dstType, d, (MulDiv(ws, sc.r) + MulDiv(wd, dc.r)) & 255,
              (MulDiv(ws, sc.g) + MulDiv(wd, dc.g)) & 255,
              (MulDiv(ws, sc.b) + MulDiv(wd, dc.b)) & 255);
    if (HasAlpha(dstType)) {
        d[3] = 255;
    } else if (BytesPerPixelOf(dstType) == 4) {
        d[3] = 0;
    }
}

// Where one destination pixel reads from: the source pixel a blit maps onto destination pixel
// (x, y), or nothing. Stretched columns follow the closed form of the stepping:
// column i reads left + i * q + max(0, ceil((i + 1) * r / dw) - 1), q and r the quotient and
// remainder of sw by dw; rows likewise.
struct Mapping {
    bool drawn = false;
    int64_t sourceX = 0;
    int64_t sourceY = 0;
};

inline int64_t StretchIndex(int64_t i, int64_t sourceSize, int64_t destinationSize) {
    const int64_t q = sourceSize / destinationSize, r = sourceSize % destinationSize;
    const int64_t ceiling = ((i + 1) * r + destinationSize - 1) / destinationSize;
    return i * q + std::max<int64_t>(0, ceiling - 1);
}

// The source pixel a stretch reads for destination column x: x0 is where the unclipped
// destination starts, clipLeft the first drawn column, sl and sw the source rectangle's left
// and width, dw the destination width. The plain walk steps before it reads (closed form
// above). The sample-first walk reads first and steps after: its first drawn column reads the
// column that the clip moved the source's left edge to, B the clip's error, and each later one
// the whole step on, plus one when the error, grown by the remainder, reaches 0.
inline int64_t StretchSource(int64_t x, int64_t x0, int64_t clipLeft, int64_t sl, int64_t sw,
                             int64_t dw, bool sampleFirst) {
    if (!sampleFirst) {
        return sl + StretchIndex(x - x0, sw, dw);
    }
    const int64_t clipped = std::max<int64_t>(0, clipLeft - x0);
    int64_t error = -dw, at = sl;
    if (clipped > 0) {
        // At exactly 0 the clipped pixels have used up a whole source step too.
        error += clipped * sw;
        if (error >= 0) {
            const int64_t k = error / dw + 1;
            at += k;
            error -= k * dw;
        }
    }
    error -= 1;
    for (int64_t column = x0 + clipped; column < x; ++column) {
        at += sw / dw;
        error += sw % dw;
        if (error >= 0) {
            ++at;
            error -= dw;
        }
    }
    return at;
}

inline Mapping MapPixel(int destinationWidth, int destinationHeight, int sourceWidth,
                        int sourceHeight, const BlitPosition& position, int64_t x, int64_t y,
                        bool sampleFirst = false) {
    Mapping m;
    int64_t sl = 0, st = 0, sr = sourceWidth, sb = sourceHeight;
    if (position.sourceRect != nullptr) {
        sl = std::max<int64_t>(position.sourceRect->left, 0);
        st = std::max<int64_t>(position.sourceRect->top, 0);
        sr = std::min<int64_t>(position.sourceRect->right, sourceWidth);
        sb = std::min<int64_t>(position.sourceRect->bottom, sourceHeight);
    }
    if (sl >= sr || st >= sb) {
        return m;
    }
    const int64_t sw = sr - sl, sh = sb - st;
    const int64_t dw = position.size ? position.size[0] : sw;
    const int64_t dh = position.size ? position.size[1] : sh;
    if (dw <= 0 || dh <= 0) {
        return m;
    }
    int64_t x0 = position.point ? position.point[0] : 0;
    int64_t y0 = position.point ? position.point[1] : 0;
    const int anchor = position.anchor >= 0 && position.anchor <= 8 ? position.anchor : 0;
    const int column = anchor % 3, row = anchor / 3;
    x0 -= column == 1 ? dw / 2 : column == 2 ? dw : 0;
    y0 -= row == 1 ? dh / 2 : row == 2 ? dh : 0;
    int64_t cl = 0, ct = 0, cr = destinationWidth, cb = destinationHeight;
    if (position.clipRect != nullptr) {
        cl = std::max<int64_t>(position.clipRect->left, 0);
        ct = std::max<int64_t>(position.clipRect->top, 0);
        cr = std::min<int64_t>(position.clipRect->right, destinationWidth);
        cb = std::min<int64_t>(position.clipRect->bottom, destinationHeight);
    }
    if (x < cl || x >= cr || y < ct || y >= cb || x < x0 || y < y0 || x >= x0 + dw ||
        y >= y0 + dh) {
        return m;
    }
    m.drawn = true;
    if (dw == sw && dh == sh) {
        m.sourceX = sl + (x - x0);
        m.sourceY = st + (y - y0);
    } else {
        m.sourceX = StretchSource(x, x0, cl, sl, sw, dw, sampleFirst);
        m.sourceY = StretchSource(y, y0, ct, st, sh, dh, sampleFirst);
    }
    return m;
}

// One blit as the models see it: the operation, the low bytes of the caller's rates, the
// source's 0xAARRGGBB colour key, and whether the blend at a rate between XRGB8888 surfaces
// takes its MMX form (other weights, no equal-colour skip, the sample-first stretch walk).
struct Operation {
    int op = 0;
    int rate = 0;
    int rate2 = 0;
    uint32_t key = 0;
    bool mmx = false;
};

inline bool IsKeyed(int op) {
    return op == 1 || op == 4 || op == 5 || op == 8 || op == 9 || op == 15 || op == 17;
}

// The model of one destination pixel under an operation.
inline void ExpectedPixel(const Operation& o, int dstType, int srcType, uint8_t* d,
                          const uint8_t* s) {
    if (IsKeyed(o.op) && ShowsKey(srcType, s, o.key)) {
        return;
    }
    if (o.op == 0 || o.op == 1) {
        CopyPixel(dstType, srcType, d, s);
    } else if (o.op >= 2 && o.op <= 9) {
        AddSubPixel(o.op, dstType, srcType, d, s, o.rate);
    } else if (o.op == 10) {
        AlphaPixel(dstType, d, s);
    } else if (o.op == 14 || o.op == 15) {
        BlendRatePixel(dstType, srcType, d, s, o.rate, o.mmx);
    } else if (o.op == 16 || o.op == 17) {
        BlendTwoRatesPixel(dstType, srcType, d, s, o.rate, o.rate2);
    }
}

// The bytes of the whole destination buffer (guards and padding included) after the blit.
inline std::vector<uint8_t> ExpectedBlit(const Operation& o, TestPixels& destination,
                                         TestPixels& source, const BlitPosition& position) {
    std::vector<uint8_t> expected = destination.Bytes();
    for (int y = 0; y < destination.Height(); ++y) {
        for (int x = 0; x < destination.Width(); ++x) {
            const Mapping m = MapPixel(destination.Width(), destination.Height(), source.Width(),
                                       source.Height(), position, x, y, o.mmx);
            if (!m.drawn) {
                continue;
            }
            uint8_t* d = expected.data() + (destination.Pixel(x, y) - destination.Bytes().data());
            ExpectedPixel(o, destination.Type(), source.Type(), d,
                          source.Pixel(static_cast<int>(m.sourceX), static_cast<int>(m.sourceY)));
        }
    }
    return expected;
}

}  // namespace reference
