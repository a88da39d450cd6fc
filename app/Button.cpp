/*
 * Implements the widget family. A shared base samples the mouse once a frame, follows the left
 * button or a hotkey into a press, reports only the first frame of a press through a byte the
 * caller owns, and works out the state that Draw shows. The subclasses differ in where their three
 * pictures come from and in how they treat hover and hiding. A text button's faces are rendered
 * once for each label, size and colour pair and shared through CSharedPictures; picture buttons
 * take planes from the image store. Every widget here sets the shell's pointerOverButton byte
 * while the pointer is inside it.
 */
#include "app/Button.h"

#include <array>

#include "app/GameApp.h"
#include "app/SharedPictures.h"
#include "app/ShellGlobals.h"
#include "app/SjisText.h"
#include "draw/PlaneBuilders.h"
#include "draw/TextFastPlane.h"

namespace {

// Compared with dx*dx + dy*dy, so the mouse must move more than about 5.7 pixels: (4, 4) gives 32
// and keeps the lock-out, while (5, 3) gives 34 and ends it.
constexpr int kLockOutDistanceSquared = 32;
// m_counter runs 0..19, and dividing by the step gives 0 or 1, so the focus arrow holds each of
// its two places for 10 frames.
constexpr int kArrowCounterPeriod = 20;
constexpr int kArrowRise = 22;
constexpr int kArrowCounterStep = 10;
// The hit box of CPushButton and CHoverArea is the picture's size less these amounts, kept at the
// same top-left corner; a 20 x 20 picture gives a 16 x 14 box.
constexpr int kHitShrinkWidth = 4;
constexpr int kHitShrinkHeight = 6;
constexpr uint32_t kLabelColour = 0xFFFFFF;
constexpr int kFocusArrowSet = 37;
constexpr int kFocusArrowIndex = 2;
constexpr int kCaptionButtonSet = 34;

// Renders the label once and builds the three faces of a text button from it.
void BuildLabelFaces(CFastPlane* faces[3], const std::string& label, int fontSize, int width,
                     int height, uint32_t colourA, uint32_t colourB) {
    // The label is rendered once into a text plane, and BuildFramePlanes then frames that same
    // plane into all three faces at the given size.
    CTextFastPlane text;
    CFontSettings& font = text.GetFont();
    font.SetFontName(SjisText("ＭＳ ゴシック"));
    font.SetText(label);
    font.SetSize(fontSize);
    font.SetColor(kLabelColour);
    font.SetShadowColor(0);
    font.SetShadowOffset(0, 0);
    text.UpdateTextARGB();
    BuildFramePlanes(faces, &text, width, height, colourA, colourB);
}

int FrameCounter() {
    return static_cast<int>(Shell().frameCounter);
}

}  // namespace

// The key holds all five numbers and the label, so buttons that differ in any one of them get
// separate faces and identical ones share one LabelFaces. The builder captures its arguments by
// value, so it keeps its own copies of them.
std::shared_ptr<LabelFaces> SharedLabelFaces(const std::string& label, int fontSize,
                                             const ButtonSize& size, uint32_t colourA,
                                             uint32_t colourB) {
    // Everything the faces depend on.
    const std::string key =
        CSharedPictures::KeyOf({fontSize, size.width, size.height, static_cast<int32_t>(colourA),
                                static_cast<int32_t>(colourB)},
                               label);
    return CSharedPictures::Get<LabelFaces>(
        key, [label, fontSize, size, colourA, colourB](LabelFaces& built) {
            // BuildLabelFaces takes an array of plane pointers, so the shared array's three
            // elements are passed by address.
            CFastPlane* planes[3] = {&built[0], &built[1], &built[2]};
            BuildLabelFaces(planes, label, fontSize, size.width, size.height, colourA, colourB);
        });
}

// A null plane or a failed GetSize gives 0 x 0. With the strict IsInside test, such a widget can
// never be hit, even after the hit-box shrink makes its size negative.
void PlaneSize(CFastPlane* plane, int& width, int& height) {
    width = 0;
    height = 0;
    if (plane == nullptr || plane->GetSize(width, height) != 0) {
        width = 0;
        height = 0;
    }
}

// Both edges are excluded: with x = 10 and width = 20, only mouse x values 11 to 29 count as
// inside.
bool IsInside(int mouseX, int mouseY, int x, int y, int width, int height) {
    return x < mouseX && mouseX < x + width && y < mouseY && mouseY < y + height;
}

// (frame / 2) % 3 runs 0,0,1,1,2,2 over six frames, so normal and hover swap on the two frames
// where it is 0. Pressed and disabled are never swapped.
int BlinkedState(int state, uint8_t blink) {
    if (blink == 0 || (static_cast<uint32_t>(FrameCounter()) / 2) % 3 != 0) return state;
    if (state == BUTTON_NORMAL) return BUTTON_HOVER;
    if (state == BUTTON_HOVER) return BUTTON_NORMAL;
    return state;
}

// The pointer is read once so that every step of a frame works on the same sample.
CButtonBase::Pointer CButtonBase::ReadPointer() {
    Pointer pointer;
    CMouseInput& mouse = GetOwner()->GetMouseInput();
    mouse.GetPos(pointer.x, pointer.y);
    pointer.leftPushed = mouse.IsLeftPushed();
    pointer.leftHeld = mouse.IsLeft();
    pointer.rightPushed = mouse.IsRightPushed();
    return pointer;
}

bool CButtonBase::Contains(const Pointer& pointer) const {
    return IsInside(pointer.x, pointer.y, m_x, m_y, m_width, m_height);
}

// A press can only start with a push while inside, and a hold only continues it. Leaving the
// button drops the press even while the button is held, and coming back needs a new push.
void CButtonBase::FollowLeftButton(bool inside, const Pointer& pointer) {
    if (!inside) {
        m_pressed = 0;
        return;
    }
    m_pressed = m_pressed != 0 ? pointer.leftHeld : pointer.leftPushed;
}

// The key is ignored on a frame whose left button went down, so the mouse's result stands on that
// frame; on other frames the key state replaces it.
void CButtonBase::FollowKey(bool held, bool pushed, const Pointer& pointer) {
    if (pointer.leftPushed) return;
    m_pressed = m_pressed != 0 ? held : pushed;
}

// The edge test makes a click a one-frame pulse: holding for ten frames sets the byte only on the
// first. This method never clears the byte. State precedence is disabled, then pressed, then
// hover, then normal.
void CButtonBase::ReportPress(uint8_t* clicked, bool sound, bool disabled) {
    if (m_pressed != 0 && m_wasPressed == 0) {
        if (sound) PlaySe(GetOwner(), kSeButtonPress);
        *clicked = 1;
    }
    m_wasPressed = m_pressed;
    m_state = disabled         ? BUTTON_DISABLED
              : m_pressed != 0 ? BUTTON_PRESSED
              : m_hover != 0   ? BUTTON_HOVER
                               : BUTTON_NORMAL;
}

// m_wasPressed is cleared as well, so the next press after the widget is shown again is a new
// edge.
void CButtonBase::Forget() {
    m_hover = 0;
    m_pressed = 0;
    m_wasPressed = 0;
    m_state = BUTTON_NORMAL;
}

// The state indexes the three pictures; disabled (3) returns before the lookup.
void CButtonBase::DrawState(CFastPlane* const (&pictures)[3], int layer) {
    if (m_hidden != 0) return;
    const int state = BlinkedState(m_state, m_blink);
    if (state == BUTTON_DISABLED) return;
    GetOwner()->GetSpriteRenderer().AddRotatedSprite(pictures[state], m_x, m_y, 0, layer, 1);
}

CButton::LabelColours CButton::ColoursOfStyle(int style, uint32_t colourA, uint32_t colourB) {
    switch (style) {
        case 1:
            return {0x798AA6, 0x43546C};
        case 2:
            return {0xFF6583, 0xB33047};
        case 3:
            return {0xC6B7AA, 0x857B72};
        default:
            return {colourA, colourB};
    }
}

// The faces are not built here; FindLabelFaces builds them at their first use. m_mouseX and
// m_mouseY matter only once TakeFocus starts a lock-out.
CButton::CButton(ButtonPosition position, const std::string& label, int key1, int key2,
                 uint8_t* clicked, uint8_t* hover, const ButtonSize* size, int fontSize, int style,
                 uint32_t colourA, uint32_t colourB)
    : m_fontSize(fontSize), m_key1(key1), m_key2(key2), m_clicked(clicked), m_hoverFlag(hover) {
    const ButtonSize faces = size != nullptr ? *size : ButtonSize{};
    m_x = position.x;
    m_y = position.y;
    m_width = faces.width;
    m_height = faces.height;
    const LabelColours colours = ColoursOfStyle(style, colourA, colourB);
    m_colourA = colours.a;
    m_colourB = colours.b;
    m_label = label;
    m_textButton = true;
    GetOwner()->GetMouseInput().GetPos(m_mouseX, m_mouseY);
}

// A picture button never enters this method, and a text button enters only once, because the
// shared_ptr it keeps is non-null afterwards.
void CButton::FindLabelFaces() {
    if (!m_textButton || m_labelFaces) return;
    m_labelFaces =
        SharedLabelFaces(m_label, m_fontSize, ButtonSize{m_width, m_height}, m_colourA, m_colourB);
    // These pointers stay valid as long as m_labelFaces holds the shared array.
    for (int i = 0; i < 3; ++i) m_pictures[i] = &(*m_labelFaces)[static_cast<size_t>(i)];
}

// state must be 0..2, since there are only three pictures.
CFastPlane* CButton::GetPicture(int state) {
    FindLabelFaces();
    return m_pictures[state];
}

// Sub-picture 0 sets the hit box, and a missing picture gives 0 x 0.
CButton::CButton(PictureTag, ButtonPosition position, int set, int index, int key1, int key2,
                 uint8_t* clicked, uint8_t* hover)
    : m_key1(key1), m_key2(key2), m_clicked(clicked), m_hoverFlag(hover) {
    m_x = position.x;
    m_y = position.y;
    CImageManager& images = GetOwner()->GetImageManager();
    for (int sub = 0; sub < 3; ++sub) m_pictures[sub] = images.Get(set, index, sub);
    PlaneSize(m_pictures[0], m_width, m_height);
    GetOwner()->GetMouseInput().GetPos(m_mouseX, m_mouseY);
}

CButton* CButton::CButtonFromImages(ButtonPosition position, int set, int index, int key1, int key2,
                                    uint8_t* clicked, uint8_t* hover) {
    return new CButton(PictureTag{}, position, set, index, key1, key2, clicked, hover);
}

CButton::~CButton() = default;

// Either key counts, and a key equal to kNoKey is skipped.
bool CButton::KeyPushed() {
    CKeyInput& keys = GetOwner()->GetKeyInput();
    return (m_key1 != kNoKey && keys.IsPushed(m_key1)) ||
           (m_key2 != kNoKey && keys.IsPushed(m_key2));
}

bool CButton::KeyHeld() {
    CKeyInput& keys = GetOwner()->GetKeyInput();
    return (m_key1 != kNoKey && keys.IsPressed(m_key1)) ||
           (m_key2 != kNoKey && keys.IsPressed(m_key2));
}

// While locked out, Update treats the pointer as outside. A pointer resting over the button
// therefore cannot move its hover or start a press until it moves away or a mouse button is
// pushed.
void CButton::TakeFocus() {
    m_hover = 1;
    m_mouseLockOut = 1;
    GetOwner()->GetMouseInput().GetPos(m_mouseX, m_mouseY);
}

void CButton::EndLockOutOnMove(const Pointer& pointer) {
    if (m_mouseLockOut == 0) return;
    const int dx = pointer.x - m_mouseX;
    const int dy = pointer.y - m_mouseY;
    if (dx * dx + dy * dy > kLockOutDistanceSquared || pointer.leftPushed || pointer.rightPushed) {
        m_mouseLockOut = 0;
    }
}

void CButton::TrackHover(bool inside, const Pointer& pointer) {
    if (inside) {
        if (m_hoverFlag != nullptr) {
            *m_hoverFlag = 1;
        } else {
            if (m_hover == 0) PlaySe(GetOwner(), kSeButtonHover);
            m_hover = 1;
        }
    } else {
        // In a group the group owns the hover look (the keyboard focus).
        if (m_hoverFlag == nullptr) m_hover = 0;
        // While the lock-out lasts, inside is always false, so the lock-out can only end here.
        EndLockOutOnMove(pointer);
    }
}

// The bytes are cleared first so they stay one-frame pulses. A hidden button stops after the clear
// but keeps its hover and press, unlike CPushButton. The order is hover, then mouse, then key,
// then report, because ReportPress uses the m_pressed that the two follow steps leave.
void CButton::Update() {
    *m_clicked = 0;
    if (m_hoverFlag != nullptr) *m_hoverFlag = 0;
    if (m_hidden != 0) return;
    const Pointer pointer = ReadPointer();
    const bool inside = m_mouseLockOut == 0 && Contains(pointer);
    if (inside) Shell().pointerOverButton = 1;
    TrackHover(inside, pointer);
    FollowLeftButton(inside, pointer);
    if (m_keysEnabled != 0 && (m_key1 != kNoKey || m_key2 != kNoKey)) {
        FollowKey(KeyHeld(), KeyPushed(), pointer);
    }
    ReportPress(m_clicked, true, m_disabled != 0);
    // The counter only advances while the button is visible.
    m_counter = (m_counter + 1) % kArrowCounterPeriod;
}

// The arrow's x is m_x - 28 plus 0 or 1, and it shows only on a visible, hovered, enabled button
// that has the arrow turned on.
void CButton::Draw() {
    FindLabelFaces();
    DrawState(m_pictures, kButtonLayer);
    if (m_hidden == 0 && m_showsArrow != 0 && m_hover != 0 && m_state != BUTTON_DISABLED) {
        GetOwner()->GetSpriteRenderer().AddRotatedSprite(
            GetOwner()->GetImageManager().Get(kFocusArrowSet, kFocusArrowIndex, 0),
            m_x - kFocusArrowLeft + m_counter / kArrowCounterStep, m_y + m_height / 2 - kArrowRise,
            0, kFocusArrowLayer, 1);
    }
}

// Unlike CButton, this button builds or finds its faces at construction.
CButtonSized::CButtonSized(ButtonPosition position, const std::string& label, int key,
                           uint8_t* clicked, uint8_t* hover, const ButtonSize* size, int fontSize,
                           uint32_t colourA, uint32_t colourB)
    : m_key(key), m_clicked(clicked), m_hoverFlag(hover) {
    const ButtonSize faces = size != nullptr ? *size : ButtonSize{};
    m_x = position.x;
    m_y = position.y;
    m_width = faces.width;
    m_height = faces.height;
    m_faces = SharedLabelFaces(label, fontSize, faces, colourA, colourB);
}

// A hidden sized button returns before clearing its clicked byte, so the byte keeps its last
// value.
void CButtonSized::Update() {
    if (m_hidden != 0) return;
    *m_clicked = 0;
    const Pointer pointer = ReadPointer();
    const bool inside = Contains(pointer);
    if (inside) {
        Shell().pointerOverButton = 1;
        // The hover flag marks only the first frame of a hover.
        if (m_hoverFlag != nullptr) *m_hoverFlag = m_hover == 0 ? 1 : 0;
        if (m_hover == 0) PlaySe(GetOwner(), kSeButtonHover);
        m_hover = 1;
    } else if (m_hoverFlag == nullptr || *m_hoverFlag != 0) {
        m_hover = 0;
    }
    FollowLeftButton(inside, pointer);
    // Only one key is followed, and it is always enabled.
    if (m_key != kNoKey) {
        CKeyInput& keys = GetOwner()->GetKeyInput();
        FollowKey(keys.IsPressed(m_key), keys.IsPushed(m_key), pointer);
    }
    ReportPress(m_clicked, true, m_disabled != 0);
}

void CButtonSized::Draw() {
    LabelFaces& shared = *m_faces;
    CFastPlane* const faces[3] = {&shared[0], &shared[1], &shared[2]};
    DrawState(faces, kButtonLayer);
}

// The hit box comes from the caption picture at index without the offset, so changing *indexOffset
// changes only what is drawn.
CPushButton::CPushButton(ButtonPosition position, int index, int id, int value, int key,
                         int32_t* indexOffset, uint8_t* clicked, uint8_t* disabled, uint8_t* hover)
    : m_index(index),
      m_id(id),
      m_value(value),
      m_key(key),
      m_indexOffset(indexOffset),
      m_clicked(clicked),
      m_disabled(disabled),
      m_hoverFlag(hover) {
    m_x = position.x;
    m_y = position.y;
    PlaneSize(GetOwner()->GetImageManager().Get(kCaptionButtonSet, index, 0), m_width, m_height);
    m_width -= kHitShrinkWidth;
    m_height -= kHitShrinkHeight;
}

// Forgetting keeps a button that is shown again from coming back hovered or pressed. Its clicked
// byte is not cleared while it is hidden.
void CPushButton::Update() {
    if (m_hidden != 0) {
        Forget();
        return;
    }
    *m_clicked = 0;
    const Pointer pointer = ReadPointer();
    const bool inside = Contains(pointer);
    if (inside) {
        Shell().pointerOverButton = 1;
        if (m_hoverFlag != nullptr) *m_hoverFlag = 1;
        if (m_hover == 0) PlaySe(GetOwner(), kSeButtonHover);
    }
    // Hover follows the pointer every frame; the sound plays only on the frame the pointer enters.
    m_hover = inside ? 1 : 0;
    FollowLeftButton(inside, pointer);
    if (m_key != kNoKey) {
        CKeyInput& keys = GetOwner()->GetKeyInput();
        FollowKey(keys.IsPressed(m_key), keys.IsPushed(m_key), pointer);
    }
    // A null disabled pointer means the button is always enabled.
    ReportPress(m_clicked, true, m_disabled != nullptr && *m_disabled != 0);
}

void CPushButton::Draw() {
    // The offset is read at every draw, so the owner can switch the pictures without rebuilding
    // the button.
    const int index = m_index + (m_indexOffset != nullptr ? *m_indexOffset : 0);
    CImageManager& images = GetOwner()->GetImageManager();
    CFastPlane* const pictures[3] = {images.Get(kCaptionButtonSet, index, 0),
                                     images.Get(kCaptionButtonSet, index, 1),
                                     images.Get(kCaptionButtonSet, index, 2)};
    DrawState(pictures, kButtonLayer);
}

CHoverArea::CHoverArea(ButtonPosition position, int set, uint8_t* clicked)
    : m_set(set), m_clicked(clicked) {
    m_x = position.x;
    m_y = position.y;
    PlaneSize(GetOwner()->GetImageManager().Get(set, 0, 0), m_width, m_height);
    m_width -= kHitShrinkWidth;
    m_height -= kHitShrinkHeight;
}

void CHoverArea::Update() {
    if (m_hidden != 0) {
        Forget();
        return;
    }
    *m_clicked = 0;
    const Pointer pointer = ReadPointer();
    const bool inside = Contains(pointer);
    if (inside) Shell().pointerOverButton = 1;
    m_hover = inside ? 1 : 0;
    FollowLeftButton(inside, pointer);
    // No sound and never disabled. The state still changes, but Draw ignores it.
    ReportPress(m_clicked, false, false);
}

void CHoverArea::Draw() {
    if (m_hidden != 0) return;
    // The same picture whatever the state.
    GetOwner()->GetSpriteRenderer().AddRotatedSprite(GetOwner()->GetImageManager().Get(m_set, 0, 0),
                                                     m_x, m_y, 0, kHoverAreaLayer, 1);
}
