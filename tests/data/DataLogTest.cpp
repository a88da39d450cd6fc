/*
 * Checks the two log writers. WritePlainLog stores the text unchanged, and WriteCompressedLog
 * stores a flag byte of 1 followed by a zlib stream. Both write owner-only files into a folder
 * under XDG_STATE_HOME, named from the calendar time and the clock's ticks. The fixture points
 * XDG_STATE_HOME at a scratch folder and installs a manual clock, so the names are predictable.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "data/DataLog.h"
#include "data/FilePath.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/SteppingClock.h"

namespace {

namespace fs = std::filesystem;

class DataLogTest : public testing::Test {
protected:
    static std::string Contents(const std::string& path) {
        std::ifstream in(platform::ToNativePath(path), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    ScratchFolder m_scratch;
    // A reference into m_scratch. Members initialise in declaration order, so it is valid by the
    // time m_state uses it.
    const fs::path& folder = m_scratch.Native();
    ScopedEnvironment m_state{"XDG_STATE_HOME", folder.c_str()};
    // Starts the clock at 0x1234; InstalledClock makes it the program's clock for the fixture's
    // lifetime.
    platform::ManualClock clock{0x1234};
    InstalledClock m_installedClock{clock};
};

TEST_F(DataLogTest, NamesAndContents) {
    const std::string text = "log line\r\n\x83\x8D\x83\x4F\r\n";
    const std::string plain = WritePlainLog(text);
    // One tick later, the second name carries 00001235 where the first has 00001234.
    clock.Advance(1);
    const std::string packed = WriteCompressedLog(text);

    // A fixed bug: the logs went to a folder in the shared temporary folder, which another user
    // could make first and plant links in. They go to the user's own state folder.
    const fs::path logFolder = folder / "scoredrill" / "Tobi-Rekログ";
    EXPECT_EQ(platform::ToNativePath(plain), (logFolder / GetFileName(plain)).string());
    const std::string plainName = GetFileName(plain);
    // 24 characters of name plus the 4-character extension; the first 8 are the seconds field.
    ASSERT_EQ(plainName.size(), 24u + 4u);
    EXPECT_EQ(plainName.substr(8), "00001234009c630f.plg");
    const std::string packedName = GetFileName(packed);
    EXPECT_EQ(packedName.substr(8), "00001235009c630f.zlg") << "a tick later, another name";
    // The first field is the calendar time in seconds, in hexadecimal.
    const long seconds = std::strtol(plainName.substr(0, 8).c_str(), nullptr, 16);
    // Allows five seconds of drift between the log's time and this check.
    EXPECT_LE(std::labs(seconds - static_cast<long>(std::time(nullptr))), 5);

    EXPECT_EQ(Contents(plain), text);
    const std::string stored = Contents(packed);
    ASSERT_GT(stored.size(), 1u);
    EXPECT_EQ(stored[0], 1);
    std::string out(text.size() + 16, '\0');
    uLongf length = out.size();
    ASSERT_EQ(uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                         reinterpret_cast<const Bytef*>(stored.data()) + 1, stored.size() - 1),
              Z_OK);
    out.resize(length);
    EXPECT_EQ(out, text);
    struct stat info {};
    ASSERT_EQ(stat(platform::ToNativePath(plain).c_str(), &info), 0);
    // Only the owner's read and write bits may be set.
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "owner-only";
}

TEST_F(DataLogTest, NoUserStateFolderWritesNothing) {
    // With both variables unset no state folder can be found, so the writers return an empty name
    // and create nothing.
    ScopedEnvironment state("XDG_STATE_HOME", nullptr);
    ScopedEnvironment home("HOME", nullptr);
    EXPECT_EQ(WritePlainLog("text"), "");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 0);
}

}  // namespace
