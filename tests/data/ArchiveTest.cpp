#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "tests/data/ArchiveImages.h"
#include "tests/data/TestBytes.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/platform/BytesRead.h"
#include "tests/platform/ScratchFolder.h"

namespace {

namespace af = archive_format;

std::uint32_t Word(const Bytes& image, std::size_t at) {
    return image[at] | (image[at + 1] << 8) | (image[at + 2] << 16) |
           (static_cast<std::uint32_t>(image[at + 3]) << 24);
}

void PutWord(Bytes& image, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
    }
}

// The archive format written out longhand from its description, sharing only the constants
// with the code under test: the header keystream, the running XOR, the tables.
struct NaiveArchive {
    std::uint32_t words[8];
    std::map<std::string, Bytes> entries;  // unscrambled heads, stored compressed text as is
};

std::uint32_t KeyFor(std::uint32_t seed, int step) {
    std::uint32_t state = seed ^ af::kKeyMix;
    for (int i = 0; i <= step; ++i) {
        state = state * af::kKeyMultiplier + af::kKeyAddend;
    }
    return state;
}

const int kKeyedOrder[6] = {28, 16, 24, 12, 20, 4};

std::uint32_t HeaderField(const Bytes& image, int offset) {
    std::uint32_t value = Word(image, offset);
    for (int step = 0; step < 6; ++step) {
        if (kKeyedOrder[step] == offset) {
            value ^= KeyFor(Word(image, 8), step);
        }
    }
    return value;
}

void SetHeaderField(Bytes& image, int offset, std::uint32_t value) {
    PutWord(image, offset, Word(image, offset) ^ HeaderField(image, offset) ^ value);
}

Bytes Unrun(const std::uint8_t* stored, std::size_t count, std::uint32_t length) {
    Bytes plain(count);
    unsigned r = (length & 0xFF) - af::kRunningBase;
    for (std::size_t i = 0; i < count; ++i) {
        plain[i] = static_cast<std::uint8_t>(stored[i] ^ ((r + i) & 0xFF));
        r = plain[i];
    }
    return plain;
}

NaiveArchive ReadNaive(const Bytes& image) {
    NaiveArchive archive{};
    for (int i = 0; i < 8; ++i) {
        archive.words[i] = HeaderField(image, i * 4);
    }
    const std::uint32_t namesAt = archive.words[3], namesSize = archive.words[4];
    const std::uint32_t rowsAt = archive.words[5], rowsSize = archive.words[6];
    Bytes names = Unrun(image.data() + namesAt, namesSize, namesSize);
    Bytes rows = Unrun(image.data() + rowsAt, rowsSize, rowsSize);
    std::size_t at = 0;
    for (std::uint32_t row = 0; names.at(at) != '\n'; ++row) {
        std::size_t tab = at;
        while (names.at(tab) != '\t') {
            ++tab;
        }
        std::string name(names.begin() + at, names.begin() + tab);
        Bytes rowBytes(rows.begin() + row * 8, rows.begin() + row * 8 + 8);
        const std::uint32_t offset = Word(rowBytes, 0), size = Word(rowBytes, 4);
        Bytes data(image.begin() + offset, image.begin() + offset + size);
        Bytes head = Unrun(data.data(), std::min<std::uint32_t>(size, 64), size);
        std::copy(head.begin(), head.end(), data.begin());
        archive.entries[name] = data;
        at = tab + 1;
    }
    return archive;
}

Bytes Build(const std::vector<ArchiveInput>& inputs, TextPacking packing = TextPacking::STORED) {
    Bytes image;
    std::string failed;
    EXPECT_EQ(BuildArchive(inputs, packing, image, failed), BUILD_OK) << failed;
    return image;
}

// A compressed text in the stored form, made with zlib directly.
Bytes ZlibText(const std::string& text) {
    Bytes out(compressBound(text.size()) + 1);
    uLongf length = out.size() - 1;
    compress2(out.data() + 1, &length, reinterpret_cast<const Bytef*>(text.data()), text.size(), 9);
    out.resize(length + 1);
    out[0] = 1;
    return out;
}

std::string Inflated(const Bytes& stored) {
    std::string out(1 << 20, '\0');
    uLongf length = out.size();
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, stored.data() + 1,
                   stored.size() - 1) != Z_OK) {
        return "<not zlib>";
    }
    out.resize(length);
    return out;
}

class ArchiveTest : public testing::Test {
protected:
    void SetUp() override { SetBaseDirectory((m_folder.Program() + "game").c_str()); }

    // Reads a name through the file object: result and content.
    std::pair<int, Bytes> Read(const std::string& name) {
        CDataFile file;
        const int result = file.Read(name);
        Bytes content;
        if (result == READ_OK) {
            content.assign(file.GetData(), file.GetData() + file.GetSize());
        }
        return {result, content};
    }

    ScratchFolder m_folder;
};

// Entry contents chosen around the 64-byte scrambled head.
std::vector<ArchiveInput> TreeInputs() {
    return {
        {"empty.bin", {}},
        {"ten.bin", Seeded(10, 1)},
        {"sixtyfour.bin", Seeded(64, 2)},
        {"sixtyfive.bin", Seeded(65, 3)},
        {"sub\\big.bin", Seeded(100 * 1024, 4)},
        {"sub\\deeper\\\x8f\xea\x82\xcc\x96\xbc.dat", ToBytes("shift-jis name")},
        // 0x95 0x5C: a name whose second byte is '\'.
        {"\x95\x5C\\table.txt", ToBytes(std::string(3000, 'x') + "\r\nend\r\n")},
        {"param.txt", ToBytes("#key value\r\n#\x8c\xae \x92\x6c\r\n")},
        {"one.TXT", ToBytes("\x01 stored as it is")},
        {"one.text", ToBytes("\x01 stored too")},
    };
}

TEST_F(ArchiveTest, PackedTreeReadsBackByteForByte) {
    for (TextPacking packing : {TextPacking::STORED, TextPacking::COMPRESSED}) {
        ScratchFolder local;
        SetBaseDirectory((local.Program() + "game").c_str());
        const auto inputs = TreeInputs();
        local.Put("game/param.qzd", Build(inputs, packing));
        for (const ArchiveInput& input : inputs) {
            CDataFile file;
            ASSERT_EQ(file.Read("param\\" + input.name), READ_OK) << input.name;
            EXPECT_EQ(Bytes(file.GetData(), file.GetData() + file.GetSize()), input.content)
                << input.name;
            EXPECT_EQ(file.GetData()[file.GetSize()], 0) << input.name;
            // Forward slashes reach the same entry.
            std::string slashed = "param/" + input.name;
            EXPECT_EQ(Read(slashed).first, READ_OK) << slashed;
        }
        EXPECT_EQ(Read("param\\missing.bin").first, READ_NOT_FOUND);
        EXPECT_EQ(Read("param\\SUB\\big.bin").first, READ_NOT_FOUND) << "names are case-sensitive";
    }
}

TEST_F(ArchiveTest, ImageMatchesTheFormatDescription) {
    const auto inputs = TreeInputs();
    const Bytes image = Build(inputs, TextPacking::COMPRESSED);
    NaiveArchive naive = ReadNaive(image);
    EXPECT_EQ(naive.words[3], 32u) << "name table right after the header";
    EXPECT_EQ(naive.words[6], 8u * inputs.size());
    EXPECT_EQ(naive.words[4] + naive.words[3], naive.words[5]);
    ASSERT_EQ(naive.entries.size(), inputs.size());
    for (const ArchiveInput& input : inputs) {
        const Bytes& stored = naive.entries.at(input.name);
        const bool text =
            input.name.size() > 4 && input.name.compare(input.name.size() - 4, 4, ".txt") == 0;
        if (text) {
            ASSERT_EQ(stored.at(0), 1) << input.name;
            EXPECT_EQ(Inflated(stored), std::string(input.content.begin(), input.content.end()))
                << input.name;
        } else {
            EXPECT_EQ(stored, input.content) << input.name;
        }
    }
    // Only the first 64 bytes of an entry are scrambled: the big one is plain after them.
    const Bytes& big = inputs[4].content;
    auto at = std::search(image.begin(), image.end(), big.begin() + 64, big.end());
    EXPECT_NE(at, image.end());
    auto head = std::search(image.begin(), image.end(), big.begin(), big.begin() + 64);
    EXPECT_EQ(head, image.end()) << "the head is stored plainly";
    // The tables are not stored in the clear either.
    const std::string name = "sub\\big.bin";
    EXPECT_EQ(std::search(image.begin(), image.end(), name.begin(), name.end()), image.end());
}

TEST_F(ArchiveTest, ReaderAcceptsAnImageWrittenLonghand) {
    // A two-entry archive assembled here from the description alone: header after the data.
    const Bytes alpha =
        ToBytes("alpha entry, longer than sixty-four bytes so the tail stays plain!");
    const std::string text = "compressed \x8a\xbf\x8e\x9a text\r\n";
    const Bytes beta = ZlibText(text);
    Bytes image(32, 0);
    auto addScrambled = [&](const Bytes& plain, std::size_t scrambledCount) {
        const std::uint32_t at = static_cast<std::uint32_t>(image.size());
        unsigned r = (plain.size() & 0xFF) - af::kRunningBase;
        for (std::size_t i = 0; i < plain.size(); ++i) {
            image.push_back(i < scrambledCount
                                ? static_cast<std::uint8_t>(plain[i] ^ ((r + i) & 0xFF))
                                : plain[i]);
            if (i < scrambledCount) {
                r = plain[i];
            }
        }
        return at;
    };
    const std::uint32_t alphaAt = addScrambled(alpha, 64);
    const std::uint32_t betaAt = addScrambled(beta, std::min<std::size_t>(beta.size(), 64));
    const Bytes names = ToBytes("a\\alpha.bin\tb.txt\t\n");
    Bytes rows(16);
    PutWord(rows, 0, alphaAt);
    PutWord(rows, 4, static_cast<std::uint32_t>(alpha.size()));
    PutWord(rows, 8, betaAt);
    PutWord(rows, 12, static_cast<std::uint32_t>(beta.size()));
    const std::uint32_t namesAt = addScrambled(names, names.size());
    const std::uint32_t rowsAt = addScrambled(rows, rows.size());
    PutWord(image, 8, 0x12345678);
    SetHeaderField(image, 12, namesAt);
    SetHeaderField(image, 16, static_cast<std::uint32_t>(names.size()));
    SetHeaderField(image, 20, rowsAt);
    SetHeaderField(image, 24, 16);
    m_folder.Put("game/hand.qzd", image);

    auto [alphaResult, alphaContent] = Read("hand\\a\\alpha.bin");
    ASSERT_EQ(alphaResult, READ_OK);
    EXPECT_EQ(alphaContent, alpha);
    auto [betaResult, betaContent] = Read("hand\\b.txt");
    ASSERT_EQ(betaResult, READ_OK);
    EXPECT_EQ(std::string(betaContent.begin(), betaContent.end()), text);
}

TEST_F(ArchiveTest, LooseFileWinsOverTheEntry) {
    m_folder.Put("game/param.qzd", Build({{"x.txt", ToBytes("packed")}, {"y.txt", ToBytes("y")}}));
    m_folder.Put("game/param/x.txt", "loose");
    EXPECT_EQ(Read("param\\x.txt").second, ToBytes("loose"));
    EXPECT_EQ(Read("param\\y.txt").second, ToBytes("y"));
}

// A loose file stands for an archive entry, which lies within an archive of 64 MiB at most: a
// larger one is refused by its size before a byte of it is read, and the entry is not read in
// its place. Fixed bugs: a picture or a sound of 2 GiB and a message text of 4 GiB beside the
// program were read whole, and held, before the title showed.
TEST_F(ArchiveTest, ALooseFileLargerThanTheLargestArchiveIsRefusedUnread) {
    ASSERT_GE(ProcessBytesRead(), 0);
    m_folder.Put("game/param.qzd", Build({{"x.txt", ToBytes("packed")}}));
    // clang-format off
    struct Row { std::uint64_t size; int result; };
    const Row rows[] = {
        {67108864,                READ_OK},  // 64 MiB, the largest archive
        {67108865,                READ_TOO_LARGE},
        {std::uint64_t{2} << 30,  READ_TOO_LARGE},
        {4294967294,              READ_TOO_LARGE},
        {std::uint64_t{5} << 30,  READ_TOO_LARGE},
    };
    // clang-format on
    for (const Row& row : rows) {
        m_folder.Put("game/param/x.txt", "loose");
        std::filesystem::resize_file(m_folder.Native() / "game/param/x.txt", row.size);
        const std::int64_t before = ProcessBytesRead();
        CDataFile file;
        EXPECT_EQ(file.Read("param\\x.txt"), row.result) << row.size;
        const std::int64_t read = ProcessBytesRead() - before;
        if (row.result == READ_OK) {
            EXPECT_EQ(file.GetSize(), row.size);
            EXPECT_GE(read, static_cast<std::int64_t>(row.size)) << "the count sees the read";
        } else {
            EXPECT_EQ(file.GetData(), nullptr) << row.size;
            EXPECT_LT(read, 65536) << row.size;
        }
    }
}

// Where a name's bytes come from, found without reading them: names on one body of an archive
// have one place (the sound list loads such a body once), a loose file its own.
TEST_F(ArchiveTest, ThePlaceOfANameIsWhereReadTakesItsBytesFrom) {
    m_folder.Put("game/param.qzd", PackRows({Seeded(300, 1), Seeded(200, 2)}, {{"a.bin", 0, 0},
                                                                               {"b.bin", 0, 0},
                                                                               {"c.bin", 1, 0},
                                                                               {"sub\\d.bin", 0, 0},
                                                                               {"e.bin", 0, 100}}));
    m_folder.Put("game/param/c.bin", "loose");
    const std::string archive = m_folder.Program() + "game\\param.qzd";
    const auto place = [](const std::string& name, NameOrigin origin = NameOrigin::DATA_FILE) {
        DataPlace found;
        const int result = CDataFile::FindPlace(name, origin, found);
        return std::make_pair(result, found);
    };
    const auto [a, aPlace] = place("param\\a.bin");
    ASSERT_EQ(a, READ_OK);
    EXPECT_EQ(aPlace.file, archive);
    EXPECT_EQ(aPlace.size, 300u);
    EXPECT_EQ(Read("param\\a.bin").second.size(), aPlace.size);
    EXPECT_EQ(place("param\\b.bin"), place("param\\a.bin"));
    EXPECT_EQ(place("param\\sub\\d.bin"), place("param\\a.bin"));
    const auto [e, ePlace] = place("param\\e.bin");
    EXPECT_EQ(e, READ_OK);
    EXPECT_EQ(ePlace.offset, aPlace.offset + 100);
    EXPECT_EQ(ePlace.size, 200u);
    const auto [c, cPlace] = place("param\\c.bin");
    EXPECT_EQ(c, READ_OK);
    EXPECT_EQ(cPlace.file, m_folder.Program() + "game\\param\\c.bin");
    std::vector<std::uint8_t> block(8, 1);
    ErrorCapture capture;
    // clang-format off
    const std::pair<std::string, int> failing[] = {
        {"param\\missing.bin",                          READ_NOT_FOUND},
        {"",                                           READ_EMPTY_NAME},
        {CDataFile::MemoryBlockName(block.data(), 8),  READ_BAD_NAME},
        {"..\\param\\a.bin",                            READ_BAD_NAME},
    };
    // clang-format on
    for (const auto& [name, result] : failing) {
        EXPECT_EQ(place(name).first, result) << name;
    }
}

TEST_F(ArchiveTest, WalkGoesUpTheFoldersPastBadArchives) {
    // game\param\deep\more\p.txt: game\param\deep\more.qzd is garbage, game\param\deep.qzd
    // lacks the entry, game\param.qzd has it.
    m_folder.Put("game/param/deep/more.qzd", Seeded(500, 9));
    m_folder.Put("game/param/deep.qzd", Build({{"other.txt", ToBytes("o")}}));
    m_folder.Put("game/param.qzd", Build({{"deep\\more\\p.txt", ToBytes("from the top")}}));
    ErrorCapture capture;
    EXPECT_EQ(Read("param\\deep\\more\\p.txt").second, ToBytes("from the top"));
    EXPECT_EQ(Read("param\\deep\\other.txt").second, ToBytes("o"));
}

// A fixed bug: the walk went on above the base folder up to the root, so whoever could write
// a folder above it (a shared temporary folder) could supply the program's data.
TEST_F(ArchiveTest, WalkStopsAtTheBaseFolder) {
    m_folder.Put("game.qzd",
                 Build({{"param\\p.txt", ToBytes("planted")}, {"x.txt", ToBytes("x")}}));
    m_folder.Put("game/param.qzd", Build({{"q.txt", ToBytes("q")}}));
    EXPECT_EQ(Read("param\\p.txt").first, READ_NOT_FOUND);
    EXPECT_EQ(Read("x.txt").first, READ_NOT_FOUND) << "no archive is named after the base";
    EXPECT_EQ(Read("param\\q.txt").second, ToBytes("q"));
    // A base folder spelled with '/', as the system spells it, is the same folder.
    std::string slashed = m_folder.Program() + "game";
    std::replace(slashed.begin(), slashed.end(), '\\', '/');
    SetBaseDirectory(slashed.c_str());
    EXPECT_EQ(Read("param\\q.txt").second, ToBytes("q"));
    EXPECT_EQ(Read("param\\p.txt").first, READ_NOT_FOUND);
    // A path outside the base folder reads loose files only.
    m_folder.Put("elsewhere.qzd", Build({{"y.txt", ToBytes("y")}}));
    EXPECT_EQ(Read(m_folder.Program() + "elsewhere\\y.txt").first, READ_NOT_FOUND);
    m_folder.Put("elsewhere/y.txt", "loose");
    EXPECT_EQ(Read(m_folder.Program() + "elsewhere\\y.txt").second, ToBytes("loose"));
}

// A fixed bug: ".." was not folded (the walk probed files named "...qzd"), and a name with ':'
// opened a path relative to the current folder. Both are refused.
TEST_F(ArchiveTest, NamesWithParentFoldersOrColonsAreRefused) {
    m_folder.Put("game/param.qzd", Build({{"a.txt", ToBytes("a")}, {"..\\b.txt", ToBytes("b")}}));
    m_folder.Put("game/param/...qzd", Build({{"a.txt", ToBytes("dots")}}));
    struct Row {
        const char* name;
        int result;
    };
    // clang-format off
    const Row rows[] = {
        {"param\\sub\\..\\a.txt", READ_BAD_NAME},
        {"param\\..\\b.txt", READ_BAD_NAME},
        {"param\\..\\..\\a.txt", READ_BAD_NAME},
        {"param\\.\\a.txt", READ_OK},
        {"param\\\\a.txt", READ_OK},
        {"param:a.txt", READ_BAD_NAME},
        {"param\\a:b.txt", READ_BAD_NAME},
    };
    // clang-format on
    for (const Row& row : rows) {
        ErrorCapture capture;
        auto [result, content] = Read(row.name);
        EXPECT_EQ(result, row.result) << row.name;
        if (row.result == READ_OK) {
            EXPECT_EQ(content, ToBytes("a")) << row.name;
        } else {
            EXPECT_EQ(capture.Messages().size(), 1u) << row.name;
        }
    }
    // A loose file is still found through "..": the system folds it inside the base folder.
    m_folder.Put("game/a.txt", "loose");
    EXPECT_EQ(Read("param\\..\\a.txt").second, ToBytes("loose"));
}

TEST_F(ArchiveTest, IndexIsReadOnce) {
    const Bytes image = Build({{"a.bin", ToBytes("first entry")}, {"b.bin", ToBytes("second")}});
    m_folder.Put("game/cache.qzd", image);
    ASSERT_EQ(Read("cache\\a.bin").second, ToBytes("first entry"));
    // Wreck the header and both tables but keep the entry data where the index says it is.
    Bytes wrecked = image;
    const std::uint32_t dataStart = HeaderField(image, 20) + HeaderField(image, 24);
    std::fill(wrecked.begin(), wrecked.begin() + dataStart, 0xEE);
    m_folder.Put("game/cache.qzd", wrecked);
    EXPECT_EQ(Read("cache\\b.bin").second, ToBytes("second")) << "the cached index is used";
    EXPECT_TRUE(ArchiveIndexCache().count(m_folder.Program() + "game\\cache.qzd"));
    // The same bytes under a path not seen before are rejected: the wreck is real.
    m_folder.Put("game/fresh.qzd", wrecked);
    EXPECT_EQ(Read("fresh\\b.bin").first, READ_NOT_FOUND);
    EXPECT_FALSE(ArchiveIndexCache().count(m_folder.Program() + "game\\fresh.qzd"));
}

// Start-up reads hundreds of entries: each archive is opened once and kept open, and no more
// than kKeptArchives stay open.
TEST_F(ArchiveTest, AnArchiveIsOpenedOnceAndKeptOpen) {
    m_folder.Put("game/kept.qzd",
                 Build({{"a.bin", ToBytes("first entry")}, {"b.bin", ToBytes("second")}}));
    ASSERT_EQ(Read("kept\\a.bin").second, ToBytes("first entry"));
    std::filesystem::remove(m_folder.Native() / "game" / "kept.qzd");
    EXPECT_EQ(Read("kept\\b.bin").second, ToBytes("second")) << "read through the open file";
    for (std::size_t i = 0; i < kKeptArchives; ++i) {
        const std::string name = "more" + std::to_string(i);
        m_folder.Put("game/" + name + ".qzd", Build({{"c.bin", ToBytes(name)}}));
        EXPECT_EQ(Read(name + "\\c.bin").second, ToBytes(name));
    }
    EXPECT_EQ(Read("kept\\b.bin").first, READ_NOT_FOUND) << "closed as the one used longest ago";
}

// The start-up check reads an archive's tables through the file the readers keep: the entries
// read after it need no second open (the file is gone by then and still reads).
TEST_F(ArchiveTest, TheStartUpCheckOpensTheFileTheReadsKeep) {
    m_folder.Put("game/checked.qzd",
                 Build({{"a.bin", ToBytes("first entry")}, {"b.bin", ToBytes("second")}}));
    ASSERT_EQ(CheckArchiveFile(ResolvePath("checked.qzd")), ARCHIVE_WHOLE);
    std::filesystem::remove(m_folder.Native() / "game" / "checked.qzd");
    EXPECT_EQ(Read("checked\\b.bin").second, ToBytes("second"));
    EXPECT_EQ(CheckArchiveFile(ResolvePath("missing.qzd")), ARCHIVE_UNREADABLE);
}

// Damage done to a good two-entry archive, and what reading its entry "e.bin" then gives.
struct DamageCase {
    const char* name;
    void (*damage)(Bytes&);
    int expected;
};

void PrintTo(const DamageCase& c, std::ostream* os) {
    *os << c.name;
}

Bytes GoodImage() {
    Bytes text = Seeded(5000, 6);
    for (auto& c : text) {
        c = static_cast<std::uint8_t>('a' + c % 16);
    }
    return Build({{"e.bin", Seeded(300, 5)}, {"t.txt", text}}, TextPacking::COMPRESSED);
}

std::uint32_t RowAt(const Bytes& image, int row, int field) {
    const std::uint32_t at = HeaderField(image, 20), size = HeaderField(image, 24);
    Bytes rows = Unrun(image.data() + at, size, size);
    return Word(rows, row * 8 + field * 4);
}

void SetRow(Bytes& image, int row, int field, std::uint32_t value) {
    const std::uint32_t at = HeaderField(image, 20), size = HeaderField(image, 24);
    Bytes rows = Unrun(image.data() + at, size, size);
    PutWord(rows, row * 8 + field * 4, value);
    unsigned r = (size & 0xFF) - af::kRunningBase;
    for (std::uint32_t i = 0; i < size; ++i) {
        image[at + i] = static_cast<std::uint8_t>(rows[i] ^ ((r + i) & 0xFF));
        r = rows[i];
    }
}

void SetNames(Bytes& image, const std::string& plain) {
    const std::uint32_t at = HeaderField(image, 12), size = HeaderField(image, 16);
    ASSERT_EQ(plain.size(), size);
    unsigned r = (size & 0xFF) - af::kRunningBase;
    for (std::uint32_t i = 0; i < size; ++i) {
        const std::uint8_t p = static_cast<std::uint8_t>(plain[i]);
        image[at + i] = static_cast<std::uint8_t>(p ^ ((r + i) & 0xFF));
        r = p;
    }
}

// Halves the compressed text entry, scrambling its head again for the new length, so the
// reader sees the flag byte and a zlib stream that stops short.
void ShortenTextEntry(Bytes& image) {
    const std::uint32_t at = RowAt(image, 1, 0), size = RowAt(image, 1, 1);
    Bytes head = Unrun(image.data() + at, 64, size);
    const std::uint32_t shorter = size / 2;
    unsigned r = (shorter & 0xFF) - af::kRunningBase;
    for (std::uint32_t i = 0; i < 64; ++i) {
        image[at + i] = static_cast<std::uint8_t>(head[i] ^ ((r + i) & 0xFF));
        r = head[i];
    }
    SetRow(image, 1, 1, shorter);
}

class DamagedArchives : public ArchiveTest, public testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedArchives, GiveTheirCodeWithoutStrayReads) {
    Bytes image = GoodImage();
    GetParam().damage(image);
    m_folder.Put("game/bad.qzd", image);
    const std::string target = GetParam().expected == READ_BAD_COMPRESSED ? "t.txt" : "e.bin";
    testing::internal::CaptureStderr();
    auto [result, content] = Read("bad\\" + target);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(result, GetParam().expected);

    // The same bytes through the in-memory reader, with an exact-size copy for the sanitizer.
    auto exact = std::make_unique<std::uint8_t[]>(image.size() + 1);
    std::copy(image.begin(), image.end(), exact.get());
    CMemoryArchiveSource source(exact.get(), image.size());
    ArchiveIndex index;
    if (ReadArchiveIndex(source, index)) {
        for (const auto& [name, entry] : index) {
            std::uint8_t* data = nullptr;
            std::uint32_t size = 0;
            testing::internal::CaptureStderr();
            ReadArchiveEntry(source, name, entry, data, size);
            testing::internal::GetCapturedStderr();
            std::free(data);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Archives, DamagedArchives,
    testing::Values(
        DamageCase{"Empty", [](Bytes& b) { b.clear(); }, READ_NOT_FOUND},
        DamageCase{"ShortHeader", [](Bytes& b) { b.resize(31); }, READ_NOT_FOUND},
        DamageCase{"HeaderOnly", [](Bytes& b) { b.resize(32); }, READ_NOT_FOUND},
        DamageCase{"CutInNames", [](Bytes& b) { b.resize(36); }, READ_NOT_FOUND},
        DamageCase{"CutInIndex", [](Bytes& b) { b.resize(HeaderField(b, 20) + 4); },
                   READ_NOT_FOUND},
        DamageCase{"CutInEntry", [](Bytes& b) { b.resize(RowAt(b, 0, 0) + 100); }, READ_FAILED},
        DamageCase{"Garbage", [](Bytes& b) { b = Seeded(4096, 77); }, READ_NOT_FOUND},
        DamageCase{"NamesBeyondEnd",
                   [](Bytes& b) { SetHeaderField(b, 12, static_cast<std::uint32_t>(b.size())); },
                   READ_NOT_FOUND},
        DamageCase{"NamesHuge", [](Bytes& b) { SetHeaderField(b, 16, 0xFFFFFFF0u); },
                   READ_NOT_FOUND},
        DamageCase{"IndexOffsetWraps", [](Bytes& b) { SetHeaderField(b, 20, 0xFFFFFFF8u); },
                   READ_NOT_FOUND},
        DamageCase{"IndexNotRows", [](Bytes& b) { SetHeaderField(b, 24, 12); }, READ_NOT_FOUND},
        DamageCase{"FewerRowsThanNames", [](Bytes& b) { SetHeaderField(b, 24, 8); },
                   READ_NOT_FOUND},
        // An index table of more rows than an archive may list (16,384), all of them in the
        // file.
        DamageCase{"MoreRowsThanAnArchiveMayList",
                   [](Bytes& b) {
                       const std::uint32_t rows = 16385 * af::kIndexRowSize;
                       SetHeaderField(b, 20, static_cast<std::uint32_t>(b.size()));
                       b.resize(b.size() + rows);
                       SetHeaderField(b, 24, rows);
                   },
                   READ_NOT_FOUND},
        DamageCase{"NoTableEnd", [](Bytes& b) { SetNames(b, std::string("e.bin\tt.txt\tX")); },
                   READ_NOT_FOUND},
        DamageCase{"NameWithoutTab", [](Bytes& b) { SetNames(b, std::string("e.bin\tt.txtXX")); },
                   READ_NOT_FOUND},
        DamageCase{"EntryBeyondEnd",
                   [](Bytes& b) { SetRow(b, 0, 0, static_cast<std::uint32_t>(b.size() - 10)); },
                   READ_FAILED},
        DamageCase{"EntrySizeHuge", [](Bytes& b) { SetRow(b, 0, 1, 0xFFFFFFFFu); }, READ_FAILED},
        DamageCase{"EntryOffsetWraps", [](Bytes& b) { SetRow(b, 0, 0, 0xFFFFFF00u); }, READ_FAILED},
        DamageCase{"CorruptZlib", [](Bytes& b) { b[RowAt(b, 1, 0) + RowAt(b, 1, 1) / 2] ^= 0x55; },
                   READ_BAD_COMPRESSED},
        DamageCase{"TruncatedZlib", ShortenTextEntry, READ_BAD_COMPRESSED}),
    [](const testing::TestParamInfo<DamageCase>& info) { return info.param.name; });

// The bytes of an archive with a size of its own: what a file of that size beginning with them
// would give.
class ClaimedSizeSource : public CArchiveSource {
public:
    ClaimedSizeSource(const Bytes& bytes, std::uint64_t size) : m_bytes(bytes), m_size(size) {}
    bool Size(std::uint64_t& size) override {
        size = m_size;
        return true;
    }
    bool ReadAt(std::uint64_t offset, void* destination, std::size_t count) override {
        if (offset > m_bytes.size() || count > m_bytes.size() - offset) return false;
        std::copy_n(m_bytes.begin() + static_cast<std::ptrdiff_t>(offset), count,
                    static_cast<std::uint8_t*>(destination));
        return true;
    }

private:
    const Bytes& m_bytes;
    std::uint64_t m_size;
};

TEST_F(ArchiveTest, AnArchiveLargerThanTheLargestIsNotRead) {
    const Bytes image = GoodImage();
    // clang-format off
    struct Row { std::uint64_t size; bool read; };
    const Row rows[] = {
        {image.size(),        true},
        {67108864,            true},  // 64 MiB
        {67108865,            false},
        {std::uint64_t{1} << 40, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        ClaimedSizeSource source(image, row.size);
        ArchiveIndex index;
        EXPECT_EQ(ReadArchiveIndex(source, index), row.read) << row.size;
    }
    // The start-up check tells it by its size, without reading its tables.
    m_folder.Put("game/large.qzd", image);
    std::filesystem::resize_file(m_folder.Native() / "game" / "large.qzd", 67108865);
    std::uint64_t size = 0;
    EXPECT_EQ(CheckArchiveFile(ResolvePath("large.qzd"), &size), ARCHIVE_TOO_LARGE);
    EXPECT_EQ(size, 67108865u);
}

// An archive lists 16,384 entries at most, however small they are.
TEST_F(ArchiveTest, AnArchiveListingMoreThan16384EntriesIsNotRead) {
    // clang-format off
    struct Row { std::uint32_t entries; bool read; };
    const Row rows[] = {{16384, true}, {16385, false}};
    // clang-format on
    for (const Row& row : rows) {
        std::vector<ArchiveInput> inputs;
        for (std::uint32_t i = 0; i < row.entries; ++i) {
            inputs.push_back({std::to_string(i) + ".bin", Bytes{1}});
        }
        const Bytes image = Build(inputs);
        CMemoryArchiveSource source(image.data(), image.size());
        ArchiveIndex index;
        EXPECT_EQ(ReadArchiveIndex(source, index), row.read) << row.entries;
        if (row.read) {
            EXPECT_EQ(index.size(), row.entries);
        }
    }
}

TEST_F(ArchiveTest, DamagedLevelDoesNotStopTheWalk) {
    Bytes bad = GoodImage();
    bad.resize(40);
    m_folder.Put("game/lvl/sub.qzd", bad);
    m_folder.Put("game/lvl.qzd", Build({{"sub\\e.bin", ToBytes("above")}}));
    ErrorCapture capture;
    EXPECT_EQ(Read("lvl\\sub\\e.bin").second, ToBytes("above"));
}

// A fixed bug: a damaged index read as "not found", like a missing entry, without a word.
TEST_F(ArchiveTest, ADamagedIndexIsReportedOncePerArchive) {
    Bytes bad = GoodImage();
    bad.resize(40);
    m_folder.Put("game/hurt.qzd", bad);
    m_folder.Put("game/sore.qzd", bad);
    ErrorCapture capture;
    EXPECT_EQ(Read("hurt\\e.bin").first, READ_NOT_FOUND);
    EXPECT_EQ(Read("hurt\\t.txt").first, READ_NOT_FOUND);
    EXPECT_EQ(Read("sore\\e.bin").first, READ_NOT_FOUND);
    const std::vector<std::string> messages = capture.Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("hurt.qzd"), std::string::npos) << messages[0];
    EXPECT_NE(messages[1].find("sore.qzd"), std::string::npos) << messages[1];
}

TEST_F(ArchiveTest, FailedEntryReadLeavesNoBufferAndNoName) {
    Bytes image = GoodImage();
    image.resize(RowAt(image, 0, 0) + 10);
    m_folder.Put("game/cut.qzd", image);
    CDataFile file;
    EXPECT_EQ(file.Read("cut\\e.bin"), READ_FAILED);
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetName(), "");
}

TEST(ArchiveWriter, RefusesNamesTheReaderCannotHold) {
    struct Case {
        const char* name;
        std::vector<ArchiveInput> inputs;
        BuildResult expected;
    } cases[] = {
        {"empty name", {{"", {}}}, BUILD_BAD_NAME},
        {"tab", {{"a\tb", {}}}, BUILD_BAD_NAME},
        {"line feed", {{"a\nb", {}}}, BUILD_BAD_NAME},
        {"too long", {{std::string(1024, 'n'), {}}}, BUILD_BAD_NAME},
        {"longest", {{std::string(1023, 'n'), {}}}, BUILD_OK},
        {"duplicate", {{"a", {}}, {"a", {1}}}, BUILD_BAD_NAME},
        {"none", {}, BUILD_OK},
    };
    for (const Case& c : cases) {
        Bytes image;
        std::string failed;
        EXPECT_EQ(BuildArchive(c.inputs, TextPacking::STORED, image, failed), c.expected) << c.name;
        if (c.expected == BUILD_OK) {
            CMemoryArchiveSource source(image.data(), image.size());
            ArchiveIndex index;
            ASSERT_TRUE(ReadArchiveIndex(source, index)) << c.name;
            EXPECT_EQ(index.size(), c.inputs.size()) << c.name;
        }
    }
}

TEST(ArchiveWriter, TextStartingWithTheFlagIsAlwaysCompressed) {
    // Stored plainly, the reader would take it for a compressed buffer.
    const Bytes content = ToBytes("\x01 looks packed");
    const Bytes image = Build({{"flag.txt", content}}, TextPacking::STORED);
    CMemoryArchiveSource source(image.data(), image.size());
    ArchiveIndex index;
    ASSERT_TRUE(ReadArchiveIndex(source, index));
    std::uint8_t* data = nullptr;
    std::uint32_t size = 0;
    ASSERT_EQ(ReadArchiveEntry(source, "flag.txt", index.at("flag.txt"), data, size), READ_OK);
    EXPECT_EQ(Bytes(data, data + size), content);
    std::free(data);
}

}  // namespace
