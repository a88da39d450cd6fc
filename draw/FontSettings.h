#pragma once

#include <cstdint>
#include <string>

#include "draw/DeviceContext.h"

// A colour 0x00BBGGRR as the text settings take it, or kNoColour.
using COLORREF = uint32_t;
inline constexpr COLORREF kNoColour = 0xFFFFFFFFu;

// Font output qualities; NONANTIALIASED_QUALITY draws without smoothing.
enum FontQuality : int32_t {
    DEFAULT_QUALITY = 0,
    DRAFT_QUALITY = 1,
    PROOF_QUALITY = 2,
    NONANTIALIASED_QUALITY = 3,
    ANTIALIASED_QUALITY = 4,
};

enum FontWeight : int32_t {
    FW_LIGHT = 300,
    FW_NORMAL = 400,
    FW_BOLD = 700,
};

// The four faces the screens name (Shift-JIS): "ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝",
// "ＭＳ Ｐ明朝".
extern const char* const kFaceNames[4];

// A text and the font to draw it with. Lines are separated by "\n"; a line holds at most 255
// bytes (the rest of a longer line is not drawn).
class CFontSettings {
public:
    CFontSettings();
    CFontSettings(const CFontSettings& other) = default;
    CFontSettings& operator=(const CFontSettings& other) = default;
    virtual ~CFontSettings();

    void SetText(const std::string& text) { m_text = text; }
    // The text printed into at most 1023 bytes.
    void SetTextF(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // Font height and line height.
    void SetSize(int size);
    void SetLineHeight(int height) { m_lineHeight = height; }
    void SetColor(COLORREF colour) { m_colour = colour; }
    void SetShadowColor(COLORREF colour) { m_shadowColour = colour; }
    void SetBackgroundColor(COLORREF colour) { m_backgroundColour = colour; }
    void SetShadowOffset(int x, int y);
    void SetWeight(int weight) { m_weight = weight; }
    void SetFontName(const std::string& faceName);
    // 0..3 the four faces, anything else the empty name.
    void SetFontIndex(int index);
    // 0 default, 1 draft, 2 proof, 3 antialiased, 4 non-antialiased; other indexes change
    // nothing.
    void SetQuality(int index);
    void SetItalic(bool on) { m_italic = on ? 1 : 0; }
    void SetUnderline(bool on) { m_underline = on ? 1 : 0; }
    void SetStrikeOut(bool on) { m_strikeOut = on ? 1 : 0; }
    void SetVertical(bool on) { m_vertical = on ? 1 : 0; }

    const std::string& GetText() const { return m_text; }
    int GetQuality() const { return m_quality; }
    COLORREF GetColor() const { return m_colour; }
    COLORREF GetShadowColor() const { return m_shadowColour; }
    COLORREF GetBackgroundColor() const { return m_backgroundColour; }
    int GetFontHeight() const { return m_fontHeight; }
    void SetFontHeight(int height) { m_fontHeight = height; }
    int GetLineHeight() const { return m_lineHeight; }
    int GetWeight() const { return m_weight; }
    bool IsItalic() const { return m_italic != 0; }
    bool IsVertical() const { return m_vertical != 0; }
    int GetShadowX() const { return m_shadowX; }
    int GetShadowY() const { return m_shadowY; }
    // The face name, with "@" in front when vertical (the vertical form of the face).
    std::string GetFaceName() const;

    // The text's extent: widest line + 3 by (lines - 1) x line height + the last line's
    // height + 3. 1 and 0 x 0 when the text is empty or no font can be made.
    int GetTextSize(int& width, int& height) const;
    // Draws the shadow, then the text, line by line from (x, y).
    void Draw(HDC context, int x, int y) const;

private:
    std::string m_text;
    int32_t m_quality = PROOF_QUALITY;
    COLORREF m_colour = 0xFFFFFF;
    COLORREF m_shadowColour = 0x808080;
    COLORREF m_backgroundColour = kNoColour;
    int32_t m_fontHeight = 16;
    std::string m_faceName;
    int32_t m_lineHeight = 20;
    int32_t m_weight = FW_LIGHT;
    uint8_t m_italic = 0;
    uint8_t m_underline = 0;
    uint8_t m_strikeOut = 0;
    uint8_t m_vertical = 0;
    int32_t m_shadowX = 2;
    int32_t m_shadowY = 2;
};
