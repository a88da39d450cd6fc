/*
 * Runs UploadFileByFtp against a loopback FTP server with a manual clock installed. It checks that
 * a file arrives byte for byte under its base name, that bad names, missing files and odd host
 * strings are refused before any command is sent, and how many logins a wrong password gets within
 * the time budget. FtpRemoteName, which derives the remote name, is checked on its own.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "online/FtpUpload.h"
#include "platform/Clock.h"
#include "tests/online/LoopbackFtpServer.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/SteppingClock.h"

namespace {

constexpr char kUser[] = "player";
constexpr char kPassword[] = "s3cret";

class FtpUpload : public testing::Test {
protected:
    // Writes the file into the scratch folder and returns its full path, Program() followed by the
    // name.
    std::string Put(const std::string& name, const std::string& bytes) {
        m_folder.Put(name, bytes);
        return m_folder.Program() + name;
    }

    LoopbackFtpServer m_server{kUser, kPassword};
    ScratchFolder m_folder;
    platform::ManualClock m_clock{7};
    InstalledClock m_installed{m_clock};
};

TEST_F(FtpUpload, TheFileArrivesByteForByteUnderItsOwnName) {
    // CR, LF, NUL, 0xFF and 0x1A come first, then 100000 bytes from a fixed-seed generator, so any
    // text-mode translation or early stop would change what arrives.
    std::string bytes = std::string("\r\n\0\xff\x1a", 5);
    std::mt19937 random(22);
    for (int i = 0; i < 100000; ++i) {
        bytes.push_back(static_cast<char>(random()));
    }
    const std::string path = Put("up.bin", bytes);
    // 0 means success; the refusal tests below expect 1.
    ASSERT_EQ(UploadFileByFtp("127.0.0.1", kUser, kPassword, path, m_server.Port()), 0);
    const std::vector<LoopbackFtpServer::Upload> uploads = m_server.Uploads();
    ASSERT_EQ(uploads.size(), 1u);
    EXPECT_EQ(uploads[0].name, "up.bin");
    EXPECT_EQ(uploads[0].bytes, bytes);
    // Passive after the refused EPSV, binary.
    EXPECT_EQ(m_server.CountOf("EPSV"), 1);
    EXPECT_EQ(m_server.CountOf("PASV"), 1);
    EXPECT_EQ(m_server.CountOf("TYPE I"), 1);
}

TEST(FtpRemoteNames, TheLastPartOfThePathAfterEitherSeparator) {
    // clang-format off
    struct Case { const char* path; const char* remote; };
    const Case cases[] = {
        {"Z:\\data\\up.txt", "up.txt"},
        {"C:\\x\\y.bin", "y.bin"},
        {"dir/sub\\f.bin", "f.bin"},
        {"plain.txt", "plain.txt"},
        {"dir\\", ""},
        {"..", ".."},
        {"x\\..", "."},
        {"line\r\nbreak.txt", "line\r\nbreak.txt"},
        {"\x95\x5c.txt", "\xe8\xa1\xa8.txt"},  // a Shift-JIS trail byte 0x5C is no separator
    };
    // clang-format on
    for (const Case& c : cases) {
        // FtpRemoteName needs neither a file nor a server, only the path text.
        EXPECT_EQ(FtpRemoteName(c.path), c.remote) << c.path;
    }
}

TEST_F(FtpUpload, NamesThatAreNoFileNamesAndMissingFilesReachNoServer) {
    // clang-format off
    const std::vector<std::string> paths = {
        Put("line\r\nbreak.txt", "x"),      // CR and LF would add FTP commands
        Put("bell\x07.txt", "x"),
        m_folder.Program() + "sub\\",     // a folder: empty name
        m_folder.Program() + "..",        // a folder again
        m_folder.Program() + "missing.txt",
    };
    // clang-format on
    m_folder.Put("sub/inside.txt", "x");
    for (const std::string& path : paths) {
        EXPECT_EQ(UploadFileByFtp("127.0.0.1", kUser, kPassword, path, m_server.Port()), 1) << path;
    }
    EXPECT_EQ(
        UploadFileByFtp("127.0.0.1 -x", kUser, kPassword, Put("ok.txt", "x"), m_server.Port()), 1);
    // The server recorded no command at all, so every refusal happened before anything was sent.
    EXPECT_EQ(m_server.Commands(), std::vector<std::string>());
}

TEST_F(FtpUpload, AWrongPasswordIsTriedSixteenTimesWithinTheBudget) {
    const std::string path = Put("up.txt", "data");
    EXPECT_EQ(UploadFileByFtp("127.0.0.1", kUser, "wrong", path, m_server.Port()), 1);
    // The logins stop at 16 attempts, and none of them leads to an upload.
    EXPECT_EQ(m_server.CountOf("USER"), 16);
    EXPECT_EQ(m_server.Uploads().size(), 0u);

    // The clock passes 4 s at every look: attempts at 4 and 8 s, none after 10 s.
    LoopbackFtpServer counted(kUser, kPassword);
    SteppingClock stepping(0, 4000);
    InstalledClock installed(stepping);
    EXPECT_EQ(UploadFileByFtp("127.0.0.1", kUser, "wrong", path, counted.Port()), 1);
    EXPECT_EQ(counted.CountOf("USER"), 2);
}

}  // namespace
