#pragma once

#include <cstdint>

#include "app/TaskObject.h"

class CHoverArea;
class CPushButton;

// Stands in for a title bar while the window has its full rectangle: the minimise and close
// buttons, the link banner, and the drag strip along the top that moves the window.
class CCaptionBarScene : public CTaskObject {
public:
    static constexpr int kStripHeight = 32;
    static constexpr int kNarrowStripLeft = 768;

    CCaptionBarScene();

    void PreUpdate() override;
    void Update() override;

    // Set by the scene manager per scene.
    void SetBannerShown(bool shown);
    void SetWideDrag(bool wide) { m_wideDrag = wide ? 1 : 0; }
    bool IsWideDrag() const { return m_wideDrag != 0; }
    CPushButton* GetMinimizeButton() const { return m_buttons[0]; }
    CPushButton* GetCloseButton() const { return m_buttons[1]; }
    CHoverArea* GetBanner() const { return m_banner; }

private:
    int32_t m_imageOffset[2] = {};
    uint8_t m_disabled = 0;
    uint8_t m_pressed[2] = {};
    uint8_t m_buttonHover = 0;
    uint8_t m_wideDrag = 1;
    CPushButton* m_buttons[2] = {};
    CHoverArea* m_banner = nullptr;
    uint8_t m_bannerClicked = 0;
};
