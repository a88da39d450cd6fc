#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/Clock.h"
#include "platform/Cp932.h"
#include "platform/Files.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/FileLockHolder.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/OtherUser.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const fs::path& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

struct SpellingCase {
    const char* name;
    std::string program;
    std::string native;
};

void PrintTo(const SpellingCase& c, std::ostream* os) {
    *os << c.name;
}

class NativeSpelling : public testing::TestWithParam<SpellingCase> {};

TEST_P(NativeSpelling, ProgramToSystem) {
    EXPECT_EQ(platform::ToNativePath(GetParam().program), GetParam().native);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, NativeSpelling,
    testing::Values(SpellingCase{"Root", "Z:\\", "/"},
                    SpellingCase{"Absolute", "Z:\\home\\a\\b.txt", "/home/a/b.txt"},
                    SpellingCase{"AnyDriveIsTheRoot", "C:\\game\\x", "/game/x"},
                    SpellingCase{"DriveWithoutSeparator", "Z:tmp", "/tmp"},
                    SpellingCase{"Relative", "param\\x.txt", "param/x.txt"},
                    SpellingCase{"ForwardSlashes", "Z:/a/b", "/a/b"},
                    // 表 (0x95 0x5C) and ソ (0x83 0x5C) keep their second byte: it is no separator.
                    SpellingCase{"ShiftJisTrailBackslash", "Z:\\\x95\x5C\\\x83\x5C.txt", "/表/ソ.txt"},
                    SpellingCase{"DotsFolded", "Z:\\a\\.\\b\\..\\c", "/a/c"},
                    SpellingCase{"ParentAtRootStays", "Z:\\..\\x", "/x"},
                    SpellingCase{"RelativeParentKept", "..\\x", "../x"},
                    SpellingCase{"FolderKeepsSeparator", "Z:\\a\\b\\", "/a/b/"},
                    SpellingCase{"InvalidShiftJis", "Z:\\\x81", ""},
                    SpellingCase{"EscapedBytes", "Z:\\jos\377C3\377A9", "/jos\xC3\xA9"},
                    SpellingCase{"EscapedBytesLowerCase", "Z:\\jos\377c3\377a9", "/jos\xC3\xA9"},
                    SpellingCase{"EscapedBackslashStaysInTheName", "Z:\\a\3775Cb\\c", "/a\\b/c"},
                    SpellingCase{"EscapeNotHex", "Z:\\a\377ZZ", ""},
                    SpellingCase{"EscapeCutShort", "Z:\\a\3774", ""},
                    SpellingCase{"EscapeOfAPlainLetter", "Z:\\a\37741", ""},
                    // A fixed bug: a ':' past the drive opened a name in the current folder.
                    SpellingCase{"ColonAfterTheDrive", "Z:\\a:b", ""},
                    SpellingCase{"ColonInARelativeName", "ab:c", ""}),
    [](const testing::TestParamInfo<SpellingCase>& info) { return info.param.name; });
// clang-format on

class ProgramSpelling : public testing::TestWithParam<SpellingCase> {};

TEST_P(ProgramSpelling, SystemToProgram) {
    EXPECT_EQ(platform::FromNativePath(GetParam().native), GetParam().program);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, ProgramSpelling,
    testing::Values(SpellingCase{"Root", "Z:\\", "/"},
                    SpellingCase{"Absolute", "Z:\\home\\a\\b.txt", "/home/a/b.txt"},
                    SpellingCase{"Relative", "a\\b", "a/b"},
                    SpellingCase{"Japanese", "Z:\\\x95\x5C\\\x83\x5C.txt", "/表/ソ.txt"},
                    // A fixed bug: names without a Shift-JIS spelling came back changed
                    // ("josé" as "josﾃｩ", "🎲" as "軸", invalid UTF-8 as nothing). They are
                    // carried as escaped bytes.
                    SpellingCase{"Emoji", "Z:\\\377F0\3779F\3778E\377B2", "/\xF0\x9F\x8E\xB2"},
                    SpellingCase{"AccentedLetter", "Z:\\jos\377C3\377A9", "/jos\xC3\xA9"},
                    // 〜 has a Shift-JIS spelling, but it reads back as ～: not exact.
                    SpellingCase{"WaveDash", "Z:\\\377E3\37780\3779C", "/\xE3\x80\x9C"},
                    SpellingCase{"NotUtf8", "Z:\\\377FF\377C3x", "/\xFF\xC3x"},
                    SpellingCase{"BackslashInAName", "Z:\\a\3775Cb", "/a\\b"},
                    SpellingCase{"ColonInAName", "Z:\\a\3773Ab", "/a:b"}),
    [](const testing::TestParamInfo<SpellingCase>& info) { return info.param.name; });
// clang-format on

TEST(Files, SystemPathsComeBackByteForByte) {
    // clang-format off
    const std::string paths[] = {
        "/home/jos\xC3\xA9/checkout", "/home/\xF0\x9F\x8E\xB2/x.dat", "/\xE8\xA1\xA8/\xE3\x82\xBD",
        "/a/\xE3\x80\x9C/\xEF\xBD\x9E", "/\xFF\xFE/\x80", "/a\\b/c:d", "relative/\xC3\xA9", "/",
        "/\xC3", "/\xE3\x81", "/\xF0\x9F\x8E", "/x\xED\xA0\x80y", "/\xC0\xAF",
    };
    // clang-format on
    for (const std::string& native : paths) {
        const std::string program = platform::FromNativePath(native);
        EXPECT_EQ(program.find(':', 2), std::string::npos) << native;
        EXPECT_EQ(platform::ToNativePath(program), native) << native;
    }
}

TEST(Files, Cp932ConversionBothWays) {
    std::string utf8;
    ASSERT_TRUE(platform::Cp932ToUtf8("\x8f\xea\x81\x40\x83\x5c", utf8));
    EXPECT_EQ(utf8, "場　ソ");
    std::string sjis;
    ASSERT_TRUE(platform::Utf8ToCp932("場　ソ", sjis));
    EXPECT_EQ(sjis, "\x8f\xea\x81\x40\x83\x5c");
    EXPECT_FALSE(platform::Cp932ToUtf8("\x81", utf8)) << "a lone lead byte";
    EXPECT_FALSE(platform::Utf8ToCp932("\xF0\x9F\x80\x84", sjis));
    // Longer than the converter's own buffer.
    std::string long_text(5000, 'a');
    long_text += "\x8f\xea";
    ASSERT_TRUE(platform::Cp932ToUtf8(long_text, utf8));
    EXPECT_EQ(utf8, std::string(5000, 'a') + "場");
}

TEST(Files, ExecutableAndCurrentFolders) {
    const fs::path exe = fs::canonical("/proc/self/exe");
    EXPECT_EQ(platform::ToNativePath(platform::ExecutablePath()), exe.string());
    EXPECT_EQ(platform::ToNativePath(platform::ExecutableFolder()), exe.parent_path().string());
    EXPECT_EQ(platform::ToNativePath(platform::CurrentDirectory()), fs::current_path().string());
    const std::string temp = platform::TemporaryDirectory();
    EXPECT_EQ(temp.back(), '\\');
    EXPECT_EQ(temp.rfind("Z:\\", 0), 0u);
}

class FilesOnDisk : public testing::Test {
protected:
    std::string Contents(const std::string& relative) const {
        const std::vector<std::uint8_t> bytes = m_scratch.Get(relative);
        return std::string(bytes.begin(), bytes.end());
    }
    ScratchFolder m_scratch;
    const fs::path& m_native = m_scratch.Native();
    const std::string m_program = m_scratch.Program();
};

TEST_F(FilesOnDisk, ReplaceFileWritesWholeOrNothing) {
    const std::string target = m_program + "\x8f\xea.dat";
    ASSERT_EQ(platform::ReplaceFile(target, "one", 3), platform::REPLACE_OK);
    EXPECT_EQ(Contents("場.dat"), "one");
    ASSERT_EQ(platform::ReplaceFile(target, "two!", 4), platform::REPLACE_OK);
    EXPECT_EQ(Contents("場.dat"), "two!");
    ASSERT_EQ(platform::ReplaceFile(target, nullptr, 0), platform::REPLACE_OK);
    EXPECT_EQ(Contents("場.dat"), "");
    EXPECT_EQ(platform::ReplaceFile(m_program + "missing\\x", "x", 1),
              platform::REPLACE_NOT_CREATED);
    EXPECT_EQ(platform::ReplaceFile(m_program, "x", 1), platform::REPLACE_NOT_CREATED);
    if (geteuid() != 0) {
        // A folder that refuses new files: the old file stays as it was.
        ASSERT_EQ(platform::ReplaceFile(target, "keep", 4), platform::REPLACE_OK);
        fs::permissions(m_native, fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_EQ(platform::ReplaceFile(target, "lost", 4), platform::REPLACE_NOT_CREATED);
        fs::permissions(m_native, fs::perms::owner_all);
        EXPECT_EQ(Contents("場.dat"), "keep");
    }
    std::size_t count = 0;
    for (const auto& entry : fs::directory_iterator(m_native)) {
        (void)entry;
        ++count;
    }
    EXPECT_EQ(count, 1u) << "no temporary file is left behind";
}

TEST_F(FilesOnDisk, AppendingMakesTheFileForItsOwnerAndFollowsNoLink) {
    const std::string log = (m_native / "log.txt").string();
    ASSERT_EQ(platform::AppendToNativeFile(log.c_str(), "one\n", 4), 0);
    ASSERT_EQ(platform::AppendToNativeFile(log.c_str(), "two\n", 4), 0);
    EXPECT_EQ(Contents("log.txt"), "one\ntwo\n");
    struct stat info {};
    ASSERT_EQ(stat(log.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    // A link planted at the file's place is refused; what it points at stays as it was.
    fs::create_symlink(m_native / "log.txt", m_native / "planted.txt");
    EXPECT_EQ(platform::AppendToNativeFile((m_native / "planted.txt").c_str(), "three\n", 6),
              ELOOP);
    EXPECT_EQ(Contents("log.txt"), "one\ntwo\n");
    EXPECT_EQ(platform::AppendToNativeFile((m_native / "none" / "x").c_str(), "x", 1), ENOENT);
    // Neither a folder nor a pipe is written into (and the pipe does not hold the call up).
    fs::create_directory(m_native / "folder");
    EXPECT_EQ(platform::AppendToNativeFile((m_native / "folder").c_str(), "x", 1), EISDIR);
    ASSERT_EQ(mkfifo((m_native / "pipe").c_str(), 0600), 0);
    EXPECT_NE(platform::AppendToNativeFile((m_native / "pipe").c_str(), "x", 1), 0);
    // The program's spelling reaches the same file.
    EXPECT_EQ(platform::AppendToFile(m_program + "log.txt", "four\n", 5), 0);
    EXPECT_EQ(Contents("log.txt"), "one\ntwo\nfour\n");
}

// Two processes appending to the network log at once: one cutting back its failed record
// took the other's record, written in between, with it.
TEST_F(FilesOnDisk, AppendersTakeTurnsOnTheFile) {
    const std::string log = (m_native / "shared.log").string();
    ASSERT_EQ(platform::AppendToNativeFile(log.c_str(), "one\n", 4), 0);
    FileLockHolder holder(log, std::chrono::seconds(5));
    ASSERT_TRUE(holder.Held());
    // While another writer holds the file, the record waits; the holder lets go during the
    // second pause of the wait.
    class ReleasingClock final : public platform::Clock {
    public:
        explicit ReleasingClock(FileLockHolder& holder) : m_holder(holder) {}
        uint32_t NowMs() override { return 0; }
        void SleepMs(uint32_t) override {
            if (++pauses == 2) m_holder.Release();
        }
        int pauses = 0;

    private:
        FileLockHolder& m_holder;
    } clock(holder);
    platform::SetClock(&clock);
    const int result = platform::AppendToNativeFile(log.c_str(), "two\n", 4);
    platform::SetClock(nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(clock.pauses, 2);
    EXPECT_EQ(Contents("shared.log"), "one\ntwo\n");
}

// A fixed bug: the append waited for the lock without end, and anyone who could read the
// file could hold it (the calculator's export hung 7.6 s, a crash report as long).
TEST_F(FilesOnDisk, AnAppendWaitsForItsTurnOnlyBriefly) {
    struct Row {
        const char* name;
        platform::AppendWait wait;
        bool systemClock;   // real time, else a clock that only counts the pauses
        uint32_t pausedMs;  // in all, on the counting clock
    };
    // clang-format off
    const Row rows[] = {
        {"a brief wait, then the full-disk path",   platform::APPEND_WAIT_BRIEFLY, false, platform::kAppendWaitMs},
        {"no wait at all in a fault handler",        platform::APPEND_NO_WAIT,      false, 0},
        {"a brief wait in real time",                platform::APPEND_WAIT_BRIEFLY, true,  0},
    };
    // clang-format on
    const std::string log = (m_native / "held.log").string();
    ASSERT_EQ(platform::AppendToNativeFile(log.c_str(), "one\n", 4), 0);
    for (const Row& row : rows) {
        FileLockHolder reader(log, std::chrono::seconds(5));
        ASSERT_TRUE(reader.Held()) << row.name;
        platform::ManualClock counting;
        if (!row.systemClock) platform::SetClock(&counting);
        const auto start = std::chrono::steady_clock::now();
        const int result = platform::AppendToNativeFile(log.c_str(), "two\n", 4, row.wait);
        const auto took = std::chrono::steady_clock::now() - start;
        platform::SetClock(nullptr);
        EXPECT_EQ(result, EWOULDBLOCK) << row.name;
        EXPECT_TRUE(reader.Held()) << row.name << ": the append gave up before the watchdog";
        EXPECT_EQ(Contents("held.log"), "one\n") << row.name;
        if (row.systemClock) {
            EXPECT_LT(took, std::chrono::seconds(1)) << row.name;
        } else {
            EXPECT_EQ(counting.TotalSlept(), row.pausedMs) << row.name;
        }
    }
    EXPECT_NE(platform::FileErrorText(EWOULDBLOCK).find("ほかのプログラム"), std::string::npos);
}

TEST_F(FilesOnDisk, AnAppendLeavesTheFileItWritesOwnerOnly) {
    struct Row {
        const char* name;
        mode_t before;
        bool otherOwner;  // another user's file (root gives it away)
        bool held;        // another reader holds the lock: the append fails, the mode still narrows
        mode_t after;
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: an "out.csv" of 0644 stayed open to every reader, each able to hold it.
        {"readable by all",             0644, false, false, 0600},
        {"readable by the group",       0640, false, false, 0600},
        {"writable by all",             0666, false, false, 0600},
        {"held while readable by all",  0644, false, true,  0600},
        {"owner-only stays",            0600, false, false, 0600},
        {"the owner's bits are kept",   0700, false, false, 0700},
        {"another user's file is left", 0644, true,  false, 0644},
    };
    // clang-format on
    const fs::path file = m_native / "out.csv";
    for (const Row& row : rows) {
        if (row.otherOwner && geteuid() != 0) continue;
        fs::remove(file);
        m_scratch.Put("out.csv", std::string("old\n"));
        ASSERT_EQ(chmod(file.c_str(), row.before), 0) << row.name;
        if (row.otherOwner) {
            ASSERT_EQ(chown(file.c_str(), kFirstUser, kFirstUser), 0) << row.name;
        }
        int result = 0;
        if (row.held) {
            FileLockHolder reader(file.string(), std::chrono::seconds(5));
            platform::ManualClock counting;
            platform::SetClock(&counting);
            result = platform::AppendToNativeFile(file.c_str(), "new\n", 4);
            platform::SetClock(nullptr);
        } else {
            result = platform::AppendToNativeFile(file.c_str(), "new\n", 4);
        }
        EXPECT_EQ(result, row.held ? EWOULDBLOCK : 0) << row.name;
        EXPECT_EQ(ModeOf(file), row.after) << row.name;
        EXPECT_EQ(Contents("out.csv"), row.held ? "old\n" : "old\nnew\n") << row.name;
    }
}

TEST_F(FilesOnDisk, InputFileReadsExactly) {
    std::ofstream(m_native / "f.bin", std::ios::binary) << "0123456789";
    fs::create_directory(m_native / "folder");
    platform::CInputFile file;
    EXPECT_FALSE(file.Open(m_program + "folder")) << "folders do not open";
    EXPECT_FALSE(file.Open(m_program + "none.bin"));
    ASSERT_TRUE(file.Open(m_program + "f.bin"));
    std::uint64_t size = 0;
    ASSERT_TRUE(file.Size(size));
    EXPECT_EQ(size, 10u);
    char buffer[16] = {};
    ASSERT_TRUE(file.Seek(6));
    ASSERT_TRUE(file.Read(buffer, 4));
    EXPECT_EQ(std::string(buffer, 4), "6789");
    ASSERT_TRUE(file.Seek(8));
    EXPECT_FALSE(file.Read(buffer, 4)) << "only two bytes remain";
    EXPECT_TRUE(file.Close());
    EXPECT_FALSE(file.Read(buffer, 1));
    EXPECT_TRUE(platform::FileExists(m_program + "f.bin"));
    EXPECT_FALSE(platform::FileExists(m_program + "folder"));
    // Under REFUSE_LINKS a link at the place is not read through; a pipe is refused at once.
    fs::create_symlink(m_native / "f.bin", m_native / "link.bin");
    int error = 0;
    EXPECT_TRUE(file.Open(m_program + "link.bin"));
    EXPECT_FALSE(file.Open(m_program + "link.bin", platform::REFUSE_LINKS, &error));
    EXPECT_EQ(error, ELOOP);
    ASSERT_EQ(mkfifo((m_native / "pipe").c_str(), 0600), 0);
    EXPECT_FALSE(file.Open(m_program + "pipe", platform::FOLLOW_LINKS, &error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_FALSE(file.Open(m_program + "none.bin", platform::REFUSE_LINKS, &error));
    EXPECT_EQ(error, ENOENT);
}

TEST_F(FilesOnDisk, TemporaryFilesStreamsAndRemoval) {
    std::string path;
    ASSERT_TRUE(platform::MakeTemporaryFile(path));
    const fs::path made = platform::ToNativePath(path);
    EXPECT_TRUE(fs::is_regular_file(made));
    EXPECT_EQ(made.filename().string().rfind("KRB", 0), 0u);
    EXPECT_EQ(made.extension(), ".tmp");
    EXPECT_TRUE(platform::RemoveFile(path));
    EXPECT_FALSE(platform::RemoveFile(path));

    std::FILE* stream = platform::OpenStream(m_program + "s.txt", "w");
    ASSERT_NE(stream, nullptr);
    std::fputs("text", stream);
    std::fclose(stream);
    EXPECT_EQ(Contents("s.txt"), "text");
    EXPECT_EQ(platform::OpenStream(m_program + "none\\s.txt", "r"), nullptr);

    EXPECT_TRUE(platform::MakeDirectory(m_program + "new"));
    EXPECT_TRUE(platform::MakeDirectory(m_program + "new")) << "already there";
    EXPECT_FALSE(platform::MakeDirectory(m_program + "s.txt")) << "a file is in the way";
}

TEST(FilesTest, UserStateFolderFollowsTheStateVariableThenHome) {
    ScratchFolder folder;
    const std::string state = (folder.Native() / "state").string();
    {
        ScopedEnvironment xdg("XDG_STATE_HOME", state.c_str());
        // The name alone looks at nothing on the disk, so it makes nothing either.
        EXPECT_EQ(platform::UserStateFolderName("drill"), state + "/drill");
        EXPECT_FALSE(fs::exists(state));
        EXPECT_EQ(platform::UserStateFolder("drill"), state + "/drill");
        EXPECT_TRUE(fs::is_directory(state + "/drill"));
        struct stat info {};
        ASSERT_EQ(stat(state.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u) << "made private";
        EXPECT_EQ(platform::UserStateFolder(),
                  state + "/" + std::string(platform::kStateFolderName));
    }
    {
        ScopedEnvironment xdg("XDG_STATE_HOME", "relative/is/ignored");
        ScopedEnvironment home("HOME", folder.Native().c_str());
        EXPECT_EQ(platform::UserStateFolderName("drill"),
                  folder.Native().string() + "/.local/state/drill");
        EXPECT_EQ(platform::UserStateFolder("drill"),
                  folder.Native().string() + "/.local/state/drill");
    }
    {
        ScopedEnvironment xdg("XDG_STATE_HOME", nullptr);
        ScopedEnvironment home("HOME", nullptr);
        EXPECT_EQ(platform::UserStateFolderName("drill"), "");
        EXPECT_EQ(platform::UserStateFolder("drill"), "");
    }
    folder.Put("file", std::string("x"));
    ScopedEnvironment blocked("XDG_STATE_HOME", (folder.Native() / "file").c_str());
    EXPECT_EQ(platform::UserStateFolder("drill"), "") << "a file stands where the folder goes";
}

// A fixed bug: the state folder was used whatever it was, so a link at it, or a state
// variable leading into another user's folder, sent the logs and crash reports there.
TEST(FilesTest, OnlyAPrivateStateFolderIsUsed) {
    struct Row {
        const char* name;
        std::function<void(const fs::path& state)> prepare;  // `state`: $XDG_STATE_HOME
        bool rootOnly;  // it needs a folder given to another user
        bool used;
        mode_t leafMode;  // the folder's mode afterwards (0: not checked)
    };
    const auto leaf = [](const fs::path& state) { return state / "drill"; };
    // clang-format off
    const std::vector<Row> rows = {
        {"a folder of our own",              [](const fs::path&) {},                                                              false, true,  0700},
        {"a link at the folder's place",     [&](const fs::path& s) { fs::create_directories(s.parent_path() / "elsewhere");
                                                                      fs::create_directory_symlink(s.parent_path() / "elsewhere", leaf(s)); },  false, false, 0},
        {"the folder is another user's",     [&](const fs::path& s) { fs::create_directory(leaf(s)); chmod(leaf(s).c_str(), 0700);
                                                                      chown(leaf(s).c_str(), kFirstUser, kFirstUser); },         true,  false, 0},
        {"the state home is another user's", [](const fs::path& s) { chown(s.c_str(), kFirstUser, kFirstUser); },              true,  false, 0},
        {"the state home is a link into another user's folder",
                                             [](const fs::path& s) { const fs::path theirs = s.parent_path() / "theirs";
                                                                      fs::create_directory(theirs); chmod(theirs.c_str(), 0755);
                                                                      chown(theirs.c_str(), kFirstUser, kFirstUser);
                                                                      fs::remove(s); fs::create_directory_symlink(theirs, s); },   true,  false, 0},
        {"the state home is writable by all", [](const fs::path& s) { chmod(s.c_str(), 0777); },                                false, false, 0},
        {"the state home is sticky, as /tmp", [](const fs::path& s) { chmod(s.c_str(), 01777); },                               false, true,  0700},
        // Ours, but others could have put something in it: left as it is, and not used.
        {"our folder, writable by the group", [&](const fs::path& s) { fs::create_directory(leaf(s)); chmod(leaf(s).c_str(), 0770); }, false, false, 0770},
        {"our folder, readable by all",       [&](const fs::path& s) { fs::create_directory(leaf(s)); chmod(leaf(s).c_str(), 0755); }, false, true,  0755},
    };
    // clang-format on
    for (const Row& row : rows) {
        if (row.rootOnly && geteuid() != 0) continue;
        ScratchFolder folder;
        const fs::path state = folder.Native() / "state";
        fs::create_directory(state);
        chmod(state.c_str(), 0700);
        row.prepare(state);
        ScopedEnvironment xdg("XDG_STATE_HOME", state.c_str());
        const std::string found = platform::UserStateFolder("drill");
        EXPECT_EQ(found, row.used ? leaf(state).string() : std::string()) << row.name;
        if (row.leafMode != 0) {
            EXPECT_EQ(ModeOf(leaf(state)), row.leafMode) << row.name;
        }
        EXPECT_EQ(platform::PrivateFolderPath(leaf(state).string()),
                  row.used ? leaf(state).string() : std::string())
            << row.name;
    }
}

// A fixed bug: the state folder was checked through its resolved path and then used through
// the one given, so a link on the way that another user owns could be repointed at any time
// after the check: one "ln -sfn" sent the crash report and the logs into that user's file.
// The player is a second user here, and the owner of the links a third.
TEST(FilesTest, AStateFolderAnotherUserCouldRepointIsNeverUsed) {
    if (OtherUserChild::RootNeeded()) GTEST_SKIP() << "taking another user's ids needs root";
    ScratchFolder folder;
    const fs::path base = folder.Native();
    const auto give = [](const fs::path& path, uid_t owner, mode_t mode) {
        chmod(path.c_str(), mode);
        lchown(path.c_str(), owner, owner);
    };
    const auto link = [&](const fs::path& target, const fs::path& at, uid_t owner) {
        const fs::path fresh = at.string() + ".new";
        fs::create_directory_symlink(target, fresh);
        lchown(fresh.c_str(), owner, owner);
        fs::rename(fresh, at);  // what "ln -sfn" does
    };
    chmod(base.c_str(), 0755);
    const uid_t player = kFirstUser;
    const uid_t other = kSecondUser;
    const fs::path mine = base / "mine";
    const fs::path state = mine / "state";
    fs::create_directories(state);
    give(mine, player, 0700);
    give(state, player, 0700);
    link(state, mine / "link", player);
    link(mine, mine / "home", player);
    // Another user's folder, open to all: links to the player's folders and a trap beside them,
    // folders of the names the trainer uses with a file in each that anyone may write.
    const fs::path theirs = base / "theirs";
    fs::create_directory(theirs);
    give(theirs, other, 0755);
    link(state, theirs / "link", other);
    link(mine, theirs / "home", other);
    const fs::path trap = theirs / "trap";
    for (const fs::path& leaf : {trap / "scoredrill", trap / "state" / "scoredrill"}) {
        fs::create_directories(leaf);
        for (fs::path up = leaf; up != theirs; up = up.parent_path()) give(up, other, 0777);
        const fs::path file = leaf / "exception.txt";
        std::ofstream(file).close();
        give(file, other, 0666);
    }
    fs::create_directories(trap / ".local");
    fs::create_directory_symlink(trap / "state", trap / ".local" / "state");
    struct Row {
        const char* name;
        const char* variable;  // XDG_STATE_HOME or HOME
        fs::path value;
        fs::path used;  // the folder handed out: empty when none
    };
    // clang-format off
    const Row rows[] = {
        {"the state home is another user's link",   "XDG_STATE_HOME", theirs / "link", {}},
        {"the home is another user's link",         "HOME",           theirs / "home", {}},
        {"the state home is the player's own link", "XDG_STATE_HOME", mine / "link",   state / "scoredrill"},
        {"the home is the player's own link",       "HOME",           mine / "home",   mine / ".local" / "state" / "scoredrill"},
    };
    // clang-format on
    for (const Row& row : rows) {
        for (const char* leaf : {"scoredrill", "state/scoredrill"}) {
            fs::resize_file(trap / leaf / "exception.txt", 0);
        }
        // The folder is found at the start, as the crash report's is, and written to later.
        std::string found;
        OtherUserChild child(
            player,
            [&] {
                unsetenv("XDG_STATE_HOME");
                setenv(row.variable, row.value.c_str(), 1);
                found = platform::UserStateFolder();
                return found;
            },
            [&] {
                const std::string file = found + "/exception.txt";
                return found.empty() ? 0
                                     : platform::AppendToNativeFile(file.c_str(), "report\n", 7);
            });
        EXPECT_EQ(child.Prepared(), row.used.string()) << row.name;
        // The other user points their links at the trap.
        link(trap, theirs / "link", other);
        link(trap, theirs / "home", other);
        EXPECT_EQ(child.Proceed(), 0) << row.name;
        EXPECT_EQ(fs::file_size(trap / "scoredrill" / "exception.txt"), 0u) << row.name;
        EXPECT_EQ(fs::file_size(trap / "state" / "scoredrill" / "exception.txt"), 0u) << row.name;
        if (!row.used.empty()) {
            EXPECT_EQ(fs::file_size(row.used / "exception.txt"), 7u) << row.name;
            fs::remove(row.used / "exception.txt");
        }
        link(state, theirs / "link", other);
        link(mine, theirs / "home", other);
    }
}

TEST_F(FilesOnDisk, ReplaceFileKeepsTheModeOfTheFileItReplaces) {
    struct Row {
        const char* name;
        int oldMode;  // -1: no file there, -2: a link there
        mode_t newMode;
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: every replacement was made 0644, widening a private file.
        {"private stays private", 0600, 0600},
        {"readable stays readable", 0644, 0644},
        {"group read kept", 0640, 0640},
        {"read-only kept", 0400, 0400},
        {"a new file is owner-only", -1, 0600},
        {"a link is replaced by an owner-only file", -2, 0600},
    };
    // clang-format on
    m_scratch.Put("elsewhere.txt", std::string("not to be touched"));
    fs::permissions(m_native / "elsewhere.txt", fs::perms(0644));
    for (const Row& row : rows) {
        const fs::path target = m_native / "target.dat";
        fs::remove(target);
        if (row.oldMode >= 0) {
            m_scratch.Put("target.dat", std::string("old"));
            ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(row.oldMode)), 0);
        } else if (row.oldMode == -2) {
            fs::create_symlink(m_native / "elsewhere.txt", target);
        }
        const mode_t oldMask = umask(0022);
        ASSERT_EQ(platform::ReplaceFile(m_program + "target.dat", "new", 3), platform::REPLACE_OK)
            << row.name;
        umask(oldMask);
        EXPECT_FALSE(fs::is_symlink(target)) << row.name;
        EXPECT_EQ(ModeOf(target), row.newMode) << row.name;
        EXPECT_EQ(Contents("target.dat"), "new") << row.name;
    }
    EXPECT_EQ(Contents("elsewhere.txt"), "not to be touched");
    EXPECT_EQ(ModeOf(m_native / "elsewhere.txt"), 0644u);
}

TEST_F(FilesOnDisk, ReplaceFileForEveryReaderMakesTheFileReadableByAll) {
    struct Row {
        const char* name;
        int oldMode;  // -1: no file there, -2: a link there
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: the build's data files were owner-only, so a copied install told
        // another user that the folder was broken.
        {"a new file", -1},
        {"over an owner-only file", 0600},
        {"over a writable-by-all file", 0666},
        {"over a link", -2},
    };
    // clang-format on
    m_scratch.Put("elsewhere.txt", std::string("not to be touched"));
    fs::permissions(m_native / "elsewhere.txt", fs::perms(0600));
    for (const Row& row : rows) {
        const fs::path target = m_native / "data.qzd";
        fs::remove(target);
        if (row.oldMode >= 0) {
            m_scratch.Put("data.qzd", std::string("old"));
            ASSERT_EQ(chmod(target.c_str(), static_cast<mode_t>(row.oldMode)), 0);
        } else if (row.oldMode == -2) {
            fs::create_symlink(m_native / "elsewhere.txt", target);
        }
        // A strict umask does not narrow it either.
        const mode_t oldMask = umask(0077);
        ASSERT_EQ(platform::ReplaceFile(m_program + "data.qzd", "new", 3, nullptr,
                                        platform::READABLE_BY_ALL),
                  platform::REPLACE_OK)
            << row.name;
        umask(oldMask);
        EXPECT_FALSE(fs::is_symlink(target)) << row.name;
        EXPECT_EQ(ModeOf(target), 0644u) << row.name;
        EXPECT_EQ(Contents("data.qzd"), "new") << row.name;
    }
    EXPECT_EQ(ModeOf(m_native / "elsewhere.txt"), 0600u);
}

TEST_F(FilesOnDisk, ReplaceFileRemovesTheTemporariesAKilledWriterLeft) {
    // A process id that no longer runs: a child that has ended and been waited for.
    const pid_t child = fork();
    if (child == 0) _exit(0);
    ASSERT_GT(child, 0);
    int status = 0;
    ASSERT_TRUE(WaitForChild(child, status));
    const std::string dead = std::to_string(child);
    struct Row {
        std::string name;
        bool removed;
    };
    // clang-format off
    const std::vector<Row> rows = {
        // A fixed bug: every save that a kill -9 cut short left its temporary file for good.
        {"qzs_play.dat.~" + dead + "~a1B2c3", true},
        {"qzs_play.dat.~" + dead + "~Zz9yY8", true},
        {"qzs_play.dat.~" + std::to_string(getpid()) + "~a1B2c3", false},  // this process writes it
        {"qzs_play.dat.~1~a1B2c3", false},                                // a process that runs
        {"qzs_play.dat.~" + dead + "~short", false},                       // not our name's shape
        {"qzs_play.dat.~" + dead + "x~a1B2c3", false},
        {"qzs_play.dat.backup", false},
        {"other.dat.~" + dead + "~a1B2c3", false},                         // another file's
    };
    // clang-format on
    for (const Row& row : rows) m_scratch.Put(row.name, std::string("left"));
    // A link of a killed writer's shape is not a file of ours: left alone, and not followed.
    const std::string linkName = "qzs_play.dat.~" + dead + "~LINKED";
    fs::create_symlink(m_native / "qzs_play.dat.backup", m_native / linkName);
    ASSERT_EQ(platform::ReplaceFile(m_program + "qzs_play.dat", "saved", 5), platform::REPLACE_OK);
    for (const Row& row : rows) EXPECT_EQ(m_scratch.Exists(row.name), !row.removed) << row.name;
    EXPECT_TRUE(fs::is_symlink(m_native / linkName));
    EXPECT_EQ(Contents("qzs_play.dat.backup"), "left");
    EXPECT_EQ(Contents("qzs_play.dat"), "saved");
}

TEST_F(FilesOnDisk, ReplaceFileOnAFullDiskLeavesTheOldFileAndTellsWhy) {
    ASSERT_EQ(platform::ReplaceFile(m_program + "keep.dat", "old contents", 12),
              platform::REPLACE_OK);
    int error = 0;
    {
        FileSizeLimit full(6);
        EXPECT_EQ(platform::ReplaceFile(m_program + "keep.dat", "new contents!", 13, &error),
                  platform::REPLACE_WRITE_FAILED);
    }
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(Contents("keep.dat"), "old contents");
    EXPECT_EQ(std::distance(fs::directory_iterator(m_native), fs::directory_iterator()), 1)
        << "the temporary file went";
}

TEST_F(FilesOnDisk, AnAppendOnAFullDiskLeavesNoPartOfItsRecord) {
    const std::string record = "Mon Dec  1 10:00:00 2025\n: [42] a record of the log\n";
    struct Row {
        const char* name;
        std::size_t room;  // bytes the disk still takes
        int error;
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: on a full disk the first bytes landed ("Mon De"), a torn record.
        {"six bytes of room",            6,                 EFBIG},
        {"no room at all",               0,                 EFBIG},
        {"one byte short",               record.size() - 1, EFBIG},
        {"room for exactly the record",  record.size(),     0},
    };
    // clang-format on
    const std::string log = (m_native / "log.txt").string();
    for (const Row& row : rows) {
        fs::remove(log);
        ASSERT_EQ(platform::AppendToNativeFile(log.c_str(), "head\n", 5), 0);
        int error = 0;
        {
            FileSizeLimit full(5 + row.room);
            error = platform::AppendToNativeFile(log.c_str(), record.data(), record.size());
        }
        EXPECT_EQ(error, row.error) << row.name;
        EXPECT_EQ(Contents("log.txt"), row.error == 0 ? "head\n" + record : "head\n") << row.name;
    }
}

TEST_F(FilesOnDisk, KeepAsideNumbersEveryFileAndDropsTheOldestPastTheLimit) {
    std::string kept;
    EXPECT_EQ(platform::KeepAside(m_program + "s.dat", ".bad", 3, kept), ENOENT);
    for (int i = 1; i <= 5; ++i) {
        m_scratch.Put("s.dat", "refused " + std::to_string(i));
        ASSERT_EQ(platform::KeepAside(m_program + "s.dat", ".bad", 3, kept), 0) << i;
        EXPECT_EQ(kept, m_program + "s.dat.bad1") << i;
        EXPECT_FALSE(m_scratch.Exists("s.dat")) << i;
    }
    // Newest first; the two oldest went to make room.
    EXPECT_EQ(Contents("s.dat.bad1"), "refused 5");
    EXPECT_EQ(Contents("s.dat.bad2"), "refused 4");
    EXPECT_EQ(Contents("s.dat.bad3"), "refused 3");
    EXPECT_FALSE(m_scratch.Exists("s.dat.bad4"));
    // A gap stops the shifting: what lies above it stays where it is.
    fs::remove(m_native / "s.dat.bad2");
    m_scratch.Put("s.dat", std::string("refused 6"));
    ASSERT_EQ(platform::KeepAside(m_program + "s.dat", ".bad", 3, kept), 0);
    EXPECT_EQ(Contents("s.dat.bad1"), "refused 6");
    EXPECT_EQ(Contents("s.dat.bad2"), "refused 5");
    EXPECT_EQ(Contents("s.dat.bad3"), "refused 3");
}

TEST_F(FilesOnDisk, KeepAsideMovesALinkAsTheLinkAndCopiesNothing) {
    // A fixed bug: the refused file was copied through a link planted at its place, bringing
    // a private file's content beside the program, readable by all.
    m_scratch.Put("private.txt", std::string("secret"));
    ASSERT_EQ(chmod((m_native / "private.txt").c_str(), 0600), 0);
    fs::create_symlink(m_native / "private.txt", m_native / "s.dat");
    std::string kept;
    ASSERT_EQ(platform::KeepAside(m_program + "s.dat", ".bad", 3, kept), 0);
    EXPECT_TRUE(fs::is_symlink(m_native / "s.dat.bad1"));
    EXPECT_EQ(fs::read_symlink(m_native / "s.dat.bad1"), m_native / "private.txt");
    EXPECT_EQ(ModeOf(m_native / "private.txt"), 0600u);
    EXPECT_EQ(Contents("private.txt"), "secret");
}

TEST_F(FilesOnDisk, KeepAsidePassesOverFoldersAtTheKeptNames) {
    struct Row {
        const char* name;
        std::vector<int> files;    // numbered names holding a kept file
        std::vector<int> folders;  // numbered names holding a folder
        int kept;                  // the name the refused file went to
        int passedOver;            // the folder named as in the way; 0: none
        std::vector<int> after;    // the numbers holding a file afterwards
    };
    // clang-format off
    const std::vector<Row> rows = {
        // A fixed bug: a folder at the last name stopped every keeping, so no save happened.
        {"a folder at the last name, the rest full", {1, 2, 3, 4}, {5},             1, 5, {1, 2, 3, 4, 6}},
        {"a folder among the names",                 {1, 3},       {2},             1, 2, {1, 3, 4}},
        {"a folder above the first free name",       {1},          {4},             1, 0, {1, 2}},
        {"the first name free, a folder above",      {},           {3},             1, 0, {1}},
        {"a folder at the first name",               {2},          {1},             2, 1, {2, 3}},
        {"folders at every name",                    {},           {1, 2, 3, 4, 5}, 6, 1, {6}},
    };
    // clang-format on
    for (const Row& row : rows) {
        for (int n = 1; n <= 6; ++n) fs::remove_all(m_native / ("s.dat.bad" + std::to_string(n)));
        for (int n : row.files)
            m_scratch.Put("s.dat.bad" + std::to_string(n), "kept " + std::to_string(n));
        for (int n : row.folders)
            fs::create_directory(m_native / ("s.dat.bad" + std::to_string(n)));
        m_scratch.Put("s.dat", std::string("refused"));
        std::string kept;
        std::string passedOver = "stale";
        ASSERT_EQ(platform::KeepAside(m_program + "s.dat", ".bad", 5, kept, &passedOver), 0)
            << row.name;
        EXPECT_EQ(kept, m_program + "s.dat.bad" + std::to_string(row.kept)) << row.name;
        EXPECT_EQ(passedOver, row.passedOver == 0
                                  ? std::string()
                                  : m_program + "s.dat.bad" + std::to_string(row.passedOver))
            << row.name;
        EXPECT_FALSE(m_scratch.Exists("s.dat")) << row.name;
        EXPECT_EQ(Contents("s.dat.bad" + std::to_string(row.kept)), "refused") << row.name;
        for (int n : row.folders) {
            EXPECT_TRUE(fs::is_directory(m_native / ("s.dat.bad" + std::to_string(n)))) << row.name;
        }
        std::vector<int> files;
        for (int n = 1; n <= 6; ++n) {
            if (fs::is_regular_file(m_native / ("s.dat.bad" + std::to_string(n))))
                files.push_back(n);
        }
        EXPECT_EQ(files, row.after) << row.name;
    }
}

// Folders at all five kept names sent each refused file to the first free name above them:
// ".bad6", ".bad7" and on up to ".bad105", every one kept. The folders are passed over and
// the five newest files kept; the oldest goes.
TEST_F(FilesOnDisk, KeepAsideKeepsTheFiveNewestWhateverFoldersStandAtTheNames) {
    struct Row {
        const char* name;
        std::vector<int> folders;  // numbered names holding a folder
        std::vector<int> files;    // numbered names holding a file kept before ("kept <n>")
        std::vector<int> after;    // the numbers holding a file after the eight keepings
    };
    // clang-format off
    const std::vector<Row> rows = {
        {"folders at every name",                {1, 2, 3, 4, 5}, {},              {6, 7, 8, 9, 10}},
        {"folders at every name, files past",    {1, 2, 3, 4, 5}, {6, 7, 8, 9, 10, 11, 12, 40}, {6, 7, 8, 9, 10}},
        {"a folder at the last name",            {5},             {},              {1, 2, 3, 4, 6}},
        {"files left past the names",            {},              {6, 7},          {1, 2, 3, 4, 5}},
    };
    // clang-format on
    for (const Row& row : rows) {
        for (int n = 1; n <= 120; ++n) fs::remove_all(m_native / ("s.dat.bad" + std::to_string(n)));
        for (int n : row.folders)
            fs::create_directory(m_native / ("s.dat.bad" + std::to_string(n)));
        for (int n : row.files)
            m_scratch.Put("s.dat.bad" + std::to_string(n), "kept " + std::to_string(n));
        constexpr int kKeepings = 8;
        for (int i = 1; i <= kKeepings; ++i) {
            m_scratch.Put("s.dat", "refused " + std::to_string(i));
            std::string kept;
            ASSERT_EQ(platform::KeepAside(m_program + "s.dat", ".bad", 5, kept), 0)
                << row.name << i;
            EXPECT_EQ(kept, m_program + "s.dat.bad" + std::to_string(row.after[0]))
                << row.name << i;
        }
        std::vector<int> files;
        for (int n = 1; n <= 120; ++n) {
            if (fs::is_regular_file(m_native / ("s.dat.bad" + std::to_string(n))))
                files.push_back(n);
        }
        EXPECT_EQ(files, row.after) << row.name;
        // Newest first, at the names that are no folder.
        for (std::size_t at = 0; at < row.after.size() && at < files.size(); ++at) {
            EXPECT_EQ(Contents("s.dat.bad" + std::to_string(row.after[at])),
                      "refused " + std::to_string(kKeepings - static_cast<int>(at)))
                << row.name << at;
        }
        for (int n : row.folders) {
            EXPECT_TRUE(fs::is_directory(m_native / ("s.dat.bad" + std::to_string(n)))) << row.name;
        }
    }
}

TEST_F(FilesOnDisk, WhatStandsInTheWayIsNamed) {
    m_scratch.Put("file", std::string("x"));
    fs::create_directory(m_native / "folder");
    fs::create_symlink(m_native / "file", m_native / "link");
    ASSERT_EQ(mkfifo((m_native / "pipe").c_str(), 0600), 0);
    ASSERT_TRUE(m_scratch.PutSocket("socket"));
    struct Row {
        const char* name;
        const char* words;  // a part of the name; empty: nothing in the way
    };
    // clang-format off
    const Row rows[] = {
        {"file",    ""},
        {"none",    ""},
        {"folder",  "フォルダ"},
        {"link",    "リンク"},
        {"pipe",    "パイプ"},
        {"socket",  "ソケット"},
    };
    // clang-format on
    for (const Row& row : rows) {
        const std::string named = platform::ObstacleName(m_program + row.name);
        if (row.words[0] == '\0') {
            EXPECT_EQ(named, "") << row.name;
        } else {
            EXPECT_NE(named.find(row.words), std::string::npos) << row.name << ": " << named;
        }
    }
    if (geteuid() == 0) {
        ASSERT_EQ(mknod((m_native / "device").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);
        EXPECT_NE(platform::ObstacleName(m_program + "device").find("デバイス"), std::string::npos);
    }
    // A socket is refused like a pipe: no plain file, nothing to read or append to.
    // A fixed bug: its open failed with ENXIO, taken as "cannot be read this time".
    platform::CInputFile input;
    int error = 0;
    EXPECT_FALSE(input.Open(m_program + "socket", platform::REFUSE_LINKS, &error));
    EXPECT_EQ(error, EINVAL);
    EXPECT_EQ(platform::AppendToNativeFile((m_native / "socket").c_str(), "x", 1), EINVAL);
}

TEST(Files, PathsForPeopleAreTheSystemsOwn) {
    struct Row {
        const char* name;
        std::string program;
        std::string shown;
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: messages showed "Z:\\" and the 0xFF escapes of the program's spelling.
        {"absolute",            "Z:\\home\\a\\qzs_play.dat",       "/home/a/qzs_play.dat"},
        {"Shift-JIS to UTF-8",  "Z:\\\x95\x5C\\x",                 "/表/x"},
        {"escaped UTF-8 bytes", "Z:\\jos\377C3\377A9\\x",          "/jos\xC3\xA9/x"},
        {"a byte of no UTF-8",  "Z:\\a\377FFb",                       "/a\xEF\xBF\xBD" "b"},
        {"relative",            "param\\x.txt",                        "param/x.txt"},
    };
    // clang-format on
    for (const Row& row : rows)
        EXPECT_EQ(platform::PathForPeople(row.program), row.shown) << row.name;
}

TEST(Files, FileErrorsAreToldInWordsNotNumbers) {
    // clang-format off
    const int known[] = {ENOSPC, EDQUOT, EFBIG, EACCES, EPERM, EROFS, ELOOP, ENOENT, ENOTDIR, EISDIR, EINVAL, ENAMETOOLONG, EIO};
    // clang-format on
    for (int error : known) {
        const std::string text = platform::FileErrorText(error);
        EXPECT_EQ(text.find("エラー番号"), std::string::npos) << error;
        EXPECT_FALSE(text.empty()) << error;
    }
    EXPECT_EQ(platform::FileErrorText(ENOSPC), platform::FileErrorText(EFBIG))
        << "a size limit reads as a full disk";
    EXPECT_NE(platform::FileErrorText(EXDEV).find(std::to_string(EXDEV)), std::string::npos);
    // A file that could not be read: a fixed bug told an owner-only data file as a missing
    // write permission.
    EXPECT_EQ(platform::FileReadErrorText(EACCES), "このファイルを読み出す権限がありません。");
    EXPECT_EQ(platform::FileReadErrorText(EPERM), platform::FileReadErrorText(EACCES));
    EXPECT_EQ(platform::FileReadErrorText(ENOENT), platform::FileErrorText(ENOENT));
}

}  // namespace
