#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CHandResult;

// The drill statistics: 192 bytes, the same layout in memory and (scrambled) in the file.
// Times are milliseconds.
struct PlayStatsRecord {
    struct FuBucket {
        std::int32_t count = 0;
        std::int32_t correct = 0;
    };

    std::array<std::int32_t, 16> gradeCount{};  // finished sets by grade (totals only)
    std::int32_t playCount = 0;                 // finished sets (totals only)
    std::int32_t answered = 0;
    double answerTimeMs = 0.0;
    std::int32_t correct = 0;
    double correctTimeMs = 0.0;
    std::array<FuBucket, 10> bucket{};  // fu 20, 30, ..., 110
    float bestSetRate = 0.0f;           // best correct rate of a set (totals only)
    double bestTimeMs = -1.0;           // fastest correct answer; -1 when none

    static constexpr int kSize = 192;
    // Over thirty thousand years of answering: a longer time sum is damage, and sums of times
    // below it stay finite.
    static constexpr double kLongestTotalMs = 1e15;

    // Little-endian file form; the two reserved gaps are written as zeros and ignored on read.
    void Encode(std::uint8_t* out) const;
    void Decode(const std::uint8_t* in);

    // True when the record could have been written by play: no negative count, no more
    // correct answers than answers (in total and per fu bucket), no more grades earned than
    // sets played, no more answers (or correct ones) by fu than in all, times of 0 to
    // kLongestTotalMs with the correct answers' time within all answers' time, a best set rate
    // of 0..1 (above 0 only after a set with a correct answer) and a best time of -1 (none) or
    // one no longer than the correct answers took together (and only after a correct answer).
    bool IsPlausible() const;
};

// A statistics file that Load refuses is moved aside as "qzs_play.dat.bad1"; those kept before
// move up one number, and no more than kPlayStatsKeptFiles are kept (the oldest goes first).
inline constexpr char kPlayStatsKeptSuffix[] = ".bad";
inline constexpr int kPlayStatsKeptFiles = 5;

// Where the statistics tell the player what happened to the file (a refused file and where it
// was kept): UTF-8 text for a person. Not set: the error output only. Any thread that loads.
using PlayStatsNoticeHandler = std::function<void(const std::string& text)>;
void SetPlayStatsNoticeHandler(PlayStatsNoticeHandler handler);

// The scramble key of "qzs_play.dat": byte i of the record is XORed with key[i mod 21].
inline constexpr char kPlayStatsKey[] = "qzs-play_stats_record";
inline constexpr char kPlayStatsFileName[] = "qzs_play.dat";

// What the rating of a record reads: the grade counts and six counters.
struct PlayRatingRecord {
    std::array<std::int32_t, 16> gradeCount{};
    std::array<std::int32_t, 6> counter{};
};

// One point of a rating table. A table holds at most kRatingTablePoints points, ended by a
// point with negative x; x rises, except in the sixth table, where it falls.
struct RatingPoint {
    std::int32_t x;
    std::int32_t y;
};
inline constexpr int kRatingTablePoints = 128;
inline constexpr int kRatingCounters = 6;

// Piecewise-linear value of one table at `value`; `scale` multiplies each point's x. At or
// beyond the ends the end point's y; between two points, truncating integer interpolation.
// A table without points gives 0.
std::int64_t RatingTableValue(const RatingPoint* table, std::int64_t value, std::int64_t scale);

struct PlayRating {
    int keptDeviation = 0;  // the deviation times 100, truncated
    int grade = 0;          // 0..15
};

// Rates a record: each counter through its table (x scaled by 100 for the first two
// counters), the sum turned into a deviation and the deviation into a grade. Above 初段 a
// grade needs at least one set earned at the grade below it. `tables` null: the built-in ones.
PlayRating RatePlayRecord(const PlayRatingRecord& record,
                          const RatingPoint* const* tables = nullptr);

// Scrambles or unscrambles (the same operation) a buffer with a key.
void ScramblePlayStats(std::uint8_t* data, int size, const char* key);

// The score drill's statistics: the totals kept in "qzs_play.dat" beside the executable, the
// session of the set in progress, and the grade of the session.
class CPlayStats {
public:
    static constexpr int kGradeCount = 16;
    static constexpr int kSimulatedPlayers = 99;

    // Loads the totals from "qzs_play.dat" in the base directory.
    CPlayStats();
    // Loads the totals from the given file instead (tests, tools).
    explicit CPlayStats(std::string filePath);

    void ResetSession();
    // A negative time (a wrapped one) counts as 0 ms.
    void RecordAnswer(int timeMs, const CHandResult& result, bool correct);

    // Session figures: seconds, fractions 0..1, -1 for no data.
    double SessionAverageCorrectTime() const;
    double SessionBestTime() const;
    double SessionCorrectRate() const;
    int SessionScore() const;
    // Correct rate of the session's answers of 20 to 50 fu, and of 60 to 110 fu.
    double SessionLowFuRate() const;
    double SessionHighFuRate() const;
    // A figure the results screen never filled in: always 0.
    double SessionSpareFigure() const;

    // The player's deviation among 99 simulated players; draws from the C-runtime generator
    // and writes the sixteen grade thresholds.
    double DeviationScore();
    // Grade 0..15, computed once per session.
    int GradeIndex();
    // Grades the session, adds it into the totals and saves them: Save's result, so that a
    // caller can tell the player the set was not kept. A set that would take a count past the
    // largest int is not added, so the totals stay true together; the sums of times stop at
    // PlayStatsRecord::kLongestTotalMs. What is saved is always a record Load takes.
    int CommitSession();

    // Totals.
    int GradeCount(int grade) const;
    int PlayCount() const;
    double CorrectRate() const;
    double AverageCorrectTime() const;
    double BestTime() const;
    float BestSessionRate() const;
    double FuBucketRate(int fu) const;

    // Totals := the initial record, then the file's content. A missing file leaves the
    // initial record. A file that is not a record (a link or no plain file at its place, the
    // wrong size, a record that is not plausible) leaves it too, and is moved aside at once
    // (kPlayStatsKeptSuffix), so that no save replaces it; the player is told where it went
    // through the notice handler and the error output. One that could not be read this time
    // stays, the player is told, and no save replaces it while it is there. A socket, pipe or
    // device at the place is no record either: it is moved aside like the others, and every
    // message names what stood in the way and where. 0 when the file was read, else 1.
    int Load(const char* key);
    // Writes the totals through a temporary file that replaces the old one only when
    // complete; returns 0, or 1 when the file could not be written (the old one stays) and
    // SaveFailureText says what failed and where. A refused file that Load could not move
    // aside is moved first; while that fails nothing is saved. A file Load could not read
    // blocks the save only while it is there.
    int Save(const char* key);
    // What the last failed Save could not do, for the player (UTF-8); empty after a success.
    const std::string& SaveFailureText() const { return m_saveFailure; }

    const PlayStatsRecord& Totals() const { return m_totals; }
    const PlayStatsRecord& Session() const { return m_session; }
    const std::array<float, kGradeCount>& GradeThresholds() const { return m_thresholds; }
    const std::string& FilePath() const { return m_filePath; }

private:
    double SessionBucketRate(int first, int last) const;
    void RecordAnswerInBucket(int timeMs, int bucketFu, bool correct);
    bool SessionFitsTotals() const;
    // Notes why the file was refused and moves it aside, telling the player.
    void RefuseFile(const std::string& reason);
    // Moves the refused file aside and tells the player where it went: 0, or the error number.
    int KeepRefusedFile();
    // The file is there but could not be read this time (no handle free, a read error): it
    // stays where it is, the player is told, and nothing is saved over it.
    void LeaveUnread(const std::string& reason);

    std::string m_filePath;
    // Load refused the file that is there and could not move it: Save moves it first.
    bool m_fileRefused = false;
    // Load could not read the file that is there: Save writes nothing over it.
    bool m_fileUnread = false;
    std::string m_unreadReason;
    std::string m_refusal;  // why, for the player
    std::string m_saveFailure;
    PlayStatsRecord m_totals;
    PlayStatsRecord m_session;
    int m_cachedGrade = -1;
    std::array<float, kGradeCount> m_thresholds{};
};
