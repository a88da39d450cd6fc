#pragma once

#include <array>
#include <cstdint>

#include "app/TaskObject.h"

class CButton;

// Collects the clicks of up to 32 buttons (slot k's button reports through the group's
// clicked and hover bytes k) and adds the keyboard focus: Tab and Shift+Tab, the arrow keys
// by option, Enter on the focused button. The screen reads the pressed index and sets it
// back to -1; until then the group ignores input.
class CButtonGroup : public CTaskObject {
public:
    static constexpr int CAPACITY = 32;

    // vertical: Up and Down move the focus (and Left and Right do not, unless both).
    CButtonGroup(int count, bool vertical, bool both);

    // Puts the button in the slot with the slot's bytes and the focus arrow; the first button
    // added takes the focus.
    void AddButton(CButton* button, int index);
    // Fills a slot without the focus arrow or the focus.
    void SetButton(int index, CButton* button);

    void Update() override;

    int pressed = -1;
    int focus = -1;

    int GetCount() const { return m_count; }
    CButton* GetButton(int index) const { return m_buttons[static_cast<size_t>(index)]; }
    uint8_t* ClickedByte(int index) { return &m_clicked[static_cast<size_t>(index)]; }
    uint8_t* HoverByte(int index) { return &m_hover[static_cast<size_t>(index)]; }

protected:
    // The focus moves to the candidate: the old button loses its hover look, the new one
    // takes the focus (114 plays).
    void MoveFocus(int candidate);
    // The focused button gets its hover look back when it lost it.
    void KeepFocusShown();
    bool EnterPushed();
    // The step of Tab (and Shift), or 0.
    int TabStep();
    // The next slot holding a button from `from` in steps of `step` (count + 1 steps at most).
    int NextFilled(int from, int step) const;
    // The focused slot when its button was clicked (it wins over the others), else the first
    // clicked slot, else -1.
    int ClickedSlot() const;
    int FirstHovered() const;

    std::array<CButton*, CAPACITY> m_buttons{};
    std::array<uint8_t, CAPACITY> m_clicked{};
    std::array<uint8_t, CAPACITY> m_hover{};
    uint8_t m_focusGiven = 0;
    int m_count = 0;
    uint8_t m_vertical = 0;
    uint8_t m_both = 0;
};

// The options screen's focus manager: Up, Down and Tab only, slot 1 skipped by the keys, and
// the keys of slots 0 and 1 live only while one of them has the focus.
class CChoiceWidget : public CButtonGroup {
public:
    explicit CChoiceWidget(int count);
    void Update() override;
};
