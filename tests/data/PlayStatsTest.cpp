#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "data/PlayStats.h"
#include "engine/ErrorOutput.h"
#include "mahjong/HandResult.h"
#include "platform/Files.h"
#include "platform/Random.h"
#include "tests/data/PlayStatsSamples.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/WaitUntil.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder per test; the statistics file lives in it.
class PlayStatsFile : public testing::Test {
protected:
    std::string NativePath() const { return (m_folder / "qzs_play.dat").string(); }
    std::string ProgramPath() const { return platform::FromNativePath(NativePath()); }

    std::vector<std::uint8_t> ReadBytes() const { return m_scratch.Get("qzs_play.dat"); }
    void WriteBytes(const std::vector<std::uint8_t>& bytes) const {
        m_scratch.Put("qzs_play.dat", bytes);
    }

    ScratchFolder m_scratch;
    const fs::path& m_folder = m_scratch.Native();
};

CHandResult ResultWithFu(int fu, bool openWithoutFu = false) {
    CHandResult result;
    result.fu = fu;
    result.i_kui = openWithoutFu ? 1 : 0;
    return result;
}

TEST_F(PlayStatsFile, AnswersGoToTheFuBucketOfTheirRoundedFu) {
    struct Row {
        int fu;
        bool openWithoutFu;
        int bucket;  // -1: no bucket
    };
    const Row rows[] = {
        {25, false, 1},  // seven pairs: 30
        {20, false, 0},  {22, false, 1},  {30, false, 1},   {32, false, 2},   {40, false, 2},
        {110, false, 9}, {102, false, 9}, {111, false, -1}, {120, false, -1}, {10, false, -1},
        {0, false, -1},  {30, true, 1},   {20, true, 1},  // an open hand raised to 30 fu
    };
    for (const Row& row : rows) {
        CPlayStats stats(ProgramPath());
        stats.RecordAnswer(1500, ResultWithFu(row.fu, row.openWithoutFu), true);
        EXPECT_EQ(1, stats.Session().answered) << "fu " << row.fu;
        for (int k = 0; k < 10; ++k) {
            EXPECT_EQ(k == row.bucket ? 1 : 0, stats.Session().bucket[k].count)
                << "fu " << row.fu << " bucket " << k;
            EXPECT_EQ(k == row.bucket ? 1 : 0, stats.Session().bucket[k].correct)
                << "fu " << row.fu;
        }
    }
}

TEST_F(PlayStatsFile, SessionFiguresAndBestTime) {
    CPlayStats stats(ProgramPath());
    EXPECT_DOUBLE_EQ(-0.001, stats.SessionBestTime());
    EXPECT_DOUBLE_EQ(-1.0, stats.SessionAverageCorrectTime());
    EXPECT_DOUBLE_EQ(-1.0, stats.SessionCorrectRate());

    stats.RecordAnswer(9000, ResultWithFu(30), false);
    EXPECT_DOUBLE_EQ(-0.001, stats.SessionBestTime());
    EXPECT_DOUBLE_EQ(0.0, stats.SessionCorrectRate());
    stats.RecordAnswer(0, ResultWithFu(40), true);  // a stored best of 0 is replaced by the next
    EXPECT_DOUBLE_EQ(0.0, stats.SessionBestTime());
    stats.RecordAnswer(4000, ResultWithFu(50), true);
    EXPECT_DOUBLE_EQ(4.0, stats.SessionBestTime());
    stats.RecordAnswer(4000, ResultWithFu(60), true);  // not strictly faster
    stats.RecordAnswer(6000, ResultWithFu(70), true);
    EXPECT_DOUBLE_EQ(4.0, stats.SessionBestTime());
    stats.RecordAnswer(3000, ResultWithFu(20), true);
    EXPECT_DOUBLE_EQ(3.0, stats.SessionBestTime());
    EXPECT_DOUBLE_EQ(5.0 / 6.0, stats.SessionCorrectRate());
    EXPECT_DOUBLE_EQ((0 + 4000 + 4000 + 6000 + 3000) / 5.0 * 0.001,
                     stats.SessionAverageCorrectTime());
    // 6 for the 20 and 40 fu buckets, 8 for 50, 60 and 70; the wrong 30 fu counts nothing.
    EXPECT_EQ(6 + 6 + 8 + 8 + 8, stats.SessionScore());
}

// The deviation worked out again from the rules with the generator's recurrence, as a check
// on the class: 99 simulated players and the player, level 16 answering at the top rate.
double ReferenceDeviation(const PlayStatsRecord& s, std::uint32_t seed, float thresholds[16]) {
    std::uint32_t x = seed;
    auto rand = [&x] {
        x = x * 214013u + 2531011u;
        return static_cast<int>((x >> 16) & 0x7FFF);
    };
    const double limits[16] = {0.0228, 0.0401, 0.0668, 0.1056, 0.1587, 0.2266, 0.3085, 0.4013,
                               0.5978, 0.6915, 0.7734, 0.8413, 0.8944, 0.9332, 0.9599, 0.9772};
    const int rates[17] = {0, 20, 30, 35, 35, 40, 50, 55, 60, 60, 70, 75, 80, 80, 90, 92, 92};
    const double meanLimits[16] = {70, 66, 62, 58, 54, 50, 46, 42, 38, 34, 30, 26, 22, 18, 14, 10};
    const double bestLimits[16] = {30, 25, 20, 15, 13, 12, 11, 10, 9, 8, 8, 7, 7, 6, 6, 5};
    int level[99];
    for (int& l : level) {
        const double draw = rand() / 32767.0;
        l = 0;
        while (l < 16 && !(static_cast<float>(limits[l]) > draw)) ++l;
    }
    for (int p = 0; p < 16; ++p) level[p] = p;
    int score[100] = {};
    for (int p = 0; p < 99; ++p) {
        rand();
        rand();
        for (int k = 0; k < 10; ++k)
            for (int n = 0; n < s.bucket[k].count; ++n)
                if (rand() % 100 < rates[level[p]]) score[p] += k < 3 ? 6 : 8;
    }
    for (int k = 0; k < 10; ++k) score[99] += (k < 3 ? 6 : 8) * s.bucket[k].correct;
    for (int p = 0; p < 99; ++p) score[p] += (level[p] + 1) * 100 / 16 + (level[p] + 1) * 100 / 48;
    if (s.correct > 0) {
        const double mean = s.correctTimeMs / s.correct * 0.001;
        int j = 15;
        for (int i = 15; i >= 0; --i)
            if (mean > meanLimits[i]) j = i;
        score[99] += static_cast<int>(double(s.correct) / s.answered * ((j + 1) * 100 / 16));
    }
    if (s.bestTimeMs * 0.001 >= 0) {
        int k = 15;
        for (int i = 15; i >= 0; --i)
            if (s.bestTimeMs * 0.001 > bestLimits[i]) k = i;
        score[99] += (k + 1) * 100 / 48;
    }
    double sum = 0;
    for (int v : score) sum += v;
    const double mean = sum * double(0.01f);
    double squares = 0;
    for (int v : score) squares += (v - mean) * (v - mean);
    const double sd = std::sqrt(squares * 0.01);
    for (int i = 0; i < 16; ++i)
        thresholds[i] = static_cast<float>(10 * (score[i] - mean) / sd + 50);
    return 10 * (score[99] - mean) / sd + 50;
}

TEST_F(PlayStatsFile, DeviationMatchesTheRulesForManySeedsAndSessions) {
    // Many seeds draw players of level 16 (x >= 0.9772); they must answer at the top rate.
    for (std::uint32_t seed = 1; seed <= 60; ++seed) {
        CPlayStats stats(ProgramPath());
        for (int q = 0; q < 15; ++q) {
            const bool correct = (seed + q) % 3 != 0;
            stats.RecordAnswer(2000 + 1700 * ((seed * 7 + q) % 20),
                               ResultWithFu(20 + 10 * ((seed + q) % 10)), correct);
        }
        float expectedThresholds[16];
        const double expected = ReferenceDeviation(stats.Session(), seed, expectedThresholds);
        platform::Srand(seed);
        EXPECT_DOUBLE_EQ(expected, stats.DeviationScore()) << "seed " << seed;
        for (int i = 0; i < 16; ++i) {
            EXPECT_FLOAT_EQ(expectedThresholds[i], stats.GradeThresholds()[i])
                << "seed " << seed << " level " << i;
        }
    }
}

// A record as the file holds it, scrambled with the key by the rule written out here.
std::vector<std::uint8_t> ScrambledFile(const PlayStatsRecord& record) {
    std::vector<std::uint8_t> bytes(192);
    record.Encode(bytes.data());
    const std::string key = kPlayStatsKey;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] ^= static_cast<std::uint8_t>(key[i % key.size()]);
    }
    return bytes;
}

// A perfect set: fifteen correct answers of 110 fu in a second each.
void PlayPerfectSet(CPlayStats& stats) {
    for (int q = 0; q < 15; ++q) {
        stats.RecordAnswer(1000, ResultWithFu(110), true);
    }
}

TEST_F(PlayStatsFile, GradesAbove10NeedTheGradeBelowEarnedOnce) {
    struct Row {
        const char* name;
        std::vector<int> earned;  // grades with a count of 1 in the totals
        int grade;
    };
    const Row rows[] = {
        {"nothing earned", {}, 10}, {"only 14 earned", {14}, 15},
        {"12 earned", {12}, 13},    {"9 earned does not count", {9}, 10},
        {"10 earned", {10}, 11},    {"10, 11, 13 earned", {10, 11, 13}, 14},
    };
    for (const Row& row : rows) {
        PlayStatsRecord totals;
        for (int g : row.earned) totals.gradeCount[g] = 1;
        totals.playCount = static_cast<std::int32_t>(row.earned.size());
        WriteBytes(ScrambledFile(totals));
        CPlayStats stats(ProgramPath());
        PlayPerfectSet(stats);
        platform::Srand(12345);
        EXPECT_EQ(row.grade, stats.GradeIndex()) << row.name;
    }
}

TEST_F(PlayStatsFile, GradeIsComputedOncePerSession) {
    CPlayStats stats(ProgramPath());
    PlayPerfectSet(stats);
    platform::Srand(3);
    const int grade = stats.GradeIndex();
    platform::Srand(99);
    EXPECT_EQ(grade, stats.GradeIndex());
    platform::Srand(99);
    const int firstAfterSeed = platform::Rand();
    platform::Srand(99);
    stats.GradeIndex();
    EXPECT_EQ(firstAfterSeed, platform::Rand()) << "a cached grade drew random numbers";
    stats.ResetSession();
    platform::Srand(99);
    stats.GradeIndex();
    EXPECT_NE(firstAfterSeed, platform::Rand()) << "a new session must grade again";
}

TEST_F(PlayStatsFile, SaveWritesTheScrambledRecordAndLoadReadsItBack) {
    PlayStatsRecord totals;
    for (int g = 0; g < 16; ++g) totals.gradeCount[g] = g * 3 + 1;  // 376 sets in all
    totals.playCount = 377;
    totals.answered = 400;
    totals.answerTimeMs = 1234567.25;
    totals.correct = 300;
    totals.correctTimeMs = 987654.5;
    for (int k = 0; k < 10; ++k) totals.bucket[k] = {30 + k, 20 + k};
    totals.bestSetRate = 0.8666667f;
    totals.bestTimeMs = 2345.0;
    const std::vector<std::uint8_t> expected = ScrambledFile(totals);
    WriteBytes(expected);

    CPlayStats stats(ProgramPath());
    EXPECT_EQ(377, stats.PlayCount());
    EXPECT_EQ(46, stats.GradeCount(15));
    EXPECT_DOUBLE_EQ(300.0 / 400.0, stats.CorrectRate());
    EXPECT_DOUBLE_EQ(987654.5 / 300 * 0.001, stats.AverageCorrectTime());
    EXPECT_DOUBLE_EQ(2.345, stats.BestTime());
    EXPECT_FLOAT_EQ(0.8666667f, stats.BestSessionRate());
    EXPECT_DOUBLE_EQ(20.0 / 30.0, stats.FuBucketRate(20));
    EXPECT_DOUBLE_EQ(29.0 / 39.0, stats.FuBucketRate(110));
    EXPECT_DOUBLE_EQ(-1.0, stats.FuBucketRate(25));
    EXPECT_DOUBLE_EQ(-1.0, stats.FuBucketRate(120));

    fs::remove(NativePath());
    ASSERT_EQ(0, stats.Save(kPlayStatsKey));
    const std::vector<std::uint8_t> saved = ReadBytes();
    ASSERT_EQ(192u, saved.size());
    EXPECT_EQ(expected, saved);
    std::vector<std::uint8_t> plain(192);
    totals.Encode(plain.data());
    const char* key = kPlayStatsKey;
    EXPECT_EQ(plain[0] ^ key[0], saved[0]);
    EXPECT_EQ(plain[20] ^ key[20], saved[20]);
    EXPECT_EQ(plain[21] ^ key[0], saved[21]);
    EXPECT_EQ(plain[191] ^ key[191 % 21], saved[191]);
    // Only the file itself is left in the folder: the temporary one was renamed over it.
    EXPECT_EQ(1, std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
}

TEST_F(PlayStatsFile, AFileOfTheWrongSizeIsRefusedAndTotalsStartEmpty) {
    PlayStatsRecord totals;
    totals.playCount = 5;
    totals.bestTimeMs = 1000;
    for (std::size_t size : {0u, 1u, 100u, 191u, 193u, 384u}) {
        std::vector<std::uint8_t> bytes = ScrambledFile(totals);
        bytes.resize(size, 0x11);
        WriteBytes(bytes);
        CPlayStats stats(ProgramPath());
        EXPECT_EQ(1, stats.Load(kPlayStatsKey)) << "size " << size;
        EXPECT_EQ(0, stats.PlayCount()) << "size " << size;
        EXPECT_DOUBLE_EQ(-0.001, stats.BestTime()) << "size " << size;
        EXPECT_DOUBLE_EQ(-1.0, stats.CorrectRate()) << "size " << size;
    }
    fs::remove(NativePath());
    CPlayStats missing(ProgramPath());
    EXPECT_EQ(1, missing.Load(kPlayStatsKey));
    EXPECT_EQ(0, missing.PlayCount());
}

TEST_F(PlayStatsFile, ASaveThatCannotReplaceTheFileReportsItAndLeavesNoTemporary) {
    // A folder stands where the file should go: the rename over it fails.
    fs::create_directories(fs::path(NativePath()) / "sub");
    CPlayStats stats(ProgramPath());
    EXPECT_EQ(1, stats.Save(kPlayStatsKey));
    EXPECT_TRUE(fs::is_directory(NativePath()));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
}

TEST_F(PlayStatsFile, ACommitWhoseSaveFailsSaysSo) {
    fs::create_directories(fs::path(NativePath()) / "sub");
    CPlayStats stats(ProgramPath());
    PlayPerfectSet(stats);
    platform::Srand(1);
    ErrorCapture capture;
    // A fixed bug: the failed save was lost on the way, and no caller could tell the player.
    EXPECT_EQ(1, stats.CommitSession());
    EXPECT_EQ(1, stats.PlayCount()) << "the totals in memory keep the set";
    EXPECT_EQ(1u, capture.Messages().size());
}

TEST_F(PlayStatsFile, ImplausibleRecordsAreRefusedLikeAWrongSize) {
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    constexpr double kInfinity = std::numeric_limits<double>::infinity();
    struct Row {
        const char* name;
        std::function<void(PlayStatsRecord&)> change;
        bool accepted;
    };
    // clang-format off
    const Row rows[] = {
        {"as written", [](PlayStatsRecord&) {}, true},
        {"largest counts", [](PlayStatsRecord& r) { r.playCount = r.answered = r.correct = INT32_MAX; r.gradeCount = {}; r.gradeCount[15] = INT32_MAX; r.bucket = {}; r.bucket[9] = {INT32_MAX, INT32_MAX}; }, true},
        {"one set, nothing right", [](PlayStatsRecord& r) { r = PlayStatsRecord(); r.playCount = 1; r.gradeCount[0] = 1; r.answered = 15; r.answerTimeMs = 5000; r.bucket[0] = {15, 0}; }, true},
        {"no best time", [](PlayStatsRecord& r) { r.bestTimeMs = -1.0; }, true},
        {"best time of the only answer", [](PlayStatsRecord& r) { r.bestTimeMs = r.correctTimeMs; }, true},
        {"negative plays", [](PlayStatsRecord& r) { r.playCount = -1; }, false},
        {"negative grade count", [](PlayStatsRecord& r) { r.gradeCount[0] = INT32_MIN; }, false},
        {"negative answers", [](PlayStatsRecord& r) { r.answered = -5; }, false},
        {"more correct than answered", [](PlayStatsRecord& r) { r.correct = r.answered + 1; }, false},
        {"negative bucket", [](PlayStatsRecord& r) { r.bucket[4].count = -1; }, false},
        {"bucket more correct than answered", [](PlayStatsRecord& r) { r.bucket[4] = {2, 3}; }, false},
        {"NaN answer time", [](PlayStatsRecord& r) { r.answerTimeMs = kNaN; }, false},
        {"infinite correct time", [](PlayStatsRecord& r) { r.correctTimeMs = kInfinity; }, false},
        {"negative correct time", [](PlayStatsRecord& r) { r.correctTimeMs = -1; }, false},
        {"answer time of 40,000 years", [](PlayStatsRecord& r) { r.answerTimeMs = 1.3e15; }, false},
        {"rate above 100%", [](PlayStatsRecord& r) { r.bestSetRate = 1.5f; }, false},
        {"negative rate", [](PlayStatsRecord& r) { r.bestSetRate = -0.1f; }, false},
        {"NaN rate", [](PlayStatsRecord& r) { r.bestSetRate = std::numeric_limits<float>::quiet_NaN(); }, false},
        {"NaN best time", [](PlayStatsRecord& r) { r.bestTimeMs = kNaN; }, false},
        {"best time -2", [](PlayStatsRecord& r) { r.bestTimeMs = -2; }, false},
        {"best time beyond every correct answer", [](PlayStatsRecord& r) { r.bestTimeMs = r.correctTimeMs + 1; }, false},
        // A fixed bug: fields were bounded one by one, so totals that cannot be true together
        // were taken, as sixteen grade counts at the largest int after seven sets.
        {"every grade count at the largest int", [](PlayStatsRecord& r) { r.gradeCount.fill(INT32_MAX); }, false},
        {"one grade more than sets played", [](PlayStatsRecord& r) { r.gradeCount[9] = 1; }, false},
        {"more answers by fu than in all", [](PlayStatsRecord& r) { r.bucket[5] = {66, 0}; }, false},
        {"more correct by fu than in all", [](PlayStatsRecord& r) { r.bucket[5] = {31, 31}; }, false},
        {"correct answers took longer than all", [](PlayStatsRecord& r) { r.correctTimeMs = r.answerTimeMs + 1; }, false},
        {"a best time without a correct answer", [](PlayStatsRecord& r) { r = PlayStatsRecord(); r.playCount = 1; r.gradeCount[0] = 1; r.answered = 15; r.answerTimeMs = 5000; r.correctTimeMs = 1000; r.bestTimeMs = 1000; }, false},
        {"a best set rate without a set", [](PlayStatsRecord& r) { r = PlayStatsRecord(); r.bestSetRate = 0.5f; }, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        PlayStatsRecord record = SevenSets();
        row.change(record);
        WriteBytes(ScrambledFile(record));
        ErrorCapture capture;
        CPlayStats stats(ProgramPath());
        EXPECT_EQ(row.accepted ? 0 : 1, stats.Load(kPlayStatsKey)) << row.name;
        EXPECT_EQ(row.accepted ? record.playCount : 0, stats.PlayCount()) << row.name;
        // A refused file is told once and moved aside at the first load, so the second load
        // finds nothing.
        EXPECT_EQ(row.accepted ? 0u : 1u, capture.Messages().size()) << row.name;
        if (!row.accepted) {
            EXPECT_DOUBLE_EQ(-0.001, stats.BestTime()) << row.name;
            EXPECT_DOUBLE_EQ(-1.0, stats.CorrectRate()) << row.name;
            EXPECT_EQ(m_scratch.Get("qzs_play.dat.bad1"), ScrambledFile(record)) << row.name;
        }
    }
    // A fixed bug: a file of 0xFF bytes was read as negative plays and grades.
    WriteBytes(std::vector<std::uint8_t>(192, 0xFF));
    ErrorCapture capture;
    CPlayStats stats(ProgramPath());
    EXPECT_EQ(0, stats.PlayCount());
    EXPECT_EQ(0, stats.GradeCount(0));
}

// Fixed bugs: a save added a set's times to the totals without the loader's bound, so totals
// of 1e15 ms plus one set were saved as 1000000000023694 ms and the next start refused the file
// and started from zero; counts at the largest int overflowed when a set was added to them,
// then, stopping one by one at the largest int, no longer added up and the next load refused
// the file. Whatever the totals hold, the saved file loads: a time sum stops at the bound and
// the set is kept; a set that would take a count past the largest int is left out whole.
TEST_F(PlayStatsFile, WhatASaveWritesAtEachBoundTheNextStartLoads) {
    constexpr double kBound = PlayStatsRecord::kLongestTotalMs;
    struct Row {
        std::string name;
        std::function<void(PlayStatsRecord&)> fill;
        bool setKept;
        int answerMs = 1000;  // the time of each answer of the set
    };
    // clang-format off
    std::vector<Row> rows = {
        {"answer time at the bound",           [](PlayStatsRecord& r) { r.answerTimeMs = kBound; }, true},
        {"answer time a second short",         [](PlayStatsRecord& r) { r.answerTimeMs = kBound - 1000; }, true},
        {"both times at the bound",            [](PlayStatsRecord& r) { r.answerTimeMs = r.correctTimeMs = kBound; }, true},
        {"correct time a millisecond short",   [](PlayStatsRecord& r) { r.answerTimeMs = kBound; r.correctTimeMs = kBound - 1; }, true},
        {"answers of the longest time",        [](PlayStatsRecord& r) { r.answerTimeMs = r.correctTimeMs = kBound - 1; }, true, INT32_MAX},
        // A wrapped time (a question left open for 25 days) came as a negative one.
        {"answers of a negative time",         [](PlayStatsRecord& r) { r = PlayStatsRecord(); }, true, INT32_MIN},
        {"sets at the largest int",            [](PlayStatsRecord& r) { r.playCount = INT32_MAX; }, false},
        {"answers at the largest int",         [](PlayStatsRecord& r) { r.answered = INT32_MAX; }, false},
        {"correct answers at the largest int", [](PlayStatsRecord& r) { r.answered = r.correct = INT32_MAX; }, false},
        {"sets and grades near the largest int", [](PlayStatsRecord& r) { r.playCount = INT32_MAX; r.gradeCount[15] = INT32_MAX - 7; }, false},
        {"answers near the largest int",       [](PlayStatsRecord& r) { r.answered = r.correct = INT32_MAX - 3; r.bucket[9] = {INT32_MAX - 3, INT32_MAX - 3}; }, false},
        {"one bucket nearly full",             [](PlayStatsRecord& r) { r.answered = r.correct = INT32_MAX - 1; r.bucket[0] = {INT32_MAX - 1, INT32_MAX - 1}; }, false},
        {"a set that just fits",               [](PlayStatsRecord& r) { r.playCount = INT32_MAX - 1; r.answered = r.correct = INT32_MAX - 15; }, true},
    };
    // clang-format on
    for (int grade = 0; grade < CPlayStats::kGradeCount; ++grade) {
        rows.push_back({"grade " + std::to_string(grade) + " at the largest int",
                        [grade](PlayStatsRecord& r) {
                            r.gradeCount = {};
                            r.playCount = r.gradeCount[grade] = INT32_MAX;
                        },
                        false});
    }
    for (int k = 0; k < 10; ++k) {
        const std::string fu = std::to_string(20 + 10 * k) + " fu";
        rows.push_back({"answers of " + fu + " at the largest int",
                        [k](PlayStatsRecord& r) {
                            r.answered = INT32_MAX;
                            r.bucket[k].count = INT32_MAX;
                        },
                        false});
        rows.push_back({"correct answers of " + fu + " at the largest int",
                        [k](PlayStatsRecord& r) {
                            r.answered = r.correct = INT32_MAX;
                            r.bucket[k] = {INT32_MAX, INT32_MAX};
                        },
                        false});
    }
    for (const Row& row : rows) {
        PlayStatsRecord totals = SevenSets();
        totals.bucket = {};
        row.fill(totals);
        ASSERT_TRUE(totals.IsPlausible()) << row.name;
        WriteBytes(ScrambledFile(totals));
        CPlayStats stats(ProgramPath());
        ASSERT_EQ(stats.PlayCount(), totals.playCount) << row.name << ": the file was not taken";
        // A set touching every fu bucket, every answer right.
        for (int q = 0; q < 15; ++q) {
            stats.RecordAnswer(row.answerMs, ResultWithFu(20 + 10 * (q % 10)), true);
        }
        platform::Srand(5);
        ASSERT_EQ(0, stats.CommitSession()) << row.name << ": " << stats.SaveFailureText();
        ErrorCapture capture;
        CPlayStats reloaded(ProgramPath());
        EXPECT_EQ(0, reloaded.Load(kPlayStatsKey)) << row.name << ": the saved file is refused";
        EXPECT_TRUE(capture.Messages().empty()) << row.name;
        std::vector<std::uint8_t> inMemory(PlayStatsRecord::kSize);
        std::vector<std::uint8_t> loaded(PlayStatsRecord::kSize);
        stats.Totals().Encode(inMemory.data());
        reloaded.Totals().Encode(loaded.data());
        EXPECT_EQ(loaded, inMemory) << row.name << ": the totals saved are not those played";
        if (!row.setKept) {
            std::vector<std::uint8_t> before(PlayStatsRecord::kSize);
            totals.Encode(before.data());
            EXPECT_EQ(loaded, before) << row.name << ": the set was not left out whole";
        }
        EXPECT_EQ(reloaded.PlayCount(), totals.playCount + (row.setKept ? 1 : 0)) << row.name;
        EXPECT_EQ(reloaded.Totals().answered, totals.answered + (row.setKept ? 15 : 0)) << row.name;
        const double setMs = 15.0 * std::max(row.answerMs, 0);
        const double answerTime = row.setKept ? totals.answerTimeMs + setMs : totals.answerTimeMs;
        const double correctTime =
            row.setKept ? totals.correctTimeMs + setMs : totals.correctTimeMs;
        EXPECT_EQ(reloaded.Totals().answerTimeMs, std::min(answerTime, kBound)) << row.name;
        EXPECT_EQ(reloaded.Totals().correctTimeMs, std::min(correctTime, kBound)) << row.name;
    }
}

// Captures what the statistics tell the player for the life of the object.
class NoticeCapture {
public:
    NoticeCapture() {
        SetPlayStatsNoticeHandler([this](const std::string& text) { m_texts.push_back(text); });
    }
    ~NoticeCapture() { SetPlayStatsNoticeHandler(nullptr); }
    const std::vector<std::string>& Texts() const { return m_texts; }

private:
    std::vector<std::string> m_texts;
};

// A fixed bug: a second refused file overwrote the ".bad" copy of the first, so one of them
// existed nowhere. Every refused file is kept, numbered, newest first; the oldest goes when
// more than five are kept (".bad1" to ".bad5").
TEST_F(PlayStatsFile, EveryRefusedFileIsKeptAsideAndThePlayerToldWhere) {
    std::vector<std::vector<std::uint8_t>> refused;
    for (int i = 0; i < 7; ++i) {
        std::vector<std::uint8_t> damaged = ScrambledFile(SevenSets());
        damaged.resize(static_cast<std::size_t>(100 + i), 0x0A);
        refused.push_back(damaged);
        WriteBytes(damaged);
        ErrorCapture errors;
        NoticeCapture notices;
        CPlayStats stats(ProgramPath());
        EXPECT_EQ(0, stats.PlayCount()) << i;
        ASSERT_EQ(1u, notices.Texts().size()) << i;
        const std::string& text = notices.Texts()[0];
        // Where it was and where it went, as the system names them, and why, in words.
        const std::string kept = (m_folder / "qzs_play.dat.bad1").string();
        EXPECT_NE(text.find(NativePath() + "\n"), std::string::npos) << text;
        EXPECT_NE(text.find(kept), std::string::npos) << text;
        EXPECT_NE(text.find(std::to_string(100 + i) + " バイト"), std::string::npos) << text;
        // A fixed bug: the refusal named an internal class and a "Z:\" path, on stderr only.
        EXPECT_EQ(text.find("CPlayStats"), std::string::npos) << text;
        EXPECT_EQ(text.find("Z:"), std::string::npos) << text;
        EXPECT_EQ(text.find('\xFF'), std::string::npos) << text;
        EXPECT_EQ(errors.Messages(), notices.Texts()) << "the error output says the same";
        EXPECT_FALSE(m_scratch.Exists("qzs_play.dat")) << "moved aside before any save";
        PlayPerfectSet(stats);
        platform::Srand(2);
        ASSERT_EQ(0, stats.CommitSession()) << i;
    }
    for (int n = 1; n <= 5; ++n) {
        EXPECT_EQ(m_scratch.Get("qzs_play.dat.bad" + std::to_string(n)),
                  refused[refused.size() - static_cast<std::size_t>(n)])
            << n;
    }
    EXPECT_FALSE(m_scratch.Exists("qzs_play.dat.bad6"));
    EXPECT_EQ(192u, ReadBytes().size());
}

TEST_F(PlayStatsFile, ALinkAtTheFilesPlaceIsNeitherReadNorCopiedButMovedAside) {
    // A fixed bug: a link planted at "qzs_play.dat" was followed, and the private file it
    // named was copied beside the program as ".bad", readable by everyone.
    m_scratch.Put("private.dat", ScrambledFile(SevenSets()));
    ASSERT_EQ(chmod((m_folder / "private.dat").c_str(), 0600), 0);
    fs::create_symlink(m_folder / "private.dat", NativePath());
    NoticeCapture notices;
    ErrorCapture errors;
    CPlayStats stats(ProgramPath());
    EXPECT_EQ(0, stats.PlayCount()) << "the file behind the link is not read";
    ASSERT_EQ(1u, notices.Texts().size());
    EXPECT_NE(notices.Texts()[0].find("リンク"), std::string::npos) << notices.Texts()[0];
    EXPECT_TRUE(fs::is_symlink(m_folder / "qzs_play.dat.bad1"));
    PlayPerfectSet(stats);
    platform::Srand(4);
    ASSERT_EQ(0, stats.CommitSession());
    EXPECT_FALSE(fs::is_symlink(NativePath()));
    struct stat info {};
    ASSERT_EQ(stat((m_folder / "private.dat").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(m_scratch.Get("private.dat"), ScrambledFile(SevenSets())) << "left as it was";
}

TEST_F(PlayStatsFile, ASaveKeepsTheFilesPermissions) {
    struct Row {
        const char* name;
        int oldMode;  // -1: no file yet
        mode_t newMode;
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: one save made a private "qzs_play.dat" readable by everyone (0644).
        {"private stays private", 0600, 0600},
        {"as the player set it",  0640, 0640},
        {"a new file is private", -1,   0600},
    };
    // clang-format on
    for (const Row& row : rows) {
        fs::remove(NativePath());
        if (row.oldMode >= 0) {
            WriteBytes(ScrambledFile(SevenSets()));
            ASSERT_EQ(chmod(NativePath().c_str(), static_cast<mode_t>(row.oldMode)), 0);
        }
        CPlayStats stats(ProgramPath());
        PlayPerfectSet(stats);
        platform::Srand(6);
        ASSERT_EQ(0, stats.CommitSession()) << row.name;
        struct stat info {};
        ASSERT_EQ(stat(NativePath().c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, row.newMode) << row.name;
    }
}

TEST_F(PlayStatsFile, ASaveOnAFullDiskKeepsTheOldFileAndSaysWhatFailedAndWhere) {
    const std::vector<std::uint8_t> old = ScrambledFile(SevenSets());
    WriteBytes(old);
    CPlayStats stats(ProgramPath());
    PlayPerfectSet(stats);
    platform::Srand(7);
    ErrorCapture errors;
    int result = 0;
    {
        FileSizeLimit full(100);
        result = stats.CommitSession();
    }
    EXPECT_EQ(1, result);
    EXPECT_EQ(old, ReadBytes());
    const std::string& text = stats.SaveFailureText();
    EXPECT_NE(text.find(NativePath()), std::string::npos) << text;
    EXPECT_NE(text.find(platform::FileErrorText(ENOSPC)), std::string::npos) << text;
    EXPECT_EQ(1, std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
    ASSERT_EQ(0, stats.Save(kPlayStatsKey));
    EXPECT_EQ("", stats.SaveFailureText()) << "a later save that works clears it";
}

TEST_F(PlayStatsFile, TheNextSaveRemovesWhatAKilledSaveLeft) {
    // What a save killed before its rename leaves: its temporary file, named for its process.
    const pid_t child = fork();
    if (child == 0) {
        std::string temporary;
        std::FILE* stream = platform::OpenReplacingStream(ProgramPath(), "wb", temporary);
        const bool written =
            stream != nullptr && std::fputs("half", stream) >= 0 && std::fflush(stream) == 0;
        _exit(written ? 0 : 1);
    }
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_TRUE(WaitForChild(child, status)) << "the killed save did not end";
    ASSERT_EQ(WEXITSTATUS(status), 0);
    ASSERT_EQ(1, std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
    CPlayStats stats(ProgramPath());
    ASSERT_EQ(0, stats.Save(kPlayStatsKey));
    EXPECT_EQ(1, std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()));
    EXPECT_EQ(192u, ReadBytes().size());
}

// The undefined-behaviour sanitizer checks the object of a virtual call once per type, through a
// pipe, which cannot be made with no handle free: the calls of a load and of its message are
// made once before, while handles are free (before the row's own capture, which this one would
// end).
void CheckTheLoadsCallsOnce(const std::string& path) {
    ErrorCapture warm;
    CErrorOutput::Instance().Out("");
    CPlayStats loaded(path);
}

// Loads the statistics while every handle is taken, so that the file's open fails with EMFILE.
void LoadWithNoHandleFree(const std::string& path, std::unique_ptr<CPlayStats>& stats) {
    rlimit saved{};
    ASSERT_EQ(0, getrlimit(RLIMIT_NOFILE, &saved));
    rlimit low = saved;
    low.rlim_cur = 256;
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &low));
    std::vector<int> taken;
    for (int fd; (fd = open("/dev/null", O_RDONLY)) >= 0;) taken.push_back(fd);
    const int why = errno;
    stats = std::make_unique<CPlayStats>(path);
    for (int fd : taken) close(fd);
    ASSERT_EQ(0, setrlimit(RLIMIT_NOFILE, &saved));
    ASSERT_EQ(EMFILE, why);
}

// A good file that could not be opened for a passing reason (here no file handle free) was
// moved aside like a damaged one, and the player's totals started again from nothing.
TEST_F(PlayStatsFile, AFileThatCannotBeReadThisTimeStaysAndIsNotWrittenOver) {
    PlayStatsRecord totals;
    totals.playCount = 7;
    const std::vector<std::uint8_t> good = ScrambledFile(totals);
    WriteBytes(good);
    CheckTheLoadsCallsOnce(ProgramPath());
    ErrorCapture capture;
    std::unique_ptr<CPlayStats> stats;
    LoadWithNoHandleFree(ProgramPath(), stats);
    ASSERT_NE(stats, nullptr);
    EXPECT_EQ(0, stats->PlayCount());
    ASSERT_EQ(1u, capture.Messages().size());
    EXPECT_NE(capture.Messages()[0].find(NativePath()), std::string::npos);
    EXPECT_EQ(1, std::distance(fs::directory_iterator(m_folder), fs::directory_iterator()))
        << "nothing moved aside";
    PlayPerfectSet(*stats);
    EXPECT_EQ(1, stats->CommitSession());
    EXPECT_EQ(good, ReadBytes());
    EXPECT_FALSE(stats->SaveFailureText().empty());
    EXPECT_EQ(7, CPlayStats(ProgramPath()).PlayCount());
}

TEST_F(PlayStatsFile, ARefusedFileThatCannotBeKeptIsNotWrittenOver) {
    // The name is as long as a file name may be: the one with ".bad1" added cannot be made.
    const std::string name(NAME_MAX, 'q');
    const std::vector<std::uint8_t> refused(10, 0x44);
    m_scratch.Put(name, refused);
    ErrorCapture capture;
    CPlayStats stats(platform::FromNativePath((m_folder / name).string()));
    PlayPerfectSet(stats);
    platform::Srand(3);
    EXPECT_EQ(1, stats.CommitSession());
    EXPECT_EQ(refused, m_scratch.Get(name));
    EXPECT_EQ(2u, capture.Messages().size()) << "the refusal, then the save that did not happen";
    EXPECT_NE(stats.SaveFailureText().find((m_folder / name).string()), std::string::npos);
    EXPECT_NE(stats.SaveFailureText().find(platform::FileErrorText(ENAMETOOLONG)),
              std::string::npos);
}

// How long a load of the statistics may take: a load that waits on what stands at the file's
// place (a pipe nobody writes to) would otherwise hold the suite until its time-out.
constexpr std::chrono::seconds kLoadLimit{10};

// The statistics of the file at `path` (native), loaded on a thread of its own. A load still
// going after kLoadLimit fails the row named `row`; a pipe at the place is then given a writer
// that comes and goes, which lets the load on. A load that does not end even so ends the suite,
// naming the row.
std::unique_ptr<CPlayStats> LoadWithinTheLimit(const std::string& path, const std::string& row) {
    std::atomic<bool> loaded{false};
    std::unique_ptr<CPlayStats> stats;
    std::thread loader([&] {
        stats = std::make_unique<CPlayStats>(platform::FromNativePath(path));
        loaded = true;
    });
    const auto isLoaded = [&] { return loaded.load(); };
    if (!WaitUntil(isLoaded, kLoadLimit, std::chrono::milliseconds(5))) {
        ADD_FAILURE() << row << ": the load still waits after " << kLoadLimit.count() << " s";
        const bool released = WaitUntil(
            [&] {
                const int writer = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
                if (writer >= 0) close(writer);
                return loaded.load();
            },
            kLoadLimit, std::chrono::milliseconds(5));
        if (!released) {
            std::fprintf(stderr, "%s: the load of the statistics did not end\n", row.c_str());
            std::abort();
        }
    }
    loader.join();
    return stats;
}

// Whatever stands in the way of the statistics file, the player is told what it is and
// where, and the next save works once it is out of the way.
TEST_F(PlayStatsFile, WhatStandsInTheWayIsNamedAndTheNextSaveWorks) {
    struct Row {
        const char* name;
        std::function<void()> prepare;
        const char* words;   // in the first message the player gets: what is in the way
        std::string where;   // ... and where (native, below the folder)
        bool savedAtOnce;    // the set's save works without anything being cleared
        std::string keptAs;  // where the thing in the way went ("": stayed)
        fs::file_type keptType;
    };
    const auto damaged = [] {
        std::vector<std::uint8_t> bytes = ScrambledFile(SevenSets());
        bytes.resize(100);
        return bytes;
    };
    // clang-format off
    const std::vector<Row> rows = {
        // Fixed bugs: a socket was "cannot be read this time" and blocked every save with
        // "エラー番号 6"; a folder at ".bad5" stopped the refused file from being kept and no
        // save happened, with a message that did not name the cause.
        {"a socket at the file's place",
         [&] { ASSERT_TRUE(m_scratch.PutSocket("qzs_play.dat")); },
         "ソケット", "qzs_play.dat", true, "qzs_play.dat.bad1", fs::file_type::socket},
        {"a pipe at the file's place",
         [&] { ASSERT_EQ(mkfifo(NativePath().c_str(), 0600), 0); },
         "パイプ", "qzs_play.dat", true, "qzs_play.dat.bad1", fs::file_type::fifo},
        {"a folder at the fifth kept name",
         [&] { for (int n = 1; n <= 4; ++n) m_scratch.Put("qzs_play.dat.bad" + std::to_string(n), std::string("old"));
               fs::create_directory(m_folder / "qzs_play.dat.bad5"); WriteBytes(damaged()); },
         "フォルダ", "qzs_play.dat.bad5", true, "qzs_play.dat.bad1", fs::file_type::regular},
        {"a folder at the file's place",
         [&] { fs::create_directory(NativePath()); },
         "フォルダ", "qzs_play.dat", false, "", fs::file_type::none},
    };
    // clang-format on
    for (const Row& row : rows) {
        for (const auto& entry : fs::directory_iterator(m_folder)) fs::remove_all(entry.path());
        row.prepare();
        NoticeCapture notices;
        ErrorCapture errors;
        const std::unique_ptr<CPlayStats> loaded = LoadWithinTheLimit(NativePath(), row.name);
        CPlayStats& stats = *loaded;
        PlayPerfectSet(stats);
        platform::Srand(5);
        const int saved = stats.CommitSession();
        // The first thing the player is told: a refusal on loading, or the failed save.
        const std::string told =
            notices.Texts().empty() ? stats.SaveFailureText() : notices.Texts()[0];
        EXPECT_NE(told.find(row.words), std::string::npos) << row.name << ": " << told;
        EXPECT_NE(told.find((m_folder / row.where).string() + "\n"), std::string::npos)
            << row.name << ": " << told;
        EXPECT_EQ(told.find("エラー番号"), std::string::npos) << row.name << ": " << told;
        EXPECT_EQ(saved, row.savedAtOnce ? 0 : 1) << row.name;
        if (!row.keptAs.empty()) {
            EXPECT_EQ(fs::symlink_status(m_folder / row.keptAs).type(), row.keptType) << row.name;
        }
        if (!row.savedAtOnce) {
            fs::remove_all(NativePath());
            EXPECT_EQ(0, stats.Save(kPlayStatsKey)) << row.name << ": " << stats.SaveFailureText();
        }
        EXPECT_EQ(1, LoadWithinTheLimit(NativePath(), row.name)->PlayCount()) << row.name;
        // By its size: what still stands in the way may be a pipe, which a read would wait on.
        EXPECT_EQ(fs::symlink_status(NativePath()).type(), fs::file_type::regular) << row.name;
        EXPECT_EQ(fs::is_regular_file(NativePath()) ? fs::file_size(NativePath()) : 0, 192u)
            << row.name;
    }
}

// A fixed bug: a file that could not be read blocked every later save, even once it was gone.
TEST_F(PlayStatsFile, AnUnreadFileBlocksTheSaveOnlyWhileItIsThere) {
    WriteBytes(ScrambledFile(SevenSets()));
    CheckTheLoadsCallsOnce(ProgramPath());
    ErrorCapture errors;
    std::unique_ptr<CPlayStats> stats;
    LoadWithNoHandleFree(ProgramPath(), stats);
    ASSERT_NE(stats, nullptr);
    PlayPerfectSet(*stats);
    platform::Srand(6);
    EXPECT_EQ(1, stats->CommitSession());
    // Why it was not saved, with the reason the file could not be read.
    EXPECT_NE(stats->SaveFailureText().find(platform::FileErrorText(EMFILE)), std::string::npos)
        << stats->SaveFailureText();
    fs::remove(NativePath());
    EXPECT_EQ(0, stats->Save(kPlayStatsKey)) << stats->SaveFailureText();
    EXPECT_EQ(stats->PlayCount(), CPlayStats(ProgramPath()).PlayCount());
    // The file there now is the one just saved: a later set is saved over it as usual.
    stats->ResetSession();
    PlayPerfectSet(*stats);
    EXPECT_EQ(0, stats->CommitSession()) << stats->SaveFailureText();
    EXPECT_EQ(stats->PlayCount(), CPlayStats(ProgramPath()).PlayCount());
}

TEST_F(PlayStatsFile, CommitAddsTheSessionToTheTotalsAndSaves) {
    // One earlier set of ten answers, graded 5.
    constexpr int kEarlierGrade = 5;
    PlayStatsRecord totals;
    totals.playCount = 1;
    totals.gradeCount[kEarlierGrade] = 1;
    totals.bestSetRate = 0.5f;
    totals.bestTimeMs = 2500;
    totals.answered = 10;
    totals.answerTimeMs = 90000;
    totals.correct = 4;
    totals.correctTimeMs = 40000;
    totals.bucket[1] = {3, 2};
    WriteBytes(ScrambledFile(totals));
    {
        CPlayStats stats(ProgramPath());
        stats.RecordAnswer(3000, ResultWithFu(30), true);
        stats.RecordAnswer(2000, ResultWithFu(40), true);
        stats.RecordAnswer(5000, ResultWithFu(28), false);
        platform::Srand(8);
        EXPECT_EQ(0, stats.CommitSession());
        const int grade = stats.GradeIndex();
        EXPECT_EQ(grade == kEarlierGrade ? 2 : 1, stats.GradeCount(grade));
        EXPECT_EQ(2, stats.PlayCount());
        EXPECT_DOUBLE_EQ(2.0, stats.BestTime());
        EXPECT_FLOAT_EQ(2.0f / 3.0f, stats.BestSessionRate());
        EXPECT_DOUBLE_EQ(6.0 / 13.0, stats.CorrectRate());
    }
    CPlayStats reloaded(ProgramPath());
    EXPECT_EQ(2, reloaded.PlayCount());
    EXPECT_EQ(13, reloaded.Totals().answered);
    EXPECT_DOUBLE_EQ(100000.0, reloaded.Totals().answerTimeMs);
    EXPECT_EQ(5, reloaded.Totals().bucket[1].count);
    EXPECT_EQ(3, reloaded.Totals().bucket[1].correct);
    EXPECT_DOUBLE_EQ(45000.0, reloaded.Totals().correctTimeMs);
    EXPECT_DOUBLE_EQ(2000.0, reloaded.Totals().bestTimeMs);

    // A set with no correct answer never replaces the best rate or the best time.
    CPlayStats stats(ProgramPath());
    stats.RecordAnswer(1000, ResultWithFu(30), false);
    platform::Srand(8);
    stats.CommitSession();
    EXPECT_FLOAT_EQ(2.0f / 3.0f, stats.BestSessionRate());
    EXPECT_DOUBLE_EQ(2.0, stats.BestTime());
}

TEST_F(PlayStatsFile, FuRangeRatesCountTheAnswersOfEachRange) {
    CPlayStats stats(ProgramPath());
    EXPECT_DOUBLE_EQ(-1.0, stats.SessionLowFuRate());
    EXPECT_DOUBLE_EQ(-1.0, stats.SessionHighFuRate());
    EXPECT_DOUBLE_EQ(0.0, stats.SessionSpareFigure());

    // Seed 7: answers of random fu (some in no bucket) and random outcomes, counted here from
    // the answers themselves.
    std::uint32_t seed = 7;
    int low[2] = {};  // answers, correct
    int high[2] = {};
    for (int i = 0; i < 60; ++i) {
        const int fu = platform::NextRand(seed) % 130;
        const bool correct = platform::NextRand(seed) % 3 != 0;
        stats.RecordAnswer(1000, ResultWithFu(fu), correct);
        const int rounded = (fu + 9) / 10 * 10;
        int* range = rounded >= 20 && rounded <= 50    ? low
                     : rounded >= 60 && rounded <= 110 ? high
                                                       : nullptr;
        if (range != nullptr) {
            range[0] += 1;
            range[1] += correct ? 1 : 0;
        }
    }
    ASSERT_GT(low[0], 0);
    ASSERT_GT(high[0], 0);
    EXPECT_DOUBLE_EQ(static_cast<double>(low[1]) / low[0], stats.SessionLowFuRate());
    EXPECT_DOUBLE_EQ(static_cast<double>(high[1]) / high[0], stats.SessionHighFuRate());
    EXPECT_DOUBLE_EQ(0.0, stats.SessionSpareFigure());

    // Only high fu answered: the low range has no data.
    stats.ResetSession();
    stats.RecordAnswer(1000, ResultWithFu(70), false);
    EXPECT_DOUBLE_EQ(-1.0, stats.SessionLowFuRate());
    EXPECT_DOUBLE_EQ(0.0, stats.SessionHighFuRate());
}

// Interpolation worked out in floating point, segment by segment, truncated toward zero.
double ReferenceTableValue(const std::vector<RatingPoint>& points, double value, double scale) {
    const double first = points.front().x * scale;
    const double last = points.back().x * scale;
    const double low = std::min(first, last);
    const double high = std::max(first, last);
    if (value <= low) return first <= last ? points.front().y : points.back().y;
    if (value >= high) return first <= last ? points.back().y : points.front().y;
    for (std::size_t i = 1; i < points.size(); ++i) {
        const double x0 = points[i - 1].x * scale;
        const double x1 = points[i].x * scale;
        if (value >= std::min(x0, x1) && value <= std::max(x0, x1)) {
            const double y0 = points[i - 1].y;
            const double y1 = points[i].y;
            return y0 + std::trunc((y1 - y0) * (value - x0) / (x1 - x0));
        }
    }
    return 0;
}

TEST(PlayRating, TableValuesInterpolateBetweenPointsAndHoldAtTheEnds) {
    struct Row {
        const char* name;
        std::vector<RatingPoint> points;
        long scale;
    };
    const Row rows[] = {
        {"rising", {{0, 0}, {10, 100}, {20, 130}, {40, 70}}, 1},
        {"rising scaled", {{5, -20}, {10, 100}, {30, 101}}, 100},
        {"falling", {{120, 0}, {60, 10}, {30, 45}, {10, 50}}, 1},
        {"one point", {{50, 33}}, 1},
    };
    for (const Row& row : rows) {
        std::vector<RatingPoint> table = row.points;
        table.push_back({-1, 0});
        const long top = 50 * row.scale;
        for (long value = -5; value <= 150 * row.scale; value += row.scale > 1 ? 37 : 1) {
            EXPECT_EQ(static_cast<std::int64_t>(ReferenceTableValue(
                          row.points, static_cast<double>(value), static_cast<double>(row.scale))),
                      RatingTableValue(table.data(), value, row.scale))
                << row.name << " at " << value << " (top " << top << ")";
        }
    }
    const RatingPoint empty[] = {{-1, 0}};
    EXPECT_EQ(0, RatingTableValue(empty, 10, 1));
}

TEST(PlayRating, GradeFollowsTheDeviationAndStepsDownOverMissingGrades) {
    // One table per counter that passes the counter through, so the sum is chosen directly.
    const RatingPoint identity[] = {{0, 0}, {100000, 100000}, {-1, 0}};
    const RatingPoint zero[] = {{0, 0}, {-1, 0}};
    const RatingPoint* tables[kRatingCounters] = {zero, zero, identity, zero, zero, zero};
    const int limits[16] = {0, 34, 36, 38, 40, 42, 44, 46, 48, 50, 54, 58, 62, 66, 70, 75};

    for (int sum = 0; sum <= 700; sum += 3) {
        for (int missing = 0; missing < 128; missing += 5) {  // bit i: no set at grade 9 + i
            PlayRatingRecord record;
            record.counter[2] = sum;
            for (int g = 0; g < 16; ++g)
                record.gradeCount[g] = g >= 9 && (missing >> (g - 9)) & 1 ? 0 : 2;
            const PlayRating rating = RatePlayRecord(record, tables);

            const double deviation = (sum - 319.0528) * 10 * 0.007546810981817468 + 50;
            const int kept = static_cast<int>(deviation * 100);
            int grade = 0;
            for (int g = 0; g < 16; ++g)
                if (kept >= limits[g] * 100) grade = g;
            // The highest grade not above it that is 初段 or lower, or whose lower grade was
            // earned.
            int allowed = grade;
            while (!(allowed <= 10 || record.gradeCount[allowed - 1] != 0)) --allowed;
            grade = allowed;
            EXPECT_EQ(kept, rating.keptDeviation) << "sum " << sum;
            EXPECT_EQ(grade, rating.grade) << "sum " << sum << " missing " << missing;
        }
    }
}

TEST(PlayRating, BuiltInTablesRiseWithABetterRecord) {
    PlayRatingRecord weak;
    weak.counter = {1000, 1000, 1, 15, 5, 110};
    PlayRatingRecord strong;
    strong.counter = {9500, 10000, 500, 8000, 7000, 6};
    strong.gradeCount.fill(1);
    const PlayRating weakRating = RatePlayRecord(weak);
    const PlayRating strongRating = RatePlayRecord(strong);
    EXPECT_LT(weakRating.keptDeviation, strongRating.keptDeviation);
    EXPECT_LE(weakRating.grade, strongRating.grade);
    EXPECT_GE(weakRating.grade, 0);
    EXPECT_LE(strongRating.grade, 15);
}

}  // namespace
