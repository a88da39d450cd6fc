#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/TaskObject.h"
#include "draw/FastPlane.h"

// Sound effects of the widgets.
inline constexpr int kSeButtonPress = 112;
inline constexpr int kSeButtonHover = 114;
// The layers widgets draw on.
inline constexpr int kButtonLayer = 1000;
inline constexpr int kFocusArrowLayer = 1100;
// How far left of its button the focus arrow starts (it sways a pixel to the right).
inline constexpr int kFocusArrowLeft = 28;
inline constexpr int kHoverAreaLayer = 100;
inline constexpr int kNoKey = -1;

// Lets a screen make a button blink.
class CBlinkSwitch {
public:
    virtual ~CBlinkSwitch() = default;
    virtual void SetBlink(uint8_t blink) = 0;
};

struct ButtonPosition {
    int x = 0;
    int y = 0;
};
struct ButtonSize {
    int width = 163;
    int height = 44;
};

// Button states; each has its own picture but the disabled one, which draws nothing.
enum ButtonState : int32_t {
    BUTTON_NORMAL = 0,
    BUTTON_HOVER = 1,
    BUTTON_PRESSED = 2,
    BUTTON_DISABLED = 3,
};

// The three faces (normal, hover, pressed) of a text button: the label rendered in
// "ＭＳ ゴシック" and framed at the size in the two colours. Built once per run and shared
// (CSharedPictures), so that a button made again finds its faces; a page's faces can be built
// ahead this way on the spare builder's thread.
using LabelFaces = std::array<CFastPlane, 3>;
std::shared_ptr<LabelFaces> SharedLabelFaces(const std::string& label, int fontSize,
                                             const ButtonSize& size, uint32_t colourA,
                                             uint32_t colourB);

// What every button keeps and how it follows the mouse and reports a press. Subclasses
// choose the keys, the sounds and the picture.
class CButtonBase : public CTaskObject, public CBlinkSwitch {
public:
    void SetBlink(uint8_t blink) override { m_blink = blink; }
    void SetHidden(bool hidden) { m_hidden = hidden ? 1 : 0; }
    bool IsHidden() const { return m_hidden != 0; }
    int GetState() const { return m_state; }
    bool IsHover() const { return m_hover != 0; }
    void SetHover(bool hover) { m_hover = hover ? 1 : 0; }
    int GetX() const { return m_x; }
    int GetY() const { return m_y; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

protected:
    struct Pointer {
        int x = 0;
        int y = 0;
        bool leftPushed = false;
        bool leftHeld = false;
        bool rightPushed = false;
    };

    Pointer ReadPointer();
    bool Contains(const Pointer& pointer) const;
    // Inside: the press follows the left button (held keeps it, a push starts it); outside
    // there is none.
    void FollowLeftButton(bool inside, const Pointer& pointer);
    // A key press as the mouse's: held keeps it, a push starts it (not in a frame whose left
    // button went down).
    void FollowKey(bool held, bool pushed, const Pointer& pointer);
    // A press that began this frame sets the clicked byte (and plays 112 when asked); then the
    // state is worked out.
    void ReportPress(uint8_t* clicked, bool sound, bool disabled);
    // A hidden button forgets its hover and press.
    void Forget();
    // Queues the picture of the state (blinking as asked); nothing for a disabled button.
    void DrawState(CFastPlane* const (&pictures)[3], int layer);

    int32_t m_state = BUTTON_NORMAL;
    uint8_t m_hover = 0;
    uint8_t m_pressed = 0;
    uint8_t m_wasPressed = 0;
    uint8_t m_hidden = 0;
    uint8_t m_blink = 0;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_width = 0;
    int32_t m_height = 0;
};

// The push button of the drill screens: a text label on three built faces, or three
// pictures of the image store. Its Update reads the mouse and the keys and reports a press
// once, on the frame it goes down, through the clicked byte (and, in a group, the group).
class CButton : public CButtonBase {
public:
    // Label colours by style 1..3 (any other style keeps the given colours).
    struct LabelColours {
        uint32_t a;
        uint32_t b;
    };
    static LabelColours ColoursOfStyle(int style, uint32_t colourA, uint32_t colourB);

    // A text button: the label on three faces of the size (163 x 44 when null), shared
    // (SharedLabelFaces) and found when the button first shows them, so that a button that
    // only ever shows pictures (the drill's keypad) renders no label. clicked must not be
    // null; hover is null for a button that stands alone.
    CButton(ButtonPosition position, const std::string& label, int key1, int key2, uint8_t* clicked,
            uint8_t* hover, const ButtonSize* size, int fontSize, int style, uint32_t colourA,
            uint32_t colourB);
    // A picture button on the pictures (set, index, 0..2), as large as the first.
    static CButton* CButtonFromImages(ButtonPosition position, int set, int index, int key1,
                                      int key2, uint8_t* clicked, uint8_t* hover);
    ~CButton() override;

    void Update() override;
    void Draw() override;

    // Gives the button the keyboard focus look: hover and mouse lock-out, the mouse's place
    // remembered.
    void TakeFocus();
    bool IsMouseLockedOut() const { return m_mouseLockOut != 0; }
    void SetShowsArrow(bool shows) { m_showsArrow = shows ? 1 : 0; }
    void SetKeysEnabled(bool enabled) { m_keysEnabled = enabled ? 1 : 0; }
    void SetClickedFlag(uint8_t* clicked) { m_clicked = clicked; }
    void SetHoverFlag(uint8_t* hover) { m_hoverFlag = hover; }
    CFastPlane* GetPicture(int state);

protected:
    // Variants (the drill's keypad button) follow the same steps with their own differences.
    bool KeyPushed();
    bool KeyHeld();
    // The focus look's mouse lock-out ends when the mouse moves away or a button is pushed.
    void EndLockOutOnMove(const Pointer& pointer);
    // The hover look of a frame: set (with its sound, alone) while the pointer is inside; else
    // cleared (alone; in a group the group owns it) and the lock-out ended on a move.
    void TrackHover(bool inside, const Pointer& pointer);

    uint8_t m_disabled = 0;
    uint8_t m_showsArrow = 0;
    uint8_t m_mouseLockOut = 0;
    int32_t m_fontSize = 0;
    uint32_t m_colourA = 0;
    uint32_t m_colourB = 0;
    int32_t m_key1 = kNoKey;
    int32_t m_key2 = kNoKey;
    int32_t m_counter = 0;
    uint8_t* m_clicked = nullptr;
    uint8_t* m_hoverFlag = nullptr;
    int32_t m_mouseX = 0;
    int32_t m_mouseY = 0;
    uint8_t m_keysEnabled = 1;
    // A text button's label; its faces are found at their first use.
    std::string m_label;
    std::shared_ptr<LabelFaces> m_labelFaces;
    CFastPlane* m_pictures[3] = {};

private:
    struct PictureTag {};
    CButton(PictureTag, ButtonPosition position, int set, int index, int key1, int key2,
            uint8_t* clicked, uint8_t* hover);
    // A text button's pictures point at its label's faces from their first use on.
    void FindLabelFaces();

    bool m_textButton = false;
};

// A text button of the panels and dialogs: one key, no keyboard focus. The faces of a label,
// size and colours are built once per run and shared (CSharedPictures): the result window
// builds one for every answer.
class CButtonSized : public CButtonBase {
public:
    CButtonSized(ButtonPosition position, const std::string& label, int key, uint8_t* clicked,
                 uint8_t* hover, const ButtonSize* size, int fontSize, uint32_t colourA,
                 uint32_t colourB);

    void Update() override;
    void Draw() override;

private:
    uint8_t m_disabled = 0;
    int32_t m_key = kNoKey;
    uint8_t* m_clicked = nullptr;
    uint8_t* m_hoverFlag = nullptr;
    std::shared_ptr<LabelFaces> m_faces;
};

// A picture button on image set 34 (the caption bar's minimise and close): its picture is
// (34, index + *indexOffset, state).
class CPushButton : public CButtonBase {
public:
    CPushButton(ButtonPosition position, int index, int id, int value, int key,
                int32_t* indexOffset, uint8_t* clicked, uint8_t* disabled, uint8_t* hover);

    void Update() override;
    void Draw() override;
    int GetId() const { return m_id; }
    int GetValue() const { return m_value; }

private:
    int32_t m_index = 0;
    int32_t m_id = 0;
    int32_t m_value = 0;  // kept for the table screens' menu
    int32_t m_key = kNoKey;
    int32_t* m_indexOffset = nullptr;
    uint8_t* m_clicked = nullptr;
    uint8_t* m_disabled = nullptr;
    uint8_t* m_hoverFlag = nullptr;
};

// A clickable picture (the link banner): picture (set, 0, 0), no sounds.
class CHoverArea : public CButtonBase {
public:
    CHoverArea(ButtonPosition position, int set, uint8_t* clicked);

    void Update() override;
    void Draw() override;

private:
    int32_t m_set = 0;
    uint8_t* m_clicked = nullptr;
};

// The pixel size of a plane, 0 x 0 for none.
void PlaneSize(CFastPlane* plane, int& width, int& height);
// The strict hit test of every widget: x < mouse x < x + width and y < mouse y < y + height.
bool IsInside(int mouseX, int mouseY, int x, int y, int width, int height);
// The picture a blinking widget shows: states 0 and 1 trade places on two frames of six.
int BlinkedState(int state, uint8_t blink);
