#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// What a font is asked for, as the drawing code names it.
struct FontRequest {
    // Shift-JIS face name; "@" in front asks for the vertical form (full-width characters
    // turned a quarter counter-clockwise, in their vertical shapes).
    std::string faceName;
    int height = 16;  // cell height in pixels: ascent + descent
    int weight = 400;  // 700 and above bold
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    bool antialiased = true;  // false: every pixel fully drawn or untouched
};

// Rows of a 24-bit (B, G, R) or 32-bit (B, G, R, X) picture to draw into.
struct TextTarget {
    uint8_t* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    int bytesPerPixel = 4;
};

class TextFont {
public:
    virtual ~TextFont() = default;
    // The advance width of a Shift-JIS line and the cell height.
    virtual void Measure(std::string_view line, int& width, int& height) = 0;
    // Draws a Shift-JIS line whose cell starts at (x, y) in colour 0x00RRGGBB, clipped to the
    // target; with a background the line's cell box is filled with it first. A 32-bit target's
    // fourth byte of every written pixel becomes 0.
    virtual void Draw(const TextTarget& target, int x, int y, std::string_view line,
                      uint32_t colour, const uint32_t* background) = 0;
};

class TextRaster {
public:
    virtual ~TextRaster() = default;
    // Null when no font can be made.
    virtual std::unique_ptr<TextFont> CreateFont(const FontRequest& request) = 0;
};

// The process's rasteriser: FreeType over the installed fonts, the four faces the program
// names mapped to the IPA fonts.
TextRaster& GetTextRaster();
// Puts another rasteriser in place (tests); null puts the system one back.
void SetTextRaster(std::unique_ptr<TextRaster> raster);

}  // namespace platform
