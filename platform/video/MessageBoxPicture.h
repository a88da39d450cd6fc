#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/PixelTarget.h"
#include "platform/video/MessageBox.h"

namespace platform {

class TextFont;

// A message box as pixels: its text laid out in lines (split at "\n", wrapped to a width that
// suits the screen, a long path too), an icon, and its buttons; drawn by the text rasteriser
// into a plain 32-bit picture, so that it shows the same wherever it is put on the screen.
class MessageBoxPicture {
public:
    enum Buttons { BUTTONS_OK, BUTTONS_YES_NO };
    struct Area {
        int x = 0;
        int y = 0;
        int width = 0;
        int height = 0;
        bool Contains(int px, int py) const {
            return px >= x && py >= y && px < x + width && py < y + height;
        }
    };
    // A line of the text, UTF-8, whose cell (the font's height) starts at (x, y).
    struct Line {
        std::string text;
        int x = 0;
        int y = 0;
        int width = 0;
    };
    struct Button {
        std::string label;  // UTF-8
        Area area;
    };

    // Colours, 0x00RRGGBB.
    static constexpr uint32_t kPaper = 0xFFFFFF;
    static constexpr uint32_t kInk = 0x000000;
    static constexpr uint32_t kButtonStrip = 0xF0F0F0;

    // Lays `text` (UTF-8) out for a box that fits a screen (or usable area) of the given size.
    MessageBoxPicture(const std::string& text, MessageBoxIcon icon, Buttons buttons,
                      int screenWidth, int screenHeight);
    ~MessageBoxPicture();
    MessageBoxPicture(const MessageBoxPicture&) = delete;
    MessageBoxPicture& operator=(const MessageBoxPicture&) = delete;

    // False when no font could be made: there is nothing to draw the text with.
    bool IsReady() const { return m_font != nullptr; }
    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int LineHeight() const { return m_lineHeight; }
    // The widest a line may be.
    int WrapWidth() const { return m_wrapWidth; }
    const std::vector<Line>& Lines() const { return m_lines; }
    // Where the text's lines lie (its left edge and width are those of the widest line).
    const Area& TextArea() const { return m_textArea; }
    // Empty for a box without an icon.
    const Area& IconArea() const { return m_iconArea; }
    const Area& ButtonStrip() const { return m_strip; }
    // OK; or はい, いいえ.
    const std::vector<Button>& GetButtons() const { return m_buttons; }
    // Enter's button before the focus moves, and Escape's.
    int DefaultButton() const { return 0; }
    int CancelButton() const { return static_cast<int>(m_buttons.size()) - 1; }
    // The button under (x, y); -1 when none.
    int ButtonAt(int x, int y) const;

    // Draws the box into a 32-bit target of Width() x Height() (or larger): `focus` is the
    // focused button, `pressed` the one held down (-1: none).
    void Draw(const PixelTarget& target, int focus, int pressed) const;

private:
    void Wrap(const std::string& text, int maxLines);
    void DrawIcon(const PixelTarget& target) const;

    std::unique_ptr<TextFont> m_font;
    MessageBoxIcon m_icon;
    int m_lineHeight = 0;
    int m_wrapWidth = 0;
    int m_width = 0;
    int m_height = 0;
    std::vector<Line> m_lines;
    std::vector<std::string> m_lineSjis;  // the lines as the font draws them
    Area m_textArea;
    Area m_iconArea;
    Area m_strip;
    std::vector<Button> m_buttons;
};

}  // namespace platform
