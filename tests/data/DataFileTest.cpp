/*
 * Tests CDataFile inside a scratch folder that is set as the base directory. It covers reading
 * loose files in plain or tagged scrambled form, memory-block names, confining names that come
 * from data files, line, quoted-string and block reads, whole-file and stream writes, the
 * search-path list, and writing any loaded buffer out as a temporary file. The read calls share
 * one position in the loaded buffer; a new Read or a Rewind starts it over. Names passed to
 * CDataFile use backslashes, while ScratchFolder paths use forward slashes.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/ArchiveWriter.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "platform/EndSignals.h"
#include "tests/data/TestBytes.h"
#include "tests/platform/BytesRead.h"
#include "tests/platform/ScratchFolder.h"

namespace {

// Copies exactly GetSize bytes, so the terminating 0 byte after the content is left out.
std::string Content(CDataFile& file) {
    return std::string(reinterpret_cast<const char*>(file.GetData()), file.GetSize());
}

// The stored image of a scrambled loose file, written out from its definition: the tag, then
// each byte with its halves exchanged and XORed with 0x66.
Bytes KpkImage(const std::string& text) {
    Bytes image = {'K', 'P', 'K', '1'};
    for (unsigned char c : text) {
        // Worked example: 'a' is 0x61; exchanging the halves gives 0x16, and 0x16 ^ 0x66 gives
        // 0x70.
        image.push_back(static_cast<std::uint8_t>((((c & 0x0F) << 4) | (c >> 4)) ^ 0x66));
    }
    return image;
}

class DataFileTest : public testing::Test {
protected:
    // Makes every relative name in the test resolve under the scratch folder's program directory.
    void SetUp() override { SetBaseDirectory(m_folder.Program().c_str()); }
    ScratchFolder m_folder;
};

// "tagOnly" is the four-byte tag alone and reads as empty. "shortPlain" is shorter than the tag,
// so it is read as plain bytes.
TEST_F(DataFileTest, LooseFilesPlainAndScrambled) {
    struct Case {
        const char* name;
        Bytes stored;
        std::string content;
    } cases[] = {
        {"plain", ToBytes("ab\r\ncd"), "ab\r\ncd"},
        {"scrambled", KpkImage("\x8f\xea\x81\x40 param\r\n"), "\x8f\xea\x81\x40 param\r\n"},
        {"tagOnly", ToBytes("KPK1"), ""},
        {"shortPlain", ToBytes("KPK"), "KPK"},
        {"empty", Bytes{}, ""},
    };
    for (const Case& c : cases) {
        m_folder.Put(std::string("loose/") + c.name, c.stored);
        CDataFile file;
        // The file was stored under "loose/" but is read as "loose\\", and GetName keeps the name
        // as it was passed.
        ASSERT_EQ(file.Read(std::string("loose\\") + c.name), READ_OK) << c.name;
        EXPECT_EQ(Content(file), c.content) << c.name;
        EXPECT_EQ(file.GetName(), std::string("loose\\") + c.name);
        // Owned buffers end with a 0 byte, so text can be scanned as a C string.
        EXPECT_EQ(file.GetData()[file.GetSize()], 0) << c.name;
    }
}

// An end of the program asked for while a large loose file is read is not held up by the read:
// it is given up after the piece under way (1 MiB). A file of one piece is read whole.
TEST_F(DataFileTest, TheReadOfALargeLooseFileGivesWayToAnEndOfTheProgram) {
    // A negative value would mean the process byte counter cannot be read, which the byte check
    // further down depends on.
    ASSERT_GE(ProcessBytesRead(), 0);
    // Exactly 1 MiB is a single piece, so it must be read whole even while an end is requested.
    const Bytes onePiece(std::size_t{1} << 20, 0x11);
    m_folder.Put("small.bin", onePiece);
    m_folder.Put("large.bin", "x");
    // Growing the file to 64 MiB without writing it makes a read of it take 64 pieces.
    std::filesystem::resize_file(m_folder.Native() / "large.bin", std::uint64_t{64} << 20);
    // Requests the end for the scope and clears the request in the destructor, even when an ASSERT
    // leaves the block early.
    struct EndAskedFor {
        EndAskedFor() { platform::RequestEnd(); }
        ~EndAskedFor() { platform::ClearEndRequest(); }
    };
    {
        const EndAskedFor ending;
        CDataFile small;
        ASSERT_EQ(small.Read("small.bin"), READ_OK);
        EXPECT_EQ(small.GetSize(), onePiece.size());
        const std::int64_t before = ProcessBytesRead();
        CDataFile large;
        EXPECT_EQ(large.Read("large.bin"), READ_FAILED);
        EXPECT_EQ(large.GetData(), nullptr);
        // Allows 2 MiB: the 1 MiB piece under way and as much again, far below the 64 MiB a full
        // read would take.
        EXPECT_LE(ProcessBytesRead() - before, std::int64_t{2} << 20);
    }
    // With the request cleared, the same file reads whole: 64 << 20 = 67108864 bytes.
    CDataFile large;
    ASSERT_EQ(large.Read("large.bin"), READ_OK);
    EXPECT_EQ(large.GetSize(), std::uint32_t{64} << 20);
}

TEST_F(DataFileTest, ScrambleThenSaveReadsBackTheSame) {
    const std::string text = "line one\r\n\x82\xa0\x82\xa2\r\n";
    m_folder.Put("in.txt", text);
    CDataFile file;
    ASSERT_EQ(file.Read("in.txt"), READ_OK);
    // Scramble returns 0 when it turns the buffer into its stored form. It returns 1 if the buffer
    // is already in that form, for a file read from a tagged image (Read has removed the tag), and
    // for a CDataFile with nothing loaded.
    ASSERT_EQ(file.Scramble(), 0);
    EXPECT_EQ(file.GetName(), "");
    EXPECT_EQ(file.Scramble(), 1) << "already in stored form";
    ASSERT_EQ(file.Save("out.kpk"), 0);
    // The saved bytes equal KpkImage(text), so Save writes the tag and the transformed bytes that
    // Scramble produced.
    EXPECT_EQ(m_folder.Get("out.kpk"), KpkImage(text));
    CDataFile again;
    ASSERT_EQ(again.Read("out.kpk"), READ_OK);
    EXPECT_EQ(Content(again), text);
    EXPECT_EQ(again.Scramble(), 1) << "the tag is hidden";
    CDataFile none;
    EXPECT_EQ(none.Scramble(), 1);
}

TEST_F(DataFileTest, ReadResultsForMissingAndEmptyNames) {
    CDataFile file;
    EXPECT_EQ(file.Read(""), READ_EMPTY_NAME);
    EXPECT_EQ(file.Read("nothing\\here.txt"), READ_NOT_FOUND);
    EXPECT_EQ(file.GetName(), "nothing\\here.txt");
    EXPECT_EQ(file.GetData(), nullptr);
    m_folder.Put("dir/inner.txt", "x");
    EXPECT_EQ(file.Read("dir"), READ_NOT_FOUND) << "a m_folder is no file";
}

TEST_F(DataFileTest, MemoryBlocks) {
    std::vector<std::uint8_t> block(256, 0x5A);
    CDataFile file;
    // The name encodes an address and a length. The equal pointer shows Read uses the caller's
    // memory directly.
    ASSERT_EQ(file.Read(CDataFile::MemoryBlockName(block.data(), 256)), READ_OK);
    EXPECT_EQ(file.GetData(), block.data());
    EXPECT_EQ(file.GetSize(), 256u);
    // Close forgets the block: the sanitizer would report a free of vector storage.
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.GetData(), nullptr);
    // Each malformed block name fails with READ_BAD_NAME but is still kept as the name.
    for (const char* bad : {"!12", "!xyz", "!", "!,5", "!1,100000000"}) {
        EXPECT_EQ(file.Read(bad), READ_BAD_NAME) << bad;
        EXPECT_EQ(file.GetName(), bad);
    }
}

TEST_F(DataFileTest, NamesFromDataFilesAreConfined) {
    m_folder.Put("data/a.txt", "inside");
    m_folder.Put("outside.txt", "outside");
    std::vector<std::uint8_t> block(16, 1);
    struct Case {
        std::string name;
        int expected;
    } cases[] = {
        {"a.txt", READ_OK},
        {"sub\\..\\a.txt", READ_OK},
        {CDataFile::MemoryBlockName(block.data(), 16), READ_BAD_NAME},
        {"sub\\..\\..\\outside.txt", READ_BAD_NAME},
        {"..\\outside.txt", READ_BAD_NAME},
        {m_folder.Program() + "outside.txt", READ_BAD_NAME},
        {"\\\\server\\share\\x", READ_BAD_NAME},
    };
    // Moving the base to data/ puts outside.txt one level above it.
    SetBaseDirectory((m_folder.Program() + "data").c_str());
    for (const Case& c : cases) {
        CDataFile file;
        // With DATA_FILE origin, a ".." that stays inside the base is accepted. Escaping it, an
        // absolute path, a UNC path or a memory-block name gives READ_BAD_NAME.
        EXPECT_EQ(file.Read(c.name, NameOrigin::DATA_FILE), c.expected) << c.name;
    }
    CDataFile program;
    // The default origin is not confined, so the same escaping name reads.
    EXPECT_EQ(program.Read("..\\outside.txt"), READ_OK) << "the program's own names may";
}

// Only CRLF ends a line: a lone LF or a final CR stays in the text, and a trailing CRLF adds no
// empty last line.
TEST_F(DataFileTest, LinesUpToCrLfOnly) {
    struct Case {
        const char* name;
        std::string text;
        std::vector<std::string> lines;
    } cases[] = {
        {"two", "ab\r\ncd", {"ab", "cd"}},  {"loneLf", "ab\ncd", {"ab\ncd"}},
        {"trailingCrLf", "ab\r\n", {"ab"}}, {"emptyLines", "\r\n\r\nx", {"", "", "x"}},
        {"crAtEnd", "ab\r", {"ab\r"}},
    };
    for (const Case& c : cases) {
        m_folder.Put("lines.txt", c.text);
        CDataFile file;
        ASSERT_EQ(file.Read("lines.txt"), READ_OK);
        std::vector<std::string> lines;
        std::string line;
        while (file.ReadLine(line) == 0) {
            lines.push_back(line);
        }
        EXPECT_EQ(lines, c.lines) << c.name;
        // Once the lines run out, ReadLine returns 1; on a CDataFile with no data it returns 3, in
        // both forms.
        EXPECT_EQ(file.ReadLine(line), 1) << c.name;
    }
    CDataFile empty;
    std::string line;
    EXPECT_EQ(empty.ReadLine(line), 3);
    char buffer[4];
    EXPECT_EQ(empty.ReadLine(buffer, 4), 3);
}

// A 4-byte buffer holds 3 characters and the terminator. Result 2 means the line was cut and the
// next call continues it, so "abcdef" comes as "abc" then "def". The CRLF then gives an empty line
// with result 0, and the end gives 1.
TEST_F(DataFileTest, CharacterBufferLinesSplitAtCapacity) {
    m_folder.Put("cap.txt", "abcdef\r\n");
    CDataFile file;
    ASSERT_EQ(file.Read("cap.txt"), READ_OK);
    struct Step {
        int result;
        const char* text;
    } steps[] = {{2, "abc"}, {2, "def"}, {0, ""}, {1, nullptr}};
    for (const Step& step : steps) {
        char buffer[4] = {'?', '?', '?', '?'};
        EXPECT_EQ(file.ReadLine(buffer, 4), step.result);
        if (step.text != nullptr) {
            EXPECT_STREQ(buffer, step.text);
        }
    }
    file.Rewind();
    char one[1] = {'?'};
    // A 1-byte buffer holds only the terminator, so the first line is cut at once.
    EXPECT_EQ(file.ReadLine(one, 1), 2);
    EXPECT_EQ(one[0], 0);
}

TEST_F(DataFileTest, QuotedStrings) {
    // A CRLF inside quotes becomes "\n" in the result. The third call meets the string END and
    // returns 1, though "after" follows.
    m_folder.Put("q.txt", "\"one\"\r\n\"two\r\nlines\"\r\n\"END\"\r\n\"after\"\r\n");
    CDataFile file;
    ASSERT_EQ(file.Read("q.txt"), READ_OK);
    std::vector<char> buffer(256);
    ASSERT_EQ(file.ReadQuotedString(buffer.data(), 256), 0);
    EXPECT_STREQ(buffer.data(), "one");
    ASSERT_EQ(file.ReadQuotedString(buffer.data(), 256), 0);
    EXPECT_STREQ(buffer.data(), "two\nlines");
    EXPECT_EQ(file.ReadQuotedString(buffer.data(), 256), 1);

    // An unterminated string runs into the end of the data.
    m_folder.Put("open.txt", "\"never\r\nclosed\r\n");
    ASSERT_EQ(file.Read("open.txt"), READ_OK);
    EXPECT_EQ(file.ReadQuotedString(buffer.data(), 256), 1);

    // More text than the buffer holds is cut, and the next string still starts cleanly.
    m_folder.Put("long.txt", "\"" + std::string(300, 'x') + "\r\n" + std::string(40, 'y') +
                                 "\"\r\n\"next\"\r\n");
    ASSERT_EQ(file.Read("long.txt"), READ_OK);
    // The 300 x's, the line break and the 40 y's are cut to 255 characters plus the terminator.
    // The rest of that string is skipped, as the next call shows.
    ASSERT_EQ(file.ReadQuotedString(buffer.data(), 256), 0);
    EXPECT_EQ(std::strlen(buffer.data()), 255u);
    ASSERT_EQ(file.ReadQuotedString(buffer.data(), 256), 0);
    EXPECT_STREQ(buffer.data(), "next");
}

TEST_F(DataFileTest, BlocksAndRewind) {
    m_folder.Put("b.bin", "0123456789");
    CDataFile file;
    char block[8] = {};
    // ReadBlock before any Read returns 2.
    EXPECT_EQ(file.ReadBlock(block, 4), 2);
    ASSERT_EQ(file.Read("b.bin"), READ_OK);
    ASSERT_EQ(file.ReadBlock(block, 4), 0);
    EXPECT_EQ(std::string(block, 4), "0123");
    // Asking for more than remains returns 1 and leaves the position where it was, so the six
    // bytes can still be read next.
    EXPECT_EQ(file.ReadBlock(block, 7), 1) << "only six remain";
    ASSERT_EQ(file.ReadBlock(block, 6), 0);
    EXPECT_EQ(std::string(block, 6), "456789");
    EXPECT_EQ(file.ReadBlock(block, 1), 1);
    // Rewind returns the start of the data and resets the position to it.
    EXPECT_EQ(file.Rewind(), file.GetData());
    ASSERT_EQ(file.ReadBlock(block, 2), 0);
    EXPECT_EQ(std::string(block, 2), "01");
}

TEST_F(DataFileTest, WriteReplacesWholeFiles) {
    CDataFile file;
    ASSERT_EQ(file.Write("w.dat", "first", 5), 0);
    EXPECT_EQ(m_folder.Get("w.dat"), ToBytes("first"));
    ASSERT_EQ(file.Write("w.dat", "2nd", 3), 0);
    EXPECT_EQ(m_folder.Get("w.dat"), ToBytes("2nd"));
    // Write returns 1 when the folder does not exist.
    EXPECT_EQ(file.Write("no\\such\\m_folder\\w.dat", "x", 1), 1);
    // A m_folder in the way: the write fails and leaves nothing behind beside it.
    m_folder.Put("busy/keep.txt", "k");
    // The target is a folder, so the write fails and the folder's contents are untouched.
    EXPECT_EQ(file.Write("busy", "x", 1), 1);
    EXPECT_EQ(m_folder.Get("busy/keep.txt"), ToBytes("k"));
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_folder.Native())) {
        (void)e;
        ++entries;
    }
    // Exactly w.dat and the busy folder remain at this point.
    EXPECT_EQ(entries, 2u) << "a temporary file was left behind";

    ASSERT_EQ(file.WriteVector("v.dat", Bytes{1, 2, 3}), 0);
    EXPECT_EQ(m_folder.Get("v.dat"), (Bytes{1, 2, 3}));
    const std::string lines = m_folder.Program() + "lines.txt";
    // WriteLines joins the strings exactly as given and adds no separators. It also accepts an
    // absolute path built from Program().
    ASSERT_EQ(file.WriteLines(lines, {"a\r\n", "b", "c\r\n"}), 0);
    EXPECT_EQ(m_folder.Get("lines.txt"), ToBytes("a\r\nbc\r\n"));
    EXPECT_EQ(file.WriteLines(m_folder.Program() + "none\\x.txt", {"a"}), 1);
}

TEST_F(DataFileTest, StreamsAndDelete) {
    CDataFile file;
    // WriteString returns -1 when no stream is open.
    EXPECT_EQ(file.WriteString("x"), -1);
    ASSERT_EQ(file.Open("s.txt", "w"), 0);
    // After Open, GetName holds the full path under the base directory.
    EXPECT_EQ(file.GetName(), m_folder.Program() + "s.txt");
    ASSERT_NE(file.GetFilePointer(), nullptr);
    EXPECT_EQ(file.WriteString("#key value\n"), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(file.GetFilePointer(), nullptr);
    EXPECT_EQ(m_folder.Get("s.txt"), ToBytes("#key value\n"));
    EXPECT_EQ(file.Open("missing\\s.txt", "r"), 1);
    EXPECT_EQ(file.Open("missing\\s.txt", "w"), 1);

    // A stream written in "w" mode replaces the file only when it is closed.
    ASSERT_EQ(file.Open("s.txt", "w"), 0);
    EXPECT_EQ(file.WriteString("new"), 0);
    EXPECT_EQ(m_folder.Get("s.txt"), ToBytes("#key value\n")) << "still the old content";
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(m_folder.Get("s.txt"), ToBytes("new"));
    // Mode "a" appends to the content already there.
    ASSERT_EQ(file.Open("s.txt", "a"), 0);
    EXPECT_EQ(file.WriteString("+"), 0);
    EXPECT_EQ(file.Close(), 0);
    EXPECT_EQ(m_folder.Get("s.txt"), ToBytes("new+"));
    ASSERT_EQ(file.Open("s.txt", "r"), 0);
    EXPECT_EQ(file.Close(), 0);
    std::size_t entries = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_folder.Native())) {
        (void)e;
        ++entries;
    }
    // Only s.txt remains, so none of the streams left a side file after Close.
    EXPECT_EQ(entries, 1u) << "a temporary file was left behind";
    // Delete returns -1 for an empty name, 0 when it removed the file, and 1 when there was
    // nothing to remove.
    EXPECT_EQ(file.Delete(""), -1);
    EXPECT_EQ(file.Delete("s.txt"), 0);
    EXPECT_FALSE(m_folder.Exists("s.txt"));
    EXPECT_EQ(file.Delete("s.txt"), 1);
}

TEST_F(DataFileTest, ReadToVectorCopiesTheContent) {
    m_folder.Put("v.kpk", KpkImage("vec"));
    CDataFile file;
    Bytes bytes = {9, 9};
    // Replaces the earlier {9, 9} with the decoded content; a failed read leaves the vector empty.
    ASSERT_EQ(file.ReadToVector("v.kpk", bytes), READ_OK);
    EXPECT_EQ(bytes, ToBytes("vec"));
    EXPECT_EQ(file.ReadToVector("missing", bytes), READ_NOT_FOUND);
    EXPECT_TRUE(bytes.empty());
}

// The plain name is tried under the base first, then each list entry in order. The first entry
// does not exist, so the file is found in the second.
TEST_F(DataFileTest, SearchPathListIsTriedAfterThePlainName) {
    ScratchFolder extra;
    extra.Put("only/there.txt", "found");
    COwningPtr<SearchPathList> list(
        new SearchPathList{m_folder.Program() + "nope", extra.Program() + "only"});
    SetSearchPathList(list);
    CDataFile file;
    const int read = file.Read("there.txt");
    const int opened = CDataFile().Open("there.txt", "rb");
    // The list is removed before any assertion, so a failing ASSERT cannot leave it set for later
    // tests.
    SetSearchPathList(COwningPtr<SearchPathList>());
    ASSERT_EQ(read, READ_OK);
    EXPECT_EQ(Content(file), "found");
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(CDataFile().Read("there.txt"), READ_NOT_FOUND);
}

TEST_F(DataFileTest, CreateTemporaryGivesEveryBufferAFile) {
    m_folder.Put("plain.mid", "MThd plain");
    m_folder.Put("kpk.mid", KpkImage("MThd scrambled"));
    std::vector<ArchiveInput> inputs = {{"song.mid", ToBytes("MThd packed")}};
    Bytes image;
    std::string failed;
    // Packs song.mid stored, without compression, into music.qzd, which is then read as
    // "music\\song.mid".
    ASSERT_EQ(BuildArchive(inputs, TextPacking::STORED, image, failed), BUILD_OK);
    m_folder.Put("music.qzd", image);
    std::string blockText = "MThd memory";

    struct Case {
        const char* name;
        std::string readName;
        bool force;
        bool keepsName;
        std::string content;
    } cases[] = {
        {"plainKeepsItsFile", "plain.mid", false, true, "MThd plain"},
        {"plainForced", "plain.mid", true, false, "MThd plain"},
        {"scrambled", "kpk.mid", false, false, "MThd scrambled"},
        {"archiveEntry", "music\\song.mid", false, false, "MThd packed"},
        {"memoryBlock",
         CDataFile::MemoryBlockName(blockText.data(), static_cast<std::uint32_t>(blockText.size())),
         false, false, "MThd memory"},
    };
    for (const Case& c : cases) {
        CDataFile file;
        ASSERT_EQ(file.Read(c.readName), READ_OK) << c.name;
        ASSERT_EQ(file.CreateTemporary(c.force), 0) << c.name;
        EXPECT_EQ(file.GetData(), nullptr) << c.name;
        const std::string path = file.GetName();
        // An unforced plain file that is already on disk keeps its own name, and Close must not
        // delete it.
        if (c.keepsName) {
            EXPECT_EQ(path, c.readName) << c.name;
            file.Close();
            EXPECT_TRUE(m_folder.Exists(c.readName)) << c.name;
            continue;
        }
        const std::string native = platform::ToNativePath(path);
        // In every other case the content goes to a new file whose name starts with KRB; it holds
        // the decoded bytes and Close deletes it.
        EXPECT_EQ(GetFileName(path).rfind("KRB", 0), 0u) << path;
        std::ifstream in(native, std::ios::binary);
        std::string written((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(written, c.content) << c.name;
        file.Close();
        EXPECT_FALSE(std::filesystem::exists(native)) << c.name << ": Close deletes it";
    }
    CDataFile none;
    // With nothing loaded, CreateTemporary returns 1.
    EXPECT_EQ(none.CreateTemporary(false), 1);
}

}  // namespace
