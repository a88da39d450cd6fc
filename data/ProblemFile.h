#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "data/QuestionHand.h"
#include "platform/Files.h"

// Results of a survey of the problem file, in the order the checks run.
enum ProblemFileStatus : int {
    PROBLEM_FILE_OK = 0,
    PROBLEM_FILE_UNREADABLE = 1,  // it does not open, or a read fails
    PROBLEM_FILE_TOO_LARGE = 2,   // more bytes than PROBLEM_LARGEST_FILE
    PROBLEM_FILE_TOO_SHORT = 3,   // fewer than PROBLEM_MIN_RECORDS records
    PROBLEM_FILE_TOO_FEW = 4,     // a pool holds fewer usable records than a test asks of it
    PROBLEM_FILE_SURVEYING = 5,   // a survey in pieces has records left to read
};

// What a survey found.
struct ProblemSurveyResult {
    std::vector<std::uint64_t> bits;  // one a record, set for the usable ones
    int recordCount = 0;
    std::int64_t fileSize = 0;
    int usable[2] = {0, 0};
    int status = PROBLEM_FILE_UNREADABLE;
};

// The problem file as a test draws from it: how many records it holds and which of them make
// a question (IsUsableProblemRecord). One bit per record, so the largest file costs 128 KiB.
//
// A survey reads every record once; the one finished last in the process is kept, and a later
// survey of the same file, unchanged since (the same file, size and times of change), takes
// that one instead of reading the file again. A survey of a file written in the last two
// seconds is not kept: the file may be written again within the file system's tick, unseen.
class CProblemFile {
public:
    // The time a piece of a survey in pieces may take, on the program's clock: a quarter of a
    // frame at 30 frames a second, so that the largest file is surveyed across frames without
    // making one late, however fast the machine reads it.
    static constexpr uint32_t kSurveyPieceMs = 8;
    // Records read at a time (192 KiB): the least a piece reads, and the step in which it
    // looks at the clock.
    static constexpr int kSurveyChunk = 4096;

    // The whole survey of the file at `path` at once (the size is checked before anything is
    // read or allocated): a status other than PROBLEM_FILE_SURVEYING. `error` receives the
    // error number of a failed open or read.
    int Survey(const std::string& path, int* error = nullptr);

    // The same in pieces: BeginSurvey opens the file and checks its size, and each
    // ContinueSurvey reads records on, a chunk at a time, until kSurveyPieceMs have passed
    // since it began (a chunk at least); both give PROBLEM_FILE_SURVEYING while records are
    // left, then the survey's status, the same as a whole survey's. When the file is the one the
    // last survey of the process read, unchanged since, BeginSurvey takes that survey and reads
    // nothing.
    int BeginSurvey(const std::string& path, int* error = nullptr);
    int ContinueSurvey(int* error = nullptr);

    // Only as much as tells whether a test can be drawn from the file at `path`: each pool is
    // read from its start until it gives the usable records a test asks of it. On a file that
    // serves, the usable counts are those found (at least what a test asks) and the rest is not
    // surveyed; any other status comes with the counts of a whole survey.
    int CheckServes(const std::string& path, int* error = nullptr);

    int GetRecordCount() const { return m_result.recordCount; }
    std::int64_t GetFileSize() const { return m_result.fileSize; }
    // Usable records of the first pool (0) or the second (1).
    int GetUsableCount(int pool) const { return m_result.usable[pool != 0 ? 1 : 0]; }
    bool IsUsable(int index) const;
    // A record found unusable after the survey: the file changed meanwhile, so the next survey
    // reads it again even if its stamp did not change.
    void MarkRefused(int index);
    // The first usable record at or after `index` within its pool, wrapping round at the
    // pool's end, that `avoid` does not hold; -1 when there is none.
    int FindUsable(int index, const std::vector<int>& avoid) const;

private:
    // Empties the survey and opens the file: PROBLEM_FILE_SURVEYING when records are to be read.
    int Open(const std::string& path, int* error);
    // Reads records from `at` on in order, noting the usable ones and moving `at` past them,
    // until `end`, or until the pool of the first holds `enough` usable records (0: no such
    // stop), or, when `limitMs` is not 0, at the end of the first chunk that ends `limitMs` or
    // more after the call began on the program's clock. False on a failed read (the survey is
    // emptied, `error` set).
    bool ReadRecords(int& at, int end, int enough, uint32_t limitMs, int* error);
    // The status of a survey read to its end; the survey is kept for the process when the
    // file stood still meanwhile.
    int Finish();

    ProblemSurveyResult m_result;
    // While a survey runs: the file, the next record, and the file as it stood at the start.
    std::unique_ptr<platform::CInputFile> m_file;
    int m_next = 0;
    std::string m_path;
    platform::FileStamp m_stamp;
};
