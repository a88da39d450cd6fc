#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/OperationLog.h"
#include "app/SjisText.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

class StateFolderTest : public ::testing::Test {
protected:
    ScratchFolder folder;

private:
    ScopedEnvironment m_state{"XDG_STATE_HOME", folder.Native().c_str()};
};

const char kLogFile[] = "scoredrill/Tobi-Rek動作ログ.txt";

TEST(AsctimeTest, MatchesTheCLibrarysForm) {
    // Every weekday and month, days of one and two digits, hours, minutes and seconds of one
    // digit, years from 1900 to 9999.
    // clang-format off
    const std::time_t times[] = {0, 117000000, 1234567890, 1700000000, 2000000000, -2208988800LL,
                                 -1, 253402300799LL, 951782400, 4107542400LL, 1704070861};
    // clang-format on
    for (std::time_t time : times) {
        for (int day = 0; day < 40; day += 3) {
            const std::time_t at = time + day * 86400LL + day * 3637;
            std::tm local{};
            localtime_r(&at, &local);
            char text[kAsctimeSize];
            FormatAsctime(local, text);
            EXPECT_STREQ(text, std::asctime(&local)) << at;
        }
    }
}

using OperationLogTest = StateFolderTest;

TEST_F(OperationLogTest, BufferIsWrittenOutOnlyPastTheThreshold) {
    COperationLog log;
    // A fixed bug: the log lived in a folder of the shared temporary folder, which another
    // user could make first (with a link planted in it). It lives in the user's state folder.
    EXPECT_EQ(log.FilePath(), folder.Program() + "scoredrill\\" + SjisText("Tobi-Rek動作ログ.txt"));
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

TEST_F(OperationLogTest, AFileThatCannotBeWrittenEndsTheProcessWithTheDiskFullBox) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Row {
        const char* name;
        bool link;  // a link to a file of the user's stands at the log's place, else a folder
    };
    // clang-format off
    const Row rows[] = {
        {"a folder in the way", false},
        // A fixed bug: the log was appended through a link planted at its place.
        {"a link planted at its place", true},
    };
    // clang-format on
    for (const Row& row : rows) {
        const std::string place = (folder.Native() / kLogFile).string();
        std::filesystem::remove_all(place);
        folder.Put("private.txt", std::string("the user's own"));
        std::filesystem::create_directories(folder.Native() / "scoredrill");
        if (row.link) {
            std::filesystem::create_symlink(folder.Native() / "private.txt", place);
        } else {
            std::filesystem::create_directory(place);
        }
        const std::string state = folder.Native().string();
        // Set inside the statement: the death test's child makes its own scratch folder first.
        EXPECT_EXIT(
            {
                setenv("XDG_STATE_HOME", state.c_str(), 1);
                COperationLog log;
                log.WriteText(std::string(COperationLog::kFlushThreshold + 1, 'q'));
            },
            ::testing::ExitedWithCode(1), "ディスクがいっぱいです")
            << row.name;
        const std::vector<uint8_t> kept = folder.Get("private.txt");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own") << row.name;
    }
}

TEST_F(OperationLogTest, WithoutAStateFolderTheTextIsDropped) {
    ScopedEnvironment state("XDG_STATE_HOME", nullptr);
    ScopedEnvironment home("HOME", nullptr);
    COperationLog log;
    EXPECT_EQ(log.FilePath(), "");
    log.WriteText(std::string(COperationLog::kFlushThreshold + 1, 'q'));
    EXPECT_TRUE(log.Buffer().empty());
}

}  // namespace
