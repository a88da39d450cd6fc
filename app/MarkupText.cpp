/*
 * Lays out and draws a small markup language. The text is split into lines and each line into tag
 * and text tokens, and one MarkupState carries the colour and size stacks and the style flags from
 * token to token across every line. Layout renders each text token into its own text plane, looks
 * picture tags up in the current image store, and builds lines of cells of runs. It then places
 * the runs: cell 0 left, cell 1 centred and cell 2 right-aligned within m_width, with a gap after
 * each line set by the divisor. Draw queues the runs to a sprite renderer and DrawToPlane blends
 * them onto a plane, and both draw underlines for text runs.
 */
#include "app/MarkupText.h"

#include <algorithm>

#include "app/GameApp.h"
#include "app/ImageManager.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "app/Widgets.h"
#include "draw/TextFastPlane.h"

namespace {

// Marks a run outside every colour tag; RenderText draws such text in white.
constexpr int32_t kNoTagColour = -1;
constexpr int32_t kBoldWeight = 700;
constexpr int32_t kLargestFontSize = 256;
// Underlines sit two pixels above the bottom of the run.
constexpr int32_t kUnderlineRise = 2;
// ORed into the run colour when DrawToPlane fills the underline, so the fill is opaque.
constexpr uint32_t kOpaque = 0xFF000000u;
// A run outside every colour tag is drawn in white.
constexpr uint32_t kDefaultTextColour = 0xFFFFFF;

// Trail bytes can fall in the ASCII range, so a lead byte must carry its trail byte past checks
// for "<".
bool IsSjisLead(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || byte >= 0xE0;
}

// The lines of a text: CR LF, LF and a lone CR end a line; an empty piece after the last
// break is no line.
std::vector<std::string> SplitLines(const std::string& text) {
    // "a\r\nb\n\nc" gives "a", "b", "" and "c", while "a\n" gives only "a".
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            lines.push_back(line);
            line.clear();
        } else {
            line.push_back(c);
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// A tag runs from "<" to its ">" (or the line's end); text runs to the next "<" or NUL, a
// Shift-JIS lead byte taking its trail byte along so a trail byte is never read as "<".
std::vector<std::string> Tokens(const std::string& line) {
    // "<#ff0000>red</#>x" gives "<#ff0000>", "red", "</#>" and "x". A "<" with no ">" takes the
    // rest of the line as one tag.
    std::vector<std::string> tokens;
    size_t at = 0;
    while (at < line.size()) {
        size_t end = at;
        if (line[at] == '<') {
            end = line.find('>', at);
            end = end == std::string::npos ? line.size() : end + 1;
        } else {
            while (end < line.size() && line[end] != '<' && line[end] != '\0') {
                end += IsSjisLead(static_cast<unsigned char>(line[end])) ? 2 : 1;
            }
            // A lead byte as the last byte pushes end one past the line's size; this clamps it
            // back.
            end = std::min(end, line.size());
            if (end == at) {
                // A NUL byte: nothing of the line after it is text.
                break;
            }
        }
        tokens.push_back(line.substr(at, end - at));
        at = end;
    }
    return tokens;
}

// The decimal number at the start of the text (up to the first non-digit), 0 when none.
int32_t ReadNumber(const std::string& text, size_t from) {
    // An optional sign is read first: "-12x" gives −12, and text without digits gives 0.
    if (from >= text.size()) return 0;
    size_t at = from;
    bool negative = false;
    if (text[at] == '-' || text[at] == '+') negative = text[at++] == '-';
    int64_t value = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && value < 1000000000) {
        value = value * 10 + (text[at++] - '0');
    }
    return static_cast<int32_t>(negative ? -value : value);
}

// The n-th number of a tag: the first from its third byte, the others after each ",".
int32_t TagNumber(const std::string& tag, int n) {
    // For "<p22,1,3>", n = 0 reads from byte 2 and gives 22, n = 1 gives 1, and n = 2 gives 3. A
    // number past the last comma reads as 0.
    size_t from = 2;
    for (int i = 0; i < n; ++i) {
        from = tag.find(',', from);
        if (from == std::string::npos) return 0;
        ++from;
    }
    return ReadNumber(tag, from);
}

// Hexadecimal digits from the third byte up to ">", any other character counting as 0.
int32_t TagColour(const std::string& tag) {
    // "<#ff8000>" gives 0xFF8000; both upper- and lower-case digits are accepted.
    uint32_t value = 0;
    for (size_t i = 2; i < tag.size() && tag[i] != '>'; ++i) {
        const char c = tag[i];
        uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<uint32_t>(c - '0');
        if (c >= 'a' && c <= 'f') digit = static_cast<uint32_t>(c - 'a' + 10);
        if (c >= 'A' && c <= 'F') digit = static_cast<uint32_t>(c - 'A' + 10);
        value = value * 16 + digit;
    }
    return static_cast<int32_t>(value);
}

// Each stack starts with one element so back() always has a value, and Pop never removes that
// first element.
struct MarkupState {
    std::vector<int32_t> colours{kNoTagColour};
    std::vector<int32_t> sizes{CMarkupText::kInitialSize};
    bool underline = false;
    bool bold = false;
    bool shadow = false;
    int32_t shadowColour = kNoTagColour;
    bool gothic = false;
    bool proportional = true;
    int32_t gapDivisor = CMarkupText::kInitialGapDivisor;
    bool table = false;

    // A closing tag never empties a stack.
    static void Pop(std::vector<int32_t>& stack) {
        if (stack.size() > 1) stack.pop_back();
    }

    // Layout passes only tokens of at least three bytes, so tag[2] exists. Tags b, u and w switch
    // on when opened and off when closed, g, m, i, o and l set their value whether closing or not,
    // and unknown letters are ignored.
    void Apply(const std::string& tag) {
        const bool closing = tag[1] == '/';
        const char letter = closing ? tag[2] : tag[1];
        switch (letter) {
            case '#':
                if (closing) {
                    Pop(colours);
                } else {
                    colours.push_back(TagColour(tag));
                }
                break;
            case 'b':
                bold = !closing;
                break;
            case 'g':
                gothic = true;
                break;
            case 'm':
                gothic = false;
                break;
            case 'i':
                proportional = true;
                break;
            case 'o':
                proportional = false;
                break;
            case 'l':
                // A divisor of 0 means no extra gap after the line; Layout tests for it before
                // dividing.
                gapDivisor = TagNumber(tag, 0);
                break;
            case 's':
                if (closing) {
                    Pop(sizes);
                } else {
                    // The texts are data: a size no screen could show is cut back.
                    sizes.push_back(std::clamp(TagNumber(tag, 0), 1, kLargestFontSize));
                }
                break;
            case 'u':
                underline = !closing;
                break;
            case 'w':
                shadow = !closing;
                // Closing a shadow tag resets its colour to 0.
                shadowColour = closing ? 0 : TagColour(tag);
                break;
            default:
                break;
        }
    }

    // The font size is not copied to the run; RenderText reads it straight from the size stack.
    void Mark(CMarkupRun& run) const {
        run.underline = underline ? 1 : 0;
        run.bold = bold ? 1 : 0;
        run.shadow = shadow ? 1 : 0;
        run.colour = colours.back();
        run.shadowColour = shadowColour;
        run.gapDivisor = gapDivisor;
    }
};

// Each text run gets its own plane. Every font setting is made before UpdateTextARGB renders the
// text, and the weight is set only for bold.
void RenderText(CMarkupRun& run, const std::string& text, const MarkupState& state) {
    run.text = std::make_unique<CTextFastPlane>();
    CFontSettings& font = run.text->GetFont();
    font.SetText(text);
    font.SetSize(state.sizes.back());
    const int32_t colour = state.colours.back();
    font.SetColor(
        TextColorRef(colour == kNoTagColour ? kDefaultTextColour : static_cast<uint32_t>(colour)));
    font.SetShadowColor(state.shadow ? TextColorRef(static_cast<uint32_t>(state.shadowColour))
                                     : kNoColour);
    if (state.bold) font.SetWeight(kBoldWeight);
    font.SetShadowOffset(0, 0);
    font.SetFontName(MarkupFaceName(state.proportional, state.gothic));
    run.text->UpdateTextARGB();
}

// A null plane or a failed GetSize gives 0 × 0, so a missing picture takes no room in the layout.
void Size(CFastPlane* plane, int32_t& width, int32_t& height) {
    width = 0;
    height = 0;
    if (plane == nullptr || plane->GetSize(width, height) != 0) width = height = 0;
}

}  // namespace

// Picks one of four face names by proportional and gothic, converted to Shift-JIS.
std::string MarkupFaceName(bool proportional, bool gothic) {
    if (proportional) return SjisText(gothic ? "ＭＳ Ｐゴシック" : "ＭＳ Ｐ明朝");
    return SjisText(gothic ? "ＭＳ ゴシック" : "ＭＳ 明朝");
}

CMarkupRun::CMarkupRun() = default;
CMarkupRun::~CMarkupRun() = default;
CMarkupRun::CMarkupRun(CMarkupRun&&) noexcept = default;
CMarkupRun& CMarkupRun::operator=(CMarkupRun&&) noexcept = default;

// The rendered text if there is one, otherwise the picture, which may be null.
CFastPlane* CMarkupRun::Plane() const {
    return text != nullptr ? text.get() : picture;
}

// The layout is built once, here, from the copied text.
CMarkupText::CMarkupText(const std::string& text, int width) : m_text(text), m_width(width) {
    Layout();
}

CMarkupText::~CMarkupText() = default;

void CMarkupText::Layout() {
    MarkupState state;
    for (const std::string& source : SplitLines(m_text)) {
        const std::vector<std::string> tokens = Tokens(source);
        // A first token that starts with "</t" and is longer than three bytes ends a table. It
        // marks the previous line as the table's last, and the rest of that line is dropped.
        if (!tokens.empty() && tokens[0].size() > 3 && tokens[0].compare(0, 3, "</t") == 0) {
            state.table = false;
            if (!m_lines.empty()) m_lines.back().tableEnd = 1;
            continue;
        }
        // A line whose first token starts with "<t" opens a table; the rest of that line is
        // dropped.
        if (!tokens.empty() && tokens[0].size() > 2 && tokens[0].compare(0, 2, "<t") == 0) {
            state.table = true;
            continue;
        }
        CMarkupLine& line = m_lines.emplace_back();
        line.cells.emplace_back();
        line.table = state.table ? 1 : 0;
        // An empty line is as tall as the current font size, so blank lines keep their spacing.
        if (tokens.empty()) line.height = state.sizes.back();
        for (const std::string& token : tokens) {
            // A token shorter than three bytes, such as "<>", is rendered as text.
            if (token.size() >= 3 && token[0] == '<') {
                // "<c…>" starts a new cell, so later runs on the line join that cell.
                if (token[1] == 'c') {
                    line.cells.emplace_back();
                } else if (token[1] == 'p') {
                    CMarkupRun run;
                    state.Mark(run);
                    // Without a current store the picture stays null and the run takes no space.
                    if (CImageManager* images = CImageManager::Current()) {
                        run.picture = images->Get(TagNumber(token, 0), TagNumber(token, 1),
                                                  TagNumber(token, 2));
                    }
                    Size(run.picture, run.width, run.height);
                    line.cells.back().width += run.width;
                    line.height = std::max(line.height, run.height);
                    line.cells.back().runs.push_back(std::move(run));
                } else {
                    state.Apply(token);
                }
                continue;
            }
            CMarkupRun run;
            state.Mark(run);
            RenderText(run, token, state);
            Size(run.text.get(), run.width, run.height);
            line.cells.back().width += run.width;
            line.height = std::max(line.height, run.height);
            line.cells.back().runs.push_back(std::move(run));
        }
    }

    int32_t y = 0;
    // Carried across lines, so a line with no runs uses the divisor of the last run placed before
    // it.
    int32_t lastDivisor = kInitialGapDivisor;
    for (CMarkupLine& line : m_lines) {
        // Table lines keep their runs at position 0 and add nothing to y.
        if (line.table != 0) continue;
        for (size_t k = 0; k < line.cells.size(); ++k) {
            CMarkupCell& cell = line.cells[k];
            int32_t x = 0;
            // With m_width 400 and a cell width of 100, the centred cell starts at x 150 and the
            // right cell at 300. Any further cell starts at 0.
            if (k == 1) x = m_width / 2 - cell.width / 2;
            if (k == 2) x = m_width - cell.width;
            for (CMarkupRun& run : cell.runs) {
                run.x = x;
                // A 16-pixel run in a 24-pixel line is moved down by 4.
                run.y = y + (line.height - run.height) / 2;
                x += run.width;
                lastDivisor = run.gapDivisor;
            }
        }
        y += line.height;
        if (lastDivisor != 0) y += line.height / lastDivisor;
    }
}

// Underlines go on layer and the runs on layer + 1, which keeps each underline beneath its text.
void CMarkupText::Draw(CSpriteRenderer& renderer, int x, int y, int layer) const {
    for (const CMarkupLine& line : m_lines) {
        for (const CMarkupCell& cell : line.cells) {
            for (const CMarkupRun& run : cell.runs) {
                if (run.text != nullptr && run.underline != 0) {
                    renderer.AddFillRect(x + run.x, y + run.y + run.height - kUnderlineRise,
                                         run.width, 1, static_cast<uint32_t>(run.colour), 0, layer);
                }
                renderer.AddRotatedSprite(run.Plane(), x + run.x, y + run.y, 0, layer + 1, 1);
            }
        }
    }
}

// The underline is a one-pixel-high Clear in the run's colour. The target's fill colour is
// restored afterwards so the caller's setting is unchanged.
void CMarkupText::DrawToPlane(CFastPlane* target, int x, int y) const {
    for (const CMarkupLine& line : m_lines) {
        for (const CMarkupCell& cell : line.cells) {
            for (const CMarkupRun& run : cell.runs) {
                if (run.text != nullptr && run.underline != 0) {
                    const RECT underline{x + run.x, y + run.y + run.height - kUnderlineRise,
                                         x + run.x + run.width,
                                         y + run.y + run.height - kUnderlineRise + 1};
                    const uint32_t former = target->GetFillColor();
                    target->SetFillColor(static_cast<uint32_t>(run.colour) | kOpaque);
                    target->Clear(&underline);
                    target->SetFillColor(former);
                }
                CFastPlane* plane = run.Plane();
                // Picture runs whose picture was never found are skipped.
                if (plane == nullptr) continue;
                BlitPlaneAt(target, plane, BlitEffect::AlphaBlend, x + run.x, y + run.y);
            }
        }
    }
}

// The markup is laid out when the label is constructed; Draw passes the label's position and layer
// to the owner's sprite renderer.
CTextLabel::CTextLabel(int x, int y, int width, const std::string& text, int layer)
    : m_markup(text, width), m_x(x), m_y(y), m_layer(layer), m_width(width) {}

void CTextLabel::Draw() {
    m_markup.Draw(GetOwner()->GetSpriteRenderer(), m_x, m_y, m_layer);
}
