// The scoredrill program itself, started as a process: SIGTERM and SIGHUP end it cleanly at any
// point, the close button, Alt+F4 and the end signals end even its costliest start within half a
// second on a quiet machine, a fatal signal ends it with its report, a second start ends at once
// with exit code 1, a window destroyed from outside and the end of its display end it cleanly, a
// start without a display is refused, and a damaged data file is named in a box that reads on
// any display.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/GameApp.h"
#include "platform/CrashGuard.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/video/MessageBoxPicture.h"
#include "sound/WaveOutput.h"
#include "sound/WaveStaticSound.h"
#include "tests/data/ArchiveImages.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/WaitUntil.h"
#include "tests/platform/video/BoxOnScreen.h"
#include "tests/platform/video/VirtualDisplay.h"
#include "tests/sound/WaveBytes.h"

extern char** environ;

namespace {

const char kInstance[] = "TOBIREK_SCORE";
// The files of its single-instance lock in the runtime folder.
const char kInstanceSocket[] = "TOBIREK_SCORE.sock";
const char kInstanceLockFile[] = "TOBIREK_SCORE.lock";
// Where StartCapturingErrors puts the program's standard error, in the scratch folder.
const char kErrorsFile[] = "stderr.txt";
// The size of the trainer's window.
constexpr int kWindowWidth = 1024;
constexpr int kWindowHeight = 768;
// How long a run may take to end once its display is gone: it ends within a second, as a close
// does; the rest is room for the sanitizers on a loaded machine.
constexpr std::chrono::seconds kDisplayEndLimit{10};
// How long the costliest start may take to end (give its lock up) once an end is asked for: half
// a second on a quiet machine; the rest is room for the sanitizers on a loaded one.
constexpr double kEndLimitMs = 1500;

class ProgramTest : public ::testing::Test {
protected:
    // Starts the program with its lock and state folders in the scratch folder; headless
    // unless a display is named.
    pid_t Start(const std::vector<std::string>& display = {"SDL_VIDEODRIVER=dummy"},
                int errorOutput = -1) {
        const std::string program =
            !copiedProgram.empty()
                ? copiedProgram
                : platform::ToNativePath(platform::ExecutableFolder()) + "/scoredrill";
        std::vector<std::string> environment = {
            "SDL_AUDIODRIVER=dummy",
            "XDG_RUNTIME_DIR=" + folder.Native().string(),
            "XDG_STATE_HOME=" + folder.Native().string(),
        };
        if (!fakeOpener) environment.push_back("SCOREDRILL_OPEN_LINKS=0");
        environment.insert(environment.end(), display.begin(), display.end());
        for (char** entry = environ; *entry != nullptr; ++entry) {
            std::string text = *entry;
            if (fakeOpener && text.rfind("PATH=", 0) == 0) {
                text = "PATH=" + (folder.Native() / "opener").string() + ":" + text.substr(5);
            }
            if (text.rfind("ASAN_OPTIONS=", 0) == 0 || text.rfind("UBSAN_OPTIONS=", 0) == 0 ||
                text.rfind("PATH=", 0) == 0 || text.rfind("HOME=", 0) == 0) {
                environment.push_back(text);
            }
        }
        std::vector<char*> envp;
        for (std::string& text : environment) envp.push_back(text.data());
        envp.push_back(nullptr);
        char* argv[] = {const_cast<char*>(program.c_str()), nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        if (errorOutput >= 0) posix_spawn_file_actions_adddup2(&actions, errorOutput, 2);
        pid_t child = 0;
        EXPECT_EQ(posix_spawn(&child, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }

    // As Start, with its standard error in "stderr.txt" of the folder, made empty first
    // (ErrorsSaid reads it); 0 when that file cannot be made.
    pid_t StartCapturingErrors(const std::vector<std::string>& display) {
        const std::string errors = (folder.Native() / kErrorsFile).string();
        const int errorFd = open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        EXPECT_GE(errorFd, 0) << errors;
        if (errorFd < 0) return 0;
        const pid_t child = Start(display, errorFd);
        close(errorFd);
        return child;
    }
    // What the last start of StartCapturingErrors wrote on standard error.
    std::string ErrorsSaid() const {
        const std::vector<uint8_t> said = folder.Get(kErrorsFile);
        return std::string(said.begin(), said.end());
    }

    // True once the running program holds the single-instance lock (its request socket is
    // made right after the lock is taken; probing the lock itself could take it from it).
    bool WaitUntilRunning() {
        return WaitUntil([&] { return folder.Exists(kInstanceSocket); }, std::chrono::seconds(30),
                         std::chrono::milliseconds(50));
    }

    // True when the process has a handler of its own for the signal.
    static bool Catches(pid_t child, int signal) {
        std::ifstream status("/proc/" + std::to_string(child) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) != 0) continue;
            const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
            return ((caught >> (signal - 1)) & 1) != 0;
        }
        return false;
    }

    // Starts the program on the display and waits until its window shows a picture (the title:
    // until then the window shows nothing); 0, the program killed, when it never did.
    pid_t StartToTheTitle(VirtualDisplay& display) {
        const pid_t child = Start({"DISPLAY=" + display.Name()});
        if (child <= 0) return 0;
        const bool shown = WaitUntil(
            [&] {
                const std::uint64_t window = display.ShownWindowOf(child);
                if (window == 0) return false;
                const std::vector<std::uint32_t> pixels =
                    display.ReadPixels(window, kWindowWidth, kWindowHeight);
                return std::any_of(pixels.begin(), pixels.end(),
                                   [](std::uint32_t pixel) { return pixel != 0; });
            },
            kChildLimit, std::chrono::milliseconds(50));
        if (shown) return child;
        kill(child, SIGKILL);
        ChildExitCode(child);
        return 0;
    }

    // Nothing of the run is left: no socket, the lock free for the next start, no crash report.
    void ExpectNothingLeft(const std::string& name) {
        EXPECT_FALSE(folder.Exists(kInstanceSocket)) << name;
        platform::InstanceLock next;
        EXPECT_EQ(next.Acquire(kInstance, folder.Native().string()),
                  platform::InstanceLock::ACQUIRED)
            << name;
        EXPECT_FALSE(folder.Exists("scoredrill/exception.txt")) << name;
    }

    // Copies the program and its data files into `subfolder` of the scratch folder; later
    // starts run that copy, which reads the data beside it.
    void CopyProgram(const std::string& subfolder) {
        const std::filesystem::path from = platform::ToNativePath(platform::ExecutableFolder());
        const std::filesystem::path to = folder.Native() / subfolder;
        std::filesystem::create_directories(to);
        for (const char* name : {"scoredrill", "audio.qzd", "image.qzd", "param.qzd", "qzs.dat"}) {
            std::filesystem::copy_file(from / name, to / name);
        }
        copiedProgram = (to / "scoredrill").string();
    }

    // As CopyProgram, with the costliest start the README allows: the title picture and the
    // logo at the largest size, 4096 x 4096; with costlySounds, the effects' room filled by the
    // dearest codec as well, every wave of the sound list in turn on one of two MPEG layer I
    // bodies of just under 16 MiB of samples each (each decoded once, however many rows name
    // it; neither is cut, and together they fill the room).
    void CopyProgramWithCostlyStart(const std::string& subfolder, bool costlySounds) {
        using Bytes = std::vector<std::uint8_t>;
        CopyProgram(subfolder);
        const auto repointed = [&](const char* archive, std::vector<Bytes> extra,
                                   const std::function<bool(const std::string&)>& taken) {
            int turn = 0;
            return PackWithRows(folder.Get(subfolder + "/" + archive),
                                [&](std::vector<Bytes>& bodies, std::vector<IndexRow>& rows) {
                                    const size_t first = bodies.size();
                                    for (Bytes& body : extra) bodies.push_back(std::move(body));
                                    for (IndexRow& row : rows) {
                                        if (!taken(row.name)) continue;
                                        row = {row.name, first + turn++ % extra.size(), 0};
                                    }
                                });
        };
        folder.Put(subfolder + "/image.qzd",
                   repointed("image.qzd", {FlatPicture(4096, 4096)}, [](const std::string& name) {
                       return name == "title\\titleprototype.psd" || name == "title\\logo.psd";
                   }));
        if (!costlySounds) return;
        const uint32_t frames = CWaveStaticSound::kMaxBytes / wavebytes::kLayerISampleBytes;
        static_assert(2 * (CWaveStaticSound::kMaxBytes / wavebytes::kLayerISampleBytes) *
                          wavebytes::kLayerISampleBytes <=
                      CWaveOutput::kMaxStaticBytes);
        folder.Put(subfolder + "/audio.qzd",
                   repointed("audio.qzd",
                             {wavebytes::Mp3Wave(wavebytes::LayerIStream(frames, 7)),
                              wavebytes::Mp3Wave(wavebytes::LayerIStream(frames, 8))},
                             [](const std::string& name) { return name.ends_with(".wav"); }));
    }

    // Later starts open their links with an "xdg-open" of the test's, which writes each link
    // it is given as a line of "opened.txt".
    void UseFakeLinkOpener() {
        std::filesystem::create_directories(folder.Native() / "opener");
        const std::filesystem::path opener = folder.Native() / "opener" / "xdg-open";
        std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '"
                              << (folder.Native() / "opened.txt").string() << "'\n";
        std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
        fakeOpener = true;
    }
    // The links the fake opener was given so far.
    std::vector<std::string> OpenedLinks() const {
        std::vector<std::string> links;
        std::ifstream opened(folder.Native() / "opened.txt");
        for (std::string line; std::getline(opened, line);) links.push_back(line);
        return links;
    }

    ScratchFolder folder;
    std::string copiedProgram;
    bool fakeOpener = false;
};

TEST_F(ProgramTest, SigtermEndsTheRunCleanlyAndASecondStartEndsWithOne) {
    const pid_t first = Start();
    ASSERT_GT(first, 0);
    ASSERT_TRUE(WaitUntilRunning());
    // Let it reach its frames.
    std::this_thread::sleep_for(std::chrono::seconds(2));
    const pid_t second = Start();
    EXPECT_EQ(ChildExitCode(second), 1);
    ASSERT_EQ(kill(first, SIGTERM), 0);
    EXPECT_EQ(ChildExitCode(first), 0);
    EXPECT_FALSE(folder.Exists("scoredrill/exception.txt"));
}

TEST_F(ProgramTest, WithoutADisplayTheStartIsRefusedOnStandardErrorWithFour) {
    // A fixed bug: the program ran on an in-memory display nobody sees, never ended and held
    // the lock, so every later start in a real session ended with 1.
    const pid_t child = StartCapturingErrors({});
    ASSERT_GT(child, 0);
    EXPECT_EQ(ChildExitCode(child), 4);
    EXPECT_NE(ErrorsSaid().find("SDL_VIDEODRIVER=dummy"), std::string::npos);
    EXPECT_FALSE(folder.Exists(kInstanceLockFile));
}

TEST_F(ProgramTest, ADisplayNamedButOutOfReachEndsTheStartWithFourOnStandardError) {
    // A fixed bug: the window could not be made, and the run ended with 0 as if played.
    // Named by its driver, or by a display nobody serves (the video library then fell back to
    // an in-memory display on its own, and the run went on unseen for ever).
    for (const std::string& display :
         {std::string("SDL_VIDEODRIVER=x11"), std::string("DISPLAY=:4711")}) {
        const pid_t child = StartCapturingErrors({display});
        ASSERT_GT(child, 0);
        EXPECT_EQ(ChildExitCode(child), 4) << display;
        EXPECT_NE(ErrorsSaid().find("ウィンドウを作れませんでした"), std::string::npos) << display;
        EXPECT_FALSE(folder.Exists(kInstanceSocket)) << display;
    }
}

TEST_F(ProgramTest, AWindowDestroyedFromOutsideEndsTheRunWithZeroAndLeavesNoLockBehind) {
    VirtualDisplay display;
    if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to show the window on";
    // A fixed bug: an outside destruction during start-up or frames ended the program through
    // Xlib's BadWindow exit (code 1), leaving the lock's socket file behind. The delays put the
    // destruction at the first frames and later.
    const int delaysMs[] = {0, 0, 0, 20, 50, 100, 0, 0, 300, 0};
    for (const int delayMs : delaysMs) {
        const pid_t child = Start({"DISPLAY=" + display.Name()});
        ASSERT_GT(child, 0);
        std::uint64_t window = 0;
        WaitUntil([&] { return (window = display.ShownWindowOf(child)) != 0; },
                  std::chrono::seconds(60), std::chrono::milliseconds(5));
        if (window == 0) kill(child, SIGKILL);
        ASSERT_NE(window, 0u) << "the window never showed";
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        display.DestroyWindow(window);
        EXPECT_EQ(ChildExitCode(child), 0) << "delay " << delayMs;
        EXPECT_FALSE(folder.Exists(kInstanceSocket)) << "delay " << delayMs;
    }
}

TEST_F(ProgramTest, AnEndSignalAtAnyPointOfTheStartEndsTheRunWithZeroAndLeavesNoLock) {
    // A fixed bug: a TERM that came after the video library had taken the signal and before the
    // loop took quit requests was lost; the trainer went on and held the lock, so every later
    // start ended with 1. Another: a HUP (the terminal the trainer was started from closed)
    // was not caught and ended the run on the spot, leaving the lock's socket behind. Each row
    // sends the signal some time after a point of the start.
    enum Point {
        CATCHING,      // the program has a handler for the signal (before that it ends it)
        LOCKED,        // it holds the lock: the data check runs
        WINDOW_MADE,   // its window exists, not shown yet: the display and the loop's set-up
        WINDOW_SHOWN,  // the title is shown: the first frames
    };
    struct Row {
        Point point;
        int delayMs;
        int signal;
    };
    // clang-format off
    const Row rows[] = {
        {CATCHING, 0, SIGTERM}, {CATCHING, 5, SIGTERM}, {CATCHING, 30, SIGTERM}, {CATCHING, 100, SIGTERM},
        {LOCKED, 0, SIGTERM}, {LOCKED, 20, SIGTERM}, {LOCKED, 100, SIGTERM}, {LOCKED, 250, SIGTERM}, {LOCKED, 500, SIGTERM}, {LOCKED, 1000, SIGTERM}, {LOCKED, 2000, SIGTERM},
        {WINDOW_MADE, 0, SIGTERM}, {WINDOW_MADE, 10, SIGTERM}, {WINDOW_MADE, 50, SIGTERM}, {WINDOW_MADE, 200, SIGTERM},
        {WINDOW_SHOWN, 0, SIGTERM}, {WINDOW_SHOWN, 100, SIGTERM},
        {CATCHING, 5, SIGHUP}, {LOCKED, 100, SIGHUP}, {WINDOW_MADE, 10, SIGHUP}, {WINDOW_SHOWN, 100, SIGHUP},
    };
    // clang-format on
    const char* names[] = {"handler in place", "lock taken", "window made", "window shown"};
    VirtualDisplay display;
    for (const Row& row : rows) {
        const std::string name = std::string(row.signal == SIGHUP ? "HUP, " : "TERM, ") +
                                 names[row.point] + " + " + std::to_string(row.delayMs) + " ms";
        const bool onDisplay = row.point == WINDOW_MADE || row.point == WINDOW_SHOWN;
        if (onDisplay && !display.IsOpen()) {
            std::printf("skipped %s: no Xvfb to show the window on\n", name.c_str());
            continue;
        }
        const pid_t child = onDisplay ? Start({"DISPLAY=" + display.Name()}) : Start();
        ASSERT_GT(child, 0) << name;
        const std::function<bool()> reached[] = {
            [&] { return Catches(child, row.signal); },
            [&] { return folder.Exists(kInstanceSocket); },
            [&] { return display.WindowOf(child, VirtualDisplay::MADE) != 0; },
            [&] { return display.WindowOf(child, VirtualDisplay::SHOWN) != 0; },
        };
        const bool there = WaitUntil(reached[row.point], kChildLimit);
        EXPECT_TRUE(there) << name << ": the start never got there";
        std::this_thread::sleep_for(std::chrono::milliseconds(row.delayMs));
        kill(child, row.signal);
        EXPECT_EQ(ChildExitCode(child, std::chrono::seconds(30)), 0) << name;
        ExpectNothingLeft(name);
    }
}

// What every start on the costly sounds prints, an end asked for or not: each MPEG wave is told
// not to be plain PCM as it opens.
const char kCostlySoundsNotice[] = "CWaveStream::Initialize WAVE_FORMAT_PCMじゃない";

TEST_F(ProgramTest, AnEndAskedForAtAnyMomentOfTheCostliestStartEndsItWithinHalfASecond) {
    // A fixed bug: the effects were decoded in one frame of the title, and the close button and
    // Alt+F4 were read only when all of them were (0.9-1.4 s on a quiet machine with the room
    // filled by layer I); a picture of 4096 x 4096 kept an end signal waiting for its decoding
    // (up to 0.7 s), and an end signal during the effects' decoding printed that a sound was not
    // read. Each row asks for the end some time after a point of the start, on the costliest
    // data: the title picture is decoded in the boot's set-up frame, right after the window is
    // made; the effects in the title's second frame, right after the title shows; the logo 14
    // frames later (on data whose sounds are the built ones, so that its frame comes then).
    VirtualDisplay display;
    if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to show the window on";
    enum Ask { CLOSE_BUTTON, ALT_F4, TERM, INT, HUP };
    enum Point { WINDOW_MADE, TITLE_SHOWN };
    struct Row {
        const char* moment;
        bool costlySounds;
        Point point;
        int delayMs;
        Ask ask;
    };
    // clang-format off
    const Row rows[] = {
        {"the title picture decoding",     true,  WINDOW_MADE, 150, TERM},
        {"the title picture decoding",     true,  WINDOW_MADE, 150, CLOSE_BUTTON},
        {"the effects starting to decode", true,  TITLE_SHOWN, 100, CLOSE_BUTTON},
        {"the effects starting to decode", true,  TITLE_SHOWN, 100, ALT_F4},
        {"the effects starting to decode", true,  TITLE_SHOWN, 100, TERM},
        {"the effects decoding",           true,  TITLE_SHOWN, 600, CLOSE_BUTTON},
        {"the effects decoding",           true,  TITLE_SHOWN, 600, INT},
        {"the effects decoding",           true,  TITLE_SHOWN, 900, HUP},
        {"the logo decoding",              false, TITLE_SHOWN, 550, CLOSE_BUTTON},
        {"the logo decoding",              false, TITLE_SHOWN, 550, ALT_F4},
        {"the logo decoding",              false, TITLE_SHOWN, 550, TERM},
    };
    // clang-format on
    const char* asks[] = {"close button", "Alt+F4", "TERM", "INT", "HUP"};
    const int signals[] = {0, 0, SIGTERM, SIGINT, SIGHUP};
    CopyProgramWithCostlyStart("costly", true);
    CopyProgramWithCostlyStart("pictures", false);
    for (const Row& row : rows) {
        const std::string name = std::string(asks[row.ask]) + " with " + row.moment;
        copiedProgram =
            (folder.Native() / (row.costlySounds ? "costly" : "pictures") / "scoredrill").string();
        // The leak checker of a sanitized build lists the suppressions it used at every exit.
        const pid_t child = StartCapturingErrors(
            {"DISPLAY=" + display.Name(), "LSAN_OPTIONS=print_suppressions=0"});
        ASSERT_GT(child, 0) << name;
        // The window shows nothing until the title: its picture lies from (120, 120) on.
        std::uint64_t window = 0;
        const auto there = [&] {
            window = display.WindowOf(child, VirtualDisplay::MADE);
            if (window == 0 || row.point == WINDOW_MADE) return window != 0;
            const std::vector<std::uint32_t> corner = display.ReadPixels(window, 200, 200);
            return std::any_of(corner.begin(), corner.end(),
                               [](std::uint32_t pixel) { return pixel != 0; });
        };
        EXPECT_TRUE(WaitUntil(there, kChildLimit, std::chrono::milliseconds(5)))
            << name << ": the start never got there";
        std::this_thread::sleep_for(std::chrono::milliseconds(row.delayMs));
        const auto asked = std::chrono::steady_clock::now();
        if (row.ask == CLOSE_BUTTON) {
            display.AskToClose(window);
        } else if (row.ask == ALT_F4) {
            display.SendKey("Alt_L", true);
            display.PressKey("F4");
            display.SendKey("Alt_L", false);
        } else {
            kill(child, signals[row.ask]);
        }
        const auto since = [&asked] {
            return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() -
                                                             asked)
                .count();
        };
        // The run's last act gives the lock up; the process's exit follows, after whatever a
        // sanitized build checks at its exit.
        WaitUntil([&] { return !folder.Exists(kInstanceSocket); }, kChildLimit,
                  std::chrono::milliseconds(2));
        const double endedMs = since();
        EXPECT_EQ(ChildExitCode(child), 0) << name;
        std::printf("%s: the run ended %.0f ms after it was asked, the process %.0f ms after\n",
                    name.c_str(), endedMs, since());
        EXPECT_LT(endedMs, kEndLimitMs) << name;
        std::istringstream lines(ErrorsSaid());
        for (std::string line; std::getline(lines, line);) {
            EXPECT_EQ(line, kCostlySoundsNotice) << name << ": said for the end";
        }
        ExpectNothingLeft(name);
    }
}

TEST_F(ProgramTest, TheEndOfItsDisplayEndsTheRunWithZeroAndTheNextStartRuns) {
    // A fixed bug: at the end of the X server (the desktop session over, or the server dead)
    // Xlib's answer, exit(1) on the loop's thread, ran the static destructors there while the
    // entry thread waited; the window's destruction asked the dead connection for events for
    // ever at a full core, a TERM was no longer taken, and the lock kept every later start
    // out. Each try runs on a server of its own, ended by TERM or KILL at the title or later;
    // each start after the first is also the start after a run whose display ended. No run
    // whose display ended opens the thanks page: the last start, ended by TERM, opens the only
    // one.
    UseFakeLinkOpener();
    struct Row {
        const char* name;
        int signal;
        int delayMs;
        bool inMenu;  // Enter at the title first: the menu
    };
    // clang-format off
    const Row rows[] = {
        {"TERM at the title",      SIGTERM, 0,   false},
        {"KILL at the title",      SIGKILL, 0,   false},
        {"TERM 300 ms later",      SIGTERM, 300, false},
        {"KILL in the menu",       SIGKILL, 500, true},
    };
    // clang-format on
    for (const Row& row : rows) {
        VirtualDisplay display;
        if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to show the window on";
        const pid_t child = StartToTheTitle(display);
        ASSERT_GT(child, 0) << row.name << ": the title never showed";
        if (row.inMenu) display.PressKey("Return");
        std::this_thread::sleep_for(std::chrono::milliseconds(row.delayMs));
        ASSERT_TRUE(display.EndServer(row.signal)) << row.name << ": the server did not end";
        EXPECT_EQ(ChildExitCode(child, kDisplayEndLimit), 0) << row.name;
        ExpectNothingLeft(row.name);
    }
    VirtualDisplay display;
    const pid_t next = StartToTheTitle(display);
    ASSERT_GT(next, 0) << "the start after the last try never showed its title";
    kill(next, SIGTERM);
    EXPECT_EQ(ChildExitCode(next), 0);
    ExpectNothingLeft("the start after the last try");
    // The opener runs on its own after the program's end.
    EXPECT_TRUE(WaitUntil([&] { return !OpenedLinks().empty(); }, std::chrono::seconds(10)))
        << "the normal end opened no thanks page";
    const std::vector<std::string> opened = OpenedLinks();
    EXPECT_EQ(opened.size(), 1u) << "a run whose display ended opened its thanks page";
    for (const std::string& link : opened) EXPECT_EQ(link.rfind(PRODUCT_SITE, 0), 0u) << link;
}

TEST_F(ProgramTest, ADamagedDataFileIsNamedInAReadableBoxAndTheStartEndsWithThree) {
    VirtualDisplay display;
    if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to show the box on";
    // A fixed bug: the box was the video library's own, drawn with the display's core fonts,
    // and read "%G!<%?%U%!%$%k param.qzd $,2u$l$F$$$^$9..." where no Japanese core font was.
    CopyProgram("program");
    const std::filesystem::path param = folder.Native() / "program" / "param.qzd";
    std::filesystem::resize_file(param, 1000);
    const std::string text = "データファイル param.qzd が壊れています（途中で切れています）。\n" +
                             param.string() +
                             "\nTobi-Rekゾルフェン 無料版フォルダが壊れています。\n"
                             "Tobi-Rekゾルフェン 無料版をインストールしなおして下さい。";
    // The virtual display's screen is 1024 x 768.
    const platform::MessageBoxPicture box(text, platform::MESSAGE_BOX_ERROR,
                                          platform::MessageBoxPicture::BUTTONS_OK, 1024, 768);
    ASSERT_TRUE(box.IsReady());
    // OK (Enter) ends the start with 3; so does a TERM while the box is up, which answers it.
    for (const bool term : {false, true}) {
        const char* name = term ? "a TERM" : "Enter";
        const pid_t child = Start({"DISPLAY=" + display.Name()});
        ASSERT_GT(child, 0) << name;
        std::uint64_t window = 0;
        EXPECT_TRUE(
            WaitUntil([&] { return (window = display.ShownWindowOf(child)) != 0; }, kChildLimit))
            << name << ": no box";
        EXPECT_EQ(window, display.WindowNamed("実行できません")) << name;
        EXPECT_EQ(
            WaitForBoxDrawing(display, window, box, box.DefaultButton(), std::chrono::seconds(10)),
            0)
            << name << ": the box is not the drawing of its text";
        if (term) {
            kill(child, SIGTERM);
        } else {
            display.PressKey("Return");
        }
        EXPECT_EQ(ChildExitCode(child), 3) << name;
        EXPECT_FALSE(folder.Exists(kInstanceSocket)) << name;
    }
}

TEST_F(ProgramTest, ASoundListBesideTheProgramWithLinesEndedByLfAloneIsNamedWithThree) {
    // A fixed bug: such a list was read as one line in 255-byte pieces, and the box named an
    // archive made of pieces of rows ("dio.qzd" for this one), or a short list started with its
    // first row alone.
    CopyProgram("program");
    std::string list;
    for (int number = 100; number < 130; ++number) {
        list.append("audio\\se\\click.wav,").append(std::to_string(number)).append("\n");
    }
    folder.Put("program/param/selist.txt", list);
    const pid_t child = StartCapturingErrors({"SDL_VIDEODRIVER=dummy"});
    ASSERT_GT(child, 0);
    EXPECT_EQ(ChildExitCode(child), 3);
    const std::string box =
        "[実行できません] データファイル param/selist.txt が壊れています"
        "（効果音の一覧の行が CR LF で終わっていません）。\n" +
        (folder.Native() / "program" / "param" / "selist.txt").string() + "\n";
    EXPECT_NE(ErrorsSaid().find(box), std::string::npos) << ErrorsSaid();
    EXPECT_FALSE(folder.Exists(kInstanceSocket));
}

TEST_F(ProgramTest, AFatalSignalEndsTheRunWithFiveAndItsReport) {
    // A fixed bug: the crash guard ended the run with 3, the code of damaged data.
    const pid_t child = Start();
    ASSERT_GT(child, 0);
    ASSERT_TRUE(WaitUntilRunning());
    std::this_thread::sleep_for(std::chrono::seconds(1));
    const auto sent = std::chrono::steady_clock::now();
    ASSERT_EQ(kill(child, SIGSEGV), 0);
    // A fixed bug: on two loaded cores a run once neither ended nor wrote its report within
    // the minute the row waited. The crash guard's bound ends it whatever its report does; the
    // rest is room for a loaded machine.
    EXPECT_EQ(ChildExitCode(child, std::chrono::seconds(platform::kCrashBoundSeconds + 8)), 5);
    std::printf("ended %.3f s after the signal\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - sent).count());
    const std::vector<uint8_t> report = folder.Get("scoredrill/exception.txt");
    EXPECT_NE(std::string(report.begin(), report.end()).find("例外コード：0000000b"),
              std::string::npos);
}

}  // namespace
