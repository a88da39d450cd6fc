#include "data/PlayStats.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <numeric>
#include <utility>

#include "data/FilePath.h"
#include "data/LittleEndian.h"
#include "engine/ErrorOutput.h"
#include "mahjong/HandResult.h"
#include "platform/Files.h"
#include "platform/Random.h"

namespace {

// Chance that a simulated player stands below each level.
constexpr float kLevelLimits[16] = {0.0228f, 0.0401f, 0.0668f, 0.1056f, 0.1587f, 0.2266f,
                                    0.3085f, 0.4013f, 0.5978f, 0.6915f, 0.7734f, 0.8413f,
                                    0.8944f, 0.9332f, 0.9599f, 0.9772f};
// Correct answers in percent of a simulated player of each level.
constexpr int kLevelCorrectPercent[16] = {0,  20, 30, 35, 35, 40, 50, 55,
                                           60, 60, 70, 75, 80, 80, 90, 92};
// Seconds: the session's mean correct time and best time against each level.
constexpr double kMeanTimeLimits[16] = {70, 66, 62, 58, 54, 50, 46, 42,
                                         38, 34, 30, 26, 22, 18, 14, 10};
constexpr double kBestTimeLimits[16] = {30, 25, 20, 15, 13, 12, 11, 10, 9, 8, 8, 7, 7, 6, 6, 5};

constexpr int kTopLevel = 15;
constexpr int PLAYER = CPlayStats::kSimulatedPlayers;  // index of the real player's score

void PutInt(std::uint8_t* out, std::int32_t value) {
    WriteLittle32(out, static_cast<std::uint32_t>(value));
}

std::int32_t GetInt(const std::uint8_t* in) {
    return static_cast<std::int32_t>(ReadLittle32(in));
}

void PutDouble(std::uint8_t* out, double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, 8);
    WriteLittle64(out, bits);
}

double GetDouble(const std::uint8_t* in) {
    const std::uint64_t bits = ReadLittle64(in);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

void PutFloat(std::uint8_t* out, float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    PutInt(out, static_cast<std::int32_t>(bits));
}

float GetFloat(const std::uint8_t* in) {
    const std::uint32_t bits = static_cast<std::uint32_t>(GetInt(in));
    float value;
    std::memcpy(&value, &bits, 4);
    return value;
}

// count += add, stopping at the largest int rather than overflowing.
void AddCount(std::int32_t& count, std::int32_t add) {
    const std::int64_t sum = std::int64_t{count} + add;
    count = static_cast<std::int32_t>(std::clamp<std::int64_t>(sum, 0, INT32_MAX));
}

bool IsTime(double ms) {
    return ms >= 0 && ms <= PlayStatsRecord::kLongestTotalMs;
}

// total += add, stopping at the longest time the loader takes. Both sums of times stop there
// together, so the correct answers' time stays within all answers' time.
void AddTime(double& total, double add) {
    total = std::min(total + add, PlayStatsRecord::kLongestTotalMs);
}

// First index whose limit the value exceeds (limits fall); the top level when none.
int FirstLimitExceeded(const double* limits, double value) {
    for (int i = 0; i < 16; ++i) {
        if (value > limits[i]) {
            return i;
        }
    }
    return kTopLevel;
}

// The rating's grade limits (deviations) and its built-in point tables: grade counts and set
// counts weigh little, the correct rate (counters 0 and 1, in hundredths of a percent) and
// the number of answers most; the sixth counter is a time, where less is better.
constexpr int kRatingLimits[16] = {0, 34, 36, 38, 40, 42, 44, 46, 48, 50, 54, 58, 62, 66, 70, 75};
constexpr RatingPoint kRatingRateTotal[] = {{0, 0},    {30, 40},   {60, 120},
                                             {80, 180}, {100, 200}, {-1, 0}};
constexpr RatingPoint kRatingRateBest[] = {{0, 0}, {50, 30}, {80, 80}, {100, 100}, {-1, 0}};
constexpr RatingPoint kRatingSets[] = {{0, 0}, {10, 10}, {100, 30}, {1000, 40}, {-1, 0}};
constexpr RatingPoint kRatingAnswers[] = {{0, 0}, {150, 10}, {1500, 30}, {15000, 40}, {-1, 0}};
constexpr RatingPoint kRatingCorrect[] = {{0, 0}, {100, 10}, {1000, 30}, {10000, 40}, {-1, 0}};
constexpr RatingPoint kRatingTime[] = {{120, 0}, {60, 10}, {30, 30}, {10, 50}, {5, 60}, {-1, 0}};
constexpr const RatingPoint* kRatingTables[kRatingCounters] = {
    kRatingRateTotal, kRatingRateBest, kRatingSets, kRatingAnswers, kRatingCorrect, kRatingTime};

std::mutex g_noticeLock;
PlayStatsNoticeHandler g_noticeHandler;

// Tells the player through the error output and the notice handler.
void TellPlayer(const std::string& text) {
    CErrorOutput::Instance().Out(text);
    PlayStatsNoticeHandler handler;
    {
        std::lock_guard<std::mutex> guard(g_noticeLock);
        handler = g_noticeHandler;
    }
    if (handler) {
        handler(text);
    }
}

// Why the file at `path` could not be used, in words: what stands there in its place when
// that is no plain file (a link is told by the error's own words), else the error's.
std::string WhyNotUsable(const std::string& path, int error) {
    const std::string obstacle = platform::ObstacleName(path);
    if (obstacle.empty() || error == ELOOP) return platform::FileErrorText(error);
    return "ファイルの代わりに" + obstacle + "が置かれています。";
}

}  // namespace

void SetPlayStatsNoticeHandler(PlayStatsNoticeHandler handler) {
    std::lock_guard<std::mutex> guard(g_noticeLock);
    g_noticeHandler = std::move(handler);
}

std::int64_t RatingTableValue(const RatingPoint* table, std::int64_t value, std::int64_t scale) {
    int points = 0;
    while (points < kRatingTablePoints && table[points].x >= 0) {
        ++points;
    }
    if (points == 0) {
        return 0;
    }
    const bool falling = points > 1 && table[points - 1].x < table[0].x;
    // Past the first point (below it on a rising table, above it on a falling one).
    const auto before = [&](std::int64_t x) { return falling ? value >= x : value <= x; };
    if (before(table[0].x * scale)) {
        return table[0].y;
    }
    for (int i = 1; i < points; ++i) {
        const std::int64_t x1 = table[i].x * scale;
        if (before(x1)) {
            const std::int64_t x0 = table[i - 1].x * scale;
            const std::int64_t y0 = table[i - 1].y;
            const std::int64_t y1 = table[i].y;
            return y0 + (y1 - y0) * (value - x0) / (x1 - x0);
        }
    }
    return table[points - 1].y;
}

PlayRating RatePlayRecord(const PlayRatingRecord& record, const RatingPoint* const* tables) {
    if (tables == nullptr) {
        tables = kRatingTables;
    }
    std::int64_t sum = 0;
    for (int i = 0; i < kRatingCounters; ++i) {
        sum += RatingTableValue(tables[i], record.counter[i], i < 2 ? 100 : 1);
    }
    const double deviation = (static_cast<double>(sum) - 319.0528) * 10 * 0.007546810981817468 + 50;
    PlayRating rating;
    rating.keptDeviation = static_cast<int>(deviation * 100);
    for (int i = 15; i >= 0; --i) {
        if (rating.keptDeviation >= kRatingLimits[i] * 100) {
            rating.grade = i;
            break;
        }
    }
    while (rating.grade > 10 && record.gradeCount[rating.grade - 1] == 0) {
        --rating.grade;
    }
    return rating;
}

void PlayStatsRecord::Encode(std::uint8_t* out) const {
    std::memset(out, 0, kSize);
    for (int i = 0; i < 16; ++i) {
        PutInt(out + 4 * i, gradeCount[i]);
    }
    PutInt(out + 64, playCount);
    PutInt(out + 68, answered);
    PutDouble(out + 72, answerTimeMs);
    PutInt(out + 80, correct);
    PutDouble(out + 88, correctTimeMs);
    for (int k = 0; k < 10; ++k) {
        PutInt(out + 96 + 8 * k, bucket[k].count);
        PutInt(out + 100 + 8 * k, bucket[k].correct);
    }
    PutFloat(out + 176, bestSetRate);
    PutDouble(out + 184, bestTimeMs);
}

void PlayStatsRecord::Decode(const std::uint8_t* in) {
    for (int i = 0; i < 16; ++i) {
        gradeCount[i] = GetInt(in + 4 * i);
    }
    playCount = GetInt(in + 64);
    answered = GetInt(in + 68);
    answerTimeMs = GetDouble(in + 72);
    correct = GetInt(in + 80);
    correctTimeMs = GetDouble(in + 88);
    for (int k = 0; k < 10; ++k) {
        bucket[k].count = GetInt(in + 96 + 8 * k);
        bucket[k].correct = GetInt(in + 100 + 8 * k);
    }
    bestSetRate = GetFloat(in + 176);
    bestTimeMs = GetDouble(in + 184);
}

bool PlayStatsRecord::IsPlausible() const {
    const bool countsValid =
        playCount >= 0 && answered >= 0 && correct >= 0 && correct <= answered &&
        std::all_of(gradeCount.begin(), gradeCount.end(), [](std::int32_t n) { return n >= 0; }) &&
        std::all_of(bucket.begin(), bucket.end(), [](const FuBucket& b) {
            return b.count >= 0 && b.correct >= 0 && b.correct <= b.count;
        });
    if (!countsValid) {
        return false;
    }
    // Every finished set earned one grade; every answer by fu is an answer. Sums in 64 bits.
    const std::int64_t grades =
        std::accumulate(gradeCount.begin(), gradeCount.end(), std::int64_t{0});
    std::int64_t bucketAnswers = 0;
    std::int64_t bucketCorrect = 0;
    for (const FuBucket& b : bucket) {
        bucketAnswers += b.count;
        bucketCorrect += b.correct;
    }
    const bool countsTogether =
        grades <= playCount && bucketAnswers <= answered && bucketCorrect <= correct;
    const bool timesValid =
        IsTime(answerTimeMs) && IsTime(correctTimeMs) && correctTimeMs <= answerTimeMs &&
        (bestTimeMs == -1.0 || (IsTime(bestTimeMs) && bestTimeMs <= correctTimeMs && correct > 0));
    const bool rateValid = std::isfinite(bestSetRate) && bestSetRate >= 0 && bestSetRate <= 1 &&
                           (bestSetRate == 0 || (playCount > 0 && correct > 0));
    return countsTogether && timesValid && rateValid;
}

void ScramblePlayStats(std::uint8_t* data, int size, const char* key) {
    const std::size_t length = std::strlen(key);
    if (length == 0) {
        return;
    }
    for (int i = 0; i < size; ++i) {
        data[i] ^= static_cast<std::uint8_t>(key[static_cast<std::size_t>(i) % length]);
    }
}

CPlayStats::CPlayStats() : CPlayStats(ResolvePath(kPlayStatsFileName)) {}

CPlayStats::CPlayStats(std::string filePath) : m_filePath(std::move(filePath)) {
    ResetSession();
    Load(kPlayStatsKey);
}

void CPlayStats::ResetSession() {
    m_session = PlayStatsRecord();
    m_cachedGrade = -1;
}

void CPlayStats::RecordAnswer(int timeMs, const CHandResult& result, bool correct) {
    // An open hand without fu, shown as 30 fu, is asked as 30 fu.
    const int bucketFu = result.i_kui ? 30 : (result.fu + 9) / 10 * 10;
    RecordAnswerInBucket(timeMs, bucketFu, correct);
}

void CPlayStats::RecordAnswerInBucket(int timeMs, int bucketFu, bool correct) {
    // A negative time is a wrapped one; an answer takes no less than no time.
    timeMs = std::max(timeMs, 0);
    AddCount(m_session.answered, 1);
    m_session.answerTimeMs += timeMs;
    if (correct) {
        AddCount(m_session.correct, 1);
        m_session.correctTimeMs += timeMs;
        if (m_session.bestTimeMs <= 0 || timeMs < m_session.bestTimeMs) {
            m_session.bestTimeMs = timeMs;
        }
    }
    if (bucketFu >= 20 && bucketFu <= 110 && bucketFu % 10 == 0) {
        PlayStatsRecord::FuBucket& bucket = m_session.bucket[(bucketFu - 20) / 10];
        AddCount(bucket.count, 1);
        AddCount(bucket.correct, correct ? 1 : 0);
    }
}

double CPlayStats::SessionAverageCorrectTime() const {
    return m_session.correct == 0 ? -1.0 : m_session.correctTimeMs / m_session.correct * 0.001;
}

double CPlayStats::SessionBestTime() const {
    return m_session.bestTimeMs * 0.001;
}

double CPlayStats::SessionCorrectRate() const {
    return m_session.answered <= 0 ? -1.0
                                   : static_cast<double>(m_session.correct) / m_session.answered;
}

double CPlayStats::SessionBucketRate(int first, int last) const {
    long count = 0;
    long correct = 0;
    for (int k = first; k <= last; ++k) {
        count += m_session.bucket[k].count;
        correct += m_session.bucket[k].correct;
    }
    return count <= 0 ? -1.0 : static_cast<double>(correct) / static_cast<double>(count);
}

double CPlayStats::SessionLowFuRate() const {
    return SessionBucketRate(0, 3);
}

double CPlayStats::SessionHighFuRate() const {
    return SessionBucketRate(4, 9);
}

double CPlayStats::SessionSpareFigure() const {
    return 0.0;
}

int CPlayStats::SessionScore() const {
    int score = 0;
    for (int k = 0; k < 10; ++k) {
        score += (k < 3 ? 6 : 8) * m_session.bucket[k].correct;
    }
    return score;
}

double CPlayStats::DeviationScore() {
    int level[kSimulatedPlayers];
    for (int p = 0; p < kSimulatedPlayers; ++p) {
        const double x = platform::Rand() / 32767.0;
        level[p] = 16;
        for (int j = 0; j < 16; ++j) {
            if (kLevelLimits[j] > x) {
                level[p] = j;
                break;
            }
        }
    }
    for (int p = 0; p <= kTopLevel; ++p) {
        level[p] = p;
    }
    int score[kSimulatedPlayers + 1] = {};
    for (int p = 0; p < kSimulatedPlayers; ++p) {
        platform::Rand();
        platform::Rand();
        // A draw above the last limit gives level 16, which has no rate of its own: such a
        // player answers at the top level's rate.
        const int rate = kLevelCorrectPercent[std::min(level[p], kTopLevel)];
        for (int k = 0; k < 10; ++k) {
            for (int n = 0; n < m_session.bucket[k].count; ++n) {
                if (platform::Rand() % 100 < rate) {
                    score[p] += k < 3 ? 6 : 8;
                }
            }
        }
    }
    score[PLAYER] = SessionScore();
    for (int p = 0; p < kSimulatedPlayers; ++p) {
        score[p] += (level[p] + 1) * 100 / 16;
    }
    if (SessionAverageCorrectTime() >= 0) {
        const int j = FirstLimitExceeded(kMeanTimeLimits, SessionAverageCorrectTime());
        score[PLAYER] += static_cast<int>(SessionCorrectRate() * ((j + 1) * 100 / 16));
    }
    for (int p = 0; p < kSimulatedPlayers; ++p) {
        score[p] += (level[p] + 1) * 100 / 48;
    }
    if (SessionBestTime() >= 0) {
        const int k = FirstLimitExceeded(kBestTimeLimits, SessionBestTime());
        score[PLAYER] += (k + 1) * 100 / 48;
    }
    long sum = 0;
    for (int s : score) {
        sum += s;
    }
    const double mean = static_cast<double>(sum) * static_cast<double>(0.01f);
    double squares = 0;
    for (int s : score) {
        squares += (s - mean) * (s - mean);
    }
    const double sd = std::sqrt(0.01 * squares);
    for (int i = 0; i <= kTopLevel; ++i) {
        m_thresholds[i] = static_cast<float>(10 * (score[i] - mean) / sd + 50);
    }
    return 10 * (score[PLAYER] - mean) / sd + 50;
}

int CPlayStats::GradeIndex() {
    if (m_cachedGrade >= 0) {
        return m_cachedGrade;
    }
    const float x = static_cast<float>(DeviationScore());
    int grade = kTopLevel;
    for (int i = 0; i < kGradeCount; ++i) {
        if (m_thresholds[i] >= x) {
            grade = i;
            break;
        }
    }
    // Above 初段 a grade is reached only after the grade below it has been earned once.
    while (grade > 10 && m_totals.gradeCount[grade - 1] < 1) {
        --grade;
    }
    m_cachedGrade = grade;
    return grade;
}

bool CPlayStats::SessionFitsTotals() const {
    const auto fits = [](std::int32_t total, std::int32_t add) {
        return std::int64_t{total} + add <= INT32_MAX;
    };
    bool fit = fits(m_totals.playCount, 1) && fits(m_totals.answered, m_session.answered) &&
               fits(m_totals.correct, m_session.correct);
    for (int k = 0; k < 10; ++k) {
        fit = fit && fits(m_totals.bucket[k].count, m_session.bucket[k].count) &&
              fits(m_totals.bucket[k].correct, m_session.bucket[k].correct);
    }
    return fit;
}

int CPlayStats::CommitSession() {
    const int grade = GradeIndex();
    // Counts that stopped at the largest int one by one would no longer add up (grades beyond
    // plays): a set that does not fit is left out whole. Grades sum to at most the plays, so
    // a grade count fits whenever the play count does.
    if (!SessionFitsTotals()) {
        return Save(kPlayStatsKey);
    }
    if (grade >= 0 && grade < kGradeCount) {
        ++m_totals.gradeCount[grade];
    }
    ++m_totals.playCount;
    if ((m_totals.bestTimeMs > m_session.bestTimeMs && m_session.bestTimeMs >= 0) ||
        m_totals.bestTimeMs < 0) {
        m_totals.bestTimeMs = m_session.bestTimeMs;
    }
    if (SessionCorrectRate() > m_totals.bestSetRate) {
        m_totals.bestSetRate = static_cast<float>(SessionCorrectRate());
    }
    for (int k = 0; k < 10; ++k) {
        m_totals.bucket[k].count += m_session.bucket[k].count;
        m_totals.bucket[k].correct += m_session.bucket[k].correct;
    }
    m_totals.answered += m_session.answered;
    AddTime(m_totals.answerTimeMs, m_session.answerTimeMs);
    m_totals.correct += m_session.correct;
    AddTime(m_totals.correctTimeMs, m_session.correctTimeMs);
    return Save(kPlayStatsKey);
}

int CPlayStats::GradeCount(int grade) const {
    return grade >= 0 && grade < kGradeCount ? m_totals.gradeCount[grade] : 0;
}

int CPlayStats::PlayCount() const {
    return m_totals.playCount;
}

double CPlayStats::CorrectRate() const {
    return m_totals.answered <= 0 ? -1.0
                                  : static_cast<double>(m_totals.correct) / m_totals.answered;
}

double CPlayStats::AverageCorrectTime() const {
    return m_totals.correct <= 0 ? -1.0 : m_totals.correctTimeMs / m_totals.correct * 0.001;
}

double CPlayStats::BestTime() const {
    return m_totals.bestTimeMs * 0.001;
}

float CPlayStats::BestSessionRate() const {
    return m_totals.bestSetRate;
}

double CPlayStats::FuBucketRate(int fu) const {
    if (fu < 20 || fu > 110 || fu % 10 != 0) {
        return -1.0;
    }
    const PlayStatsRecord::FuBucket& bucket = m_totals.bucket[(fu - 20) / 10];
    return bucket.count <= 0 ? -1.0 : static_cast<double>(bucket.correct) / bucket.count;
}

int CPlayStats::Load(const char* key) {
    m_totals = PlayStatsRecord();
    m_fileRefused = false;
    m_fileUnread = false;
    platform::CInputFile file;
    int error = 0;
    // A link planted at the file's place is neither read nor copied: it is moved aside.
    if (!file.Open(m_filePath, platform::REFUSE_LINKS, &error)) {
        // Nothing there, or a folder in the way (the save then fails and says so): nothing
        // of the player's to keep.
        if (error == ENOENT || error == ENOTDIR || error == EISDIR) return 1;
        // A link, or something that is no plain file, is no record of the player's.
        if (error == ELOOP || error == EINVAL) {
            RefuseFile(WhyNotUsable(m_filePath, error));
        } else {
            LeaveUnread(platform::FileErrorText(error));
        }
        return 1;
    }
    std::uint64_t size = 0;
    std::uint8_t bytes[PlayStatsRecord::kSize];
    if (!file.Size(size)) {
        file.Close();
        LeaveUnread(platform::FileErrorText(EIO));
        return 1;
    }
    // A file of any other size is not ours, or was cut short: it is never read as totals.
    if (size != PlayStatsRecord::kSize) {
        file.Close();
        RefuseFile("大きさが " + std::to_string(size) + " バイトで、成績の記録（" +
                   std::to_string(PlayStatsRecord::kSize) + " バイト）ではありません。");
        return 1;
    }
    if (!file.Read(bytes, sizeof(bytes))) {
        file.Close();
        LeaveUnread(platform::FileErrorText(EIO));
        return 1;
    }
    file.Close();
    ScramblePlayStats(bytes, PlayStatsRecord::kSize, key);
    PlayStatsRecord record;
    record.Decode(bytes);
    if (!record.IsPlausible()) {
        RefuseFile("記録の値がありえない組み合わせです（壊れているか、書き換えられています）。");
        return 1;
    }
    m_totals = record;
    return 0;
}

void CPlayStats::RefuseFile(const std::string& reason) {
    m_refusal = "成績ファイルを読み込めませんでした。\n" + platform::PathForPeople(m_filePath) +
                "\n" + reason + "\n";
    m_fileRefused = true;
    const int error = KeepRefusedFile();
    if (error != 0) {
        TellPlayer(m_refusal + "元のファイルを別の名前で残せませんでした（" +
                   platform::FileErrorText(error) +
                   "）。\nそのファイルを上書きしないよう、成績は保存しません。");
    }
}

void CPlayStats::LeaveUnread(const std::string& reason) {
    m_fileUnread = true;
    m_unreadReason = reason;
    TellPlayer("成績ファイルを読み込めませんでした。\n" + platform::PathForPeople(m_filePath) +
               "\n" + reason + "\nそのファイルはそのまま残し、上書きしないよう成績は保存しません。");
}

int CPlayStats::KeepRefusedFile() {
    std::string kept;
    std::string passedOver;
    const int error = platform::KeepAside(m_filePath, kPlayStatsKeptSuffix, kPlayStatsKeptFiles,
                                          kept, &passedOver);
    if (error == 0) {
        std::string text = m_refusal + "元のファイルは次の名前で残しました。\n" +
                           platform::PathForPeople(kept) + "\n";
        if (!passedOver.empty()) {
            text += "次の場所には" + platform::ObstacleName(passedOver) +
                    "が置かれているため、その名前には残せませんでした。\n" +
                    platform::PathForPeople(passedOver) + "\n";
        }
        TellPlayer(text + "成績はこれから新しく記録します。");
    }
    // Gone meanwhile: nothing is left to lose.
    if (error == 0 || error == ENOENT) {
        m_fileRefused = false;
        return 0;
    }
    return error;
}

int CPlayStats::Save(const char* key) {
    m_saveFailure.clear();
    const std::string head =
        "成績を保存できませんでした。\n保存先：" + platform::PathForPeople(m_filePath) + "\n";
    if (m_fileUnread) {
        // Once the file is gone there is nothing left to write over.
        platform::CInputFile probe;
        int error = 0;
        if (probe.Open(m_filePath, platform::REFUSE_LINKS, &error) || error != ENOENT) {
            m_saveFailure = head +
                            "読み込めなかった成績ファイルを上書きしないよう、保存しませんでした。\n"
                            "読み込めなかった理由：" +
                            m_unreadReason;
            CErrorOutput::Instance().Out(m_saveFailure);
            return 1;
        }
        m_fileUnread = false;
    }
    if (m_fileRefused) {
        if (const int error = KeepRefusedFile(); error != 0) {
            m_saveFailure = head + "読み込めなかった元のファイルを別の名前で残せないため（" +
                            platform::FileErrorText(error) + "）、上書きしませんでした。";
            CErrorOutput::Instance().Out(m_saveFailure);
            return 1;
        }
    }
    std::uint8_t bytes[PlayStatsRecord::kSize];
    m_totals.Encode(bytes);
    ScramblePlayStats(bytes, PlayStatsRecord::kSize, key);
    int error = 0;
    if (platform::ReplaceFile(m_filePath, bytes, sizeof(bytes), &error) != platform::REPLACE_OK) {
        m_saveFailure = head + WhyNotUsable(m_filePath, error);
        CErrorOutput::Instance().Out(m_saveFailure);
        return 1;
    }
    return 0;
}
