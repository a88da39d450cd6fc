/*
 * Drives the packer executable at QZDPACK_PATH through the shell and reads its output back through
 * the game's own data reader. Each test builds input files in a ScratchFolder, runs RunPacker,
 * then points SetBaseDirectory at the output folder so CDataFile.Read finds the archive or loose
 * file by name. Archive entries are read as the archive's stem, a backslash, then the entry name.
 * Exit code 0 means success, 1 a refused input or output, and 2 a usage error.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "data/ArchiveReader.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "platform/Files.h"
#include "tests/data/TestBytes.h"
#include "tests/platform/ScratchFolder.h"

namespace {

// Wraps text in single quotes for the shell; each embedded quote closes the quoting, adds an
// escaped quote and reopens it, so it's becomes 'it'\''s'.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) {
        out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return out + "'";
}

// Runs the packer through std::system with every argument quoted and its error output discarded;
// returns the exit code, or -1 when the process did not exit normally, such as on a signal.
int RunPacker(const std::vector<std::string>& arguments) {
    std::string command = Quoted(QZDPACK_PATH);
    for (const std::string& argument : arguments) {
        command += " " + Quoted(argument);
    }
    command += " 2>/dev/null";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// One file of the packed tree, written under native and looked up under entry, whose folder
// separator is a backslash.
struct TreeFile {
    std::string native;  // path below the packed folder, UTF-8
    std::string entry;   // the entry name the reader asks for, Shift-JIS
    Bytes content;
};

// Sizes run from empty through 10, 64 and 65 bytes up to 100 KiB, with one nested folder, one
// folder whose Shift-JIS name holds a backslash byte, and one long text.
std::vector<TreeFile> Tree() {
    return {
        {"empty.bin", "empty.bin", {}},
        {"ten.bin", "ten.bin", Seeded(10, 1)},
        {"sixtyfour.bin", "sixtyfour.bin", Seeded(64, 2)},
        {"sixtyfive.bin", "sixtyfive.bin", Seeded(65, 3)},
        {"sub/big.bin", "sub\\big.bin", Seeded(100 * 1024, 4)},
        // 表 is 0x95 0x5C in Shift-JIS: its second byte is '\'.
        {"表/牌.txt", "\x95\x5C\\\x94\x76.txt", ToBytes("tile table\r\n")},
        {"param.txt", "param.txt", ToBytes("#key value\r\n" + std::string(2000, 'p'))},
    };
}

TEST(QzdPack, PackedFolderReadsBackThroughTheFileObject) {
    // Packs the same tree twice, plain and with --compress-txt; each pass uses a fresh
    // ScratchFolder, so nothing carries over between them.
    for (bool compress : {false, true}) {
        ScratchFolder folder;
        for (const TreeFile& file : Tree()) {
            folder.Put("src/" + file.native, file.content);
        }
        std::vector<std::string> arguments = {(folder.Native() / "game/param.qzd").string(),
                                              (folder.Native() / "src").string()};
        std::filesystem::create_directories(folder.Native() / "game");
        if (compress) {
            arguments.push_back("--compress-txt");
        }
        ASSERT_EQ(RunPacker(arguments), 0);
        // CDataFile resolves names against this base, and the archive file's stem, param, becomes
        // the prefix before the backslash in every read.
        SetBaseDirectory((folder.Program() + "game").c_str());
        const Bytes image = folder.Get("game/param.qzd");
        CMemoryArchiveSource source(image.data(), image.size());
        ArchiveIndex index;
        ASSERT_TRUE(ReadArchiveIndex(source, index));
        // The index is parsed straight from the archive bytes, apart from CDataFile, so stored
        // entry sizes can be compared.
        EXPECT_EQ(index.size(), Tree().size());
        for (const TreeFile& file : Tree()) {
            CDataFile data;
            ASSERT_EQ(data.Read("param\\" + file.entry), READ_OK) << file.native;
            EXPECT_EQ(Bytes(data.GetData(), data.GetData() + data.GetSize()), file.content)
                << file.native;
            const ArchiveEntry& entry = index.at(file.entry);
            const bool text = file.native.ends_with(".txt");
            // Uncompressed entries store exactly the content length; of the compressed texts only
            // the long param.txt must shrink, and the short one has no size check.
            if (!compress || !text) {
                EXPECT_EQ(entry.size, file.content.size()) << file.native;
            } else if (file.native == "param.txt") {
                EXPECT_LT(entry.size, file.content.size()) << "a long text shrinks";
            }
        }
    }
}

// A fixed bug: in a checkout whose folder names have no Shift-JIS spelling the packer failed
// with "cannot write", because its paths came back from the conversion changed.
TEST(QzdPack, PacksIntoAFolderNamedOutsideShiftJis) {
    for (const char* name : {"jos\xC3\xA9", "\xF0\x9F\x8E\xB2"}) {
        ScratchFolder folder;
        const std::filesystem::path checkout = folder.Native() / name;
        folder.Put(std::string(name) + "/src/a.txt", "alpha\r\n");
        std::filesystem::create_directories(checkout / "game");
        ASSERT_EQ(RunPacker({(checkout / "game/param.qzd").string(), (checkout / "src").string(),
                             "--compress-txt"}),
                  0)
            << name;
        // The base directory goes through platform::FromNativePath here, unlike the other tests,
        // which use folder.Program().
        SetBaseDirectory(platform::FromNativePath((checkout / "game").string()).c_str());
        CDataFile file;
        ASSERT_EQ(file.Read("param\\a.txt"), READ_OK) << name;
        EXPECT_EQ(std::string(file.GetData(), file.GetData() + file.GetSize()), "alpha\r\n");
    }
}

TEST(QzdPack, TextsTurnIntoShiftJisWithCrLf) {
    ScratchFolder folder;
    // The text mixes a bare LF, a CRLF and no final newline; the .bin file holds the same kind of
    // text to show that only .txt entries are converted.
    folder.Put("src/rules.txt", "場\n東\r\nend");
    folder.Put("src/raw.bin", "場\n");
    folder.Put("bad/x.txt", "\xF0\x9F\x80\x84");
    std::filesystem::create_directories(folder.Native() / "game");
    ASSERT_EQ(RunPacker({(folder.Native() / "game/p.qzd").string(),
                         (folder.Native() / "src").string(), "--txt-to-sjis", "--compress-txt"}),
              0);
    SetBaseDirectory((folder.Program() + "game").c_str());
    struct Case {
        const char* name;
        std::string expected;
    } cases[] = {
        {"p\\rules.txt", "\x8f\xea\r\n\x93\x8c\r\nend"},
        {"p\\raw.bin", "場\n"},
    };
    // Each lone LF became CRLF, the existing CRLF was not doubled and no newline was added after
    // end; raw.bin keeps its bytes and its LF.
    for (const Case& c : cases) {
        CDataFile file;
        ASSERT_EQ(file.Read(c.name), READ_OK) << c.name;
        EXPECT_EQ(std::string(file.GetData(), file.GetData() + file.GetSize()), c.expected)
            << c.name;
    }
    // The bad folder's text makes the --txt-to-sjis run exit with 1.
    EXPECT_EQ(RunPacker({(folder.Native() / "game/b.qzd").string(),
                         (folder.Native() / "bad").string(), "--txt-to-sjis"}),
              1);
}

TEST(QzdPack, ScrambledLooseFile) {
    ScratchFolder folder;
    const Bytes content = Seeded(1000, 8);
    folder.Put("in.bin", content);
    ASSERT_EQ(RunPacker({"--kpk1", (folder.Native() / "out.bin").string(),
                         (folder.Native() / "in.bin").string()}),
              0);
    const Bytes stored = folder.Get("out.bin");
    // --kpk1 writes the input behind a 4-byte KPK1 tag, keeping its length, and CDataFile.Read
    // returns the original bytes.
    ASSERT_EQ(stored.size(), content.size() + 4);
    EXPECT_EQ(std::string(stored.begin(), stored.begin() + 4), "KPK1");
    SetBaseDirectory(folder.Program().c_str());
    CDataFile file;
    ASSERT_EQ(file.Read("out.bin"), READ_OK);
    EXPECT_EQ(Bytes(file.GetData(), file.GetData() + file.GetSize()), content);
    // Scrambling a scrambled file again is refused.
    EXPECT_EQ(RunPacker({"--kpk1", (folder.Native() / "twice.bin").string(),
                         (folder.Native() / "out.bin").string()}),
              1);
}

TEST(QzdPack, WritesDataFilesEveryUserCanRead) {
    // A fixed bug: the archives and loose files were owner-only, so the build folder copied as
    // an install told another user that the folder was broken.
    ScratchFolder folder;
    folder.Put("src/a.txt", "A=1;");
    folder.Put("in.bin", "loose");
    const std::string archive = (folder.Native() / "a.qzd").string();
    const std::string loose = (folder.Native() / "out.bin").string();
    // clang-format off
    struct Row { const char* what; std::string output; std::vector<std::string> arguments; };
    const Row rows[] = {
        {"archive",    archive, {archive, (folder.Native() / "src").string()}},
        {"loose file", loose,   {"--kpk1", loose, (folder.Native() / "in.bin").string()}},
    };
    // clang-format on
    const mode_t oldMask = umask(0077);
    for (const Row& row : rows) {
        // The first pass leaves any output as it is; the second first narrows the existing output
        // to 0600, so the packer must also widen a file it overwrites.
        for (const mode_t before : {0u, 0600u}) {
            if (before != 0) {
                ASSERT_EQ(chmod(row.output.c_str(), before), 0) << row.what;
            }
            ASSERT_EQ(RunPacker(row.arguments), 0) << row.what;
            struct stat info {};
            ASSERT_EQ(stat(row.output.c_str(), &info), 0) << row.what;
            EXPECT_EQ(info.st_mode & 0777, 0644u) << row.what << " over mode " << before;
        }
    }
    umask(oldMask);
}

TEST(QzdPack, RefusesWhatItCannotPack) {
    ScratchFolder folder;
    folder.Put("emoji/\xF0\x9F\x80\x84.bin", "no Shift-JIS spelling");
    folder.Put("fine/a.bin", "a");
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int expected;
    } cases[] = {
        {"no arguments", {}, 2},
        {"unknown option", {"a.qzd", "b", "--zip"}, 2},
        {"missing folder", {(folder.Native() / "x.qzd").string(), "/nonexistent/folder"}, 1},
        {"name without Shift-JIS",
         {(folder.Native() / "e.qzd").string(), (folder.Native() / "emoji").string()},
         1},
        {"output folder missing",
         {(folder.Native() / "no/f.qzd").string(), (folder.Native() / "fine").string()},
         1},
        {"missing loose input", {"--kpk1", (folder.Native() / "o").string(), "/nonexistent"}, 1},
    };
    // Usage errors, no arguments or an unknown option, exit with 2; inputs and outputs that cannot
    // be read, named or written exit with 1.
    for (const Case& c : cases) {
        EXPECT_EQ(RunPacker(c.arguments), c.expected) << c.name;
    }
    // The refused run over the emoji folder must not leave a partial e.qzd behind.
    EXPECT_FALSE(folder.Exists("e.qzd"));
}

}  // namespace
