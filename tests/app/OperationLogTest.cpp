#include <gtest/gtest.h>

#include <cstdlib>

#include "app/OperationLog.h"
#include "app/SjisText.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

class TemporaryFolderTest : public ::testing::Test {
protected:
    ScratchFolder folder;

private:
    ScopedEnvironment m_temporary{"TMPDIR", folder.Native().c_str()};
};

const char kLogFile[] = "Tobi-Rekログ/Tobi-Rek動作ログ.txt";

TEST(AsctimeTest, MatchesTheCLibrarysForm) {
    // clang-format off
    const std::time_t times[] = {0, 117000000, 1234567890, 1700000000, 2000000000};
    // clang-format on
    for (std::time_t time : times) {
        std::tm local{};
        localtime_r(&time, &local);
        char text[kAsctimeSize];
        FormatAsctime(time, text);
        EXPECT_STREQ(text, std::asctime(&local)) << time;
    }
}

using OperationLogTest = TemporaryFolderTest;

TEST_F(OperationLogTest, BufferIsWrittenOutOnlyPastTheThreshold) {
    COperationLog log;
    EXPECT_EQ(log.FilePath(), folder.Program() + SjisText("Tobi-Rekログ") + "\\" +
                                  SjisText("Tobi-Rek動作ログ.txt"));
    log.WriteNumber(-42);
    log.WriteText(" ");
    log.WriteFormat("%s=%03d;", "n", 7);
    EXPECT_EQ(log.Buffer(), "-42 n=007;");
    EXPECT_FALSE(folder.Exists(kLogFile));

    const std::string filler(COperationLog::kFlushThreshold - log.Buffer().size(), 'x');
    log.WriteText(filler);
    EXPECT_FALSE(folder.Exists(kLogFile)) << "exactly the threshold stays in the buffer";
    log.WriteText("!");
    EXPECT_TRUE(log.Buffer().empty());
    const std::vector<uint8_t> first = folder.Get(kLogFile);
    EXPECT_EQ(std::string(first.begin(), first.end()), "-42 n=007;" + filler + "!");

    // A second flush appends.
    log.WriteText(std::string(COperationLog::kFlushThreshold + 1, 'y'));
    EXPECT_EQ(folder.Get(kLogFile).size(), first.size() + COperationLog::kFlushThreshold + 1);
}

TEST_F(OperationLogTest, FormattedTextIsCutAt512Characters) {
    COperationLog log;
    log.WriteFormat("%s", std::string(600, 'z').c_str());
    EXPECT_EQ(log.Buffer(), std::string(512, 'z'));
}

TEST_F(OperationLogTest, UnwritableFolderEndsTheProcessWithTheDiskFullBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    folder.Put("blocked", std::string("a file where the folder should be"));
    const std::string blocked = (folder.Native() / "blocked").string();
    // Set inside the statement: the death test's child makes its own scratch folder first.
    EXPECT_EXIT(
        {
            setenv("TMPDIR", blocked.c_str(), 1);
            COperationLog log;
            log.WriteText(std::string(COperationLog::kFlushThreshold + 1, 'q'));
        },
        ::testing::ExitedWithCode(1), "ディスクがいっぱいです");
}

}  // namespace
