// Message boxes and questions: headless they go to standard error, the test handlers answer in
// their place; on a real X display (a virtual one of the test's own) the box shows the drawing
// of MessageBoxPicture, answers the keys, clicks, closes, end signals and the display's end a
// person or the system gives it, and keeps the events of the window under it for that window's
// loop.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/EndSignals.h"
#include "platform/video/MessageBox.h"
#include "platform/video/MessageBoxPicture.h"
#include "platform/video/SystemWindow.h"
#include "platform/video/WindowMessage.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/WaitUntil.h"
#include "tests/platform/video/BoxOnScreen.h"
#include "tests/platform/video/VirtualDisplay.h"

namespace {

using platform::MessageBoxPicture;

TEST(MessageBoxTest, HeadlessBoxesGoToStandardErrorAndHandlersAnswerInTheirPlace) {
    ScopedEnvironment driver("SDL_VIDEODRIVER", "dummy");
    int closed = 0;
    platform::SetBoxClosedHandler([&closed] { ++closed; });

    testing::internal::CaptureStderr();
    EXPECT_EQ(platform::ShowMessageBox("成績保存", "保存できませんでした。",
                                       platform::MESSAGE_BOX_WARNING),
              1);
    EXPECT_FALSE(platform::AskYesNo("成績消去", "よろしいですか？"));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("[成績保存] 保存できませんでした。\n"), std::string::npos) << said;
    EXPECT_NE(said.find("[成績消去] よろしいですか？ (answered No)\n"), std::string::npos) << said;
    EXPECT_EQ(closed, 0);

    std::vector<std::string> asked;
    platform::SetMessageBoxHandler(
        [&](const std::string& caption, const std::string& text, platform::MessageBoxIcon icon) {
            asked.push_back(caption + "|" + text + "|" + std::to_string(icon));
            return 0;
        });
    platform::SetQuestionBoxHandler([&](const std::string& caption, const std::string& text) {
        asked.push_back(caption + "|" + text);
        return true;
    });
    EXPECT_EQ(platform::ShowMessageBox("続行不能", "メモリ", platform::MESSAGE_BOX_ERROR), 0);
    EXPECT_TRUE(platform::AskYesNo("成績消去", "よろしいですか？"));
    EXPECT_EQ(asked, (std::vector<std::string>{"続行不能|メモリ|1", "成績消去|よろしいですか？"}));
    EXPECT_EQ(closed, 2);
    platform::SetMessageBoxHandler(nullptr);
    platform::SetQuestionBoxHandler(nullptr);
    platform::SetBoxClosedHandler(nullptr);
}

// The screen of the virtual display, which the box lays itself out for.
constexpr int kScreenWidth = 1024;
constexpr int kScreenHeight = 768;
constexpr auto kShowLimit = std::chrono::seconds(30);
constexpr auto kDrawLimit = std::chrono::seconds(10);
// How long a child may take to end once its display is gone (it takes well under a second).
constexpr auto kDisplayEndLimit = std::chrono::seconds(10);

// Exit codes of the child that shows the box.
constexpr int kAnsweredYes = 10;
constexpr int kAnsweredNo = 11;
constexpr int kBoxShown = 20;     // ShowMessageBox returned 0
constexpr int kParentFlags = 40;  // + the flags below, for a box over a window
constexpr int kFlagYes = 1;
constexpr int kFlagCloseKept = 2;
constexpr int kFlagPressPassed = 4;
constexpr int kFlagEndSession = 8;

constexpr char kQuestionCaption[] = "成績消去";
constexpr char kQuestionText[] = "今までの全ての成績が消去されます。\nよろしいですか？";
constexpr char kParentTitle[] = "親ウィンドウ";

// What is done to a box that is up.
enum Act { KEYS, CLICK, WINDOW_MANAGER_CLOSE, DESTROYED, TERM };
struct Key {
    const char* symbol;
    bool shift;
};
struct ActRow {
    const char* name;
    Act act;
    std::vector<Key> keys;  // KEYS: the last one answers; the focus before it is `focusBefore`
    int focusBefore;
    int button;  // CLICK
    int exitCode;
};

// Runs `show` in a child process on the display, the end signals caught as the program catches
// them; its result is the child's exit code.
pid_t ShowOnDisplay(const VirtualDisplay& display, const std::function<int()>& show) {
    const pid_t child = display.ForkOnto();
    if (child == 0) {
        platform::ClearEndRequest();
        platform::CatchEndSignals();
        _exit(show());
    }
    return child;
}

// The shown window of that title, 0 when it did not show in time.
std::uint64_t WaitForWindowNamed(VirtualDisplay& display, const std::string& title) {
    std::uint64_t window = 0;
    WaitUntil([&] { return (window = display.WindowNamed(title)) != 0; }, kShowLimit,
              std::chrono::milliseconds(10));
    return window;
}

// In the child: the question alone.
int AskAlone() {
    return platform::AskYesNo(kQuestionCaption, kQuestionText) ? kAnsweredYes : kAnsweredNo;
}

class MessageBoxDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to show the box on";
    }

    pid_t ShowInChild(const std::function<int()>& show) { return ShowOnDisplay(display, show); }

    std::uint64_t WaitForWindow(const std::string& title) {
        return WaitForWindowNamed(display, title);
    }

    // Waits until the window shows the box's drawing with that focus; the number of pixels
    // that still differ when it gave up (-1: the window could not be read).
    int WaitForDrawing(std::uint64_t window, const MessageBoxPicture& box, int focus) {
        return WaitForBoxDrawing(display, window, box, focus, kDrawLimit);
    }

    // The middle of a button of the box on the screen.
    void ClickButton(std::uint64_t window, const MessageBoxPicture& box, int button) {
        VirtualDisplay::Geometry geometry;
        ASSERT_TRUE(display.GetGeometry(window, geometry));
        const MessageBoxPicture::Area& area = box.GetButtons()[button].area;
        display.Click(geometry.x + area.x + area.width / 2, geometry.y + area.y + area.height / 2);
    }

    // The box is found by its caption, checked pixel for pixel, then acted on.
    void RunActRow(const ActRow& row, const std::string& caption, const MessageBoxPicture& box,
                   const std::function<int()>& show) {
        const pid_t child = ShowInChild(show);
        ASSERT_GT(child, 0) << row.name;
        const std::uint64_t window = WaitForWindow(caption);
        if (window == 0) kill(child, SIGKILL);
        ASSERT_NE(window, 0u) << row.name << ": no box titled " << caption;
        EXPECT_EQ(WaitForDrawing(window, box, box.DefaultButton()), 0) << row.name;
        switch (row.act) {
            case KEYS:
                for (size_t i = 0; i < row.keys.size(); ++i) {
                    if (i + 1 == row.keys.size()) {
                        EXPECT_EQ(WaitForDrawing(window, box, row.focusBefore), 0)
                            << row.name << ": the focus does not show";
                    }
                    display.PressKey(row.keys[i].symbol, row.keys[i].shift);
                }
                break;
            case CLICK:
                ClickButton(window, box, row.button);
                break;
            case WINDOW_MANAGER_CLOSE:
                display.AskToClose(window);
                break;
            case DESTROYED:
                display.DestroyWindow(window);
                break;
            case TERM:
                kill(child, SIGTERM);
                break;
        }
        EXPECT_EQ(ChildExitCode(child, kShowLimit), row.exitCode) << row.name;
    }

    VirtualDisplay display;
};

TEST_F(MessageBoxDisplayTest, TheQuestionShowsItsDrawingAndAnswersKeysClicksClosesAndTerm) {
    // A fixed bug: the boxes were the video library's own, drawn with the display's core fonts,
    // and showed every Japanese character as Latin garbage.
    const MessageBoxPicture box(kQuestionText, platform::MESSAGE_BOX_WARNING,
                                MessageBoxPicture::BUTTONS_YES_NO, kScreenWidth, kScreenHeight);
    ASSERT_TRUE(box.IsReady());
    // clang-format off
    const ActRow rows[] = {
        {"Enter: the default はい",          KEYS, {{"Return", false}},                     0, 0, kAnsweredYes},
        {"Space: the focused button",        KEYS, {{"space", false}},                      0, 0, kAnsweredYes},
        {"Escape: いいえ",                   KEYS, {{"Escape", false}},                     0, 0, kAnsweredNo},
        {"Tab to いいえ, Enter",             KEYS, {{"Tab", false}, {"Return", false}},     1, 0, kAnsweredNo},
        {"Shift+Tab round to いいえ, Enter", KEYS, {{"Tab", true}, {"Return", false}},      1, 0, kAnsweredNo},
        {"Right, Left back, Enter",          KEYS, {{"Right", false}, {"Left", false}, {"Return", false}}, 0, 0, kAnsweredYes},
        {"a click on はい",                  CLICK, {}, 0, 0, kAnsweredYes},
        {"a click on いいえ",                CLICK, {}, 0, 1, kAnsweredNo},
        {"the window manager's close",       WINDOW_MANAGER_CLOSE, {}, 0, 0, kAnsweredNo},
        {"destroyed from outside",           DESTROYED, {}, 0, 0, kAnsweredNo},
        {"a TERM",                           TERM, {}, 0, 0, kAnsweredNo},
    };
    // clang-format on
    for (const ActRow& row : rows) {
        RunActRow(row, kQuestionCaption, box, AskAlone);
    }
}

TEST_F(MessageBoxDisplayTest, TheErrorBoxShowsItsDrawingAndClosesOnEveryAnswer) {
    // clang-format off
    const std::string text =
        "データファイル param.qzd が壊れています（途中で切れています）。\n"
        "/home/player/とても長いフォルダの名前/もう一つ長いフォルダの名前/さらに長いフォルダの名前/param.qzd\n"
        "Tobi-Rekゾルフェン 無料版フォルダが壊れています。";
    // clang-format on
    const MessageBoxPicture box(text, platform::MESSAGE_BOX_ERROR, MessageBoxPicture::BUTTONS_OK,
                                kScreenWidth, kScreenHeight);
    ASSERT_TRUE(box.IsReady());
    // clang-format off
    const ActRow rows[] = {
        {"Enter",    KEYS, {{"Return", false}}, 0, 0, kBoxShown},
        {"Escape",   KEYS, {{"Escape", false}}, 0, 0, kBoxShown},
        {"click OK", CLICK, {}, 0, 0, kBoxShown},
        {"a TERM",   TERM, {}, 0, 0, kBoxShown},
    };
    // clang-format on
    for (const ActRow& row : rows) {
        RunActRow(row, "実行できません", box, [&text] {
            return kBoxShown +
                   platform::ShowMessageBox("実行できません", text, platform::MESSAGE_BOX_ERROR);
        });
    }
}

// In the child: a window of the program's, then the question over it; afterwards the window's
// loop tells what reached it meanwhile.
int AskOverAWindow() {
    platform::SystemWindow window;
    platform::SystemWindow::CreateParams params;
    params.title = kParentTitle;
    if (window.Create(params) != 0) return 1;
    const bool yes = platform::AskYesNo(kQuestionCaption, kQuestionText);
    int flags = yes ? kFlagYes : 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        platform::WindowMessage message;
        if (!window.PeekMessage(message)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        if (message.id == WM_CLOSE) flags |= kFlagCloseKept;
        if (message.id == WM_LBUTTONDOWN) flags |= kFlagPressPassed;
        if (message.id == WM_QUERYENDSESSION) flags |= kFlagEndSession;
    }
    return kParentFlags + flags;
}

TEST_F(MessageBoxDisplayTest, OverTheProgramsWindowTheBoxIsCentredKeptAboveAndItsEventsKept) {
    const MessageBoxPicture box(kQuestionText, platform::MESSAGE_BOX_WARNING,
                                MessageBoxPicture::BUTTONS_YES_NO, kScreenWidth, kScreenHeight);
    struct Row {
        const char* name;
        bool term;
        int exitCode;
    };
    // clang-format off
    const Row rows[] = {
        // The window takes no press while the box is up, and its close waits for its loop.
        {"clicked and closed, then Enter", false, kParentFlags + kFlagYes + kFlagCloseKept},
        // A TERM answers いいえ and then ends the window's loop as one in play does.
        {"a TERM",                         true,  kParentFlags + kFlagEndSession},
    };
    // clang-format on
    for (const Row& row : rows) {
        const pid_t child = ShowInChild(AskOverAWindow);
        ASSERT_GT(child, 0) << row.name;
        const std::uint64_t boxWindow = WaitForWindow(kQuestionCaption);
        const std::uint64_t parent = display.WindowNamed(kParentTitle);
        if (boxWindow == 0) kill(child, SIGKILL);
        ASSERT_NE(boxWindow, 0u) << row.name;
        ASSERT_NE(parent, 0u) << row.name;
        EXPECT_EQ(WaitForDrawing(boxWindow, box, box.DefaultButton()), 0) << row.name;
        VirtualDisplay::Geometry over;
        VirtualDisplay::Geometry under;
        ASSERT_TRUE(display.GetGeometry(boxWindow, over));
        ASSERT_TRUE(display.GetGeometry(parent, under));
        EXPECT_NEAR(over.x + over.width / 2.0, under.x + under.width / 2.0, 1.0) << row.name;
        EXPECT_NEAR(over.y + over.height / 2.0, under.y + under.height / 2.0, 1.0) << row.name;
        EXPECT_EQ(display.TransientFor(boxWindow), parent) << row.name;
        EXPECT_TRUE(display.AsksToStayAbove(boxWindow)) << row.name;
        if (row.term) {
            kill(child, SIGTERM);
        } else {
            display.Click(under.x + 5, under.y + 5);
            display.AskToClose(parent);
            display.PressKey("Return");
        }
        EXPECT_EQ(ChildExitCode(child, kShowLimit), row.exitCode) << row.name;
    }
}

TEST(MessageBoxDisplayEndTest, TheEndOfTheDisplayAnswersTheBoxAndEndsTheLoopOfTheWindowUnderIt) {
    // A fixed bug: at the end of the X server Xlib ended the process with exit code 1 from the
    // box's wait, or the destruction of the windows asked the dead connection for events for
    // ever. Each row has a server of its own, ended by the signal while the box is up.
    const MessageBoxPicture box(kQuestionText, platform::MESSAGE_BOX_WARNING,
                                MessageBoxPicture::BUTTONS_YES_NO, kScreenWidth, kScreenHeight);
    struct Row {
        const char* name;
        int signal;
        bool overAWindow;
        int exitCode;
    };
    // clang-format off
    const Row rows[] = {
        {"the server TERMed under a question",            SIGTERM, false, kAnsweredNo},
        {"the server KILLed under a question",            SIGKILL, false, kAnsweredNo},
        // いいえ, then the window's loop reads the end of the session, as for a TERM.
        {"the server TERMed under a question on a window", SIGTERM, true, kParentFlags + kFlagEndSession},
        {"the server KILLed under a question on a window", SIGKILL, true, kParentFlags + kFlagEndSession},
    };
    // clang-format on
    for (const Row& row : rows) {
        VirtualDisplay display;
        if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to show the box on";
        const pid_t child = ShowOnDisplay(display, row.overAWindow ? AskOverAWindow : AskAlone);
        ASSERT_GT(child, 0) << row.name;
        const std::uint64_t window = WaitForWindowNamed(display, kQuestionCaption);
        if (window == 0) kill(child, SIGKILL);
        ASSERT_NE(window, 0u) << row.name << ": no box";
        EXPECT_EQ(WaitForBoxDrawing(display, window, box, box.DefaultButton(), kDrawLimit), 0)
            << row.name;
        ASSERT_TRUE(display.EndServer(row.signal)) << row.name << ": the server did not end";
        EXPECT_EQ(ChildExitCode(child, kDisplayEndLimit), row.exitCode) << row.name;
    }
}

int ShowWhileAnotherThreadHasTheVideo() {
    // Never destroyed: the child ends with the box's answer.
    auto* window = new platform::SystemWindow;
    std::thread owner([window] {
        platform::SystemWindow::CreateParams params;
        params.title = kParentTitle;
        window->Create(params);
    });
    owner.join();
    // The video library runs for the other thread: the box cannot read its events here.
    return kBoxShown +
           platform::ShowMessageBox("続行不能", "テキスト", platform::MESSAGE_BOX_ERROR);
}

TEST_F(MessageBoxDisplayTest, ABoxOnAThreadThatDoesNotRunTheVideoIsWrittenToStandardError) {
    const pid_t child = ShowInChild(ShowWhileAnotherThreadHasTheVideo);
    ASSERT_GT(child, 0);
    EXPECT_EQ(ChildExitCode(child, kShowLimit), kBoxShown + 1);
}

}  // namespace
