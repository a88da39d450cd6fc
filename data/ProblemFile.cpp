/*
 * Surveys a problem file record by record, setting one bit per usable record and counting the
 * usable ones of each pool. This happens in one go, in time-limited pieces, or only until each
 * pool shows enough for a test. Open resets the result and checks the size before the bit array is
 * allocated; ReadRecords fills bits and counts; Finish sets the status. A finished survey whose
 * file stamp held still and is at least two seconds old is stored in one process-wide entry under
 * a mutex. BeginSurvey takes that entry when path and stamp match, and MarkRefused drops it once a
 * record turns out unusable.
 */
#include "data/ProblemFile.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>

#include "platform/Clock.h"

namespace {

// Record i is bit i % 64 of word i / 64 in the bits vector.
constexpr int kBitsPerWord = 64;
// A file written less than this before its survey may be written again within the same tick
// of the file system's clock, unseen by its stamp: such a survey is not kept.
constexpr std::int64_t kSettledNs = std::int64_t{2} * 1000 * 1000 * 1000;

// Records below PROBLEM_FIRST_POOL_SIZE form pool 0; all later ones form pool 1.
int PoolOf(int index) {
    return index < PROBLEM_FIRST_POOL_SIZE ? 0 : 1;
}

// The survey finished last in the process, and the file it read.
struct KnownSurvey {
    std::mutex lock;
    bool held = false;
    std::string path;
    platform::FileStamp stamp;
    ProblemSurveyResult result;
};

KnownSurvey& Known() {
    static KnownSurvey* known = new KnownSurvey;  // outlives every static reader
    return *known;
}

bool IsSettled(const platform::FileStamp& stamp) {
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::system_clock::now().time_since_epoch())
                                 .count();
    // The stamp's modification time is set against the system clock in nanoseconds; a file changed
    // 1.5 s ago gives 1.5e9 < 2e9, so it is not settled.
    return now - stamp.modifiedNs >= kSettledNs;
}

}  // namespace

int CProblemFile::Survey(const std::string& path, int* error) {
    int status = BeginSurvey(path, error);
    while (status == PROBLEM_FILE_SURVEYING) status = ContinueSurvey(error);
    return status;
}

int CProblemFile::BeginSurvey(const std::string& path, int* error) {
    const int status = Open(path, error);
    if (status != PROBLEM_FILE_SURVEYING) return status;
    KnownSurvey& known = Known();
    std::lock_guard<std::mutex> guard(known.lock);
    // On a hit the file is closed, so ContinueSurvey only repeats the stored status, and the
    // cached bits and counts replace the empty ones.
    if (known.held && known.path == path && known.stamp == m_stamp) {
        m_file.reset();
        m_result = known.result;
    }
    return m_result.status;
}

int CProblemFile::ContinueSurvey(int* error) {
    // A null file means the survey already ended (finished, failed or taken from the cache).
    if (m_file == nullptr) return m_result.status;
    // Reads on from m_next, advancing it; a failed read has already reset m_result, so its status
    // is UNREADABLE.
    if (!ReadRecords(m_next, m_result.recordCount, 0, kSurveyPieceMs, error)) {
        return m_result.status;
    }
    return m_next < m_result.recordCount ? PROBLEM_FILE_SURVEYING : Finish();
}

int CProblemFile::CheckServes(const std::string& path, int* error) {
    if (Open(path, error) != PROBLEM_FILE_SURVEYING) return m_result.status;
    int first = 0;
    // The second pool is read from its own first record, so each ReadRecords call counts `enough`
    // against one pool only.
    int second = PROBLEM_FIRST_POOL_SIZE;
    if (!ReadRecords(first, PROBLEM_FIRST_POOL_SIZE, kFirstPoolQuestions, 0, error) ||
        !ReadRecords(second, m_result.recordCount, kSecondPoolQuestions, 0, error)) {
        return m_result.status;
    }
    // Status must be set here: after partial reads m_result.status is still
    // PROBLEM_FILE_SURVEYING.
    if (m_result.usable[0] >= kFirstPoolQuestions && m_result.usable[1] >= kSecondPoolQuestions) {
        m_file.reset();
        m_result.status = PROBLEM_FILE_OK;
        return m_result.status;
    }
    // A file that does not serve is told with what it holds in all.
    return Survey(path, error);
}

int CProblemFile::Open(const std::string& path, int* error) {
    m_result = ProblemSurveyResult();
    m_file = std::make_unique<platform::CInputFile>();
    m_next = 0;
    m_path = path;
    int failure = 0;
    // EIO stands in as the error number when the open reports none.
    if (!m_file->Open(path, platform::FOLLOW_LINKS, &failure) || !m_file->Stamp(m_stamp)) {
        if (error != nullptr) *error = failure != 0 ? failure : EIO;
        m_file.reset();
        return m_result.status;
    }
    const std::uint64_t size = m_stamp.size;
    // The reported size is clamped to INT64_MAX, but the limit check below uses the full unsigned
    // size.
    m_result.fileSize = static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX));
    if (size > static_cast<std::uint64_t>(PROBLEM_LARGEST_FILE)) {
        m_file.reset();
        return m_result.status = PROBLEM_FILE_TOO_LARGE;
    }
    // Bytes past the last whole record are ignored.
    m_result.recordCount = static_cast<int>(size / PROBLEM_RECORD_SIZE);
    if (m_result.recordCount < PROBLEM_MIN_RECORDS) {
        m_file.reset();
        return m_result.status = PROBLEM_FILE_TOO_SHORT;
    }
    // One word per 64 records, rounded up: 130 records need (130 + 63) / 64 = 3 words.
    m_result.bits.assign(
        static_cast<std::size_t>(m_result.recordCount + kBitsPerWord - 1) / kBitsPerWord, 0);
    return m_result.status = PROBLEM_FILE_SURVEYING;
}

bool CProblemFile::ReadRecords(int& at, int end, int enough, uint32_t limitMs, int* error) {
    // The pool is fixed by the starting record, so `enough` is tested against that pool's count.
    const int pool = PoolOf(at);
    const uint32_t start = platform::NowMs();
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kSurveyChunk) * PROBLEM_RECORD_SIZE);
    bool read = m_file->Seek(static_cast<std::uint64_t>(at) * PROBLEM_RECORD_SIZE);
    while (read && at < end) {
        // The last chunk may hold fewer than kSurveyChunk records.
        const int count = std::min(kSurveyChunk, end - at);
        read = m_file->Read(chunk.data(), static_cast<std::size_t>(count) * PROBLEM_RECORD_SIZE);
        for (int i = 0; read && i < count; ++i, ++at) {
            if (!IsUsableProblemRecord(chunk.data() +
                                       static_cast<std::size_t>(i) * PROBLEM_RECORD_SIZE)) {
                continue;
            }
            m_result.bits[static_cast<std::size_t>(at / kBitsPerWord)] |= std::uint64_t{1}
                                                                          << (at % kBitsPerWord);
            ++m_result.usable[PoolOf(at)];
            if (enough > 0 && m_result.usable[pool] >= enough) return true;
        }
        // The clock is checked only after a whole chunk, so each call reads at least one chunk.
        if (limitMs != 0 && platform::NowMs() - start >= limitMs) break;
    }
    // A failed seek or read closes the file and empties the survey, leaving status UNREADABLE.
    if (read) return true;
    if (error != nullptr) *error = EIO;
    m_file.reset();
    m_result = ProblemSurveyResult();
    return false;
}

int CProblemFile::Finish() {
    m_result.status =
        m_result.usable[0] >= kFirstPoolQuestions && m_result.usable[1] >= kSecondPoolQuestions
            ? PROBLEM_FILE_OK
            : PROBLEM_FILE_TOO_FEW;
    platform::FileStamp after;
    // Kept only when the stamp taken now equals the one from the open and is settled.
    if (m_file->Stamp(after) && after == m_stamp && IsSettled(m_stamp)) {
        KnownSurvey& known = Known();
        std::lock_guard<std::mutex> guard(known.lock);
        known.held = true;
        known.path = m_path;
        known.stamp = m_stamp;
        known.result = m_result;
    }
    m_file.reset();
    return m_result.status;
}

bool CProblemFile::IsUsable(int index) const {
    if (index < 0 || index >= m_result.recordCount) return false;
    const std::uint64_t word = m_result.bits[static_cast<std::size_t>(index / kBitsPerWord)];
    return (word >> (index % kBitsPerWord) & 1) != 0;
}

void CProblemFile::MarkRefused(int index) {
    if (!IsUsable(index)) return;
    m_result.bits[static_cast<std::size_t>(index / kBitsPerWord)] &=
        ~(std::uint64_t{1} << (index % kBitsPerWord));
    --m_result.usable[PoolOf(index)];
    KnownSurvey& known = Known();
    std::lock_guard<std::mutex> guard(known.lock);
    // Drops the cached survey of this file, so the next survey reads it again despite an unchanged
    // stamp.
    if (known.held && known.path == m_path && known.stamp == m_stamp) known.held = false;
}

int CProblemFile::FindUsable(int index, const std::vector<int>& avoid) const {
    if (index < 0 || index >= m_result.recordCount) return -1;
    const int start = PoolOf(index) == 0 ? 0 : PROBLEM_FIRST_POOL_SIZE;
    const int end = PoolOf(index) == 0 ? PROBLEM_FIRST_POOL_SIZE : m_result.recordCount;
    const int length = end - start;
    for (int step = 0; step < length;) {
        // Wraps within the pool: with start 0, length 100 and index 90, `at` runs 90..99, then
        // 0..89.
        const int at = start + (index - start + step) % length;
        // A word without a usable record is passed in one step.
        if (at % kBitsPerWord == 0 && at + kBitsPerWord <= end &&
            m_result.bits[static_cast<std::size_t>(at / kBitsPerWord)] == 0) {
            step += kBitsPerWord;
            continue;
        }
        if (IsUsable(at) && std::find(avoid.begin(), avoid.end(), at) == avoid.end()) return at;
        ++step;
    }
    return -1;
}
