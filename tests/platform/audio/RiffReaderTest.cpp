/*
 * Tests a RIFF chunk reader on small little-endian RIFF WAVE images built in memory, each holding
 * an odd-sized padded chunk, a format chunk and a data chunk whose claimed sizes vary. Each test
 * opens the reader from memory or a file, descends into the RIFF form, then into named chunks
 * within it, and reads. It checks that chunk sizes are clipped to the bytes really present, that
 * damaged or foreign input is refused, and that a file reads as its bytes do in memory.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "platform/audio/RiffReader.h"

namespace {

using platform::MakeFourCC;
using platform::RiffChunk;
using platform::RiffReader;

// Byte i is v shifted right by 8*i, so 42 is written as 42, 0, 0, 0.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) {
        out.push_back(uint8_t(v >> (8 * i)));
    }
}

// The claimed size is written as given, apart from the body's real length, so rows can make sizes
// that lie; any pad byte comes inside the body.
void Chunk(std::vector<uint8_t>& out, const char* id, uint32_t claimed, std::vector<uint8_t> body) {
    out.insert(out.end(), id, id + 4);
    Put32(out, claimed);
    out.insert(out.end(), body.begin(), body.end());
}

// RIFF WAVE with an odd-sized "junk" chunk (padded), "fmt " and "data".
std::vector<uint8_t> Sample(uint32_t riffClaim, uint32_t dataClaim) {
    // The body is 4 + 12 + 12 + 14 = 42 bytes, so 42 is the exact RIFF claim. The file is 50
    // bytes, with data's six bytes at offsets 44 to 49.
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    Chunk(body, "junk", 3, {1, 2, 3, 0});
    Chunk(body, "fmt ", 4, {9, 8, 7, 6});
    Chunk(body, "data", dataClaim, {10, 11, 12, 13, 14, 15});
    std::vector<uint8_t> file;
    Chunk(file, "RIFF", riffClaim, body);
    return file;
}

TEST(RiffReaderTest, ChunksAreFoundAndClippedToTheData) {
    struct Row {
        const char* name;
        uint32_t riffClaim;
        uint32_t dataClaim;
        uint32_t dataSize;
    };
    // A RIFF claim of 40 ends the form at offset 48, leaving data only 4 of its 6 bytes.
    const Row rows[] = {
        {"exact", 42, 6, 6},
        {"data claims more than the file", 42, 1000, 6},
        {"RIFF claims more than the file", 0xFFFFFFF0u, 6, 6},
        {"data claims the whole range", 42, 0xFFFFFFFFu, 6},
        {"RIFF ends inside data", 40, 6, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<uint8_t> file = Sample(row.riffClaim, row.dataClaim);
        RiffReader reader;
        ASSERT_EQ(0, reader.OpenMemory(file.data(), file.size()));
        RiffChunk riff;
        ASSERT_EQ(0, reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), riff));
        RiffChunk fmt;
        ASSERT_EQ(0, reader.DescendChunk(MakeFourCC('f', 'm', 't', ' '), riff, fmt));
        EXPECT_EQ(4u, fmt.size);
        uint8_t bytes[8] = {};
        EXPECT_EQ(4u, reader.Read(bytes, fmt.size));
        EXPECT_EQ(9, bytes[0]);
        ASSERT_EQ(0, reader.Ascend(fmt));
        RiffChunk data;
        ASSERT_EQ(0, reader.DescendChunk(MakeFourCC('d', 'a', 't', 'a'), riff, data));
        EXPECT_EQ(row.dataSize, data.size);
        EXPECT_EQ(file.size(), data.dataOffset + 6);
        EXPECT_EQ(data.size, reader.Read(bytes, data.size));
        EXPECT_EQ(10, bytes[0]);
        // Read is bounded by the file, not the chunk: with the 40-byte claim, 2 bytes still follow
        // the clipped 4.
        EXPECT_EQ(6u - data.size, reader.Read(bytes, 8));  // the file ends there
        EXPECT_EQ(0u, reader.Read(bytes, 8));
    }
}

TEST(RiffReaderTest, DamagedFilesAreRefused) {
    std::vector<uint8_t> good = Sample(42, 6);
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        bool riff;
    };
    std::vector<uint8_t> notWave = good;
    // Offset 8 is the form type's first byte, after "RIFF" and its size.
    notWave[8] = 'A';
    // 11 bytes fall short of the 12-byte RIFF header; 17 cut the junk chunk's header, which spans
    // offsets 12 to 19.
    const Row rows[] = {
        {"empty", {}, false},
        {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 11), false},
        {"other form", notWave, false},
        {"no chunks", std::vector<uint8_t>(good.begin(), good.begin() + 12), true},
        {"cut inside a header", std::vector<uint8_t>(good.begin(), good.begin() + 17), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        RiffReader reader;
        // Its result goes unchecked: each row is told apart by what DescendRiff returns.
        reader.OpenMemory(row.bytes.data(), row.bytes.size());
        RiffChunk riff;
        int result = reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), riff);
        ASSERT_EQ(row.riff ? 0 : int(platform::RIFF_NOT_FOUND), result);
        if (row.riff) {
            RiffChunk data;
            EXPECT_EQ(platform::RIFF_NOT_FOUND,
                      reader.DescendChunk(MakeFourCC('d', 'a', 't', 'a'), riff, data));
        }
    }
    RiffReader closed;
    RiffChunk chunk;
    // A reader that was never opened reports that, rather than not-found.
    EXPECT_EQ(platform::RIFF_NOT_OPEN, closed.DescendRiff(0, chunk));
}

TEST(RiffReaderTest, FilesReadAsMemoryDoes) {
    // Both claims run past the file, so data is still clipped to its 6 real bytes.
    std::vector<uint8_t> file = Sample(1000, 1000);
    std::string path = (std::filesystem::temp_directory_path() /
                        ("mj_riff_test_" + std::to_string(getpid()) + ".wav"))
                           .string();
    {
        // The stream closes at the block's end, so the bytes are written out before the reader
        // opens the file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    }
    RiffReader reader;
    ASSERT_EQ(0, reader.OpenFile(path));
    RiffChunk riff;
    RiffChunk data;
    ASSERT_EQ(0, reader.DescendRiff(MakeFourCC('W', 'A', 'V', 'E'), riff));
    ASSERT_EQ(0, reader.DescendChunk(MakeFourCC('d', 'a', 't', 'a'), riff, data));
    EXPECT_EQ(6u, data.size);
    uint8_t bytes[6];
    // Asking for 100 bytes yields the 6 up to the file's end.
    EXPECT_EQ(6u, reader.Read(bytes, 100));
    EXPECT_EQ(15, bytes[5]);
    reader.Close();
    std::remove(path.c_str());
    // The same reader, once closed, can open again, and fails only because the file is gone.
    EXPECT_EQ(platform::RIFF_CANNOT_OPEN, reader.OpenFile(path));
}

}  // namespace
