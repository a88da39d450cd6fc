// LZSS decoding speed, against zlib's inflate of the same data as the peer.
#include <benchmark/benchmark.h>
#include <zlib.h>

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
    std::mt19937 random(42);
    Bytes out;
    out.reserve(size);
    while (out.size() < size) {
        const std::uint32_t base = random();
        const unsigned run = 4 + random() % 60;
        const unsigned kind = random() % 3;
        for (unsigned i = 0; i < run; ++i) {
            std::uint32_t pixel = base;
            if (kind == 1) {
                pixel += i * 0x010101;
            } else if (kind == 2 && random() % 4 == 0) {
                pixel ^= random() & 0x0F0F0F;
            }
            for (int b = 0; b < 4; ++b) {
                out.push_back(static_cast<std::uint8_t>(pixel >> (8 * b)));
            }
        }
    }
    out.resize(size);
    return out;
}

struct Fixture {
    Bytes plain = PictureData(8 << 20);
    Bytes lzss;
    Bytes deflated;
    Fixture() {
        CLZSSCodec codec;
        std::uint8_t* packed = nullptr;
        std::uint32_t length = 0;
        codec.Encode(plain.data(), packed, static_cast<std::uint32_t>(plain.size()), length, true);
        lzss.assign(packed, packed + length);
        delete[] packed;
        uLongf bound = compressBound(plain.size());
        deflated.resize(bound);
        compress2(deflated.data(), &bound, plain.data(), plain.size(), 6);
        deflated.resize(bound);
    }
};

const Fixture& Data() {
    static const Fixture fixture;
    return fixture;
}

double ZlibBytesPerSecond() {
    static const double speed = [] {
        const Fixture& f = Data();
        Bytes out(f.plain.size());
        const auto start = std::chrono::steady_clock::now();
        const int rounds = 5;
        for (int i = 0; i < rounds; ++i) {
            uLongf length = out.size();
            uncompress(out.data(), &length, f.deflated.data(), f.deflated.size());
        }
        const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
        return rounds * static_cast<double>(f.plain.size()) / spent.count();
    }();
    return speed;
}

void LzssDecode(benchmark::State& state) {
    const Fixture& f = Data();
    Bytes out(f.plain.size());
    CLZSSCodec codec;
    const auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        std::uint8_t* target = out.data();
        codec.Decode(f.lzss.data(), static_cast<std::uint32_t>(f.lzss.size()), target,
                     static_cast<std::uint32_t>(out.size()), false);
        benchmark::DoNotOptimize(out.data());
    }
    const std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    const double bytes =
        static_cast<double>(state.iterations()) * static_cast<double>(f.plain.size());
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
    state.counters["speed_vs_zlib"] = bytes / spent.count() / ZlibBytesPerSecond();
    state.counters["packed_percent"] =
        100.0 * static_cast<double>(f.lzss.size()) / static_cast<double>(f.plain.size());
}
BENCHMARK(LzssDecode)->Unit(benchmark::kMillisecond);

void ZlibInflatePeer(benchmark::State& state) {
    const Fixture& f = Data();
    Bytes out(f.plain.size());
    for (auto _ : state) {
        uLongf length = out.size();
        uncompress(out.data(), &length, f.deflated.data(), f.deflated.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(f.plain.size()));
}
BENCHMARK(ZlibInflatePeer)->Unit(benchmark::kMillisecond);

void LzssEncode(benchmark::State& state) {
    const Fixture& f = Data();
    CLZSSCodec codec;
    const std::uint32_t size = 1 << 20;
    for (auto _ : state) {
        std::uint8_t* none = nullptr;
        std::uint32_t length = 0;
        codec.Encode(f.plain.data(), none, size, length, false);
        benchmark::DoNotOptimize(length);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(size));
}
BENCHMARK(LzssEncode)->Unit(benchmark::kMillisecond);

}  // namespace
