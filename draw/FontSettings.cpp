/*
 * Holds a text block's text, face, size, colours and style, and builds a platform font from them
 * each time the text is measured or drawn. So a setter takes effect on the next call. The text is
 * split at newlines into lines clipped to 255 bytes, never mid-character. Each line is placed
 * m_lineHeight below the one before.
 */
#include "draw/FontSettings.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/text/TextRaster.h"

// ＭＳ ゴシック, ＭＳ Ｐゴシック, ＭＳ 明朝, ＭＳ Ｐ明朝 in Shift-JIS.
const char* const kFaceNames[4] = {
    "\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E",
    "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E",
    "\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9",
    "\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9",
};

namespace {

// A line is copied into a 256-byte buffer: at most 255 bytes, not ending inside a character.
constexpr size_t kMaxLineBytes = 255;
// SetTextF formats into a buffer this size, so longer output is cut short by vsnprintf.
constexpr size_t kFormatBuffer = 1024;

// A byte in these ranges starts a two-byte Shift-JIS character, so it and the next byte stay
// together when a line is clipped.
bool IsSjisLead(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// The views point into text, which must outlive them. An empty text gives one empty line, and a
// trailing newline gives an empty last line.
std::vector<std::string_view> Lines(const std::string& text) {
    std::vector<std::string_view> lines;
    size_t start = 0;
    while (true) {
        const size_t end = text.find('\n', start);
        std::string_view line(text.data() + start,
                              (end == std::string::npos ? text.size() : end) - start);
        // Steps over whole characters: if a lead byte sits at offset 254, the character would end
        // at 256, so cut stays 254.
        if (line.size() > kMaxLineBytes) {
            size_t cut = 0;
            while (cut < line.size()) {
                const size_t next = cut + (IsSjisLead(static_cast<uint8_t>(line[cut])) ? 2 : 1);
                if (next > kMaxLineBytes) break;
                cut = next;
            }
            line = line.substr(0, cut);
        }
        lines.push_back(line);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

// 0x00BBGGRR to 0x00RRGGBB.
uint32_t ToRgb(COLORREF c) {
    // For example 0x00332211 becomes 0x00112233.
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

}  // namespace

CFontSettings::CFontSettings() : m_faceName(kFaceNames[0]) {}

CFontSettings::~CFontSettings() = default;

void CFontSettings::SetTextF(const char* format, ...) {
    char buffer[kFormatBuffer];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof(buffer), format, arguments);
    va_end(arguments);
    m_text = buffer;
}

void CFontSettings::SetSize(int size) {
    // Line spacing follows the font height, so SetSize resets any separate line height.
    m_fontHeight = size;
    m_lineHeight = size;
}

void CFontSettings::SetShadowOffset(int x, int y) {
    m_shadowX = x;
    m_shadowY = y;
}

void CFontSettings::SetFontName(const std::string& faceName) {
    if (faceName != m_faceName) m_faceName = faceName;
}

void CFontSettings::SetFontIndex(int index) {
    // An index outside 0..3 gives an empty face name.
    SetFontName(index >= 0 && index < 4 ? kFaceNames[index] : "");
}

void CFontSettings::SetQuality(int index) {
    static constexpr int kQualities[5] = {DEFAULT_QUALITY, DRAFT_QUALITY, PROOF_QUALITY,
                                          ANTIALIASED_QUALITY, NONANTIALIASED_QUALITY};
    // An index outside 0..4 leaves the quality as it was.
    if (index >= 0 && index < 5) m_quality = kQualities[index];
}

std::string CFontSettings::GetFaceName() const {
    // Vertical text uses the '@'-prefixed face, adding the '@' only once.
    if (m_vertical && (m_faceName.empty() || m_faceName[0] != '@')) return "@" + m_faceName;
    return m_faceName;
}

namespace {

std::unique_ptr<platform::TextFont> MakeFont(const CFontSettings& settings, bool underline,
                                             bool strikeOut) {
    platform::FontRequest request;
    request.faceName = settings.GetFaceName();
    request.height = settings.GetFontHeight();
    request.weight = settings.GetWeight();
    request.italic = settings.IsItalic();
    request.underline = underline;
    request.strikeOut = strikeOut;
    // Only NONANTIALIASED_QUALITY turns smoothing off; every other quality draws antialiased.
    request.antialiased = settings.GetQuality() != NONANTIALIASED_QUALITY;
    return platform::GetTextRaster().CreateFont(request);
}

}  // namespace

int CFontSettings::GetTextSize(int& width, int& height) const {
    width = 0;
    height = 0;
    // Empty text gives 1 with a zero size, as does a font that cannot be made.
    if (m_text.empty()) return 1;
    std::unique_ptr<platform::TextFont> font = MakeFont(*this, m_underline, m_strikeOut);
    if (!font) return 1;
    const std::vector<std::string_view> lines = Lines(m_text);
    int widest = 0, lastHeight = 0;
    for (std::string_view line : lines) {
        int w = 0;
        font->Measure(line, w, lastHeight);
        // Italic lines get a quarter of the font height added to their width so slanted glyphs
        // fit.
        if (m_italic) w += m_fontHeight / 4;
        widest = std::max(widest, w);
    }
    width = widest + 3;
    // Every line but the last takes m_lineHeight and the last its measured height, plus 3 spare
    // pixels: three lines at 16 with a last height of 14 give 2*16+14+3 = 49.
    height = static_cast<int>(lines.size() - 1) * m_lineHeight + lastHeight + 3;
    return 0;
}

void CFontSettings::Draw(HDC context, int x, int y) const {
    if (m_text.empty() || context == nullptr) return;
    std::unique_ptr<platform::TextFont> font = MakeFont(*this, m_underline, m_strikeOut);
    if (!font) return;
    const platform::TextTarget target{context->pixels, context->pitch, context->width,
                                      context->height, context->bitsPerPixel / 8};
    const std::vector<std::string_view> lines = Lines(m_text);
    const uint32_t background = ToRgb(m_backgroundColour);
    auto drawLines = [&](int left, int top, COLORREF colour, bool opaque) {
        for (size_t i = 0; i < lines.size(); ++i) {
            font->Draw(target, left, top + static_cast<int>(i) * m_lineHeight, lines[i],
                       ToRgb(colour), opaque ? &background : nullptr);
        }
    };
    const bool opaqueBackground = m_backgroundColour != kNoColour;
    const bool shadow = m_shadowColour != kNoColour;
    // The shadow is drawn first, at its offset, so the main text lands over it. kNoColour skips
    // either pass.
    if (shadow) drawLines(x + m_shadowX, y + m_shadowY, m_shadowColour, opaqueBackground);
    // Over a shadow the background is not painted again.
    if (m_colour != kNoColour) drawLines(x, y, m_colour, opaqueBackground && !shadow);
}
