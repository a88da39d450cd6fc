// The survey of the problem file at the largest size the program takes (PROBLEM_MAX_RECORDS
// records, the built file's records over and over), as a test start and the start-up check do
// it, against two peers in the same run: the floor, reading the same file with plain read(2),
// and the previous way of surveying, every record decoded into a question hand.
// BM_Survey reads the whole file (a file changed since its last survey), BM_SurveyPiece the
// same in the pieces the frames of the rules page take, each timed (the median "piece_ms", the
// longest "longest_ms", against the frame's budget at 30 frames a second, 33.3 ms),
// BM_SurveyUnchanged takes the survey of a file unchanged since (each test after the first),
// BM_StartCheck what the start-up check reads. The main prints the ratios.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include "bench/BenchFiles.h"
#include "bench/PeerReporter.h"
#include "bench/Spread.h"
#include "data/ProblemFile.h"
#include "data/QuestionHand.h"
#include "platform/Files.h"

namespace {

namespace fs = std::filesystem;

constexpr double kFrameMs = 1000.0 / 30;

// The largest file the program takes, in a folder of its own; the file was last written an
// hour ago (a file a player put in place), unless Touch says otherwise.
class LargestFile {
public:
    LargestFile() {
        if (!m_folder.IsMade()) return;
        const std::vector<char> records = LargestProblemFile();
        if (records.empty()) return;
        std::ofstream(m_folder.Native() / PROBLEM_FILE_NAME, std::ios::binary)
            .write(records.data(), static_cast<std::streamsize>(records.size()));
        Settle();
        ready = true;
    }
    std::string Path() const {
        return platform::FromNativePath((m_folder.Native() / PROBLEM_FILE_NAME).string());
    }
    std::string NativePath() const { return (m_folder.Native() / PROBLEM_FILE_NAME).string(); }
    // As if it was replaced just now: its next survey reads it.
    void Touch() const {
        fs::last_write_time(m_folder.Native() / PROBLEM_FILE_NAME,
                            fs::file_time_type::clock::now());
    }
    // As if it was put in place an hour ago.
    void Settle() const { DateAnHourAgo(m_folder.Native() / PROBLEM_FILE_NAME); }

    bool ready = false;

private:
    BenchFolder m_folder{"mjsurvey"};
};

LargestFile& File() {
    static LargestFile file;
    return file;
}

void BM_Survey(benchmark::State& state) {
    const LargestFile& file = File();
    for (auto _ : state) {
        state.PauseTiming();
        file.Touch();
        state.ResumeTiming();
        CProblemFile survey;
        if (survey.Survey(file.Path()) != PROBLEM_FILE_OK ||
            survey.GetRecordCount() != PROBLEM_MAX_RECORDS) {
            state.SkipWithError("the largest file was not surveyed whole");
            return;
        }
        benchmark::DoNotOptimize(survey.GetUsableCount(1));
    }
}
BENCHMARK(BM_Survey)->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_SurveyPiece(benchmark::State& state) {
    const LargestFile& file = File();
    std::vector<double> pieces;
    for (auto _ : state) {
        state.PauseTiming();
        file.Touch();
        state.ResumeTiming();
        // Every piece of a survey in pieces, each timed alone, as the rules page's frames
        // read them one a frame.
        CProblemFile survey;
        int status = survey.BeginSurvey(file.Path());
        while (status == PROBLEM_FILE_SURVEYING) {
            const auto start = std::chrono::steady_clock::now();
            status = survey.ContinueSurvey();
            pieces.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                    .count());
        }
        if (status != PROBLEM_FILE_OK || survey.GetRecordCount() != PROBLEM_MAX_RECORDS) {
            state.SkipWithError("the largest file was not surveyed whole");
            return;
        }
    }
    const Spread spread = SpreadOf(pieces);
    state.counters["piece_ms"] = spread.median;
    state.counters["longest_ms"] = spread.greatest;
    state.counters["pieces"] =
        static_cast<double>(pieces.size()) / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = kFrameMs;
}
BENCHMARK(BM_SurveyPiece)->Unit(benchmark::kMillisecond)->MinTime(1);

void BM_SurveyUnchanged(benchmark::State& state) {
    const LargestFile& file = File();
    file.Settle();
    CProblemFile first;
    if (first.Survey(file.Path()) != PROBLEM_FILE_OK) {
        state.SkipWithError("the largest file was not surveyed");
        return;
    }
    for (auto _ : state) {
        CProblemFile survey;
        if (survey.BeginSurvey(file.Path()) != PROBLEM_FILE_OK) {
            state.SkipWithError("the unchanged file was surveyed again");
            return;
        }
        benchmark::DoNotOptimize(survey.GetUsableCount(1));
    }
}
BENCHMARK(BM_SurveyUnchanged)->Unit(benchmark::kMillisecond);

void BM_StartCheck(benchmark::State& state) {
    const LargestFile& file = File();
    for (auto _ : state) {
        CProblemFile survey;
        if (survey.CheckServes(file.Path()) != PROBLEM_FILE_OK) {
            state.SkipWithError("the largest file was refused");
            return;
        }
    }
}
BENCHMARK(BM_StartCheck)->Unit(benchmark::kMillisecond);

// Peer, the floor: the whole file read with read(2) in the survey's chunks.
void BM_ReadFloor(benchmark::State& state) {
    const LargestFile& file = File();
    std::vector<char> chunk(4096 * PROBLEM_RECORD_SIZE);
    for (auto _ : state) {
        const int handle = open(file.NativePath().c_str(), O_RDONLY | O_CLOEXEC);
        std::int64_t total = 0;
        for (ssize_t got; (got = read(handle, chunk.data(), chunk.size())) > 0;) total += got;
        close(handle);
        if (total != PROBLEM_LARGEST_FILE) {
            state.SkipWithError("the file was not read whole");
            return;
        }
        benchmark::DoNotOptimize(chunk.data());
    }
}
BENCHMARK(BM_ReadFloor)->Unit(benchmark::kMillisecond)->MinTime(2);

// Peer, the previous way: every record decoded into a question hand.
void BM_SurveyByDecoding(benchmark::State& state) {
    const LargestFile& file = File();
    std::vector<std::uint8_t> chunk(1024 * PROBLEM_RECORD_SIZE);
    CQuestionHand hand;
    for (auto _ : state) {
        platform::CInputFile input;
        if (!input.Open(file.Path())) {
            state.SkipWithError("the file did not open");
            return;
        }
        int usable = 0;
        for (int first = 0; first < PROBLEM_MAX_RECORDS; first += 1024) {
            if (!input.Read(chunk.data(), chunk.size())) {
                state.SkipWithError("the file was not read whole");
                return;
            }
            for (int i = 0; i < 1024; ++i) {
                usable +=
                    hand.LoadProblemRecord(chunk.data() + i * PROBLEM_RECORD_SIZE) == PROBLEM_OK &&
                            hand.HasWallIndicators()
                        ? 1
                        : 0;
            }
        }
        benchmark::DoNotOptimize(usable);
    }
}
BENCHMARK(BM_SurveyByDecoding)->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

int main(int argc, char** argv) {
    CPeerReporter reporter;
    if (!reporter.Initialize(&argc, argv)) return 1;
    if (!File().ready) {
        std::fprintf(stderr, "qzs.dat beside the program cannot be read\n");
        return 1;
    }
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const double survey = reporter.TimeOf("BM_Survey/min_time:2.000");
    const double floor = reporter.TimeOf("BM_ReadFloor/min_time:2.000");
    const double decoding = reporter.TimeOf("BM_SurveyByDecoding/min_time:2.000");
    if (survey > 0 && floor > 0 && decoding > 0) {
        std::printf(
            "survey of %d records: %.1f ms CPU, %.2fx the floor (read(2) alone, %.1f ms), "
            "%.3fx the previous way (every record decoded, %.1f ms)\n",
            PROBLEM_MAX_RECORDS, survey, survey / floor, floor, survey / decoding, decoding);
    }
    return 0;
}
