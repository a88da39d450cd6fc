#include <SDL.h>
#include <SDL_syswm.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/EndSignals.h"
#include "platform/video/KeyCodes.h"
#include "platform/video/Keyboard.h"
#include "platform/video/KeyboardTranslation.h"
#include "platform/video/SystemWindow.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/video/VirtualDisplay.h"

namespace {

// A window's parameters: its title and size, the rest as they come.
platform::SystemWindow::CreateParams WindowParams(const char* title, int width, int height) {
    platform::SystemWindow::CreateParams params;
    params.title = title;
    params.width = width;
    params.height = height;
    return params;
}

// Records what it is given; answers 0 so the built-in behaviour runs.
class Recorder : public platform::SystemWindow::Procedure {
public:
    intptr_t OnWindowMessage(platform::SystemWindow& window,
                             const platform::WindowMessage& message) override {
        seen.push_back(message);
        return window.DefaultProcedure(message);
    }
    std::vector<platform::WindowMessage> seen;
};

class SystemWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        ASSERT_EQ(m_window.Create(WindowParams("test", 320, 200)), 0) << m_window.LastError();
        m_window.SetProcedure(&m_recorder);
        Drain();
        m_recorder.seen.clear();
    }

    // Dispatches everything queued; returns the ids in order.
    std::vector<unsigned> Drain() {
        std::vector<unsigned> ids;
        platform::WindowMessage message;
        while (m_window.PeekMessage(message)) {
            ids.push_back(message.id);
            m_window.DispatchMessage(message);
        }
        return ids;
    }

    void PushScancode(SDL_Scancode scancode, bool down, SDL_Keycode keycode = SDLK_UNKNOWN,
                      bool repeat = false) {
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        event.key.repeat = repeat ? 1 : 0;
        event.key.keysym.scancode = scancode;
        event.key.keysym.sym = keycode;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    // A key by its key code, as the video library reports it.
    void PushKeyCode(unsigned dik, bool down, bool repeat = false) {
        const platform::KeyEventCodes codes = platform::KeyEventForKeyCode(dik);
        PushScancode(static_cast<SDL_Scancode>(codes.scancode), down,
                     static_cast<SDL_Keycode>(codes.keycode), repeat);
    }

    // The presses a read of the keyboard lists once everything queued is dispatched.
    std::vector<uint8_t> ReadPresses(platform::KeyboardDevice& keyboard) {
        Drain();
        uint8_t table[256];
        platform::KeyPresses presses;
        EXPECT_EQ(keyboard.GetState(table, &presses), platform::KeyboardDevice::KEYBOARD_OK);
        return std::vector<uint8_t>(presses.codes, presses.codes + presses.count);
    }

    // One of the display's own events, as the video library hands it on ahead of its own
    // reading of it; for the window of the test.
    void PushDisplayEvent(XEvent display) {
        // The window has no X window on the in-memory display: 0, as the library's would be.
        display.xany.window = 0;
        SDL_SysWMmsg message;
        SDL_VERSION(&message.version);
        message.subsystem = SDL_SYSWM_X11;
        message.msg.x11.event = display;
        SDL_Event event;
        std::memset(&event, 0, sizeof event);
        event.type = SDL_SYSWMEVENT;
        event.syswm.msg = &message;
        ASSERT_EQ(SDL_PushEvent(&event), 1);
    }

    platform::SystemWindow m_window;
    Recorder m_recorder;
};

struct ScancodeRow {
    SDL_Scancode scancode;
    unsigned dik;  // the DirectInput number of that key
};

TEST_F(SystemWindowTest, KeysAreIndexedByDirectInputNumbers) {
    const ScancodeRow rows[] = {
        {SDL_SCANCODE_ESCAPE, 0x01},    {SDL_SCANCODE_1, 0x02},        {SDL_SCANCODE_0, 0x0B},
        {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},      {SDL_SCANCODE_RETURN, 0x1C},
        {SDL_SCANCODE_LCTRL, 0x1D},     {SDL_SCANCODE_A, 0x1E},        {SDL_SCANCODE_S, 0x1F},
        {SDL_SCANCODE_LSHIFT, 0x2A},    {SDL_SCANCODE_RSHIFT, 0x36},   {SDL_SCANCODE_LALT, 0x38},
        {SDL_SCANCODE_SPACE, 0x39},     {SDL_SCANCODE_F4, 0x3E},       {SDL_SCANCODE_KP_7, 71},
        {SDL_SCANCODE_KP_0, 82},        {SDL_SCANCODE_KP_ENTER, 0x9C}, {SDL_SCANCODE_RCTRL, 0x9D},
        {SDL_SCANCODE_RALT, 0xB8},      {SDL_SCANCODE_UP, 0xC8},       {SDL_SCANCODE_LEFT, 0xCB},
        {SDL_SCANCODE_RIGHT, 0xCD},     {SDL_SCANCODE_DOWN, 0xD0},     {SDL_SCANCODE_DELETE, 0xD3},
    };
    for (const ScancodeRow& row : rows) {
        SCOPED_TRACE(row.dik);
        PushScancode(row.scancode, true);
        Drain();
        ASSERT_FALSE(m_recorder.seen.empty());
        EXPECT_EQ(m_recorder.seen.back().wparam, row.dik);
        EXPECT_EQ(m_window.KeyTable()[row.dik], 0x80);
        PushScancode(row.scancode, false);
        Drain();
        EXPECT_EQ(m_window.KeyTable()[row.dik], 0);
        for (int i = 0; i < 256; ++i) ASSERT_EQ(m_window.KeyTable()[i], 0) << i;
    }
    EXPECT_EQ(platform::KeyCodeFromScancode(SDL_SCANCODE_UNKNOWN), 0u);
    EXPECT_EQ(platform::KeyCodeFromScancode(SDL_NUM_SCANCODES), 0u);
}

// The keys right of the number row and of P, as each layout sends them: where the key sits
// and what it types. DirectInput names the Japanese keyboard's ^, @, : and its [ and ] by what
// they type.
struct LayoutRow {
    const char* layout;
    SDL_Scancode scancode;
    SDL_Keycode keycode;
    unsigned dik;
};

TEST_F(SystemWindowTest, PunctuationKeysCountByWhatTheyTypeOnTheLayout) {
    // clang-format off
    const LayoutRow rows[] = {
        {"jp", SDL_SCANCODE_MINUS,          '-',  DIK_MINUS},
        {"jp", SDL_SCANCODE_EQUALS,         '^',  0x90},  // once DIK_EQUALS: hand place 11 had no key
        {"jp", SDL_SCANCODE_INTERNATIONAL3, '\\', DIK_YEN},
        {"jp", SDL_SCANCODE_LEFTBRACKET,    '@',  0x91},  // once DIK_LBRACKET: @ inserted after 11
        {"jp", SDL_SCANCODE_RIGHTBRACKET,   '[',  0x1A},  // once DIK_RBRACKET, which nothing reads
        {"jp", SDL_SCANCODE_SEMICOLON,      ';',  DIK_SEMICOLON},
        {"jp", SDL_SCANCODE_APOSTROPHE,     ':',  0x92},
        {"jp", SDL_SCANCODE_BACKSLASH,      ']',  0x1B},
        {"jp", SDL_SCANCODE_INTERNATIONAL1, '\\', DIK_ABNT_C1},
        {"jp", SDL_SCANCODE_P,              'p',  DIK_P},
        {"jp", SDL_SCANCODE_0,              '0',  DIK_0},
        {"us", SDL_SCANCODE_MINUS,          '-',  DIK_MINUS},
        {"us", SDL_SCANCODE_EQUALS,         '=',  0x0D},
        {"us", SDL_SCANCODE_LEFTBRACKET,    '[',  0x1A},
        {"us", SDL_SCANCODE_RIGHTBRACKET,   ']',  0x1B},
        {"us", SDL_SCANCODE_BACKSLASH,      '\\', DIK_BACKSLASH},
        {"us", SDL_SCANCODE_SEMICOLON,      ';',  DIK_SEMICOLON},
        {"us", SDL_SCANCODE_APOSTROPHE,     '\'', DIK_APOSTROPHE},
        {"us", SDL_SCANCODE_P,              'p',  DIK_P},
        // A letter key counts where it sits whatever it types (an AZERTY A).
        {"fr", SDL_SCANCODE_Q,              'a',  DIK_Q},
        // A key whose layout types something else keeps its place.
        {"de", SDL_SCANCODE_LEFTBRACKET,    0xFC, DIK_LBRACKET},
    };
    // clang-format on
    for (const LayoutRow& row : rows) {
        SCOPED_TRACE(std::string(row.layout) + " " + SDL_GetScancodeName(row.scancode));
        EXPECT_EQ(platform::KeyCodeFromKeyEvent({row.scancode, row.keycode}), row.dik);
        PushScancode(row.scancode, true, row.keycode);
        Drain();
        ASSERT_FALSE(m_recorder.seen.empty());
        EXPECT_EQ(m_recorder.seen.back().wparam, row.dik);
        EXPECT_EQ(m_window.KeyTable()[row.dik], 0x80);
        PushScancode(row.scancode, false, row.keycode);
        Drain();
        for (int i = 0; i < 256; ++i) ASSERT_EQ(m_window.KeyTable()[i], 0) << i;
    }
}

TEST_F(SystemWindowTest, SimulatedKeysComeAsTheirLayoutSendsThem) {
    // The Japanese-only keys come as a Japanese keyboard sends them; every key the table names
    // reaches the key table under its own code.
    // clang-format off
    const struct { unsigned dik; SDL_Scancode scancode; SDL_Keycode keycode; } sent[] = {
        {0x90, SDL_SCANCODE_EQUALS,      '^'},
        {0x91, SDL_SCANCODE_LEFTBRACKET, '@'},
        {0x92, SDL_SCANCODE_APOSTROPHE,  ':'},
        {0x1A, SDL_SCANCODE_LEFTBRACKET, SDLK_UNKNOWN},
        {0x0D, SDL_SCANCODE_EQUALS,      SDLK_UNKNOWN},
    };
    // clang-format on
    for (const auto& row : sent) {
        SCOPED_TRACE(row.dik);
        const platform::KeyEventCodes codes = platform::KeyEventForKeyCode(row.dik);
        EXPECT_EQ(codes.scancode, row.scancode);
        EXPECT_EQ(codes.keycode, row.keycode);
    }
    for (unsigned dik = 1; dik < 256; ++dik) {
        const platform::KeyEventCodes codes = platform::KeyEventForKeyCode(dik);
        if (codes.scancode == SDL_SCANCODE_UNKNOWN) continue;
        SCOPED_TRACE(dik);
        m_window.SimulateKey(dik, true);
        Drain();
        EXPECT_EQ(m_window.KeyTable()[dik], 0x80);
        m_window.SimulateKey(dik, false);
        Drain();
        EXPECT_EQ(m_window.KeyTable()[dik], 0);
    }
    EXPECT_EQ(platform::KeyEventForKeyCode(0x100).scancode, SDL_SCANCODE_UNKNOWN);
}

TEST_F(SystemWindowTest, KeyMessagesTellRepeatsReleasesAndAlt) {
    m_window.SimulateKey(DIK_A, true);
    m_window.SimulateKey(DIK_A, true);
    m_window.SimulateKey(DIK_A, false);
    m_window.SimulateKey(DIK_LMENU, true);
    m_window.SimulateKey(DIK_F4, true);
    m_window.SimulateKey(DIK_LMENU, false);
    Drain();
    ASSERT_EQ(m_recorder.seen.size(), 6u);
    const intptr_t repeat = intptr_t{1} << 30;
    const intptr_t released = intptr_t{1} << 31;
    EXPECT_EQ(m_recorder.seen[0].id, WM_KEYDOWN);
    EXPECT_EQ(m_recorder.seen[0].lparam & repeat, 0);
    EXPECT_EQ(m_recorder.seen[1].lparam & repeat, repeat);
    EXPECT_EQ(m_recorder.seen[2].id, WM_KEYUP);
    EXPECT_EQ(m_recorder.seen[2].lparam & released, released);
    EXPECT_EQ(m_recorder.seen[3].id, WM_SYSKEYDOWN);
    EXPECT_EQ(m_recorder.seen[4].id, WM_SYSKEYDOWN);
    EXPECT_EQ(m_recorder.seen[4].wparam, DIK_F4);
    EXPECT_EQ(m_recorder.seen[5].id, WM_SYSKEYUP);
}

TEST_F(SystemWindowTest, FocusLossClearsKeysAndButtons) {
    m_window.SimulateKey(DIK_SPACE, true);
    m_window.SimulateMouseButton(true, true, 10, 10);
    Drain();
    ASSERT_EQ(m_window.KeyTable()[DIK_SPACE], 0x80);
    ASSERT_TRUE(m_window.IsLeftButtonDown());
    const uint32_t losses = m_window.FocusLossCount();
    m_recorder.seen.clear();
    m_window.SimulateFocus(false);
    Drain();
    EXPECT_EQ(m_window.KeyTable()[DIK_SPACE], 0);
    EXPECT_FALSE(m_window.IsLeftButtonDown());
    EXPECT_FALSE(m_window.HasFocus());
    EXPECT_EQ(m_window.FocusLossCount(), losses + 1);
    ASSERT_EQ(m_recorder.seen.size(), 1u);
    EXPECT_EQ(m_recorder.seen[0].id, WM_ACTIVATEAPP);
    EXPECT_EQ(m_recorder.seen[0].wparam, 0u);
    m_window.SimulateFocus(true);
    Drain();
    EXPECT_TRUE(m_window.HasFocus());
}

TEST_F(SystemWindowTest, MouseMessagesPackPositionAndButtons) {
    m_window.SimulateMouseMove(30, 40);
    m_window.SimulateMouseButton(true, true, 31, 41);
    m_window.SimulateMouseButton(false, true, 32, 42);
    m_window.SimulateMouseMove(-5, 7);
    m_window.SimulateMouseButton(true, false, -5, 7);
    m_window.SimulateMouseButton(false, false, -5, 7);
    const std::vector<unsigned> ids = Drain();
    const std::vector<unsigned> expected = {WM_SETCURSOR,   WM_MOUSEMOVE, WM_LBUTTONDOWN,
                                            WM_RBUTTONDOWN, WM_SETCURSOR, WM_MOUSEMOVE,
                                            WM_LBUTTONUP,   WM_RBUTTONUP};
    ASSERT_EQ(ids, expected);
    const auto& seen = m_recorder.seen;
    EXPECT_EQ(platform::PointX(seen[1].lparam), 30);
    EXPECT_EQ(platform::PointY(seen[1].lparam), 40);
    EXPECT_EQ(seen[1].wparam, 0u);
    EXPECT_EQ(seen[2].wparam, unsigned{MK_LBUTTON});
    EXPECT_EQ(seen[3].wparam, unsigned{MK_LBUTTON | MK_RBUTTON});
    EXPECT_EQ(platform::PointX(seen[3].lparam), 32);
    EXPECT_EQ(seen[5].wparam, unsigned{MK_LBUTTON | MK_RBUTTON});
    EXPECT_EQ(platform::PointX(seen[5].lparam), -5);
    EXPECT_EQ(platform::PointY(seen[5].lparam), 7);
    EXPECT_EQ(seen[6].wparam, unsigned{MK_RBUTTON});
    EXPECT_EQ(seen[7].wparam, 0u);
    int x = 0;
    int y = 0;
    m_window.GetMousePosition(x, y);
    EXPECT_EQ(x, -5);
    EXPECT_EQ(y, 7);
    EXPECT_FALSE(m_window.IsMouseInside());
    m_window.SimulateMouseMove(319, 199);
    Drain();
    EXPECT_TRUE(m_window.IsMouseInside());
    m_window.SimulateMouseMove(320, 100);
    Drain();
    EXPECT_FALSE(m_window.IsMouseInside());
}

TEST_F(SystemWindowTest, UnhandledCloseDestroysTheWindow) {
    m_window.SimulateCloseButton();
    EXPECT_EQ(Drain(), std::vector<unsigned>{WM_CLOSE});
    std::vector<unsigned> ids;
    for (const auto& message : m_recorder.seen) ids.push_back(message.id);
    EXPECT_EQ(ids, (std::vector<unsigned>{WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_FALSE(m_window.IsCreated());
}

TEST_F(SystemWindowTest, SystemEventsBecomeTheirMessages) {
    m_window.SimulateMinimize(true);
    Drain();
    EXPECT_TRUE(m_window.IsMinimized());
    m_window.SimulateMinimize(false);
    m_window.SimulateSessionEnd();
    Drain();
    EXPECT_FALSE(m_window.IsMinimized());
    ASSERT_EQ(m_recorder.seen.size(), 3u);
    EXPECT_EQ(m_recorder.seen[0].id, WM_SIZE);
    EXPECT_EQ(m_recorder.seen[0].wparam, unsigned{SIZE_MINIMIZED});
    EXPECT_EQ(m_recorder.seen[1].id, WM_SIZE);
    EXPECT_EQ(m_recorder.seen[1].wparam, unsigned{SIZE_RESTORED});
    EXPECT_EQ(m_recorder.seen[2].id, WM_QUERYENDSESSION);
}

TEST_F(SystemWindowTest, AnEndSignalReadsAsTheEndOfTheSessionOnceWheneverItCame) {
    // A fixed bug: the video library took TERM over and turned it into an event the program
    // dropped before its loop ran; the signals are the program's own now.
    EXPECT_TRUE(SDL_GetHintBoolean(SDL_HINT_NO_SIGNAL_HANDLERS, SDL_FALSE));
    struct sigaction before {};
    ASSERT_EQ(sigaction(SIGTERM, nullptr, &before), 0);
    platform::CatchEndSignals();
    ASSERT_EQ(raise(SIGTERM), 0);
    EXPECT_TRUE(platform::IsEndRequested());
    EXPECT_EQ(Drain(), std::vector<unsigned>{WM_QUERYENDSESSION});
    EXPECT_TRUE(Drain().empty()) << "once";
    // A window made later still hears of it.
    platform::SystemWindow later;
    ASSERT_EQ(later.Create(WindowParams("later", 32, 32)), 0) << later.LastError();
    platform::WindowMessage message;
    std::vector<unsigned> ids;
    while (later.PeekMessage(message)) ids.push_back(message.id);
    EXPECT_EQ(ids, std::vector<unsigned>{WM_QUERYENDSESSION});
    sigaction(SIGTERM, &before, nullptr);
    platform::ClearEndRequest();
}

// Long work on the window's thread looks between its pieces for an end waiting for the pump,
// without a pump of its own: what it takes in stays queued in its order, nothing lost. An end is
// a close (the close button, or one posted from another thread) or the end of the session (the
// session's own end, an end signal); other input is none.
TEST_F(SystemWindowTest, WorkOnTheWindowsThreadSeesAnEndWaitingAndLosesNothing) {
    using Window = platform::SystemWindow;
    struct Row {
        const char* what;
        void (*ask)(Window&);
        bool end;
        std::vector<unsigned> queued;  // with the key pressed before it; posted ones first
    };
    // clang-format off
    const Row rows[] = {
        {"the close button",       [](Window& w) { w.SimulateCloseButton(); },                 true,  {WM_KEYDOWN, WM_CLOSE}},
        {"a posted close",         [](Window& w) { w.Post(WM_CLOSE); },                         true,  {WM_CLOSE, WM_KEYDOWN}},
        {"the end of the session", [](Window& w) { w.SimulateSessionEnd(); },                   true,  {WM_KEYDOWN, WM_QUERYENDSESSION}},
        {"an end signal",          [](Window&) { platform::RequestEnd(); },                     true,  {WM_KEYDOWN, WM_QUERYENDSESSION}},
        {"a key",                  [](Window& w) { w.SimulateKey(DIK_A, true); },               false, {WM_KEYDOWN, WM_KEYDOWN}},
        {"a click",                [](Window& w) { w.SimulateMouseButton(true, true, 5, 5); }, false, {WM_KEYDOWN, WM_LBUTTONDOWN}},
    };
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Window window;
        ASSERT_EQ(window.Create(WindowParams("work", 32, 32)), 0) << window.LastError();
        platform::WindowMessage message;
        while (window.PeekMessage(message)) {
        }
        window.SimulateKey(DIK_B, true);
        window.CollectEvents();
        EXPECT_FALSE(window.IsEndWaiting());
        row.ask(window);
        window.CollectEvents();
        EXPECT_EQ(window.IsEndWaiting(), row.end);
        std::vector<unsigned> ids;
        while (window.PeekMessage(message)) ids.push_back(message.id);
        platform::ClearEndRequest();
        EXPECT_EQ(ids, row.queued);
        EXPECT_FALSE(window.IsEndWaiting()) << "handed out";
    }
}

// The key table as the next read will take it, looked at without taking it: a chord pressed
// and let go since the last read shows down until that read.
TEST_F(SystemWindowTest, TheKeysOfTheNextReadCanBeLookedAtWithoutTakingThem) {
    m_window.SimulateKey(DIK_LMENU, true);
    m_window.SimulateKey(DIK_F4, true);
    m_window.SimulateKey(DIK_F4, false);
    m_window.CollectEvents();
    uint8_t peeked[256];
    for (int look = 0; look < 2; ++look) {
        m_window.PeekKeyState(peeked);
        EXPECT_EQ(peeked[DIK_LMENU], 0x80);
        EXPECT_EQ(peeked[DIK_F4], 0x80);
        EXPECT_EQ(peeked[DIK_A], 0);
    }
    uint8_t taken[256];
    m_window.TakeKeyState(taken);
    EXPECT_EQ(std::vector<uint8_t>(taken, taken + 256), std::vector<uint8_t>(peeked, peeked + 256));
    m_window.PeekKeyState(peeked);
    EXPECT_EQ(peeked[DIK_LMENU], 0x80);
    EXPECT_EQ(peeked[DIK_F4], 0);
}

TEST_F(SystemWindowTest, PostedMessagesComeFirstInOrderAndQuitComesLast) {
    m_window.SimulateKey(DIK_A, true);
    m_window.PostQuit(3);
    m_window.Post(WM_APP + 1, 7, 8);
    m_window.Post(WM_APP + 2);
    platform::WindowMessage message;
    std::vector<unsigned> ids;
    int result;
    while ((result = m_window.GetMessage(message)) == 1) ids.push_back(message.id);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(message.wparam, 3u);
    EXPECT_EQ(ids, (std::vector<unsigned>{WM_APP + 1, WM_APP + 2, WM_KEYDOWN}));
    EXPECT_FALSE(m_window.PeekMessage(message));
}

TEST_F(SystemWindowTest, PostFromAnotherThreadWakesAWaitingPump) {
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        m_window.Post(WM_CLOSE);
    });
    platform::WindowMessage message;
    EXPECT_EQ(m_window.GetMessage(message), 1);
    EXPECT_EQ(message.id, WM_CLOSE);
    poster.join();
}

TEST_F(SystemWindowTest, ForegroundKeyboardIsLostWithTheFocus) {
    platform::KeyboardDevice foreground(&m_window, false);
    platform::KeyboardDevice background(&m_window, true);
    uint8_t table[256];
    EXPECT_EQ(foreground.GetState(table), platform::KeyboardDevice::KEYBOARD_NOT_ACQUIRED);
    ASSERT_EQ(foreground.Acquire(), platform::KeyboardDevice::KEYBOARD_OK);
    ASSERT_EQ(background.Acquire(), platform::KeyboardDevice::KEYBOARD_OK);
    m_window.SimulateKey(DIK_RETURN, true);
    Drain();
    ASSERT_EQ(foreground.GetState(table), platform::KeyboardDevice::KEYBOARD_OK);
    EXPECT_EQ(table[DIK_RETURN], 0x80);

    m_window.SimulateFocus(false);
    m_window.SimulateFocus(true);
    Drain();
    // The focus came back, but the device saw it go.
    EXPECT_EQ(foreground.GetState(table), platform::KeyboardDevice::KEYBOARD_INPUT_LOST);
    EXPECT_FALSE(foreground.IsAcquired());
    EXPECT_EQ(background.GetState(table), platform::KeyboardDevice::KEYBOARD_OK);
    EXPECT_EQ(foreground.Acquire(), platform::KeyboardDevice::KEYBOARD_OK);

    m_window.SimulateFocus(false);
    Drain();
    EXPECT_EQ(foreground.Acquire(), platform::KeyboardDevice::KEYBOARD_NOT_ACQUIRED);
    EXPECT_EQ(background.GetState(table), platform::KeyboardDevice::KEYBOARD_OK);
}

TEST_F(SystemWindowTest, AKeyTappedBetweenTwoReadsIsSeenDownOnce) {
    platform::KeyboardDevice keyboard(&m_window, true);
    ASSERT_EQ(keyboard.Acquire(), platform::KeyboardDevice::KEYBOARD_OK);
    uint8_t table[256];
    // Down and up within one frame, as a quick typist or a key macro does.
    m_window.SimulateKey(DIK_8, true);
    m_window.SimulateKey(DIK_8, false);
    Drain();
    ASSERT_EQ(keyboard.GetState(table), platform::KeyboardDevice::KEYBOARD_OK);
    EXPECT_EQ(table[DIK_8], 0x80);
    ASSERT_EQ(keyboard.GetState(table), platform::KeyboardDevice::KEYBOARD_OK);
    EXPECT_EQ(table[DIK_8], 0);
    // A held key stays down across reads; a tap lost with the focus is forgotten.
    m_window.SimulateKey(DIK_0, true);
    Drain();
    keyboard.GetState(table);
    keyboard.GetState(table);
    EXPECT_EQ(table[DIK_0], 0x80);
    m_window.SimulateKey(DIK_0, false);
    m_window.SimulateKey(DIK_1, true);
    m_window.SimulateKey(DIK_1, false);
    m_window.SimulateFocus(false);
    Drain();
    keyboard.GetState(table);
    EXPECT_EQ(table[DIK_0], 0);
    EXPECT_EQ(table[DIK_1], 0);
}

TEST_F(SystemWindowTest, EveryKeyPressIsListedOnceInOrderUntilTheNextRead) {
    // Each row: key events before a read (a code for the key going down, the code negated for
    // it going up, 0 for the system repeating the key last named while it is held) and the
    // presses the read lists. The table shows a key down once, however often it went down
    // between two reads; the presses count each time.
    // clang-format off
    struct Row { const char* what; std::vector<int> events; std::vector<uint8_t> presses; };
    const Row rows[] = {
        {"two taps",                  {DIK_1, -DIK_1, DIK_2, -DIK_2},             {DIK_1, DIK_2}},
        {"the same key tapped twice", {DIK_0, -DIK_0, DIK_0, -DIK_0},             {DIK_0, DIK_0}},
        {"in the order pressed",      {DIK_2, DIK_1, -DIK_2, -DIK_1, DIK_RETURN}, {DIK_2, DIK_1, DIK_RETURN}},
        {"a key held down again",     {DIK_5, DIK_5, DIK_5, -DIK_5},              {DIK_5}},
        {"the system's repeats",      {DIK_5, 0, 0, -DIK_5},                      {DIK_5}},
        {"a key up only",             {-DIK_7},                                   {}},
        {"nothing",                   {},                                         {}},
    };
    // clang-format on
    platform::KeyboardDevice keyboard(&m_window, true);
    ASSERT_EQ(keyboard.Acquire(), platform::KeyboardDevice::KEYBOARD_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int last = 0;
        for (const int event : row.events) {
            if (event == 0) {
                PushKeyCode(static_cast<unsigned>(last), true, true);
                continue;
            }
            last = event < 0 ? -event : event;
            m_window.SimulateKey(static_cast<unsigned>(last), event > 0);
        }
        EXPECT_EQ(ReadPresses(keyboard), row.presses);
        EXPECT_TRUE(ReadPresses(keyboard).empty()) << "listed again";
    }
}

TEST_F(SystemWindowTest, EveryPressTheDisplaySentIsListedWhateverCameBetween) {
    // The display's events of one burst within 2 ms ("+8" a key down, "-8" up, "*" an event of
    // another kind, as the change of a window property), handed on as the video library hands
    // them: each first as the display's own event, then the library's key event, where a
    // release followed anywhere later in the burst by a press of the same key is dropped and
    // that press marked a repeat of the key (still down for the library). The display sends no
    // release for a held key's repeats. Fixed bugs: a press was listed only when its own
    // release came right before it, so "198781" from a key macro listed 19871, and "22000" with
    // a property change between a 0's release and its next press listed 2200.
    // clang-format off
    struct Row { const char* what; const char* events; std::vector<uint8_t> presses; };
    const Row rows[] = {
        {"the same key again at once",      "+0-0+0-0",                 {DIK_0, DIK_0}},
        {"other keys between",              "+8-8+1-1+5-5+8-8",         {DIK_8, DIK_1, DIK_5, DIK_8}},
        {"198781",                          "+1-1+9-9+8-8+7-7+8-8+1-1", {DIK_1, DIK_9, DIK_8, DIK_7, DIK_8, DIK_1}},
        {"18158",                           "+1-1+8-8+1-1+5-5+8-8",     {DIK_1, DIK_8, DIK_1, DIK_5, DIK_8}},
        {"8030",                            "+8-8+0-0+3-3+0-0",         {DIK_8, DIK_0, DIK_3, DIK_0}},
        {"another event between",           "+2-2*+2-2+0-0*+0-0",       {DIK_2, DIK_2, DIK_0, DIK_0}},
        {"a held key's repeats",            "+5+5+5-5",                 {DIK_5}},
        {"held, let go, again past another", "+5+5-5+1-1+5-5",          {DIK_5, DIK_1, DIK_5}},
        {"down before the burst",           "-7+7-7",                   {DIK_7}},
        {"overlapping keys",                "+1+2-1+1-2-1",             {DIK_1, DIK_2, DIK_1}},
    };
    // clang-format on
    // The display numbers the keys of a PC keyboard by their position code plus 8.
    const auto displayCode = [](unsigned dik) { return dik + 8; };
    const auto dikOf = [](char digit) {
        return digit == '0' ? unsigned{DIK_0} : unsigned{DIK_1} + (digit - '1');
    };
    const Uint8 systemEvents = SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    platform::KeyboardDevice keyboard(&m_window, true);
    ASSERT_EQ(keyboard.Acquire(), platform::KeyboardDevice::KEYBOARD_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        struct Event {
            char kind;
            unsigned dik;
        };
        std::vector<Event> events;
        for (const char* at = row.events; *at != 0; ++at) {
            if (*at == '*') {
                events.push_back({'*', 0});
            } else {
                events.push_back({at[0], dikOf(at[1])});
                ++at;
            }
        }
        bool held[256] = {};
        for (size_t i = 0; i < events.size(); ++i) {
            const Event& event = events[i];
            XEvent display{};
            display.type = event.kind == '+'   ? KeyPress
                           : event.kind == '-' ? KeyRelease
                                               : PropertyNotify;
            display.xkey.keycode = displayCode(event.dik);
            PushDisplayEvent(display);
            if (event.kind == '*') continue;
            if (event.kind == '+') {
                PushKeyCode(event.dik, true, held[event.dik]);
                held[event.dik] = true;
                continue;
            }
            bool pressedAgain = false;
            for (size_t j = i + 1; j < events.size(); ++j) {
                pressedAgain |= events[j].kind == '+' && events[j].dik == event.dik;
            }
            if (pressedAgain) continue;
            PushKeyCode(event.dik, false);
            held[event.dik] = false;
        }
        EXPECT_EQ(ReadPresses(keyboard), row.presses);
        // Up at the end of every row, for the library and the window.
        for (unsigned dik = 0; dik < 256; ++dik) {
            if (held[dik]) PushKeyCode(dik, false);
        }
        ReadPresses(keyboard);
    }
    SDL_EventState(SDL_SYSWMEVENT, systemEvents);
}

TEST_F(SystemWindowTest, KeyPressesAreForgottenWithTheFocusAndBoundedBetweenReads) {
    platform::KeyboardDevice keyboard(&m_window, true);
    ASSERT_EQ(keyboard.Acquire(), platform::KeyboardDevice::KEYBOARD_OK);
    uint8_t table[256];
    platform::KeyPresses presses;
    m_window.SimulateKey(DIK_1, true);
    m_window.SimulateKey(DIK_1, false);
    m_window.SimulateFocus(false);
    Drain();
    ASSERT_EQ(keyboard.GetState(table, &presses), platform::KeyboardDevice::KEYBOARD_OK);
    EXPECT_EQ(presses.count, 0u);
    // A key held through the loss comes back as the system's repeats: still no press.
    m_window.SimulateKey(DIK_6, true);
    m_window.SimulateFocus(false);
    m_window.SimulateFocus(true);
    PushKeyCode(DIK_6, true, true);
    m_window.SimulateKey(DIK_6, false);
    Drain();
    ASSERT_EQ(keyboard.GetState(table, &presses), platform::KeyboardDevice::KEYBOARD_OK);
    EXPECT_EQ(presses.count, 0u);
    // More presses than the list holds between two reads: the first ones are kept, in order.
    const size_t taps = platform::KeyPresses::kLimit + 10;
    for (size_t i = 0; i < taps; ++i) {
        m_window.SimulateKey(i % 2 == 0 ? DIK_3 : DIK_4, true);
        m_window.SimulateKey(i % 2 == 0 ? DIK_3 : DIK_4, false);
    }
    Drain();
    ASSERT_EQ(keyboard.GetState(table, &presses), platform::KeyboardDevice::KEYBOARD_OK);
    ASSERT_EQ(presses.count, platform::KeyPresses::kLimit);
    for (size_t i = 0; i < presses.count; ++i) {
        ASSERT_EQ(presses.codes[i], i % 2 == 0 ? DIK_3 : DIK_4) << i;
    }
    // Not read, the device's presses are empty.
    platform::KeyboardDevice unread(&m_window, false);
    presses.count = 1;
    EXPECT_EQ(unread.GetState(table, &presses), platform::KeyboardDevice::KEYBOARD_NOT_ACQUIRED);
    EXPECT_EQ(presses.count, 0u);
}

// A window on a real display that reads the keyboard every 30 ms, as the program's frames do,
// until Escape comes or kKeyWaitLimit passes; it writes the presses it read before Escape to
// `out`. Its exit code: 0 done, 1 no window, 2 no keyboard, 3 no Escape in time.
constexpr auto kKeyWaitLimit = std::chrono::seconds(10);

int ReadPressesUntilEscape(int ready, int out) {
    platform::SystemWindow window;
    if (window.Create(WindowParams("keys", 320, 200)) != 0) return 1;
    platform::KeyboardDevice keyboard(&window, true);
    if (keyboard.Acquire() != platform::KeyboardDevice::KEYBOARD_OK) return 2;
    const char byte = 0;
    if (write(ready, &byte, 1) != 1) return 2;
    std::vector<uint8_t> read;
    const auto deadline = std::chrono::steady_clock::now() + kKeyWaitLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        platform::WindowMessage message;
        while (window.PeekMessage(message)) window.DispatchMessage(message);
        uint8_t table[256];
        platform::KeyPresses presses;
        keyboard.GetState(table, &presses);
        for (size_t i = 0; i < presses.count; ++i) {
            if (presses.codes[i] == DIK_ESCAPE) {
                return write(out, read.data(), read.size()) == static_cast<ssize_t>(read.size())
                           ? 0
                           : 3;
            }
            read.push_back(presses.codes[i]);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return 3;
}

TEST(SystemWindowOnXTest, EveryPressOfAKeyIsListedAsTheDisplaySentItAndARepeatIsNot) {
    // Keys as the display's test extension sends them: each tapped (held for holdMs), gapMs
    // after the last. A fixed bug: the video library reads a key let go and pressed again
    // within 2 ms as the display's own repeat of a held key, so "12000" typed 1 ms a key
    // (a key macro, xdotool) listed 1, 2 and one 0.
    // The library takes a press of the same key anywhere later in the burst, and so does
    // the display's own event of another kind between the two (a property of the window
    // changing, as the library changes one itself at every press): "198781" listed 19871,
    // and "22000" once 2200.
    // clang-format off
    struct Row { const char* what; std::vector<const char*> keys; int gapMs; int holdMs;
                 std::vector<uint8_t> presses; bool propertyBetween = false; };
    const Row rows[] = {
        {"a digit tapped again at once",   {"1", "0", "0", "0", "0"},         0, 0,    {DIK_1, DIK_0, DIK_0, DIK_0, DIK_0}},
        {"digits and Enter 1 ms apart",    {"1", "2", "0", "0", "0", "Return"}, 1, 0, {DIK_1, DIK_2, DIK_0, DIK_0, DIK_0, DIK_RETURN}},
        {"a digit held past its repeats",  {"5"},                             0, 1200, {DIK_5}},
        {"two digits held past repeats",   {"5", "5"},                        0, 1200, {DIK_5, DIK_5}},
        {"8158 at once",                   {"8", "1", "5", "8"},              0, 0,    {DIK_8, DIK_1, DIK_5, DIK_8}},
        {"198781 at once",                 {"1", "9", "8", "7", "8", "1"},    0, 0,    {DIK_1, DIK_9, DIK_8, DIK_7, DIK_8, DIK_1}},
        {"22000, a property changing between", {"2", "2", "0", "0", "0"},     0, 0,    {DIK_2, DIK_2, DIK_0, DIK_0, DIK_0}, true},
    };
    // clang-format on
    VirtualDisplay display;
    if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to type into";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        int ready[2];
        int out[2];
        ASSERT_EQ(pipe(ready), 0);
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = display.ForkOnto();
        if (child == 0) _exit(ReadPressesUntilEscape(ready[1], out[1]));
        close(ready[1]);
        close(out[1]);
        ASSERT_GT(child, 0);
        pollfd wait = {ready[0], POLLIN, 0};
        char byte = 0;
        const bool started = poll(&wait, 1, 10000) == 1 && read(ready[0], &byte, 1) == 1;
        EXPECT_TRUE(started) << "the window never read the keyboard";
        const std::uint64_t window = started ? display.WindowOf(child, VirtualDisplay::MADE) : 0;
        EXPECT_TRUE(!started || window != 0);
        if (started) {
            for (const char* key : row.keys) {
                display.SendKey(key, true);
                std::this_thread::sleep_for(std::chrono::milliseconds(row.holdMs));
                display.SendKey(key, false);
                if (row.propertyBetween) display.TouchProperty(window);
                std::this_thread::sleep_for(std::chrono::milliseconds(row.gapMs));
            }
            display.PressKey("Escape");
        }
        std::vector<uint8_t> presses;
        uint8_t buffer[512];
        pollfd result = {out[0], POLLIN, 0};
        for (ssize_t got = 0;
             poll(&result, 1, 15000) == 1 && (got = read(out[0], buffer, sizeof buffer)) > 0;) {
            presses.insert(presses.end(), buffer, buffer + got);
        }
        close(ready[0]);
        close(out[0]);
        EXPECT_EQ(ChildExitCode(child, std::chrono::seconds(20)), started ? 0 : 3);
        EXPECT_EQ(presses, row.presses);
    }
}

TEST_F(SystemWindowTest, AModifierHeldWhenAKeyWentDownReadsDownWithThatKey) {
    // Each row: a modifier and a key, what happens before a first read and between it and a
    // second ("M" the modifier down, "m" up, "K" the key down, "k" up), and whether the
    // second read shows the modifier down. The key went down since the first read in every
    // row, so the second read shows it down; a third read shows both up.
    // A fixed bug: Alt held at one read and let go with F4 tapped before the next read up, so
    // Alt+F4 pressed and released quickly read as F4 alone (the question's menu key).
    // clang-format off
    struct Row { const char* what; unsigned modifier; unsigned key; const char* before;
                 const char* between; bool modifierRead; };
    const Row rows[] = {
        {"held across both reads",               DIK_LMENU,    DIK_F4, "M", "K",    true},
        {"let go with the key tapped",           DIK_LMENU,    DIK_F4, "M", "Kkm",  true},
        {"let go while the key is down",         DIK_LMENU,    DIK_F4, "M", "Kmk",  true},
        {"all between the reads",                DIK_LMENU,    DIK_F4, "",  "MKkm", true},
        {"right Alt let go with the key tapped", DIK_RMENU,    DIK_F4, "M", "Kkm",  true},
        {"Control let go with the key tapped",   DIK_LCONTROL, DIK_C,  "M", "Kkm",  true},
        {"Shift let go with the key tapped",     DIK_RSHIFT,   DIK_A,  "M", "Kkm",  true},
        {"let go before the key went down",      DIK_LMENU,    DIK_F4, "M", "mKk",  false},
    };
    // clang-format on
    platform::KeyboardDevice keyboard(&m_window, true);
    ASSERT_EQ(keyboard.Acquire(), platform::KeyboardDevice::KEYBOARD_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto play = [&](const char* steps) {
            for (const char* step = steps; *step != 0; ++step) {
                const bool modifier = *step == 'M' || *step == 'm';
                m_window.SimulateKey(modifier ? row.modifier : row.key,
                                     *step == 'M' || *step == 'K');
            }
            Drain();
        };
        uint8_t table[256];
        play(row.before);
        ASSERT_EQ(keyboard.GetState(table), platform::KeyboardDevice::KEYBOARD_OK);
        play(row.between);
        ASSERT_EQ(keyboard.GetState(table), platform::KeyboardDevice::KEYBOARD_OK);
        EXPECT_EQ(table[row.key], 0x80);
        EXPECT_EQ(table[row.modifier], row.modifierRead ? 0x80 : 0);
        if (std::strchr(row.between, 'k') == nullptr) play("k");
        if (std::strchr(row.between, 'm') == nullptr) play("m");
        ASSERT_EQ(keyboard.GetState(table), platform::KeyboardDevice::KEYBOARD_OK);
        EXPECT_EQ(table[row.key], 0);
        EXPECT_EQ(table[row.modifier], 0);
    }
}

struct RegionRow {
    const char* what;
    platform::WindowRegion region;
    int x;
    int y;
    bool inside;
};

TEST(WindowRegionTest, ContainsFollowsTheShape) {
    using R = platform::WindowRegion;
    const R whole{};
    const R empty{R::RECTANGLE, 0, 0, 0, 0, 0, 0};
    const R rect{R::RECTANGLE, 10, 20, 110, 220, 0, 0};
    const R rounded{R::ROUNDED, 0, 0, 100, 50, 20, 20};
    const RegionRow rows[] = {
        {"whole window, any point", whole, -3, 5000, true},
        {"empty region shows nothing", empty, 0, 0, false},
        {"rectangle left-top is inside", rect, 10, 20, true},
        {"rectangle right edge is outside", rect, 110, 100, false},
        {"rectangle bottom edge is outside", rect, 50, 220, false},
        {"rectangle last pixel", rect, 109, 219, true},
        {"rounded corner pixel is cut", rounded, 0, 0, false},
        {"rounded corner 2,2 is cut", rounded, 2, 2, false},
        {"rounded corner 3,3 shows", rounded, 3, 3, true},
        {"rounded top edge beside the corner", rounded, 10, 0, true},
        {"rounded left edge beside the corner", rounded, 0, 10, true},
        {"rounded far corner cut", rounded, 99, 49, false},
        {"rounded centre", rounded, 50, 25, true},
    };
    for (const RegionRow& row : rows) {
        EXPECT_EQ(row.region.Contains(row.x, row.y), row.inside) << row.what;
    }
}

// The video library's start reads no compose table (the program takes no typed text), and
// leaves the user's own setting as it found it, set or not, for the programs started later.
TEST(VideoStartTest, TheComposeSettingIsAsTheUserHadIt) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);
    for (const char* own : {"/home/player/.XCompose", static_cast<const char*>(nullptr)}) {
        SCOPED_TRACE(own != nullptr ? own : "unset");
        if (own != nullptr) {
            setenv("XCOMPOSEFILE", own, 1);
        } else {
            unsetenv("XCOMPOSEFILE");
        }
        {
            platform::SystemWindow window;
            ASSERT_EQ(window.Create(WindowParams("compose", 64, 64)), 0) << window.LastError();
            const char* after = std::getenv("XCOMPOSEFILE");
            if (own != nullptr) {
                ASSERT_NE(after, nullptr);
                EXPECT_STREQ(after, own);
            } else {
                EXPECT_EQ(after, nullptr);
            }
        }
    }
    unsetenv("XCOMPOSEFILE");
}

}  // namespace
