#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SIZES_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/Cp932.h"
#include "platform/text/TextRaster.h"

namespace platform {

namespace {

// The faces the program names, Shift-JIS, and the installed families that stand for them.
struct FaceAlias {
    const char* sjisName;
    const char* family;
};
// clang-format off
constexpr FaceAlias kFaceAliases[] = {
    {"\x82\x6C\x82\x72\x20\x83\x53\x83\x56\x83\x62\x83\x4E", "IPAGothic"},            // ＭＳ ゴシック
    {"\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E", "IPAPGothic"},   // ＭＳ Ｐゴシック
    {"\x82\x6C\x82\x72\x20\x96\xBE\x92\xA9", "IPAMincho"},                            // ＭＳ 明朝
    {"\x82\x6C\x82\x72\x20\x82\x6F\x96\xBE\x92\xA9", "IPAPMincho"},                   // ＭＳ Ｐ明朝
    {"MS UI Gothic", "IPAPGothic"},
};
// clang-format on
constexpr const char* kDefaultFamily = "IPAGothic";
constexpr int kBoldWeight = 600;
// Synthetic bold widens strokes by a 24th of the cell, across only: thickened downwards too,
// the close horizontal strokes of a dense glyph (量) ran into one blot. Synthetic italic
// slants by a quarter.
constexpr int kBoldDivisor = 24;
constexpr FT_Fixed kItalicShear = 0x4000;
constexpr size_t kMaxCachedGlyphs = 8192;
constexpr size_t kMaxKeptSizes = 64;

// Vertical text. The installed fonts carry no vertical forms, so the characters that change
// shape run along the line unturned (brackets, dashes, the long vowel mark: they read
// correctly once the line is turned), and the ones that only move are shifted in their cell.
bool StaysAlongLine(char32_t c) {
    switch (c) {
        case 0x30FC:
        case 0x301C:
        case 0xFF5E:
        case 0xFF1D:
        case 0xFF5C:
        case 0x2015:
        case 0xFF0D:
        case 0x2014:
        case 0x2025:
        case 0x2026:
        case 0xFF08:
        case 0xFF09:
        case 0xFF5B:
        case 0xFF5D:
        case 0xFF3B:
        case 0xFF3D:
        case 0x3008:
        case 0x3009:
        case 0x300A:
        case 0x300B:
        case 0x300C:
        case 0x300D:
        case 0x300E:
        case 0x300F:
        case 0x3010:
        case 0x3011:
        case 0x3014:
        case 0x3015:
            return true;
        default:
            return false;
    }
}

// Commas and full stops sit in the top-right quarter of a vertical cell.
bool IsVerticalStop(char32_t c) {
    return c == 0x3001 || c == 0x3002 || c == 0xFF0C || c == 0xFF0E;
}

// Small kana sit a little up and to the right.
bool IsSmallKana(char32_t c) {
    switch (c) {
        case 0x3041:
        case 0x3043:
        case 0x3045:
        case 0x3047:
        case 0x3049:
        case 0x3063:
        case 0x3083:
        case 0x3085:
        case 0x3087:
        case 0x308E:
        case 0x30A1:
        case 0x30A3:
        case 0x30A5:
        case 0x30A7:
        case 0x30A9:
        case 0x30C3:
        case 0x30E3:
        case 0x30E5:
        case 0x30E7:
        case 0x30EE:
        case 0x30F5:
        case 0x30F6:
            return true;
        default:
            return false;
    }
}

bool IsSjisLead(uint8_t b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// One decoded character and whether it took two bytes (a full-width character).
struct Character {
    char32_t code;
    bool wide;
};

// The character of the converter's UTF-8 at `i`, moving `i` past it.
char32_t NextUtf8(const std::string& s, size_t& i) {
    size_t length = 0;
    const char32_t c = DecodeUtf8At(s, i, length);
    i += length;
    return c;
}

// Shift-JIS to characters, one at a time so that a byte pair with no meaning becomes one
// replacement mark instead of spoiling the line.
std::vector<Character> Decode(std::string_view line) {
    std::vector<Character> out;
    std::string utf8;
    if (Cp932ToUtf8(line, utf8)) {
        // Fast path: the whole line converts; pair the characters with their byte lengths.
        size_t i = 0, at = 0;
        while (i < utf8.size() && at < line.size()) {
            const bool wide = IsSjisLead(static_cast<uint8_t>(line[at])) && at + 1 < line.size();
            out.push_back({NextUtf8(utf8, i), wide});
            at += wide ? 2 : 1;
        }
        return out;
    }
    for (size_t at = 0; at < line.size();) {
        const bool wide = IsSjisLead(static_cast<uint8_t>(line[at])) && at + 1 < line.size();
        const size_t length = wide ? 2 : 1;
        size_t i = 0;
        out.push_back({Cp932ToUtf8(line.substr(at, length), utf8) && !utf8.empty()
                           ? NextUtf8(utf8, i)
                           : U'\u30FB',
                       wide});
        at += length;
    }
    return out;
}

// A rendered glyph: coverage 0..255, its placement from the pen on the baseline, its advance.
struct Glyph {
    int left = 0;
    int top = 0;  // rows above the baseline
    int width = 0;
    int rows = 0;
    FT_Pos advance = 0;  // 26.6: unrounded, so that a text measures in proportion to its size
    std::vector<uint8_t> coverage;
};

struct Face {
    FT_Face face = nullptr;
    int ascent = 0;  // design units, as the screen's text system measures the cell
    int descent = 0;
};

class FreeTypeRaster;

// A pixel of a 24- or 32-bit target covered `cover` / 255 by a colour (B, G, R); a 32-bit
// pixel's fourth byte becomes 0.
void Blend(uint8_t* p, int bytes, uint32_t cover, const uint8_t* bgr) {
    if (cover == 0) return;
    if (cover == 255) {
        p[0] = bgr[0];
        p[1] = bgr[1];
        p[2] = bgr[2];
    } else {
        for (int k = 0; k < 3; ++k) {
            p[k] = static_cast<uint8_t>((bgr[k] * cover + p[k] * (255 - cover)) / 255);
        }
    }
    if (bytes == 4) p[3] = 0;
}

class FreeTypeFont final : public TextFont {
public:
    FreeTypeFont(FreeTypeRaster& raster, Face* face, const FontRequest& request, bool vertical);
    ~FreeTypeFont() override;

    void Measure(std::string_view line, int& width, int& height) override;
    void Draw(const PixelTarget& target, int x, int y, std::string_view line, uint32_t colour,
              const uint32_t* background) override;

private:
    const Glyph& GlyphOf(char32_t code, bool turned);
    Glyph Render(char32_t code, bool turned);
    FT_Pos Advance(const Character& c);
    // The width of a line: its advances added up, rounded up to whole pixels.
    int Width(const std::vector<Character>& characters);
    bool Turns(const Character& c) const { return m_vertical && c.wide && !StaysAlongLine(c.code); }

    FreeTypeRaster& m_raster;
    Face* m_face;
    FontRequest m_request;
    bool m_vertical;
    int m_ascent;
    int m_height;
    FT_Pos m_bold = 0;  // 26.6
};

class FreeTypeRaster final : public TextRaster {
public:
    FreeTypeRaster() { m_ready = FT_Init_FreeType(&m_library) == 0 && FcInit() == FcTrue; }
    ~FreeTypeRaster() override {
        for (auto& entry : m_faces) FT_Done_Face(entry.second.face);
        if (m_library != nullptr) FT_Done_FreeType(m_library);
        if (m_ready) FcFini();
    }

    std::unique_ptr<TextFont> CreateFont(const FontRequest& request) override {
        std::lock_guard<std::mutex> guard(m_lock);
        if (!m_ready || request.height <= 0) return nullptr;
        std::string name = request.faceName;
        const bool vertical = !name.empty() && name[0] == '@';
        if (vertical) name.erase(0, 1);
        Face* face = FaceFor(name);
        if (face == nullptr) return nullptr;
        return std::make_unique<FreeTypeFont>(*this, face, request, vertical);
    }

    // Glyphs are kept across fonts: labels are made again with the same font many times.
    using GlyphKey = std::tuple<FT_Face, int, int, bool, bool, bool, char32_t>;
    std::map<GlyphKey, Glyph>& Cache() { return m_glyphs; }
    std::mutex& Lock() { return m_lock; }

    // The face set to a cell height, made active. Sizes are kept: setting one up runs the
    // font's own programs, which costs more than drawing a label.
    void ActivateSize(const Face* face, int height) {
        const auto key = std::make_pair(face->face, height);
        auto found = m_sizes.find(key);
        if (found == m_sizes.end()) {
            if (m_sizes.size() >= kMaxKeptSizes) {
                for (auto& entry : m_sizes) FT_Done_Size(entry.second);
                m_sizes.clear();
            }
            FT_Size size = nullptr;
            FT_New_Size(face->face, &size);
            FT_Activate_Size(size);
            const int total = face->ascent + face->descent;
            // The em size that makes ascent + descent the cell height, in 26.6.
            const FT_F26Dot6 em = static_cast<FT_F26Dot6>(
                std::lround(64.0 * height * face->face->units_per_EM / total));
            FT_Set_Char_Size(face->face, 0, std::max<FT_F26Dot6>(em, 64), 72, 72);
            found = m_sizes.emplace(key, size).first;
        }
        FT_Activate_Size(found->second);
    }

private:
    Face* FaceFor(const std::string& sjisName) {
        std::string family;
        for (const FaceAlias& alias : kFaceAliases) {
            if (sjisName == alias.sjisName) family = alias.family;
        }
        if (family.empty() && !sjisName.empty() && !Cp932ToUtf8(sjisName, family)) family.clear();
        if (family.empty()) family = kDefaultFamily;
        auto known = m_byFamily.find(family);
        if (known != m_byFamily.end()) return known->second;
        std::string file;
        int index = 0;
        if (!Match(family, true, file, index)) {
            if (m_warned.insert(family).second) {
                std::fprintf(stderr,
                             "text: the font \"%s\" is not installed (install fonts-ipafont); "
                             "another Japanese font is used\n",
                             family.c_str());
            }
            if (!Match(family, false, file, index)) return m_byFamily[family] = nullptr;
        }
        Face* face = Open(file, index);
        m_byFamily[family] = face;
        return face;
    }

    // The installed file of a family (exact: that family only; else any Japanese font).
    bool Match(const std::string& family, bool exact, std::string& file, int& index) {
        FcPattern* pattern = FcPatternCreate();
        if (exact)
            FcPatternAddString(pattern, FC_FAMILY,
                               reinterpret_cast<const FcChar8*>(family.c_str()));
        FcLangSet* japanese = FcLangSetCreate();
        FcLangSetAdd(japanese, reinterpret_cast<const FcChar8*>("ja"));
        FcPatternAddLangSet(pattern, FC_LANG, japanese);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        bool found = false;
        if (match != nullptr) {
            FcChar8* matchedFamily = nullptr;
            FcChar8* path = nullptr;
            FcLangSet* langs = nullptr;
            const bool familyFits =
                !exact ||
                (FcPatternGetString(match, FC_FAMILY, 0, &matchedFamily) == FcResultMatch &&
                 FcStrCmpIgnoreCase(matchedFamily,
                                    reinterpret_cast<const FcChar8*>(family.c_str())) == 0);
            const bool speaksJapanese =
                FcPatternGetLangSet(match, FC_LANG, 0, &langs) == FcResultMatch &&
                FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>("ja")) == FcLangEqual;
            if (familyFits && speaksJapanese &&
                FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
                file = reinterpret_cast<const char*>(path);
                FcPatternGetInteger(match, FC_INDEX, 0, &index);
                found = true;
            }
            FcPatternDestroy(match);
        }
        FcLangSetDestroy(japanese);
        FcPatternDestroy(pattern);
        return found;
    }

    Face* Open(const std::string& file, int index) {
        auto key = std::make_pair(file, index);
        auto known = m_faces.find(key);
        if (known != m_faces.end()) return &known->second;
        Face face;
        if (FT_New_Face(m_library, file.c_str(), index, &face.face) != 0) return nullptr;
        FT_Select_Charmap(face.face, FT_ENCODING_UNICODE);
        // The cell is measured the way the desktop's text system does: by the OS/2 window
        // metrics where the font has them.
        const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face.face, FT_SFNT_OS2));
        if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
            face.ascent = os2->usWinAscent;
            face.descent = os2->usWinDescent;
        } else {
            face.ascent = face.face->ascender;
            face.descent = -face.face->descender;
        }
        if (face.ascent + face.descent <= 0) {
            FT_Done_Face(face.face);
            return nullptr;
        }
        return &(m_faces[key] = face);
    }

    FT_Library m_library = nullptr;
    bool m_ready = false;
    std::mutex m_lock;
    std::map<std::pair<std::string, int>, Face> m_faces;
    std::map<std::string, Face*> m_byFamily;
    std::set<std::string> m_warned;
    std::map<GlyphKey, Glyph> m_glyphs;
    std::map<std::pair<FT_Face, int>, FT_Size> m_sizes;
};

FreeTypeFont::FreeTypeFont(FreeTypeRaster& raster, Face* face, const FontRequest& request,
                           bool vertical)
    : m_raster(raster), m_face(face), m_request(request), m_vertical(vertical) {
    const int total = face->ascent + face->descent;
    m_height = request.height;
    m_ascent = (request.height * face->ascent + total / 2) / total;
    if (request.weight >= kBoldWeight) {
        m_bold = std::max<FT_Pos>(32, 64 * request.height / kBoldDivisor);
    }
}

FreeTypeFont::~FreeTypeFont() = default;

Glyph FreeTypeFont::Render(char32_t code, bool turned) {
    FT_Face face = m_face->face;
    m_raster.ActivateSize(m_face, m_height);
    Glyph glyph;
    const FT_UInt index = FT_Get_Char_Index(face, code);
    const FT_Int32 target = m_request.antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO;
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | target) != 0) return glyph;
    FT_GlyphSlot slot = face->glyph;
    FT_Pos advance = slot->linearHoriAdvance >> 10;
    if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
        if (m_bold != 0) {
            FT_Outline_EmboldenXY(&slot->outline, m_bold, 0);
            FT_Outline_Translate(&slot->outline, m_bold / 2, 0);
            advance += m_bold;
        }
        if (m_request.italic) {
            const FT_Matrix shear{0x10000, kItalicShear, 0, 0x10000};
            FT_Outline_Transform(&slot->outline, &shear);
        }
    }
    if (FT_Render_Glyph(slot,
                        m_request.antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0) {
        return glyph;
    }
    const FT_Bitmap& bitmap = slot->bitmap;
    glyph.left = slot->bitmap_left;
    glyph.top = slot->bitmap_top;
    glyph.width = static_cast<int>(bitmap.width);
    glyph.rows = static_cast<int>(bitmap.rows);
    glyph.advance = advance;
    glyph.coverage.assign(static_cast<size_t>(glyph.width) * glyph.rows, 0);
    for (int r = 0; r < glyph.rows; ++r) {
        const uint8_t* row = bitmap.buffer + static_cast<ptrdiff_t>(r) * bitmap.pitch;
        for (int c = 0; c < glyph.width; ++c) {
            const uint8_t v = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                  ? ((row[c >> 3] >> (7 - (c & 7))) & 1 ? 255 : 0)
                                  : row[c];
            glyph.coverage[static_cast<size_t>(r) * glyph.width + c] = v;
        }
    }
    if (!turned) return glyph;
    // A full-width character of vertical text: drawn upright in a cell as wide as the line is
    // high and as long as its advance, then the cell is turned a quarter counter-clockwise so
    // that turning the finished line clockwise stands it up again.
    const int across = m_height, along = std::max(static_cast<int>((glyph.advance + 32) >> 6), 1);
    int offsetX = (across - along) / 2 + glyph.left;
    int offsetY = m_ascent - glyph.top - (across - along) / 2;
    if (IsVerticalStop(code)) {
        offsetX += along * 9 / 16;
        offsetY -= along * 5 / 8;
    } else if (IsSmallKana(code)) {
        offsetX += along / 10;
        offsetY -= along / 10;
    }
    Glyph turnedGlyph;
    turnedGlyph.width = along;
    turnedGlyph.rows = across;
    turnedGlyph.left = 0;
    turnedGlyph.top = m_ascent;
    turnedGlyph.advance = glyph.advance;
    turnedGlyph.coverage.assign(static_cast<size_t>(along) * across, 0);
    for (int r = 0; r < glyph.rows; ++r) {
        for (int c = 0; c < glyph.width; ++c) {
            const int ux = offsetX + c, uy = offsetY + r;
            if (ux < 0 || uy < 0 || ux >= across || uy >= along) continue;
            // Upright (ux, uy) goes to (uy, across - 1 - ux) in the turned cell.
            turnedGlyph.coverage[static_cast<size_t>(across - 1 - ux) * along + uy] =
                glyph.coverage[static_cast<size_t>(r) * glyph.width + c];
        }
    }
    return turnedGlyph;
}

const Glyph& FreeTypeFont::GlyphOf(char32_t code, bool turned) {
    auto& cache = m_raster.Cache();
    const FreeTypeRaster::GlyphKey key{
        m_face->face, m_height, static_cast<int>(m_bold), m_request.italic, m_request.antialiased,
        turned,       code};
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    if (cache.size() >= kMaxCachedGlyphs) cache.clear();
    return cache.emplace(key, Render(code, turned)).first->second;
}

FT_Pos FreeTypeFont::Advance(const Character& c) {
    return GlyphOf(c.code, Turns(c)).advance;
}

int FreeTypeFont::Width(const std::vector<Character>& characters) {
    FT_Pos total = 0;
    for (const Character& c : characters) total += Advance(c);
    return static_cast<int>((total + 63) >> 6);
}

void FreeTypeFont::Measure(std::string_view line, int& width, int& height) {
    std::lock_guard<std::mutex> guard(m_raster.Lock());
    width = Width(Decode(line));
    height = m_height;
}

void FreeTypeFont::Draw(const PixelTarget& target, int x, int y, std::string_view line,
                        uint32_t colour, const uint32_t* background) {
    std::lock_guard<std::mutex> guard(m_raster.Lock());
    const std::vector<Character> characters = Decode(line);
    const int bytes = target.bytesPerPixel;
    const uint8_t rgb[3] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                            static_cast<uint8_t>(colour >> 16)};
    auto put = [&](int px, int py, uint32_t cover, const uint8_t* bgr) {
        if (px < 0 || py < 0 || px >= target.width || py >= target.height) return;
        Blend(target.pixels + static_cast<ptrdiff_t>(py) * target.pitch + px * bytes, bytes, cover,
              bgr);
    };
    const int width = Width(characters);
    if (background != nullptr) {
        const uint8_t fill[3] = {static_cast<uint8_t>(*background),
                                 static_cast<uint8_t>(*background >> 8),
                                 static_cast<uint8_t>(*background >> 16)};
        for (int py = y; py < y + m_height; ++py) {
            for (int px = x; px < x + width; ++px) put(px, py, 255, fill);
        }
    }
    const int baseline = y + m_ascent;
    FT_Pos pen = 0;
    for (const Character& c : characters) {
        const Glyph& glyph = GlyphOf(c.code, Turns(c));
        const int left = x + static_cast<int>((pen + 32) >> 6) + glyph.left;
        const int top = baseline - glyph.top;
        // The glyph's rows and columns that fall on the target.
        const int firstRow = std::max(0, -top), lastRow = std::min(glyph.rows, target.height - top);
        const int firstColumn = std::max(0, -left);
        const int lastColumn = std::min(glyph.width, target.width - left);
        for (int r = firstRow; r < lastRow; ++r) {
            const uint8_t* cover = glyph.coverage.data() + static_cast<size_t>(r) * glyph.width;
            uint8_t* row = target.pixels + static_cast<ptrdiff_t>(top + r) * target.pitch;
            for (int k = firstColumn; k < lastColumn; ++k) {
                if (cover[k] == 0) continue;
                // Without smoothing a pixel is drawn fully or not at all.
                const uint32_t amount =
                    m_request.antialiased ? cover[k] : (cover[k] >= 128 ? 255 : 0);
                Blend(row + static_cast<ptrdiff_t>(left + k) * bytes, bytes, amount, rgb);
            }
        }
        pen += glyph.advance;
    }
    const int thickness = std::max(1, m_height / 16);
    auto rule = [&](int top) {
        for (int py = top; py < top + thickness; ++py) {
            for (int px = x; px < x + width; ++px) put(px, py, 255, rgb);
        }
    };
    if (m_request.underline) rule(baseline + std::max(1, (m_height - m_ascent) / 3));
    if (m_request.strikeOut) rule(baseline - m_ascent / 3);
}

std::unique_ptr<TextRaster>& Installed() {
    static std::unique_ptr<TextRaster> raster;
    return raster;
}

// Texts are drawn on more than one thread: two first uses at once would make two rasterisers,
// and the one dropped would shut the font library down under the other.
std::mutex& InstalledLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

TextRaster& GetTextRaster() {
    std::lock_guard<std::mutex> guard(InstalledLock());
    std::unique_ptr<TextRaster>& raster = Installed();
    if (!raster) raster = std::make_unique<FreeTypeRaster>();
    return *raster;
}

void SetTextRaster(std::unique_ptr<TextRaster> raster) {
    std::unique_ptr<TextRaster> replaced;
    {
        std::lock_guard<std::mutex> guard(InstalledLock());
        replaced = std::move(Installed());
        Installed() = std::move(raster);
    }
}

}  // namespace platform
