// Buttons and button groups in the running program: a test screen of text buttons is opened
// as scene 7, then each row of a script gives the input of one frame and what the group shows
// after it.
#include <gtest/gtest.h>

#include <vector>

#include "AppHarness.h"
#include "app/Button.h"
#include "app/ButtonGroup.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/ScreenRegistry.h"
#include "app/SjisText.h"
#include "platform/video/KeyCodes.h"

namespace {

constexpr int kLeft = 400;
constexpr int kTop = 200;
constexpr int kPitch = 60;

// What the test screen builds.
struct Layout {
    int slots = 4;
    std::vector<int> empty;
    bool vertical = true;
    bool both = false;
    bool choice = false;
    int hotkey = kNoKey;
};

Layout g_layout;
CButtonGroup* g_group = nullptr;

class ButtonScreen : public CTaskObject {
public:
    ButtonScreen() {
        CButtonGroup* group =
            g_layout.choice ? new CChoiceWidget(g_layout.slots)
                            : new CButtonGroup(g_layout.slots, g_layout.vertical, g_layout.both);
        for (int slot = 0; slot < g_layout.slots; ++slot) {
            bool empty = false;
            for (int e : g_layout.empty) empty |= e == slot;
            if (empty) continue;
            CButton* button =
                AttachTo(this, new CButton({kLeft, kTop + kPitch * slot}, SjisText("ボタン"),
                                           g_layout.hotkey, kNoKey, &m_unused, nullptr, nullptr, 20,
                                           1, 0, 0));
            group->AddButton(button, slot);
        }
        // The group reads what its buttons set, so it runs after them.
        g_group = AttachTo(this, group);
    }
    ~ButtonScreen() override { g_group = nullptr; }

private:
    uint8_t m_unused = 0;
};

enum Action { NOTHING, KEY, SHIFT_TAB, SPACE_ENTER, MOVE, PRESS, RELEASE };
struct Row {
    Action action;
    int key;  // KEY
    int x;    // MOVE, PRESS
    int y;
    int focus;                // after the frame
    int pressed;              // after the frame (then reset to -1)
    std::vector<int> sounds;  // played in the frame
};

// Centre of a slot's button.
int SlotY(int slot) {
    return kTop + kPitch * slot + 22;
}

class ButtonTest : public ::testing::Test {
protected:
    void TearDown() override {
        RegisterScreen(SCREEN_OPTIONS, nullptr);
        g_layout = Layout();
    }

    void Open(const Layout& layout) {
        g_layout = layout;
        RegisterScreen(SCREEN_OPTIONS, [](int) -> CTaskObject* { return new ButtonScreen; });
        app.Start();
        ASSERT_TRUE(app.RunFrames(5));
        app.MoveMouse(10, 700);
        RequestScene(&app.App(), OPTIONS);
        ASSERT_TRUE(app.RunFrames(2));
        ASSERT_NE(g_group, nullptr);
        app.ClearSounds();
    }

    void Play(const std::vector<Row>& script) {
        int line = 0;
        for (const Row& row : script) {
            ++line;
            switch (row.action) {
                case KEY:
                    app.Tap(row.key);
                    break;
                case SHIFT_TAB:
                    app.KeyDown(DIK_LSHIFT);
                    app.Tap(DIK_TAB);
                    app.KeyUp(DIK_LSHIFT);
                    break;
                case SPACE_ENTER:
                    app.KeyDown(DIK_SPACE);
                    app.Tap(DIK_RETURN);
                    app.KeyUp(DIK_SPACE);
                    break;
                case MOVE:
                    app.MoveMouse(row.x, row.y);
                    app.RunFrames(1);
                    break;
                case PRESS:
                    app.MoveMouse(row.x, row.y);
                    app.MouseButton(true);
                    app.RunFrames(1);
                    break;
                case RELEASE:
                    app.MouseButton(false);
                    app.RunFrames(1);
                    break;
                case NOTHING:
                    app.RunFrames(1);
                    break;
            }
            ASSERT_NE(g_group, nullptr);
            EXPECT_EQ(g_group->focus, row.focus) << "row " << line;
            EXPECT_EQ(g_group->pressed, row.pressed) << "row " << line;
            EXPECT_EQ(app.Sounds(), row.sounds) << "row " << line;
            g_group->pressed = -1;
            app.ClearSounds();
        }
    }

    AppHarness app;
};

constexpr int HOVER = kSeButtonHover;
constexpr int kPressed = kSeButtonPress;

TEST_F(ButtonTest, VerticalGroupKeysWrapAndEnterPressesTheFocus) {
    Layout layout;
    Open(layout);
    // clang-format off
    Play({
        {NOTHING, 0, 0, 0, 0, -1, {}},
        {KEY, DIK_DOWN, 0, 0, 1, -1, {HOVER}},
        {KEY, DIK_DOWN, 0, 0, 2, -1, {HOVER}},
        {KEY, DIK_DOWN, 0, 0, 3, -1, {HOVER}},
        {KEY, DIK_DOWN, 0, 0, 0, -1, {HOVER}},         // wraps to the first
        {KEY, DIK_UP, 0, 0, 3, -1, {HOVER}},           // and back to the last
        {KEY, DIK_TAB, 0, 0, 0, -1, {HOVER}},
        {SHIFT_TAB, 0, 0, 0, 3, -1, {HOVER}},
        {KEY, DIK_LEFT, 0, 0, 3, -1, {}},              // vertical only: no sideways keys
        {KEY, DIK_RIGHT, 0, 0, 3, -1, {}},
        {KEY, DIK_RETURN, 0, 0, 3, 3, {}},
        {KEY, DIK_NUMPADENTER, 0, 0, 3, 3, {}},
        {SPACE_ENTER, 0, 0, 0, 3, -1, {}},             // Enter with Space held presses nothing
    });
    // clang-format on
}

TEST_F(ButtonTest, MouseTakesTheFocusAndAKeyboardMoveLocksItOutUntilItMoves) {
    Layout layout;
    Open(layout);
    // clang-format off
    Play({
        {MOVE, 0, kLeft + 50, SlotY(2), 2, -1, {HOVER}},
        {KEY, DIK_UP, 0, 0, 1, -1, {HOVER}},           // the keyboard moves away
        {NOTHING, 0, 0, 0, 1, -1, {}},                 // the still mouse does not take it back
        {MOVE, 0, kLeft + 53, SlotY(2) + 3, 1, -1, {}},      // 3, 3: not more than the root of 32 away
        {MOVE, 0, kLeft + 56, SlotY(2) + 4, 1, -1, {}},      // 6, 4: it is; the lock-out ends
        {NOTHING, 0, 0, 0, 2, -1, {HOVER}},                  // and the button takes the focus
        // Every newly focused button is locked out, also one the mouse focused: a press that
        // did not move the mouse only ends the lock-out.
        {PRESS, 0, kLeft + 56, SlotY(2) + 4, 2, -1, {}},
        {RELEASE, 0, 0, 0, 2, -1, {}},
        {PRESS, 0, kLeft + 56, SlotY(2) + 4, 2, 2, {kPressed}},
        {NOTHING, 0, 0, 0, 2, -1, {}},                 // held: reported once
        {RELEASE, 0, 0, 0, 2, -1, {}},
        {MOVE, 0, kLeft - 10, SlotY(0), 2, -1, {}},    // off every button: the focus stays
        {MOVE, 0, kLeft, SlotY(0), 2, -1, {}},         // on the left edge is outside
        {MOVE, 0, kLeft + 1, SlotY(0), 0, -1, {HOVER}},
    });
    // clang-format on
}

// Every menu button had Enter as its hotkey, so Space+Enter clicked all of them and the group
// took the first: the focused one wins.
TEST_F(ButtonTest, SharedHotkeyPressesTheFocusedButtonNotTheFirst) {
    Layout layout;
    layout.hotkey = DIK_RETURN;
    Open(layout);
    // clang-format off
    Play({
        {KEY, DIK_DOWN, 0, 0, 1, -1, {HOVER}},
        {KEY, DIK_DOWN, 0, 0, 2, -1, {HOVER}},
        {SPACE_ENTER, 0, 0, 0, 2, 2, {kPressed, kPressed, kPressed, kPressed}},
        {KEY, DIK_RETURN, 0, 0, 2, 2, {kPressed, kPressed, kPressed, kPressed}},
    });
    // clang-format on
}

TEST_F(ButtonTest, EmptySlotsAreSkippedAndSidewaysGroupsIgnoreUpAndDown) {
    Layout layout;
    layout.slots = 5;
    layout.empty = {2, 4};
    layout.vertical = false;
    Open(layout);
    // clang-format off
    Play({
        {KEY, DIK_DOWN, 0, 0, 0, -1, {}},
        {KEY, DIK_RIGHT, 0, 0, 1, -1, {HOVER}},
        {KEY, DIK_RIGHT, 0, 0, 3, -1, {HOVER}},        // slot 2 is empty
        {KEY, DIK_RIGHT, 0, 0, 0, -1, {HOVER}},        // slot 4 too: wraps
        {KEY, DIK_LEFT, 0, 0, 3, -1, {HOVER}},
    });
    // clang-format on
}

TEST_F(ButtonTest, ChoiceWidgetSkipsItsSecondSlotWithTheKeys) {
    Layout layout;
    layout.choice = true;
    Open(layout);
    // clang-format off
    Play({
        {KEY, DIK_DOWN, 0, 0, 2, -1, {HOVER}},         // 0 to 2
        {KEY, DIK_DOWN, 0, 0, 3, -1, {HOVER}},
        {KEY, DIK_UP, 0, 0, 2, -1, {HOVER}},
        {KEY, DIK_UP, 0, 0, 0, -1, {HOVER}},           // 2 to 0
        {KEY, DIK_LEFT, 0, 0, 0, -1, {}},
        {MOVE, 0, kLeft + 50, SlotY(1), 1, -1, {HOVER}},   // the mouse may still choose it
        {KEY, DIK_RETURN, 0, 0, 1, 1, {}},
    });
    // clang-format on
}

}  // namespace
