/*
 * Sets up the puzzle record's starting values, reads the puzzle save over them and resets the
 * question-set block. CGameData's questionSet starts from InitialPuzzleRecord, and its constructor
 * then reads the save from the base directory into that record.
 */
#include "app/GameData.h"

#include "data/FilePath.h"
#include "data/LittleEndian.h"
#include "platform/Files.h"

namespace {

constexpr int kPuzzleWordReset = 24;
constexpr uint32_t kPuzzleResetValue = 2800;
constexpr int kPuzzleWordCount = 29;
constexpr uint32_t kPuzzleCountValue = 28;

// Places in the question set's tail.
constexpr int kTailReset = 8;
constexpr int kTailIndex = 11;
constexpr int kTailCount = 14;

}  // namespace

PuzzleRecord InitialPuzzleRecord() {
    PuzzleRecord record{};
    record[kPuzzleWordReset] = kPuzzleResetValue;
    record[kPuzzleWordCount] = kPuzzleCountValue;
    return record;
}

int LoadPuzzleSave(PuzzleRecord& record, const char* key, std::string_view path) {
    platform::CInputFile file;
    if (!file.Open(path)) return 1;
    uint64_t size = 0;
    uint8_t bytes[kPuzzleSaveSize];
    // Only a file of exactly 128 bytes is taken. The bytes go to a local array first, so a failed
    // size check or read leaves the record as it was.
    if (!file.Size(size) || size != kPuzzleSaveSize || !file.Read(bytes, sizeof bytes)) return 2;
    ScramblePlayStats(bytes, kPuzzleSaveSize, key);
    // Word i is bytes 4i to 4i+3, lowest byte first: 32 words of 4 bytes fill the 128.
    for (size_t i = 0; i < record.size(); ++i) record[i] = ReadLittle32(bytes + 4 * i);
    return 0;
}

void ResetQuestionSet(QuestionSetBlock& block) {
    // Of the 17 tail words, 0–7 become 0, 8 becomes 2800, 11 becomes -1, 12 and 13 become 0, 14
    // becomes 28, and 15 and 16 become 0.
    block.entries.fill({});
    // Words 9 and 10 keep their values; the rest are set.
    for (int i = 0; i < kTailReset; ++i) block.tail[i] = 0;
    block.tail[kTailReset] = static_cast<int32_t>(kPuzzleResetValue);
    block.tail[kTailIndex] = -1;
    block.tail[kTailIndex + 1] = 0;
    block.tail[kTailIndex + 2] = 0;
    block.tail[kTailCount] = static_cast<int32_t>(kPuzzleCountValue);
    block.tail[kTailCount + 1] = 0;
    block.tail[kTailCount + 2] = 0;
}

CGameData::CGameData() {
    // The result code is not looked at: with no file, or one of another size, the record keeps its
    // starting values.
    LoadPuzzleSave(questionSet.puzzle, PUZZLE_SAVE_KEY, ResolvePath(PUZZLE_SAVE_FILE_NAME));
}
