/*
 * Adds keyboard focus to CButtons whose clicked and hover bytes point into the group's arrays.
 * Each frame the group reads the bytes its buttons last wrote, together with Tab, the arrow keys
 * and Enter, and turns them into either a focus move or a pressed slot. Once pressed is set, the
 * group does nothing until the screen puts it back to -1. CChoiceWidget repeats the same steps
 * with Up and Down only, and its keys step over slot 1.
 */
#include "app/ButtonGroup.h"

#include "app/Button.h"
#include "app/GameApp.h"
#include "platform/video/KeyCodes.h"

namespace {

constexpr int kSkippedChoice = 1;

}  // namespace

// The count is clamped to 0..32; for example, 40 becomes 32. Slots at or past the count are never
// visited.
CButtonGroup::CButtonGroup(int count, bool vertical, bool both)
    : m_count(count < 0          ? 0
              : count > CAPACITY ? CAPACITY
                                 : count),
      m_vertical(vertical ? 1 : 0),
      m_both(both ? 1 : 0) {}

// The index is checked against the capacity, not the count, so a button may sit in a slot that
// focus never reaches.
void CButtonGroup::SetButton(int index, CButton* button) {
    if (index < 0 || index >= CAPACITY) return;
    m_buttons[static_cast<size_t>(index)] = button;
    button->SetClickedFlag(ClickedByte(index));
    button->SetHoverFlag(HoverByte(index));
}

void CButtonGroup::AddButton(CButton* button, int index) {
    if (index < 0 || index >= CAPACITY) return;
    SetButton(index, button);
    button->SetShowsArrow(true);
    // Only the first AddButton sets the focus. Without one, focus stays -1 and Update does
    // nothing.
    if (m_focusGiven == 0) {
        m_focusGiven = 1;
        button->TakeFocus();
        PlaySe(GetOwner(), kSeButtonHover);
        focus = index;
    }
}

bool CButtonGroup::EnterPushed() {
    CKeyInput& keys = GetOwner()->GetKeyInput();
    // Enter does not count while Space is held.
    return (keys.IsPushed(DIK_RETURN) || keys.IsPushed(DIK_NUMPADENTER)) &&
           !keys.IsPressed(DIK_SPACE);
}

int CButtonGroup::TabStep() {
    CKeyInput& keys = GetOwner()->GetKeyInput();
    if (!keys.IsPushed(DIK_TAB)) return 0;
    return keys.IsPressed(DIK_LSHIFT) || keys.IsPressed(DIK_RSHIFT) ? -1 : 1;
}

// The search wraps at both ends. With count 4, buttons in slots 0 and 2, and a step of 1 from slot
// 2, it passes the empty slot 3 and returns 0.
int CButtonGroup::NextFilled(int from, int step) const {
    if (m_count == 0) return from;
    int candidate = from;
    for (int steps = 0; steps <= m_count; ++steps) {
        candidate += step;
        if (candidate < 0) candidate = m_count - 1;
        if (candidate >= m_count) candidate = 0;
        if (m_buttons[static_cast<size_t>(candidate)] != nullptr) break;
    }
    return candidate;
}

int CButtonGroup::FirstHovered() const {
    for (int i = 0; i < m_count; ++i) {
        if (m_hover[static_cast<size_t>(i)] != 0) return i;
    }
    return -1;
}

int CButtonGroup::ClickedSlot() const {
    // Buttons that share a hotkey are all clicked by it: the focused one wins.
    if (focus >= 0 && focus < m_count && m_clicked[static_cast<size_t>(focus)] != 0) return focus;
    for (int i = 0; i < m_count; ++i) {
        if (m_clicked[static_cast<size_t>(i)] != 0) return i;
    }
    return -1;
}

void CButtonGroup::MoveFocus(int candidate) {
    // Only the old focus is range-checked; the candidate must already be a valid slot.
    if (focus >= 0 && focus < CAPACITY) {
        if (CButton* old = m_buttons[static_cast<size_t>(focus)]) old->SetHover(false);
    }
    if (CButton* button = m_buttons[static_cast<size_t>(candidate)]) button->TakeFocus();
    PlaySe(GetOwner(), kSeButtonHover);
    focus = candidate;
}

// Re-showing the look plays 114 again.
void CButtonGroup::KeepFocusShown() {
    if (focus < 0 || focus >= CAPACITY) return;
    CButton* button = m_buttons[static_cast<size_t>(focus)];
    if (button == nullptr || button->IsHover()) return;
    button->TakeFocus();
    PlaySe(GetOwner(), kSeButtonHover);
}

void CButtonGroup::Update() {
    if (pressed != -1 || focus < 0) return;
    CKeyInput& keys = GetOwner()->GetKeyInput();
    int step = TabStep();
    if (step == 0) {
        if (m_vertical != 0 || m_both != 0) {
            // When both Up and Down are pushed, Down wins.
            if (keys.IsPushed(DIK_UP)) step = -1;
            if (keys.IsPushed(DIK_DOWN)) step = 1;
        }
        if (m_vertical == 0 || m_both != 0) {
            if (keys.IsPushed(DIK_LEFT)) {
                step -= 1;
            } else if (keys.IsPushed(DIK_RIGHT)) {
                step += 1;
            }
        }
    }
    int candidate = NextFilled(focus, step);
    // A hovered slot beats the key step.
    if (const int hovered = FirstHovered(); hovered >= 0) candidate = hovered;
    if (candidate != focus) {
        MoveFocus(candidate);
    } else if (EnterPushed()) {
        m_clicked[static_cast<size_t>(focus)] = 1;
        pressed = focus;
    } else {
        pressed = ClickedSlot();
    }
    KeepFocusShown();
}

CChoiceWidget::CChoiceWidget(int count) : CButtonGroup(count, false, false) {}

void CChoiceWidget::Update() {
    if (pressed != -1 || focus < 0) return;
    // Slots 0 and 1 take their hotkeys only while one of them has the focus.
    const bool topPair = focus == 0 || focus == kSkippedChoice;
    for (int slot = 0; slot <= kSkippedChoice; ++slot) {
        if (CButton* button = m_buttons[static_cast<size_t>(slot)]) button->SetKeysEnabled(topPair);
    }
    CKeyInput& keys = GetOwner()->GetKeyInput();
    int step = TabStep();
    if (step == 0) {
        if (keys.IsPushed(DIK_UP)) step = -1;
        if (keys.IsPushed(DIK_DOWN)) step = 1;
    }
    int candidate = focus;
    if (step != 0) {
        candidate = NextFilled(focus, step);
        // With focus 0, Down reaches slot 1 and steps once more, to slot 2 when it is filled.
        if (candidate == kSkippedChoice) candidate = NextFilled(candidate, step);
    } else if (const int hovered = FirstHovered(); hovered >= 0) {
        candidate = hovered;
    }
    if (candidate != focus) {
        MoveFocus(candidate);
    } else if (EnterPushed()) {
        m_clicked[static_cast<size_t>(focus)] = 1;
        pressed = focus;
    } else if (const int clicked = ClickedSlot(); clicked >= 0) {
        pressed = clicked;
        if (clicked != focus) MoveFocus(clicked);
    }
    KeepFocusShown();
}
