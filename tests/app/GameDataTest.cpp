/*
 * Tests the puzzle save record: its initial preset words, the decoding of a save file, the refusal
 * of missing or wrong-sized files, and ResetQuestionSet. Scrambled builds the file form by hand
 * from the stated rule, so the loader is checked against that rule and not against an encoder of
 * its own. Each load starts from InitialPuzzleRecord, so a word left unwritten shows as a preset
 * value.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "app/GameData.h"
#include "tests/platform/ScratchFolder.h"

namespace {

constexpr char kKey[] = "tilk-bex_frondy_wamble";

// The file form of a record, built here byte by byte: little-endian words, byte i XORed
// with key[i mod 22].
std::vector<uint8_t> Scrambled(const PuzzleRecord& record) {
    std::vector<uint8_t> bytes;
    for (uint32_t word : record) {
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(word >> shift));
    }
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] ^= uint8_t(kKey[i % std::strlen(kKey)]);
    return bytes;
}

TEST(PuzzleSaveTest, InitialRecordHoldsItsTwoPresetWords) {
    const PuzzleRecord record = InitialPuzzleRecord();
    for (size_t i = 0; i < record.size(); ++i) {
        // Only words 24 and 29 are nonzero in a fresh record.
        const uint32_t expected = i == 24 ? 2800u : i == 29 ? 28u : 0u;
        EXPECT_EQ(record[i], expected) << "word " << i;
    }
}

TEST(PuzzleSaveTest, HandMadeFileIsDecodedWordByWord) {
    PuzzleRecord written{};
    for (size_t i = 0; i < written.size(); ++i) {
        // Every byte of every word differs, so a byte in the wrong place shows.
        written[i] = 0x01020304u * uint32_t(i + 1) + 0x80u * uint32_t(i);
    }
    // Word 24 is preset in the initial record, so all ones here shows whether the loader keeps the
    // preset instead of the file's word.
    written[24] = 0xFFFFFFFFu;
    ScratchFolder folder;
    folder.Put("qzj_play.dat", Scrambled(written));
    // The key wraps after 22 bytes: byte 22 of the file is unscrambled with 't'.
    const std::vector<uint8_t> file = folder.Get("qzj_play.dat");
    ASSERT_EQ(file.size(), 128u);
    // Byte 22 is 4 * 5 + 2, so it is byte 2 of word 5, bits 16 to 23.
    EXPECT_EQ(file[22] ^ 't', uint8_t(written[5] >> 16));

    PuzzleRecord record = InitialPuzzleRecord();
    ASSERT_EQ(LoadPuzzleSave(record, kKey, folder.Program() + "qzj_play.dat"), 0);
    for (size_t i = 0; i < record.size(); ++i) EXPECT_EQ(record[i], written[i]) << "word " << i;
}

TEST(PuzzleSaveTest, MissingOrWrongSizedFileLeavesTheRecord) {
    ScratchFolder folder;
    PuzzleRecord written{};
    written.fill(0x11111111u);
    std::vector<uint8_t> bytes = Scrambled(written);
    // clang-format off
    struct Row { const char* name; size_t size; int expected; };
    // A missing file returns 1, and any file whose size is not 128 bytes returns 2; either way the
    // record must stay equal to the initial one.
    const Row rows[] = {
        {"missing", 0, 1},
        {"empty", 0, 2},
        {"one byte short", 127, 2},
        {"one byte long", 129, 2},
        {"twice the size", 256, 2},
    };
    // clang-format on
    for (const Row& row : rows) {
        std::vector<uint8_t> content = bytes;
        // Truncates the scrambled bytes or pads them with 0x5A, so the one-byte-long row adds a
        // single 0x5A byte.
        content.resize(row.size, 0x5A);
        const std::string name = std::string(row.name) + ".dat";
        if (row.expected != 1) folder.Put(name, content);
        PuzzleRecord record = InitialPuzzleRecord();
        EXPECT_EQ(LoadPuzzleSave(record, kKey, folder.Program() + name), row.expected) << row.name;
        EXPECT_EQ(record, InitialPuzzleRecord()) << row.name;
    }
}

TEST(QuestionSetTest, ResetSetsTheTailAndKeepsItsTwoUntouchedWords) {
    QuestionSetBlock block;
    block.entries[3].flags[1] = 7;
    block.entries[9].values[2] = -5;
    // Filling with 99 makes tail words 9 and 10, which the reset leaves alone, keep 99 in the
    // expected array.
    block.tail.fill(99);
    ResetQuestionSet(block);
    for (const QuestionSetBlock::Entry& entry : block.entries) {
        EXPECT_EQ(entry.flags[0] | entry.flags[1], 0);
        EXPECT_EQ(entry.values[0] | entry.values[1] | entry.values[2], 0);
    }
    // clang-format off
    const std::array<int32_t, 17> expected = {0, 0, 0, 0, 0, 0, 0, 0, 2800, 99, 99, -1, 0, 0, 28, 0, 0};
    // clang-format on
    EXPECT_EQ(block.tail, expected);
    EXPECT_EQ(block.puzzle, InitialPuzzleRecord());
}

}  // namespace
