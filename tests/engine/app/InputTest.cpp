/*
 * Drives the keyboard and mouse input objects through a scripted application: each test runs on
 * the application thread through RunScript, feeds native events with the Simulate calls, pumps
 * them with Frame and reads them with Update. Order matters throughout: an event is seen only
 * after a Frame has pumped it and an Update has copied it into the pressed and pushed tables, so
 * pushed flags describe the change between two Updates. The tests pin down edge rules: a push
 * lasts one update, keypad Enter doubles as Enter, focus loss clears every key, key messages stop
 * at the keyboard hook, early clicks are guarded and positions outside the client area drop the
 * buttons.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/app/AppManager.h"
#include "engine/app/KeyInput.h"
#include "engine/app/MouseInput.h"
#include "platform/video/KeyCodes.h"
#include "tests/engine/app/ScriptedApp.h"

namespace {

// Notes every message that gets past the hooks before it.
class Witness : public CWindowHook {
public:
    // Returning zero lets each message go on to later hooks and the default handling, so the
    // witness only counts; keyMessages stays zero only if a hook before it kept the key messages.
    intptr_t OnMessage(HWND, unsigned msg, uintptr_t, intptr_t) override {
        if (msg == WM_KEYDOWN || msg == WM_KEYUP) ++keyMessages;
        if (msg == WM_LBUTTONDOWN) ++clicks;
        return 0;
    }
    int keyMessages = 0;
    int clicks = 0;
};

// Space is held across four updates: IsPressed is true in all four but IsPushed only in the first,
// and releasing it clears both after one more frame; A shows other keys stay unset.
TEST(KeyInputTest, HeldKeyIsPushedOnlyInItsFirstFrame) {
    RunScript([](ScriptedApp& app) {
        CKeyInput keys(false);
        ASSERT_EQ(keys.GetStatus(), CKeyInput::KEY_INPUT_READY);
        app.Native()->SimulateKey(DIK_SPACE, true);
        const bool expectedPushed[] = {true, false, false, false};
        for (bool pushed : expectedPushed) {
            app.Frame();
            // Update returns 0 when it read the keyboard; other tests show -1 on losing focus and
            // 1 when nothing could be read.
            ASSERT_EQ(keys.Update(), 0);
            EXPECT_TRUE(keys.IsPressed(DIK_SPACE));
            EXPECT_EQ(keys.IsPushed(DIK_SPACE), pushed);
            EXPECT_FALSE(keys.IsPressed(DIK_A));
        }
        app.Native()->SimulateKey(DIK_SPACE, false);
        app.Frame();
        keys.Update();
        EXPECT_FALSE(keys.IsPressed(DIK_SPACE));
        EXPECT_FALSE(keys.IsPushed(DIK_SPACE));
    });
}

// Keypad Enter sets both its own entry and DIK_RETURN, but plain Enter sets only DIK_RETURN, so
// code waiting for Enter needs to test one key.
TEST(KeyInputTest, KeypadEnterCountsAsEnter) {
    RunScript([](ScriptedApp& app) {
        CKeyInput keys(false);
        app.Native()->SimulateKey(DIK_NUMPADENTER, true);
        app.Frame();
        ASSERT_EQ(keys.Update(), 0);
        EXPECT_TRUE(keys.IsPressed(DIK_RETURN));
        EXPECT_TRUE(keys.IsPushed(DIK_RETURN));
        EXPECT_TRUE(keys.IsPressed(DIK_NUMPADENTER));
        // Enter itself does not light the keypad key.
        app.Native()->SimulateKey(DIK_NUMPADENTER, false);
        app.Native()->SimulateKey(DIK_RETURN, true);
        app.Frame();
        keys.Update();
        EXPECT_TRUE(keys.IsPressed(DIK_RETURN));
        EXPECT_FALSE(keys.IsPressed(DIK_NUMPADENTER));
    });
}

// The pushed table collapses repeated taps into one push, while GetPresses keeps every press since
// the last Update in arrival order, with the keypad key under its own code.
TEST(KeyInputTest, EachFrameListsTheKeysPressedSinceTheLastInOrder) {
    RunScript([](ScriptedApp& app) {
        CKeyInput keys(false);
        // Copies the list each time it is called, because it is read again after later Updates.
        const auto presses = [&keys] {
            return std::vector<uint8_t>(keys.GetPresses().begin(), keys.GetPresses().end());
        };
        // A digit tapped twice, another and keypad Enter, all between two frames: the table
        // shows the digit pushed once, the list every press.
        for (const unsigned key : {DIK_0, DIK_0, DIK_1, DIK_NUMPADENTER}) {
            app.Native()->SimulateKey(key, true);
            app.Native()->SimulateKey(key, false);
        }
        app.Frame();
        ASSERT_EQ(keys.Update(), 0);
        EXPECT_TRUE(keys.IsPushed(DIK_0));
        EXPECT_EQ(presses(), (std::vector<uint8_t>{DIK_0, DIK_0, DIK_1, DIK_NUMPADENTER}));
        app.Frame();
        ASSERT_EQ(keys.Update(), 0);
        // The list covers one Update only, so an Update with no new presses leaves it empty.
        EXPECT_TRUE(presses().empty());
        // A frame that reads nothing lists nothing.
        app.Native()->SimulateKey(DIK_2, true);
        // Losing focus makes the next Update return -1 and drop the pending press of 2 instead of
        // listing it.
        app.Native()->SimulateFocus(false);
        app.Frame();
        EXPECT_EQ(keys.Update(), -1);
        EXPECT_TRUE(presses().empty());
    });
}

// A key held when focus goes must not stay stuck: the Update that sees the loss returns -1 and
// clears A, later Updates return 1 while focus is away, and all 256 entries stay clear meanwhile.
TEST(KeyInputTest, FocusLossReadsEveryKeyUp) {
    RunScript([](ScriptedApp& app) {
        CKeyInput keys(false);
        app.Native()->SimulateKey(DIK_A, true);
        app.Frame();
        ASSERT_EQ(keys.Update(), 0);
        ASSERT_TRUE(keys.IsPressed(DIK_A));
        app.Native()->SimulateFocus(false);
        app.Frame();
        EXPECT_EQ(keys.Update(), -1);
        EXPECT_FALSE(keys.IsPressed(DIK_A));
        EXPECT_EQ(keys.Update(), 1);  // still no focus to acquire
        for (int key = 0; key < 256; ++key) ASSERT_FALSE(keys.IsPressed(key)) << key;
        // With focus back, the next Update reads again and returns 0, and S pressed after that is
        // a fresh push.
        app.Native()->SimulateFocus(true);
        app.Native()->SimulateKey(DIK_S, true);
        app.Frame();
        EXPECT_EQ(keys.Update(), 0);
        EXPECT_TRUE(keys.IsPushed(DIK_S));
    });
}

// A hook added after the keyboard hook sees the click but none of the key messages, and the input
// written through SetInputActivityTime leaves a positive time in the local.
TEST(KeyInputTest, KeyMessagesStopAtTheKeyboardHookAndStampActivity) {
    RunScript([](ScriptedApp& app) {
        int32_t activity = 0;
        SetInputActivityTime(&activity);
        CKeyInput keys(false);
        Witness witness;
        CAppManager::Instance()->AddHook(&witness);
        app.Native()->SimulateKey(DIK_TAB, true);
        app.Native()->SimulateMouseButton(true, true, 5, 5);
        app.Frame();
        EXPECT_EQ(witness.keyMessages, 0);
        EXPECT_EQ(witness.clicks, 1);
        EXPECT_GT(activity, 0);
        // Both the hook and the activity pointer are undone before the script ends, since they
        // refer to locals of this lambda.
        CAppManager::Instance()->RemoveHook(&witness);
        SetInputActivityTime(nullptr);
    });
}

// Without RunScript there is no window: the status is NO_WINDOW, Update returns 1 and no key reads
// as pressed.
TEST(KeyInputTest, WithoutAWindowNothingIsRead) {
    CKeyInput keys(false);
    EXPECT_EQ(keys.GetStatus(), CKeyInput::KEY_INPUT_NO_WINDOW);
    EXPECT_EQ(keys.Update(), 1);
    EXPECT_FALSE(keys.IsPressed(DIK_RETURN));
}

// Clicks in the first two Updates of a new CMouseInput are guarded: the button shows as held but
// not pushed. After the guard runs out, pushes count and GetInfo gives the position and a buttons
// value of 1 while only the right button is down.
TEST(MouseInputTest, ClicksInTheFirstTwoFramesAreNotPushes) {
    RunScript([](ScriptedApp& app) {
        CMouseInput mouse;
        app.Native()->SimulateMouseButton(true, true, 10, 20);
        app.Frame();
        ASSERT_EQ(mouse.Update(), 0);
        EXPECT_TRUE(mouse.IsLeft());
        EXPECT_FALSE(mouse.IsLeftPushed());
        EXPECT_TRUE(mouse.IsGuarded());
        app.Native()->SimulateMouseButton(true, false, 10, 20);
        app.Frame();
        mouse.Update();
        // The guard has run out by the second update.
        EXPECT_FALSE(mouse.IsGuarded());
        EXPECT_TRUE(mouse.IsLeftReleased());
        // From the third frame on clicks count.
        app.Native()->SimulateMouseButton(false, true, 30, 40);
        app.Frame();
        mouse.Update();
        EXPECT_TRUE(mouse.IsRightPushed());
        int x = 0, y = 0, buttons = 0;
        mouse.GetInfo(x, y, buttons);
        EXPECT_EQ(x, 30);
        EXPECT_EQ(y, 40);
        EXPECT_EQ(buttons, 1);
        app.Native()->SimulateMouseButton(false, false, 30, 40);
        app.Frame();
        mouse.Update();
        EXPECT_TRUE(mouse.IsRightReleased());
        bool left = true, right = false;
        // In this state GetReleased returns false while setting right to true, matching the right
        // release just read.
        EXPECT_FALSE(mouse.GetReleased(left, right));
        EXPECT_TRUE(right);
    });
}

// Two empty Updates first use up the guard. A press and release pumped in one frame must still
// show: the next Update reports the push, the one after reports the release with the button up,
// and a third has no push left.
TEST(MouseInputTest, AClickShorterThanAFrameIsPushedOnce) {
    RunScript([](ScriptedApp& app) {
        CMouseInput mouse;
        mouse.Update();
        mouse.Update();
        // Down and up between two updates, as a touchpad tap is.
        app.Native()->SimulateMouseButton(true, true, 50, 50);
        app.Native()->SimulateMouseButton(true, false, 50, 50);
        app.Frame();
        mouse.Update();
        EXPECT_TRUE(mouse.IsLeftPushed());
        mouse.Update();
        EXPECT_FALSE(mouse.IsLeft());
        EXPECT_TRUE(mouse.IsLeftReleased());
        mouse.Update();
        EXPECT_FALSE(mouse.IsLeftPushed());
    });
}

// Position 400 lies beyond the 320-pixel client width ScriptedApp sets, so the held button is
// dropped; after SetAllowOutside(true) the same kind of move keeps the button held and reports x
// as 401.
TEST(MouseInputTest, CursorOutsideTheWindowReleasesTheButtons) {
    RunScript([](ScriptedApp& app) {
        CMouseInput mouse;
        mouse.Update();
        mouse.Update();
        app.Native()->SimulateMouseButton(true, true, 50, 50);
        app.Frame();
        mouse.Update();
        ASSERT_TRUE(mouse.IsLeftPushed());
        app.Native()->SimulateMouseMove(400, 50);  // the client area is 320 wide
        app.Frame();
        // The move message still carries the held button; the position test drops it.
        mouse.Update();
        EXPECT_FALSE(mouse.IsLeft());
        mouse.SetAllowOutside(true);
        app.Native()->SimulateMouseMove(401, 50);
        app.Frame();
        // The button is still held, and outside positions now count.
        mouse.Update();
        EXPECT_TRUE(mouse.IsLeft());
        int x = 0, y = 0;
        mouse.GetPos(x, y);
        EXPECT_EQ(x, 401);
    });
}

}  // namespace
