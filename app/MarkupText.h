#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/TaskObject.h"

class CFastPlane;
class CSpriteRenderer;
class CTextFastPlane;

// One piece of a laid-out markup text: a rendered text or a picture of the image store.
struct CMarkupRun {
    std::unique_ptr<CTextFastPlane> text;  // null for a picture
    CFastPlane* picture = nullptr;         // null for text
    int32_t x = 0;                         // relative to the text's origin
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t underline = 0;
    uint8_t bold = 0;
    uint8_t shadow = 0;
    int32_t colour = -1;  // 0x00RRGGBB; -1 outside every colour tag
    int32_t shadowColour = -1;
    int32_t gapDivisor = 4;

    CMarkupRun();
    ~CMarkupRun();
    CMarkupRun(CMarkupRun&&) noexcept;
    CMarkupRun& operator=(CMarkupRun&&) noexcept;
    // The plane drawn for the run (null for a picture the store does not hold).
    CFastPlane* Plane() const;
};

struct CMarkupCell {
    std::vector<CMarkupRun> runs;
    int32_t width = 0;
};

struct CMarkupLine {
    std::vector<CMarkupCell> cells;
    int32_t height = 0;
    uint8_t table = 0;     // inside a "<t" ... "</t" block
    uint8_t tableEnd = 0;  // the block's last line
};

// A Shift-JIS text with small tags (colour, size, face, bold, underline, shadow, pictures,
// cells), laid out once into lines of rendered runs:
//   <#rrggbb> </#>  colour         <s n> </s>  font size       <b> </b>  bold
//   <u> </u>        underline      <w rrggbb> </w>  shadow     <c>  next cell
//   <g> <m>         Gothic, Mincho <i> <o>  proportional, fixed pitch
//   <l n>           line gap of height / n (0: none)          <p s,i,u>  picture (s, i, u)
// Cell 1 of a line is centred and cell 2 right-aligned in the layout width.
class CMarkupText {
public:
    static constexpr int32_t kInitialSize = 24;
    static constexpr int32_t kInitialGapDivisor = 4;

    CMarkupText(const std::string& text, int width);
    ~CMarkupText();
    CMarkupText(const CMarkupText&) = delete;
    CMarkupText& operator=(const CMarkupText&) = delete;

    // Queues every run (text and pictures on layer + 1, underlines on layer).
    void Draw(CSpriteRenderer& renderer, int x, int y, int layer) const;
    // Draws every run into the plane at once (pictures and text by their alpha).
    void DrawToPlane(CFastPlane* target, int x, int y) const;

    const std::string& GetText() const { return m_text; }
    const std::vector<CMarkupLine>& GetLines() const { return m_lines; }

private:
    void Layout();

    std::string m_text;
    int32_t m_width;
    std::vector<CMarkupLine> m_lines;
};

// A task showing one markup text at a place.
class CTextLabel : public CTaskObject {
public:
    CTextLabel(int x, int y, int width, const std::string& text, int layer);
    void Draw() override;
    const CMarkupText& GetMarkup() const { return m_markup; }
    int GetWidth() const { return m_width; }

private:
    CMarkupText m_markup;
    int32_t m_x;
    int32_t m_y;
    int32_t m_layer;
    int32_t m_width;
};

// The markup faces: proportional or fixed pitch, Mincho or Gothic (Shift-JIS names).
std::string MarkupFaceName(bool proportional, bool gothic);
