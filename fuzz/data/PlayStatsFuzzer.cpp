// Statistics files from outside: a file is taken as totals only when its record is plausible;
// whatever it holds, the figures stay rates or -1, and a set adds into the totals without an
// overflow (the sanitizer stops at one), leaving totals the next load takes.
#include <cstdint>
#include <filesystem>

#include "data/PlayStats.h"
#include "fuzz/FuzzFiles.h"
#include "mahjong/HandResult.h"
#include "platform/Random.h"

namespace {

bool IsRateOrNone(double rate) {
    return rate == -1.0 || (rate >= 0.0 && rate <= 1.0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    SilenceErrorOutput();
    std::error_code ignored;
    std::filesystem::remove(FuzzFilePath("qzs_play.dat.bad"), ignored);
    CPlayStats stats(PutFuzzFile("qzs_play.dat", bytes, size));
    const bool loaded = stats.Load(kPlayStatsKey) == 0;
    if (loaded && !stats.Totals().IsPlausible()) {
        __builtin_trap();
    }
    if (!IsRateOrNone(stats.CorrectRate()) || stats.BestSessionRate() < 0 ||
        stats.BestSessionRate() > 1) {
        __builtin_trap();
    }
    for (int fu = 20; fu <= 110; fu += 10) {
        if (!IsRateOrNone(stats.FuBucketRate(fu))) {
            __builtin_trap();
        }
    }
    stats.AverageCorrectTime();
    stats.BestTime();
    // A short set drawn from the input's last bytes, then the commit.
    for (std::size_t i = 0; i < size && i < 15; ++i) {
        CHandResult result;
        result.fu = 20 + 10 * (bytes[size - 1 - i] % 10);
        stats.RecordAnswer(1000 * (bytes[i] % 60), result, (bytes[i] & 1) != 0);
    }
    platform::Srand(static_cast<std::uint32_t>(size));
    stats.CommitSession();
    if (!stats.Totals().IsPlausible() || !IsRateOrNone(stats.CorrectRate())) {
        __builtin_trap();
    }
    return 0;
}
