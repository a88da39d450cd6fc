// LZSS decoding and packing speed, against zlib doing the same work on the same data.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "data/LZSSCodec.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Picture-like data: 32-bit pixels in flat runs, gradients and a little noise (seed 42).
Bytes PictureData(std::size_t size) {
    // The fixed seed gives every run the same picture, so packed_percent and the timings can be
    // compared from one run to the next.
    std::mt19937 random(42);
    Bytes out;
    out.reserve(size);
    // Each pass adds one run of 4 to 63 pixels (4 + random() % 60) of one kind: 0 is flat, 1 is a
    // gradient and 2 is noisy.
    while (out.size() < size) {
        const std::uint32_t base = random();
        const unsigned run = 4 + random() % 60;
        const unsigned kind = random() % 3;
        for (unsigned i = 0; i < run; ++i) {
            std::uint32_t pixel = base;
            if (kind == 1) {
                // Each step adds 1 to each of the three low bytes, so the fourth pixel of a run (i
                // = 3) is base + 0x030303.
                pixel += i * 0x010101;
            } else if (kind == 2 && random() % 4 == 0) {
                // About one pixel in four of a noisy run gets bits flipped in the low nibble of
                // its three low bytes.
                pixel ^= random() & 0x0F0F0F;
            }
            // The pixel is stored low byte first.
            for (int b = 0; b < 4; ++b) {
                out.push_back(static_cast<std::uint8_t>(pixel >> (8 * b)));
            }
        }
    }
    // The last run can overshoot the requested size, so the picture is cut back to exactly size
    // bytes.
    out.resize(size);
    return out;
}

struct Fixture {
    // 8 << 20 is 8 MiB. plain is declared first, so it is built before the constructor body packs
    // it.
    Bytes plain = PictureData(8 << 20);
    Bytes lzss;
    Bytes deflated;
    Fixture() {
        CLZSSCodec codec;
        std::uint8_t* packed = nullptr;
        std::uint32_t length = 0;
        // The stream comes back in packed, which is copied into lzss and then freed here with
        // delete[].
        codec.Encode(plain.data(), packed, static_cast<std::uint32_t>(plain.size()), length, true);
        lzss.assign(packed, packed + length);
        delete[] packed;
        // compressBound gives the largest stream deflate can make. compress2 at level 6 writes the
        // real length back into bound, and the second resize trims to it.
        uLongf bound = compressBound(plain.size());
        deflated.resize(bound);
        compress2(deflated.data(), &bound, plain.data(), plain.size(), 6);
        deflated.resize(bound);
    }
};

// The picture and both packed streams are built once, on first use, outside any timing, and both
// benchmarks share them.
const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

// Sums the time of the work it is given.
class Stopwatch {
public:
    // Seconds this call took.
    template <class Work>
    double Time(const Work& work) {
        const auto start = std::chrono::steady_clock::now();
        work();
        // Keeps the work's memory writes from being moved past the second clock reading.
        benchmark::ClobberMemory();
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        m_total += spent.count();
        return spent.count();
    }
    double Total() const { return m_total; }

private:
    double m_total = 0;
};

// LZSS decoding of the picture, with zlib inflating the same picture right after it in every
// iteration: the iteration time is LZSS's, and speed_vs_zlib is zlib's time over LZSS's.
void LzssDecode(benchmark::State& state) {
    const Fixture& f = Data();
    Bytes lzssOut(f.plain.size());
    Bytes zlibOut(f.plain.size());
    CLZSSCodec codec;
    int lzssResult = CLZSSCodec::DECODE_OK;
    int zlibResult = Z_OK;
    uLongf zlibLength = 0;
    Stopwatch lzss;
    Stopwatch zlib;
    for (auto _ : state) {
        // Only the LZSS time becomes the iteration's manual time. The zlib time only adds up in
        // its own stopwatch.
        state.SetIterationTime(lzss.Time([&] {
            std::uint8_t* target = lzssOut.data();
            lzssResult = codec.Decode(f.lzss.data(), static_cast<std::uint32_t>(f.lzss.size()),
                                      target, static_cast<std::uint32_t>(lzssOut.size()), false);
        }));
        zlib.Time([&] {
            // uncompress takes the capacity in zlibLength and writes the decoded length back into
            // it, so it is reset before every call.
            zlibLength = zlibOut.size();
            zlibResult =
                uncompress(zlibOut.data(), &zlibLength, f.deflated.data(), f.deflated.size());
        });
    }
    // Only the last iteration's output is checked, after the timed loop.
    if (lzssResult != CLZSSCodec::DECODE_OK || lzssOut != f.plain) {
        state.SkipWithError("LZSS did not give the picture back");
        return;
    }
    if (zlibResult != Z_OK || zlibLength != f.plain.size() || zlibOut != f.plain) {
        state.SkipWithError("zlib did not give the picture back");
        return;
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.plain.size()));
    // Above 1 means LZSS is faster. For example, 40 ms of zlib over 10 ms of LZSS gives 4.
    state.counters["speed_vs_zlib"] = zlib.Total() / lzss.Total();
    // For example, a 2 MiB stream from the 8 MiB picture gives 25.
    state.counters["packed_percent"] =
        100.0 * static_cast<double>(f.lzss.size()) / static_cast<double>(f.plain.size());
}
BENCHMARK(LzssDecode)->UseManualTime()->Unit(benchmark::kMillisecond);

// LZSS packing of the picture's first MiB, with zlib deflating the same bytes (level 6) after
// it in every iteration; the packed stream must decode to the bytes it was made from.
void LzssEncode(benchmark::State& state) {
    const Fixture& f = Data();
    // 1 << 20 is the picture's first MiB.
    const std::uint32_t size = 1 << 20;
    CLZSSCodec codec;
    std::uint8_t* packed = nullptr;
    std::uint32_t packedLength = 0;
    int lzssResult = CLZSSCodec::ENCODE_OK;
    Bytes deflated(compressBound(size));
    uLongf deflatedLength = 0;
    int zlibResult = Z_OK;
    Stopwatch lzss;
    Stopwatch zlib;
    for (auto _ : state) {
        // Frees the previous iteration's stream before Encode makes a new one. The last stream
        // stays alive for the round trip below.
        delete[] packed;
        packed = nullptr;
        state.SetIterationTime(lzss.Time(
            [&] { lzssResult = codec.Encode(f.plain.data(), packed, size, packedLength, true); }));
        zlib.Time([&] {
            deflatedLength = deflated.size();
            // deflatedLength goes in as the capacity and comes back as the stream's length.
            zlibResult = compress2(deflated.data(), &deflatedLength, f.plain.data(), size, 6);
        });
    }
    // One buffer serves both checks: the zlib check overwrites what LZSS decoded into it.
    Bytes unpacked(size);
    std::uint8_t* target = unpacked.data();
    const bool lzssRoundTrip =
        lzssResult == CLZSSCodec::ENCODE_OK &&
        codec.Decode(packed, packedLength, target, size, false) == CLZSSCodec::DECODE_OK &&
        std::equal(unpacked.begin(), unpacked.end(), f.plain.begin());
    delete[] packed;
    uLongf inflatedLength = size;
    const bool zlibRoundTrip =
        zlibResult == Z_OK &&
        uncompress(unpacked.data(), &inflatedLength, deflated.data(), deflatedLength) == Z_OK &&
        inflatedLength == size && std::equal(unpacked.begin(), unpacked.end(), f.plain.begin());
    if (!lzssRoundTrip || !zlibRoundTrip) {
        // Names zlib only when LZSS's round trip passed. If both fail, the message names LZSS.
        state.SkipWithError(lzssRoundTrip ? "zlib's stream does not decode to the picture"
                                          : "LZSS's stream does not decode to the picture");
        return;
    }
    // Counts the 1 MiB of input per iteration, not the packed output.
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
    state.counters["speed_vs_zlib"] = zlib.Total() / lzss.Total();
}
BENCHMARK(LzssEncode)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
