#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "app/CrashReport.h"
#include "app/ShellGlobals.h"
#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/video/MessageBox.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/FileLockHolder.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScopedZone.h"
#include "tests/platform/ScratchFolder.h"

extern char** environ;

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
    // A fatal signal in a child, in the zone: the drawing-memory report, whose time line is
    // the local time of a second the child ran in, as the C library gives it.
    void ExpectFaultReport(const char* zoneName);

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

// True when the report's time line is the local time of a second from `first` to `last`, in
// the C library's asctime form.
bool TimeLineWithin(const std::string& report, std::time_t first, std::time_t last) {
    const std::string head = "例外発生日時：";
    const std::size_t at = report.find(head);
    if (at == std::string::npos) return false;
    const std::size_t end = report.find('\n', at);
    const std::string line = report.substr(at + head.size(), end + 1 - at - head.size());
    for (std::time_t time = first; time <= last; ++time) {
        std::tm local{};
        localtime_r(&time, &local);
        if (line == std::asctime(&local)) return true;
    }
    return false;
}

void CrashReportTest::ExpectFaultReport(const char* zoneName) {
    ScopedZone zone(zoneName);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child runs the whole test again with a scratch folder of its own; it finds ours in
    // a variable that it inherits and does not overwrite.
    setenv("CRASH_TEST_PARENT_STATE", folder.Native().c_str(), 0);
    const std::time_t before = std::time(nullptr);
    EXPECT_EXIT(
        {
            setenv("XDG_STATE_HOME", std::getenv("CRASH_TEST_PARENT_STATE"), 1);
            PrepareCrashReports();
            platform::InstallCrashGuard(ReportFault);
            std::raise(SIGSEGV);
        },
        ::testing::ExitedWithCode(platform::CRASH_EXIT_CODE), "続行不能");
    const std::time_t after = std::time(nullptr);
    unsetenv("CRASH_TEST_PARENT_STATE");
    const std::string expected =
        std::string("----------------------\n例外を検出しました（描画系）\n") + kVersionLine +
        kTimeLine + "例外コード：0000000b\n例外フラグ：-?\\d+\n例外発生アドレス：[0-9a-f]{8,}\n";
    EXPECT_TRUE(std::regex_match(Report(), std::regex(expected))) << Report();
    EXPECT_TRUE(TimeLineWithin(Report(), before, after)) << Report();
}

TEST_F(CrashReportTest, FatalSignalWritesTheDrawingReportAndEnds) {
    // A zone a quarter of an hour off the hour: the report's time is the local one, to the
    // minute, as the C library gives it.
    ExpectFaultReport("<+0545>-5:45");
}

TEST_F(CrashReportTest, AFatalSignalsTimeLineIsTheCLibrarysInAZoneThatCountsLeapSeconds) {
    // The zone's offset was read back through timegm, which counts the leap seconds as the
    // zone does: the time line ran 27 s ahead.
    const char* zone = "right/America/New_York";
    if (access((std::string("/usr/share/zoneinfo/") + zone).c_str(), R_OK) != 0) {
        GTEST_SKIP() << "no zone file for " << zone << " to compare with (package tzdata)";
    }
    ExpectFaultReport(zone);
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

// The reports in the file, each with the dash line it starts with.
std::vector<std::string> SplitReports(const std::string& text) {
    const std::string dashes = "----------------------\n";
    std::vector<std::string> reports;
    for (std::size_t at = text.find(dashes); at != std::string::npos;) {
        const std::size_t next = text.find(dashes, at + dashes.size());
        reports.push_back(text.substr(at, next == std::string::npos ? next : next - at));
        at = next;
    }
    return reports;
}

// Starts the program that keeps its threads in the allocator and in localtime_r, its
// standard output to `output` and its standard error to `errors` (-1: nowhere); 0 when it
// could not be started.
pid_t StartFaultUnderLoad(const char* work, int output, int errors = -1) {
    const std::string program =
        platform::ToNativePath(platform::ExecutableFolder()) + "/fault_under_load";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    if (errors >= 0) {
        posix_spawn_file_actions_adddup2(&actions, errors, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>(work), nullptr};
    pid_t child = 0;
    const int error = posix_spawn(&child, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : 0;
}

// The same, once every thread is at its work (`started` false when they never were).
pid_t StartFaultUnderLoadAtWork(const char* work, bool& started, int errors = -1) {
    started = false;
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) return 0;
    const pid_t child = StartFaultUnderLoad(work, ready[1], errors);
    close(ready[1]);
    pollfd wait = {ready[0], POLLIN, 0};
    char byte = 0;
    started = child > 0 && poll(&wait, 1, 30000) == 1 && read(ready[0], &byte, 1) == 1;
    close(ready[0]);
    return child;
}

// A fixed bug: the report's time was formatted by localtime_r, which takes the C library's
// time-zone lock (and allocates when it first reads the zone), and its text by snprintf. A
// fatal signal that came while its thread was inside either, or inside the allocator, waited
// for ever: CI's run of the program test once neither ended nor wrote its report. The signal
// is sent to the process, which the main thread takes, while it does the row's work.
TEST_F(CrashReportTest, AFatalSignalAmidTheAllocatorAndTheTimeZoneEndsWithFiveAndItsReport) {
    struct Row {
        const char* name;
        const char* work;
    };
    // clang-format off
    const Row rows[] = {
        {"in the allocator, the zone never read before", "allocator"},
        {"in localtime_r, others allocating",            "localtime"},
        {"waiting, others in both",                      "waiting"},
    };
    // clang-format on
    constexpr int kRuns = 40;
    const auto limit = std::chrono::seconds(platform::kCrashBoundSeconds + 8);
    const std::string expected =
        std::string("----------------------\n例外を検出しました（描画系）\n") + kVersionLine +
        kTimeLine + "例外コード：0000000b\n例外フラグ：0\n例外発生アドレス：[0-9a-f]{8,}\n";
    std::size_t reports = 0;
    for (const Row& row : rows) {
        int ended = 0;
        double longest = 0;
        for (int run = 0; run < kRuns; ++run) {
            bool started = false;
            const pid_t child = StartFaultUnderLoadAtWork(row.work, started);
            ASSERT_GT(child, 0) << row.name;
            // Spread over the loops' iterations.
            std::this_thread::sleep_for(std::chrono::microseconds(run * 250));
            const auto sent = std::chrono::steady_clock::now();
            kill(child, SIGSEGV);
            const int code = ChildExitCode(child, limit);
            const double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count();
            longest = std::max(longest, took);
            EXPECT_TRUE(started) << row.name << ", run " << run << ": never at its work";
            if (code == platform::CRASH_EXIT_CODE) {
                ++ended;
            } else if (kRuns - ended <= 3) {
                ADD_FAILURE() << row.name << ", run " << run << ": exit " << code
                              << " (-2: still running at the limit)";
            }
        }
        EXPECT_EQ(ended, kRuns) << row.name << ": ended with 5";
        std::printf("%s: %d of %d ended with 5, the longest %.3f s after the signal\n", row.name,
                    ended, kRuns, longest);
        const std::vector<std::string> written = SplitReports(Report());
        EXPECT_EQ(written.size() - reports, static_cast<std::size_t>(kRuns)) << row.name;
        for (std::size_t i = reports; i < written.size(); ++i) {
            EXPECT_TRUE(std::regex_match(written[i], std::regex(expected))) << written[i];
        }
        reports = written.size();
    }
}

// Where the report or the box's text cannot go, the run still ends with 5, at the latest at the
// crash guard's bound.
TEST_F(CrashReportTest, AFatalSignalWhoseReportCannotGoEndsTheRunWithFiveAtTheBound) {
    enum Obstacle {
        FIFO_AT_THE_FILE,  // a reader holds it open and never reads
        FULL_ERROR_PIPE,   // standard error is a pipe, full, that nobody reads
    };
    struct Row {
        const char* name;
        Obstacle obstacle;
        std::size_t reports;
    };
    // clang-format off
    const Row rows[] = {
        {"a FIFO at the report file's place",     FIFO_AT_THE_FILE, 0},
        // A fixed bug: the box's text waited for ever to be written.
        {"standard error full, nobody reading",   FULL_ERROR_PIPE,  1},
    };
    // clang-format on
    const auto limit = std::chrono::seconds(platform::kCrashBoundSeconds + 8);
    for (const Row& row : rows) {
        const std::filesystem::path file(CrashReportPath());
        std::filesystem::remove(file);
        int fifoReader = -1;
        int errors[2] = {-1, -1};
        if (row.obstacle == FIFO_AT_THE_FILE) {
            ASSERT_EQ(mkfifo(file.c_str(), 0600), 0);
            fifoReader = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
            ASSERT_GE(fifoReader, 0);
        } else {
            ASSERT_EQ(pipe2(errors, O_CLOEXEC | O_NONBLOCK), 0);
            const std::string filler(4096, 'x');
            while (write(errors[1], filler.data(), filler.size()) > 0) {
            }
            // Full: the program's next write waits.
            ASSERT_EQ(fcntl(errors[1], F_SETFL, 0), 0);
        }
        bool started = false;
        const pid_t child = StartFaultUnderLoadAtWork("waiting", started, errors[1]);
        ASSERT_GT(child, 0) << row.name;
        EXPECT_TRUE(started) << row.name;
        const auto sent = std::chrono::steady_clock::now();
        kill(child, SIGSEGV);
        EXPECT_EQ(ChildExitCode(child, limit), platform::CRASH_EXIT_CODE)
            << row.name << " (-2: still running at the limit)";
        std::printf("%s: ended %.3f s after the signal\n", row.name,
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count());
        for (int handle : {fifoReader, errors[0], errors[1]}) {
            if (handle >= 0) close(handle);
        }
        if (row.obstacle == FIFO_AT_THE_FILE) std::filesystem::remove(file);
        EXPECT_EQ(SplitReports(Report()).size(), row.reports) << row.name;
    }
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
