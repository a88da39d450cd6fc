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

using PixmanImage = std::unique_ptr<pixman_image_t, decltype(&pixman_image_unref)>;
PixmanImage WrapFrame(Frame& frame, pixman_format_code_t format) {
    return PixmanImage(
        pixman_image_create_bits(format, kWidth, kHeight,
                                 reinterpret_cast<uint32_t*>(frame.pixels.data()), kWidth * 4),
        &pixman_image_unref);
}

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

// Times one routine against one pixman composite on copies of the same frames.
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
    Frame peer(type, 2);
    const PixmanImage peerSource = WrapFrame(source, format);
    const PixmanImage peerDestination = WrapFrame(peer, format);
    const auto blit = [&] { routine(source.view, destination.view, arguments, &position); };
    const auto composite = [&] {
        pixman_image_composite32(peerOp, peerSource.get(), mask, peerDestination.get(), 0, 0, 0, 0,
                                 0, 0, kWidth, kHeight);
    };
    blit();
    composite();
    const long far = FirstFarColourByte(destination.pixels, peer.pixels, tolerance);
    if (far >= 0) {
        const std::string message = "pixman differs from ours beyond rounding at byte " +
                                    std::to_string(far) + ": " + std::to_string(peer.pixels[far]) +
                                    " against " + std::to_string(destination.pixels[far]);
        state.SkipWithError(message.c_str());
        return;
    }
    TimeAgainstPeer(state, blit, composite);
    state.SetItemsProcessed(int64_t(state.iterations()) * kWidth * kHeight);
}

void BM_AddARGB8888VersusPixmanAdd(benchmark::State& state) {
    AgainstPixman(state, static_cast<int>(BlitEffect::Add), ARGB8888, 0, PIXMAN_OP_ADD,
                  PIXMAN_a8r8g8b8, nullptr, 0);
}
BENCHMARK(BM_AddARGB8888VersusPixmanAdd)->UseManualTime()->Unit(benchmark::kMicrosecond);

// Our weights are r / 256 and (255 - r) / 256 truncated, pixman's r / 255 and (255 - r) / 255
// rounded: within 2 of each other.
void BM_BlendRateXRGB8888VersusPixmanOverSolidMask(benchmark::State& state) {
    constexpr uint8_t kRate = 128;
    const pixman_color_t colour{0, 0, 0, static_cast<uint16_t>(kRate * 257)};
    const PixmanImage mask(pixman_image_create_solid_fill(&colour), &pixman_image_unref);
    AgainstPixman(state, static_cast<int>(BlitEffect::BlendRate), XRGB8888, kRate, PIXMAN_OP_OVER,
                  PIXMAN_x8r8g8b8, mask.get(), 2);
}
BENCHMARK(BM_BlendRateXRGB8888VersusPixmanOverSolidMask)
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
