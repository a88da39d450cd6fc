#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <regex>

#include "app/CrashReport.h"
#include "app/ShellGlobals.h"
#include "platform/Clock.h"
#include "platform/video/MessageBox.h"
#include "tests/platform/FileLockHolder.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

struct Box {
    std::string caption;
    std::string text;
    platform::MessageBoxIcon icon;
};

class CrashReportTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_stateHome.emplace("XDG_STATE_HOME", folder.Native().c_str());
        PrepareCrashReports();
        ResetShellGlobals();
        platform::SetMessageBoxHandler([this](const std::string& caption, const std::string& text,
                                              platform::MessageBoxIcon icon) {
            boxes.push_back({caption, text, icon});
            return 0;
        });
    }
    void TearDown() override {
        platform::SetMessageBoxHandler(nullptr);
        m_stateHome.reset();
        PrepareCrashReports();
        ResetShellGlobals();
    }
    std::string Report() const {
        const std::vector<uint8_t> bytes = folder.Get("scoredrill/exception.txt");
        return std::string(bytes.begin(), bytes.end());
    }

    ScratchFolder folder;
    std::vector<Box> boxes;

private:
    std::optional<ScopedEnvironment> m_stateHome;
};

const char kTimeLine[] =
    "例外発生日時：[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9]\\d \\d\\d:\\d\\d:\\d\\d \\d{4}\n";
const char kVersionLine[] =
    "バージョン：1570 \\([A-Z][a-z]{2} [ 0-9]\\d \\d{4} \\d\\d:\\d\\d:\\d\\d\\)\n";

TEST_F(CrashReportTest, ReportGoesToTheUsersStateFolder) {
    EXPECT_EQ(CrashReportPath(), folder.Native().string() + "/scoredrill/exception.txt");
}

TEST_F(CrashReportTest, OutOfMemoryAppendsTheManagementReportAndShowsItsBox) {
    ReportOutOfMemory("std::bad_alloc");
    ReportOutOfMemory("second");
    const std::string one = std::string("----------------------\n例外を検出しました（管理系）\n") +
                            kVersionLine + kTimeLine;
    EXPECT_TRUE(std::regex_match(
        Report(), std::regex(one + "例外コード：std::bad_alloc\n" + one + "例外コード：second\n")))
        << Report();
    EXPECT_EQ(Shell().exitPageFlag, 1);
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "続行不能");
    EXPECT_EQ(boxes[0].icon, platform::MESSAGE_BOX_ERROR);
    EXPECT_EQ(
        boxes[0].text,
        "管理用メモリが不足しているため、\nゲームを続行できません。\n\n・Windowsを再起動する\n"
        "・同時に起動しているソフトを減らす\n・仮想メモリの設定を変更する\n"
        "等の対策により、改善される可能性があります。");
}

TEST_F(CrashReportTest, RecordFileFlagSelectsTheRecordFileText) {
    Shell().recordFileFlag = 1;
    ReportException("CNullPointerException");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "牌譜ファイルが破損しています。\n再生することはできません。");
    EXPECT_NE(Report().find("例外を検出しました（描画系）\n"), std::string::npos);
    EXPECT_NE(Report().find("例外コード：CNullPointerException\n"), std::string::npos);
}

TEST_F(CrashReportTest, MissingStateFolderStillShowsTheBox) {
    folder.Put("file", std::string("x"));
    setenv("XDG_STATE_HOME", (folder.Native() / "file").c_str(), 1);
    PrepareCrashReports();
    EXPECT_EQ(CrashReportPath(), "");
    ReportException("anything");
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(CrashReportTest, FatalSignalWritesTheDrawingReportAndEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the whole test again with a scratch folder of its own; it finds ours in
    // a variable that it inherits and does not overwrite.
    setenv("CRASH_TEST_PARENT_STATE", folder.Native().c_str(), 0);
    EXPECT_EXIT(
        {
            setenv("XDG_STATE_HOME", std::getenv("CRASH_TEST_PARENT_STATE"), 1);
            PrepareCrashReports();
            platform::InstallCrashGuard(ReportFault);
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(platform::CRASH_EXIT_CODE), "続行不能");
    unsetenv("CRASH_TEST_PARENT_STATE");
    const std::string expected =
        std::string("----------------------\n例外を検出しました（描画系）\n") + kVersionLine +
        kTimeLine + "例外コード：0000000b\n例外フラグ：-?\\d+\n例外発生アドレス：[0-9a-f]{8,}\n";
    EXPECT_TRUE(std::regex_match(Report(), std::regex(expected))) << Report();
}

TEST_F(CrashReportTest, AReportOnAFullDiskLandsWholeOrNotAtAll) {
    ReportOutOfMemory("first");
    const std::string first = Report();
    ASSERT_FALSE(first.empty());
    // clang-format off
    const std::size_t rooms[] = {
        6,  // a fixed bug: "----------------------\n" began to land, and the report was torn
        0,
        40,
    };
    // clang-format on
    for (std::size_t room : rooms) {
        {
            FileSizeLimit full(first.size() + room);
            ReportException("second");
        }
        EXPECT_EQ(Report(), first) << room;
    }
    EXPECT_EQ(boxes.size(), 1u + std::size(rooms)) << "the box follows all the same";
    ReportException("third");
    EXPECT_EQ(Report().find(first), 0u);
    EXPECT_NE(Report().find("例外コード：third\n"), std::string::npos);
}

// A fixed bug: a crash waited for the report file's lock as long as whoever held it wished
// (7.6 s in the report, a reader with the file open was enough).
TEST_F(CrashReportTest, AReportWhoseFileIsHeldIsDroppedWithoutWaiting) {
    ReportOutOfMemory("first");
    const std::string first = Report();
    ASSERT_FALSE(first.empty());
    struct Row {
        const char* name;
        std::function<void()> report;
        uint32_t pausedMs;  // the wait for the file's turn, on a clock that only counts
    };
    // clang-format off
    const Row rows[] = {
        {"a fatal signal does not wait at all", [] { ReportFault(platform::FaultInfo{SIGSEGV, 1, 0x10}); }, 0},
        {"out of memory waits briefly",         [] { ReportOutOfMemory("second"); },                        platform::kAppendWaitMs},
        {"an exception waits briefly",          [] { ReportException("third"); },                           platform::kAppendWaitMs},
    };
    // clang-format on
    for (const Row& row : rows) {
        FileLockHolder reader(CrashReportPath(), std::chrono::seconds(5));
        ASSERT_TRUE(reader.Held()) << row.name;
        platform::ManualClock counting;
        platform::SetClock(&counting);
        row.report();
        platform::SetClock(nullptr);
        EXPECT_TRUE(reader.Held()) << row.name << ": the report gave up before the watchdog";
        EXPECT_EQ(counting.TotalSlept(), row.pausedMs) << row.name;
        EXPECT_EQ(Report(), first) << row.name;
    }
    EXPECT_EQ(boxes.size(), 3u) << "the boxes follow all the same";
}

}  // namespace
