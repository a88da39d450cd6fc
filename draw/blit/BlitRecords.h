#pragma once

#include <cstdint>

struct BlitPosition;
struct SurfaceView;

// The caller's parameter block of an effect blit; only the low byte of each field counts.
struct EffectRates {
    int32_t rate;   // operations 6 to 9, 14, 15 and the first rate of 16 and 17
    int32_t rate2;  // the second rate of 16 and 17
};

// The operation of an effect blit.
enum class BlitEffect : int32_t {
    Copy = 0,
    ColorKey = 1,
    Add = 2,
    Sub = 3,
    AddColorKey = 4,
    SubColorKey = 5,
    AddRate = 6,
    SubRate = 7,
    AddRateColorKey = 8,
    SubRateColorKey = 9,
    AlphaBlend = 10,
    BlendRate = 14,
    BlendRateColorKey = 15,
    BlendTwoRates = 16,
    BlendTwoRatesColorKey = 17,
};

inline constexpr int kBlitEffectCount = 18;

// The records the routines receive, by value. A key is one pixel of the source type as the
// little-endian value of its bytes (3-byte pixels in the low three bytes).
struct NoParam {};
struct RateParam {
    uint8_t rate;
};
struct TwoRatesParam {
    uint8_t rate1;
    uint8_t rate2;
};
struct KeyParam {
    uint32_t key;
};
struct RateKeyParam {
    uint8_t rate;
    uint32_t key;
};
struct KeyRateParam {
    uint32_t key;
    uint8_t rate;
};
struct KeyTwoRatesParam {
    uint32_t key;
    uint8_t rate1;
    uint8_t rate2;
};

// Fills a KeyTwoRatesParam whose key is a 3-byte pixel: the low three bytes of key.
void MakeKeyTwoRatesParam(KeyTwoRatesParam* out, uint32_t key, int32_t rate1, int32_t rate2);

// Everything the dispatch may hand a routine; each forwarding function builds its own record.
struct BlitArguments {
    uint32_t key = 0;
    uint8_t rate = 0;
    uint8_t rate2 = 0;
};

// A forwarding function: calls one routine with the record of its operation and returns the
// routine's result (0 drawn, 1 nothing left after clipping).
using BlitRoutine = int (*)(const SurfaceView& source, const SurfaceView& destination,
                            const BlitArguments& arguments, BlitPosition* position);

template <class Record>
constexpr Record MakeRecord(const BlitArguments& a) {
    if constexpr (requires {
                      Record{}.key;
                      Record{}.rate1;
                  }) {
        return Record{a.key, a.rate, a.rate2};
    } else if constexpr (requires { Record{}.rate1; }) {
        return Record{a.rate, a.rate2};
    } else if constexpr (requires {
                             Record{}.key;
                             Record{}.rate;
                         }) {
        Record r{};
        r.key = a.key;
        r.rate = a.rate;
        return r;
    } else if constexpr (requires { Record{}.key; }) {
        return Record{a.key};
    } else if constexpr (requires { Record{}.rate; }) {
        return Record{a.rate};
    } else {
        return Record{};
    }
}
