// The add, subtract and blend routines of the pair table (operations 2 to 10 and 14 to 17) on
// 1024 x 768 frames. Two against pixman in the same iteration ("ratio" = pixman time / blit
// time): saturating add between ARGB8888 frames against pixman's ADD, and the blend at a rate
// between XRGB8888 frames against pixman's OVER through a solid 8-bit mask of the same rate.
// Then every routine alone, one to one and stretched, in pixels a second ("Mpix/s"); after the
// runs the slowest five of each kind are printed, and any routine below 150 Mpix/s one to one or
// 100 Mpix/s stretched. Before anything is timed, each routine's fast path must write the bytes
// of its generic path, and pixman's result must match ours within rounding.

#include <benchmark/benchmark.h>
#include <pixman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench/draw/blit/PeerTiming.h"
#include "bench/draw/blit/PixmanPeer.h"
#include "draw/blit/BlendTables.h"
#include "draw/blit/BlitLoop.h"
#include "draw/blit/BlitPairTable.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "draw/blit/SurfaceView.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kOneToOneGoal = 150;  // Mpix/s
constexpr double kStretchedGoal = 100;

const char* const kTypeNames[] = {"",         "",         "",         "RGB565",   "RGB555",
                                  "RGB888",   "BGR888",   "XRGB8888", "XBGR8888", "",
                                  "ARGB4565", "ARGB4555", "ARGB8888", "ABGR8888"};
const int kColourTypes[] = {RGB565,   RGB555,   RGB888,   BGR888,   XRGB8888,
                            XBGR8888, ARGB4565, ARGB4555, ARGB8888, ABGR8888};
const int kOps[] = {2, 3, 4, 5, 6, 7, 8, 9, 10, 14, 15, 16, 17};

// A frame of random pixels; cells get alphas 0..15, a tenth of the pixels the key colour.
struct Frame {
    Frame(int type, uint32_t seed)
        : pixels(size_t(kWidth) * kHeight * BytesPerPixelOf(type)),
          view{pixels.data(), kWidth * BytesPerPixelOf(type), kWidth, kHeight, type, 0x00FF00FF} {
        std::mt19937 random(seed);
        const int bytes = BytesPerPixelOf(type);
        const uint32_t key = SourceKeyPixel(view);
        for (size_t i = 0; i < pixels.size(); i += bytes) {
            const uint32_t v = random() % 10 == 0 ? key : random();
            for (int b = 0; b < bytes; ++b) {
                pixels[i + b] = static_cast<uint8_t>(v >> (8 * b));
            }
            if (type == ARGB4565 || type == ARGB4555) {
                pixels[i + 2] &= 15;
            }
        }
    }
    std::vector<uint8_t> pixels;
    SurfaceView view;
};

BlitArguments Arguments(const SurfaceView& source, uint8_t rate, uint8_t rate2) {
    BlitArguments arguments;
    arguments.key = SourceKeyPixel(source);
    arguments.rate = rate;
    arguments.rate2 = rate2;
    return arguments;
}

// Whether the routine's fast path writes the bytes of its generic path on these frames.
bool FastEqualsGeneric(BlitRoutine routine, const Frame& source, Frame& destination,
                       const BlitArguments& arguments, BlitPosition& position) {
    const std::vector<uint8_t> original = destination.pixels;
    SetGenericBlitOnly(true);
    routine(source.view, destination.view, arguments, &position);
    const std::vector<uint8_t> generic = destination.pixels;
    destination.pixels = original;
    SetGenericBlitOnly(false);
    routine(source.view, destination.view, arguments, &position);
    const bool same = destination.pixels == generic;
    destination.pixels = original;
    return same;
}

// --- against pixman -----------------------------------------------------------------------

// Offset of the first colour byte (bytes 0-2 of each pixel) where a and b differ by more than
// the tolerance, or -1.
long FirstFarColourByte(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b,
                        int tolerance) {
    for (size_t i = 0; i < a.size(); ++i) {
        if (i % 4 != 3 && std::abs(a[i] - b[i]) > tolerance) {
            return static_cast<long>(i);
        }
    }
    return -1;
}

// Every pair of source and destination byte values, through one routine and through one
// pixman composite: source value s and destination value d in every colour byte of pixel
// 256 s + d of a 32-bit frame. The largest difference of a colour byte between the two.
int MaxDifferenceOverAllPairs(BlitRoutine routine, const BlitArguments& arguments,
                              pixman_op_t peerOp, pixman_format_code_t format,
                              pixman_image_t* mask) {
    std::vector<uint8_t> source(size_t(kWidth) * kHeight * 4, 0);
    std::vector<uint8_t> destination = source;
    for (int s = 0; s < 256; ++s) {
        for (int d = 0; d < 256; ++d) {
            const size_t at = (size_t(s) * 256 + d) * 4;
            std::fill_n(&source[at], 3, static_cast<uint8_t>(s));
            std::fill_n(&destination[at], 3, static_cast<uint8_t>(d));
        }
    }
    std::vector<uint8_t> peer = destination;
    const SurfaceView sourceView{source.data(), kWidth * 4, kWidth, kHeight, XRGB8888, 0};
    const SurfaceView destinationView{destination.data(), kWidth * 4, kWidth, kHeight, XRGB8888, 0};
    BlitPosition position;
    BlitArguments unkeyed = arguments;
    unkeyed.key = 0xFFFFFFFFu;  // no pixel of the frame
    routine(sourceView, destinationView, unkeyed, &position);
    const PixmanImage peerSource = WrapPixels(source, kWidth, kHeight, format);
    const PixmanImage peerDestination = WrapPixels(peer, kWidth, kHeight, format);
    pixman_image_composite32(peerOp, peerSource.get(), mask, peerDestination.get(), 0, 0, 0, 0, 0,
                             0, kWidth, kHeight);
    int far = 0;
    for (size_t i = 0; i < size_t(256) * 256 * 4; ++i) {
        if (i % 4 != 3) far = std::max(far, std::abs(destination[i] - peer[i]));
    }
    return far;
}

// Times one routine against one pixman composite on copies of the same frames, both put back
// to the same start before each side runs. The tolerance is checked first over every pair of
// byte values, then on the frames.
void AgainstPixman(benchmark::State& state, int op, int type, uint8_t rate, pixman_op_t peerOp,
                   pixman_format_code_t format, pixman_image_t* mask, int tolerance) {
    BuildBlendTables();
    Frame source(type, 1), destination(type, 2);
    const BlitRoutine routine = FindBlitCell(op, type, type).routine;
    BlitPosition position;
    const BlitArguments arguments = Arguments(source.view, rate, 0);
    if (routine == nullptr ||
        !FastEqualsGeneric(routine, source, destination, arguments, position)) {
        state.SkipWithError("no routine, or its fast path differs from its generic path");
        return;
    }
    const int allPairs = MaxDifferenceOverAllPairs(routine, arguments, peerOp, format, mask);
    state.counters["max_diff_all_pairs"] = allPairs;
    if (allPairs > tolerance) {
        const std::string message = "over all byte pairs pixman differs from ours by " +
                                    std::to_string(allPairs) + ", beyond the tolerance " +
                                    std::to_string(tolerance);
        state.SkipWithError(message.c_str());
        return;
    }
    const std::vector<uint8_t> start = destination.pixels;
    std::vector<uint8_t> peer = start;
    const PixmanImage peerSource = WrapPixels(source.pixels, kWidth, kHeight, format);
    const PixmanImage peerDestination = WrapPixels(peer, kWidth, kHeight, format);
    const auto blit = [&] { routine(source.view, destination.view, arguments, &position); };
    const auto composite = [&] {
        pixman_image_composite32(peerOp, peerSource.get(), mask, peerDestination.get(), 0, 0, 0, 0,
                                 0, 0, kWidth, kHeight);
    };
    blit();
    composite();
    const long far = FirstFarColourByte(destination.pixels, peer, tolerance);
    if (far >= 0) {
        const std::string message = "pixman differs from ours beyond rounding at byte " +
                                    std::to_string(far) + ": " + std::to_string(peer[far]) +
                                    " against " + std::to_string(destination.pixels[far]);
        state.SkipWithError(message.c_str());
        return;
    }
    // An add left in place saturates both frames to 255 within a few runs, and a blend drifts
    // towards the source: every run starts from the same frames.
    TimeAgainstPeer(
        state,
        [&] {
            std::copy(start.begin(), start.end(), destination.pixels.begin());
            std::copy(start.begin(), start.end(), peer.begin());
        },
        blit, composite);
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BM_AddARGB8888VersusPixmanAdd(benchmark::State& state) {
    AgainstPixman(state, static_cast<int>(BlitEffect::Add), ARGB8888, 0, PIXMAN_OP_ADD,
                  PIXMAN_a8r8g8b8, nullptr, 0);
}
BENCHMARK(BM_AddARGB8888VersusPixmanAdd)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Ours is floor(s r / 255) + floor(d (255 - r) / 255): each floor loses less than 1, so it
// lies in (v - 2, v] of the exact v = (s r + d (255 - r)) / 255. pixman rounds its two
// products instead and lands near v from either side, but not always within 1 of it: the
// all-pairs check ("max_diff_all_pairs") finds 2 at rate 128 and 3 at rate 200. Every rate is
// held to 3.
constexpr int kBlendRateTolerance = 3;

void BM_BlendRateXRGB8888VersusPixmanOverSolidMask(benchmark::State& state) {
    const auto rate = static_cast<uint8_t>(state.range(0));
    const pixman_color_t colour{0, 0, 0, static_cast<uint16_t>(rate * 257)};
    const PixmanImage mask(pixman_image_create_solid_fill(&colour), &pixman_image_unref);
    AgainstPixman(state, static_cast<int>(BlitEffect::BlendRate), XRGB8888, rate, PIXMAN_OP_OVER,
                  PIXMAN_x8r8g8b8, mask.get(), kBlendRateTolerance);
}
BENCHMARK(BM_BlendRateXRGB8888VersusPixmanOverSolidMask)
    ->ArgName("rate")
    ->Arg(128)
    ->Arg(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// --- every routine ------------------------------------------------------------------------

struct Member {
    std::string name;
    int op;
    int destination;
    int source;
    BlitRoutine routine;
    bool stretched;
};

void BM_Member(benchmark::State& state, const Member& member) {
    BuildBlendTables();
    // A stretch reads a source of 3/4 of the frame's size, so every source pixel is read once
    // or twice.
    Frame source(member.source, 3), destination(member.destination, 4);
    const int32_t size[2] = {kWidth, kHeight};
    const RECT part{0, 0, kWidth * 3 / 4, kHeight * 3 / 4};
    BlitPosition position;
    if (member.stretched) {
        position.size = size;
        position.sourceRect = &part;
    }
    const BlitArguments arguments = Arguments(source.view, 160, 90);
    if (!FastEqualsGeneric(member.routine, source, destination, arguments, position)) {
        state.SkipWithError("fast path differs from the generic path");
        return;
    }
    for (auto _ : state) {
        member.routine(source.view, destination.view, arguments, &position);
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] = benchmark::Counter(
        double(state.iterations()) * kWidth * kHeight / 1e6, benchmark::Counter::kIsRate);
}

std::vector<Member> Members() {
    std::vector<Member> members;
    for (int op : kOps) {
        for (int d : kColourTypes) {
            for (int s : kColourTypes) {
                const BlitCellLookup cell = FindBlitCell(op, d, s);
                const std::string name =
                    "op" + std::to_string(op) + "_" + kTypeNames[d] + "_" + kTypeNames[s];
                for (bool stretched : {false, true}) {
                    const std::string kind = stretched ? "/stretched" : "/one_to_one";
                    if (cell.routine != nullptr) {
                        members.push_back({name + kind, op, d, s, cell.routine, stretched});
                    }
                    if (cell.withoutMmx != nullptr) {
                        members.push_back(
                            {name + "_plain" + kind, op, d, s, cell.withoutMmx, stretched});
                    }
                }
            }
        }
    }
    return members;
}

// The console reporter, keeping every member's pixel rate.
class RateReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that no escape codes land in files.
    RateReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            const auto it = run.counters.find("Mpix/s");
            if (run.run_type == Run::RT_Iteration && it != run.counters.end()) {
                m_rates[run.benchmark_name()] = it->second.value;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The slowest five of a kind, and every one below its goal.
    void PrintSummary(const std::string& kind, double goal) const {
        std::vector<std::pair<double, std::string>> rates;
        for (const auto& [name, rate] : m_rates) {
            if (name.find(kind) != std::string::npos) {
                rates.emplace_back(rate, name);
            }
        }
        std::sort(rates.begin(), rates.end());
        std::printf("\nSlowest five%s (goal %.0f Mpix/s):\n", kind.c_str(), goal);
        for (size_t i = 0; i < rates.size() && i < 5; ++i) {
            std::printf("  %-50s %8.1f Mpix/s\n", rates[i].second.c_str(), rates[i].first);
        }
        const long below = std::count_if(rates.begin(), rates.end(),
                                         [goal](const auto& r) { return r.first < goal; });
        std::printf("  %ld of %zu below the goal\n", below, rates.size());
    }

private:
    std::map<std::string, double> m_rates;
};

}  // namespace

int main(int argc, char** argv) {
    for (const Member& member : Members()) {
        benchmark::RegisterBenchmark(("BM_Member/" + member.name).c_str(), BM_Member, member)
            ->Unit(benchmark::kMillisecond)
            ->MinTime(0.05);
    }
    benchmark::Initialize(&argc, argv);
    RateReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintSummary("/one_to_one", kOneToOneGoal);
    reporter.PrintSummary("/stretched", kStretchedGoal);
    benchmark::Shutdown();
    return 0;
}
