/*
 * Lays out and paints a message box as a picture. The constructor asks the text rasteriser for a
 * font, sizes the wrap width and the number of lines from the screen, wraps the text, places the
 * lines beside the optional icon and sets the buttons at the right of a strip along the bottom.
 * Each line is kept twice: as UTF-8 for callers and in the CP932 bytes the font measures and
 * draws. Draw paints the background, the strip, the icon, the lines and then the buttons, shading
 * the focused or pressed one. If no font is made, the constructor stops early and leaves every
 * size at zero.
 */
#include "platform/video/MessageBoxPicture.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/Cp932.h"
#include "platform/text/TextRaster.h"

namespace platform {

namespace {

// ＭＳ Ｐゴシック, the face of the desktop's boxes, in Shift-JIS.
constexpr char kFaceName[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
// Layout sizes in pixels.
constexpr int kFontHeight = 16;
constexpr int kLineGap = 4;
constexpr int kMargin = 20;
constexpr int kIconSize = 32;
constexpr int kIconGap = 14;
constexpr int kLongestLine = 520;
constexpr int kShortestLine = 120;
constexpr int kNarrowestBox = 240;
// The box keeps this far from each edge of the screen: room for its frame and title.
constexpr int kScreenGap = 40;
constexpr int kStripPadding = 12;
constexpr int kButtonHeight = 28;
constexpr int kButtonMinWidth = 88;
constexpr int kButtonPadding = 16;
constexpr int kButtonGap = 10;
// More text than any box can show: the rest is never looked at.
constexpr size_t kLongestText = 64 * 1024;

// Colours as 0x00RRGGBB, as Put expects.
constexpr uint32_t kButtonFace = 0xE1E1E1;
constexpr uint32_t kButtonEdge = 0xADADAD;
constexpr uint32_t kFocusFace = 0xE5F1FB;
constexpr uint32_t kFocusEdge = 0x0078D7;
constexpr uint32_t kPressedFace = 0xCCE4F7;
constexpr uint32_t kPressedEdge = 0x005499;
constexpr uint32_t kErrorRed = 0xE81123;
constexpr uint32_t kWarningYellow = 0xFFB900;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;

// "・" stands for a character the font cannot be asked for; "…" ends a text cut short.
constexpr char kStandInSjis[] = "\x81\x45";
constexpr char kEllipsisSjis[] = "\x81\x63";
constexpr char kEllipsisUtf8[] = "\xE2\x80\xA6";

// One character of the text, in both encodings.
struct Character {
    char32_t code = 0;
    std::string utf8;
    std::string sjis;
};

std::vector<Character> Decode(std::string_view paragraph) {
    std::vector<Character> out;
    for (size_t at = 0; at < paragraph.size();) {
        size_t length = 1;
        char32_t code = DecodeUtf8At(paragraph, at, length);
        Character c;
        c.utf8.assign(code == U'\uFFFD' ? std::string_view("\xEF\xBF\xBD")
                                        : paragraph.substr(at, length));
        at += length;
        if (code == U'\t') {
            code = U' ';
            c.utf8 = " ";
        }
        if (code < 0x20 || code == 0x7F) continue;
        c.code = code;
        if (code == U'\uFFFD' || !Utf8ToCp932(c.utf8, c.sjis) || c.sjis.empty())
            c.sjis = kStandInSjis;
        out.push_back(std::move(c));
    }
    return out;
}

// Full-width means a two-byte CP932 encoding; ASCII is one byte and not wide.
bool IsWide(const Character& c) {
    return c.sjis.size() == 2;
}

// Closing marks, small kana and stops never begin a line.
bool NeverStartsALine(char32_t c) {
    constexpr std::u32string_view kMarks =
        U"、。，．・：；？！ー）」』】〕］｝〉》”’ゝゞヽヾ々ぁぃぅぇぉっゃゅょゎァィゥェォッャュョ"
        U"ヮヵヶ"
        U"…),.:;!?]}";
    return kMarks.find(c) != std::u32string_view::npos;
}

// Opening marks never end one.
bool NeverEndsALine(char32_t c) {
    constexpr std::u32string_view kMarks = U"（「『【〔［｛〈《“‘([{";
    return kMarks.find(c) != std::u32string_view::npos;
}

// A line may break before characters[i]: after a space, before or after a full-width
// character, after a folder separator; never where a mark would be left alone.
bool CanBreakBefore(const std::vector<Character>& characters, size_t i) {
    // Callers pass i ≥ 1. The mark rules come first, so no break falls between 「 and the text it
    // opens, nor before a 。. Otherwise "abc def" may break on either side of its space, and
    // "dir/file" after the slash.
    const Character& before = characters[i - 1];
    const Character& after = characters[i];
    if (NeverStartsALine(after.code) || NeverEndsALine(before.code)) return false;
    return before.code == U' ' || after.code == U' ' || IsWide(before) || IsWide(after) ||
           before.code == U'/' || before.code == U'\\';
}

// `part` selects which encoding of each character is concatenated: &Character::utf8 or
// &Character::sjis.
std::string Joined(const std::vector<Character>& characters, std::string Character::*part) {
    std::string out;
    for (const Character& c : characters) out += c.*part;
    return out;
}

// Width in pixels of CP932 text in `font`; the height is discarded.
int Measure(TextFont& font, const std::string& sjis) {
    int width = 0;
    int height = 0;
    font.Measure(sjis, width, height);
    return width;
}

// Stores 0x00RRGGBB with the blue byte first and a zero fourth byte for 4-byte pixels. Points
// outside the target are skipped, so the areas passed to Fill and Frame may reach past its edges.
void Put(const PixelTarget& target, int x, int y, uint32_t colour) {
    if (x < 0 || y < 0 || x >= target.width || y >= target.height) return;
    uint8_t* p =
        target.pixels + static_cast<ptrdiff_t>(y) * target.pitch + x * target.bytesPerPixel;
    p[0] = static_cast<uint8_t>(colour);
    p[1] = static_cast<uint8_t>(colour >> 8);
    p[2] = static_cast<uint8_t>(colour >> 16);
    if (target.bytesPerPixel == 4) p[3] = 0;
}

void Fill(const PixelTarget& target, const MessageBoxPicture::Area& area, uint32_t colour) {
    for (int y = area.y; y < area.y + area.height; ++y) {
        for (int x = area.x; x < area.x + area.width; ++x) Put(target, x, y, colour);
    }
}

// A frame `thickness` wide just inside the area.
void Frame(const PixelTarget& target, const MessageBoxPicture::Area& area, int thickness,
           uint32_t colour) {
    // Full-width bars on top and bottom, full-height bars on left and right; the corners are
    // painted twice with the same colour.
    Fill(target, {area.x, area.y, area.width, thickness}, colour);
    Fill(target, {area.x, area.y + area.height - thickness, area.width, thickness}, colour);
    Fill(target, {area.x, area.y, thickness, area.height}, colour);
    Fill(target, {area.x + area.width - thickness, area.y, thickness, area.height}, colour);
}

// The mean of three colours taken counts[k] times each, of `total`.
uint32_t Mean(const uint32_t (&colours)[3], const int (&counts)[3], int total) {
    uint32_t out = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        int sum = total / 2;
        for (int k = 0; k < 3; ++k)
            sum += static_cast<int>((colours[k] >> shift) & 0xFF) * counts[k];
        out |= static_cast<uint32_t>(sum / total) << shift;
    }
    return out;
}

// Distance from (px, py) to the segment (ax, ay)-(bx, by).
double SegmentDistance(double px, double py, double ax, double ay, double bx, double by) {
    const double dx = bx - ax;
    const double dy = by - ay;
    // Projects the point onto the line and clamps the fraction to [0, 1], so points beyond either
    // end are measured to that end.
    const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy), 0.0, 1.0);
    return std::hypot(px - (ax + t * dx), py - (ay + t * dy));
}

}  // namespace

MessageBoxPicture::MessageBoxPicture(const std::string& text, MessageBoxIcon icon, Buttons buttons,
                                     int screenWidth, int screenHeight)
    : m_icon(icon) {
    FontRequest request;
    request.faceName = kFaceName;
    request.height = kFontHeight;
    m_font = GetTextRaster().CreateFont(request);
    // With no font the box stays 0 × 0 with no lines or buttons, and IsReady reports false.
    if (m_font == nullptr) return;
    m_lineHeight = kFontHeight;
    const bool hasIcon = icon != MESSAGE_BOX_PLAIN;
    const int textLeft = kMargin + (hasIcon ? kIconSize + kIconGap : 0);
    // The text gets the screen width less the screen gaps, the text's left edge and the right
    // margin, held within 120..520. On a 1024-wide screen with an icon, the text starts at 20 + 32
    // + 14 = 66, and 1024 − 80 − 66 − 20 = 858 is capped to 520.
    m_wrapWidth =
        std::clamp(screenWidth - 2 * kScreenGap - textLeft - kMargin, kShortestLine, kLongestLine);
    const int stripHeight = 2 * kStripPadding + kButtonHeight;
    // The text may use the height left once the gaps, margins and button strip are taken, and
    // never less than one line. The added kLineGap allows for the last line having no gap after
    // it: 768 − 80 − 40 − 52 = 596 gives (596 + 4) / 20 = 30 lines, and 30·16 + 29·4 is exactly
    // 596.
    const int roomForText =
        std::max(screenHeight - 2 * kScreenGap - 2 * kMargin - stripHeight, kFontHeight);
    Wrap(text.substr(0, kLongestText), (roomForText + kLineGap) / (kFontHeight + kLineGap));

    int textWidth = 0;
    for (const Line& line : m_lines) textWidth = std::max(textWidth, line.width);
    const int lineCount = static_cast<int>(m_lines.size());
    // Wrap always yields at least one line, because empty text still makes one empty paragraph.
    const int textHeight = lineCount * kFontHeight + std::max(lineCount - 1, 0) * kLineGap;
    const int contentHeight = std::max(textHeight, hasIcon ? kIconSize : 0);
    // The text is centred against the icon: one 16-pixel line beside a 32-pixel icon starts at 20
    // + 8 = 28.
    const int textTop = kMargin + (contentHeight - textHeight) / 2;
    for (int i = 0; i < lineCount; ++i) {
        m_lines[i].x = textLeft;
        m_lines[i].y = textTop + i * (kFontHeight + kLineGap);
    }
    m_textArea = {textLeft, textTop, textWidth, textHeight};
    if (hasIcon) m_iconArea = {kMargin, kMargin, kIconSize, kIconSize};

    const char* labels[2] = {"OK", nullptr};
    if (buttons == BUTTONS_YES_NO) {
        labels[0] = "はい";
        labels[1] = "いいえ";
    }
    int buttonsWidth = 0;
    for (const char* label : labels) {
        if (label == nullptr) continue;
        std::string sjis;
        Utf8ToCp932(label, sjis);
        Button button;
        button.label = label;
        // A button fits its label plus padding, and is never narrower than 88.
        button.area.width = std::max(kButtonMinWidth, Measure(*m_font, sjis) + 2 * kButtonPadding);
        button.area.height = kButtonHeight;
        // The total counts a gap only between buttons, not before the first one.
        buttonsWidth += (m_buttons.empty() ? 0 : kButtonGap) + button.area.width;
        m_buttons.push_back(button);
    }
    // The box is as wide as the widest of the text row, the button row and the narrowest box
    // allowed.
    m_width = std::max({textLeft + textWidth + kMargin, buttonsWidth + 2 * kMargin, kNarrowestBox});
    const int stripTop = kMargin + contentHeight + kMargin;
    m_strip = {0, stripTop, m_width, stripHeight};
    m_height = stripTop + stripHeight;
    // The buttons end at the right margin in label order, so はい stands left of いいえ.
    int x = m_width - kMargin - buttonsWidth;
    for (Button& button : m_buttons) {
        button.area.x = x;
        button.area.y = stripTop + kStripPadding;
        x += button.area.width + kButtonGap;
    }
}

MessageBoxPicture::~MessageBoxPicture() = default;

// Gathers at most maxLines + 1 lines, then trims to maxLines with an ellipsis if any were cut.
// `from <= text.size()` lets a trailing "\n" give a final empty line and lets empty text give one
// empty line.
void MessageBoxPicture::Wrap(const std::string& text, int maxLines) {
    maxLines = std::max(maxLines, 1);
    std::vector<std::vector<Character>> lines;
    size_t from = 0;
    // One line more than fits tells that the text goes on past the last one shown.
    while (from <= text.size() && static_cast<int>(lines.size()) <= maxLines) {
        size_t end = text.find('\n', from);
        if (end == std::string::npos) end = text.size();
        const std::vector<Character> paragraph =
            Decode(std::string_view(text).substr(from, end - from));
        from = end + 1;
        if (paragraph.empty()) {
            lines.emplace_back();
            continue;
        }
        size_t start = 0;
        while (start < paragraph.size() && static_cast<int>(lines.size()) <= maxLines) {
            std::string sjis;
            size_t stop = start;
            // 0 stands for no break point, since any break found here lies past `start`.
            size_t lastBreak = 0;
            bool full = false;
            while (stop < paragraph.size()) {
                const std::string longer = sjis + paragraph[stop].sjis;
                // A character wider than the whole line still takes a line of its own.
                if (stop > start && Measure(*m_font, longer) > m_wrapWidth) {
                    full = true;
                    break;
                }
                sjis = longer;
                ++stop;
                if (stop < paragraph.size() && CanBreakBefore(paragraph, stop)) lastBreak = stop;
            }
            // A line that overflowed is cut at its last allowed break. Without one it ends at the
            // last character that fit, even mid-word.
            if (full && lastBreak > start) stop = lastBreak;
            lines.emplace_back(paragraph.begin() + static_cast<ptrdiff_t>(start),
                               paragraph.begin() + static_cast<ptrdiff_t>(stop));
            // The spaces a line broke at are not carried to the next.
            while (stop < paragraph.size() && paragraph[stop].code == U' ') ++stop;
            start = stop;
        }
    }
    // Any line past maxLines means text was cut. Characters come off the last line until it plus
    // "…" fits the wrap width, and then "…" is added; an empty last line becomes "…" alone.
    if (static_cast<int>(lines.size()) > maxLines) {
        lines.resize(static_cast<size_t>(maxLines));
        std::vector<Character>& last = lines.back();
        Character ellipsis{U'…', kEllipsisUtf8, kEllipsisSjis};
        while (!last.empty() &&
               Measure(*m_font, Joined(last, &Character::sjis) + kEllipsisSjis) > m_wrapWidth) {
            last.pop_back();
        }
        last.push_back(ellipsis);
    }
    for (const std::vector<Character>& characters : lines) {
        Line line;
        line.text = Joined(characters, &Character::utf8);
        // m_lineSjis runs parallel to m_lines, index for index; Draw depends on this.
        m_lineSjis.push_back(Joined(characters, &Character::sjis));
        line.width = Measure(*m_font, m_lineSjis.back());
        m_lines.push_back(line);
    }
}

// The first button whose area holds the point; button areas do not overlap.
int MessageBoxPicture::ButtonAt(int x, int y) const {
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        if (m_buttons[i].area.Contains(x, y)) return static_cast<int>(i);
    }
    return -1;
}

void MessageBoxPicture::Draw(const PixelTarget& target, int focus, int pressed) const {
    // The background goes down first, then the strip and icon, so the text and buttons draw over
    // them.
    Fill(target, {0, 0, m_width, m_height}, kPaper);
    Fill(target, m_strip, kButtonStrip);
    DrawIcon(target);
    // Without a font, only the background, strip and icon are drawn.
    if (m_font == nullptr) return;
    for (size_t i = 0; i < m_lines.size(); ++i) {
        m_font->Draw(target, m_lines[i].x, m_lines[i].y, m_lineSjis[i], kInk, nullptr);
    }
    std::string sjis;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        const Button& button = m_buttons[i];
        const bool isPressed = static_cast<int>(i) == pressed;
        const bool isFocused = static_cast<int>(i) == focus;
        // Pressed outranks focused for both the face and the edge; either one gets a 2-pixel edge
        // instead of 1.
        Fill(target, button.area, isPressed ? kPressedFace : isFocused ? kFocusFace : kButtonFace);
        Frame(target, button.area, isFocused || isPressed ? 2 : 1,
              isPressed   ? kPressedEdge
              : isFocused ? kFocusEdge
                          : kButtonEdge);
        // The label is converted again on every draw into a reused buffer.
        Utf8ToCp932(button.label, sjis);
        const int labelWidth = Measure(*m_font, sjis);
        // The label is centred in its button; the vertical centring uses the font height, not the
        // label's measured height.
        m_font->Draw(target, button.area.x + (button.area.width - labelWidth) / 2,
                     button.area.y + (button.area.height - m_lineHeight) / 2, sjis, kInk, nullptr);
    }
}

void MessageBoxPicture::DrawIcon(const PixelTarget& target) const {
    // A zero width means the box has no icon.
    if (m_iconArea.width == 0) return;
    // Each pixel is the mean of 4 x 4 samples of the shape, so its edges are smooth.
    constexpr int kSamples = 4;
    const double size = kIconSize;
    for (int py = 0; py < kIconSize; ++py) {
        for (int px = 0; px < kIconSize; ++px) {
            int shape = 0;
            int mark = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const double x = px + (sx + 0.5) / kSamples;
                    const double y = py + (sy + 0.5) / kSamples;
                    bool inShape;
                    bool inMark;
                    if (m_icon == MESSAGE_BOX_ERROR) {
                        // A red disc with a white cross.
                        inShape = std::hypot(x - size / 2, y - size / 2) <= size / 2 - 0.5;
                        // The cross's two diagonals run from 0.32 to 0.68 of the size (10.24 to
                        // 21.76 px), and points within 1.8 px of either count as stroke.
                        const double a = size * 0.32;
                        const double b = size * 0.68;
                        inMark = SegmentDistance(x, y, a, a, b, b) <= 1.8 ||
                                 SegmentDistance(x, y, a, b, b, a) <= 1.8;
                    } else {
                        // A yellow triangle with a black exclamation mark.
                        const double top = 1.5;
                        const double bottom = size - 2.5;
                        // The triangle's half-width grows linearly from 0 at y = 1.5 to 15 px at
                        // the base (y = 29.5). The bar covers y 11.52 to 21.76 within 1.8 px of
                        // the centre, and the dot is a 2-px disc at y = 25.6.
                        const double half = (y - top) / (bottom - top) * (size / 2 - 1);
                        inShape = y >= top && y <= bottom && std::abs(x - size / 2) <= half;
                        inMark = (std::abs(x - size / 2) <= 1.8 && y >= size * 0.36 &&
                                  y <= size * 0.68) ||
                                 std::hypot(x - size / 2, y - size * 0.8) <= 2.0;
                    }
                    // A mark sample outside the shape stays paper; only samples inside the shape
                    // are split into shape or mark.
                    if (inShape && !inMark) ++shape;
                    if (inShape && inMark) ++mark;
                }
            }
            const uint32_t shapeColour = m_icon == MESSAGE_BOX_ERROR ? kErrorRed : kWarningYellow;
            const uint32_t markColour = m_icon == MESSAGE_BOX_ERROR ? kWhite : kBlack;
            // The remaining samples are paper, so the three counts always sum to 16.
            const int counts[3] = {kSamples * kSamples - shape - mark, shape, mark};
            Put(target, m_iconArea.x + px, m_iconArea.y + py,
                Mean({kPaper, shapeColour, markColour}, counts, kSamples * kSamples));
        }
    }
}

}  // namespace platform
