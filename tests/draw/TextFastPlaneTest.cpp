/*
 * Checks text measurement, font settings and the ARGB text plane's pictures against a stub
 * rasteriser whose glyphs have a known shape, then checks the system rasteriser on real Japanese
 * faces. StubTextTest installs a StubRaster before each test. Every font the code under test
 * creates then logs its request and its draw calls into the fixture's StubLog. AveragedInk works
 * out the expected picture from the same glyph rule, so each test can compare every pixel. The
 * TextRasterTest cases install nothing and use whatever platform::GetTextRaster returns.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "draw/DIBSurface.h"
#include "draw/FontSettings.h"
#include "draw/TextFastPlane.h"
#include "platform/Cp932.h"
#include "platform/text/TextRaster.h"
#include "tests/draw/PlaneTestSupport.h"

namespace {

// Glyphs of known shape: a single-byte character is height / 2 wide, a double-byte one height;
// inside its cell pixel (i, j) is ink when Ink(i, j) holds. Records what it was asked for.
bool Ink(int i, int j, int advance, int height) {
    // The one-pixel border of a cell is never ink. Inside it, pixels where 3i + j is a multiple of
    // 5 are left blank, so the averaged blocks are not all equal. For a cell 4 wide and 8 high,
    // only columns 1 and 2 of rows 1 to 6 can be ink, and (1, 2) is blank because 3 + 2 = 5.
    return i > 0 && j > 0 && i < advance - 1 && j < height - 1 && (i * 3 + j) % 5 != 0;
}

// Shared by the raster and every font it makes: requests holds each CreateFont request in order.
// Tests reset draws themselves before the call they count.
struct StubLog {
    std::vector<platform::FontRequest> requests;
    int draws = 0;  // lines drawn
};

// CP932 (Shift_JIS) lead-byte ranges: such a byte begins a two-byte character.
bool IsLead(char c) {
    const auto b = static_cast<uint8_t>(c);
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

// One advance per character. A lead byte with a byte after it makes one character of width height.
// A lead byte at the very end counts as a single byte. With "AB\x82\xA0" at height 8 this gives
// {4, 4, 8}, 16 in all.
std::vector<int> Advances(std::string_view line, int height) {
    std::vector<int> advances;
    for (size_t i = 0; i < line.size(); ++i) {
        const bool wide = IsLead(line[i]) && i + 1 < line.size();
        advances.push_back(wide ? height : height / 2);
        if (wide) ++i;
    }
    return advances;
}

class StubFont : public platform::TextFont {
public:
    StubFont(int height, StubLog* log) : m_height(height), m_log(log) {}
    // The width is the sum of the advances and the height is always the requested height, so the
    // measured extents are exact.
    void Measure(std::string_view line, int& width, int& height) override {
        width = 0;
        for (int a : Advances(line, m_height)) width += a;
        height = m_height;
    }
    // Writes the colour bytes low byte first and, on 4-byte targets, a zero fourth byte. Ink takes
    // the colour; non-ink pixels take *background only when one is given, else they stay as they
    // were. Pixels outside the target are skipped, so offsets near the edges cannot write out of
    // bounds.
    void Draw(const platform::PixelTarget& target, int x, int y, std::string_view line,
              uint32_t colour, const uint32_t* background) override {
        ++m_log->draws;
        int pen = x;
        for (int advance : Advances(line, m_height)) {
            for (int j = 0; j < m_height; ++j) {
                for (int i = 0; i < advance; ++i) {
                    const bool ink = Ink(i, j, advance, m_height);
                    if (!ink && background == nullptr) continue;
                    const int px = pen + i, py = y + j;
                    if (px < 0 || py < 0 || px >= target.width || py >= target.height) continue;
                    const uint32_t v = ink ? colour : *background;
                    uint8_t* p = target.pixels + py * target.pitch + px * target.bytesPerPixel;
                    p[0] = static_cast<uint8_t>(v);
                    p[1] = static_cast<uint8_t>(v >> 8);
                    p[2] = static_cast<uint8_t>(v >> 16);
                    if (target.bytesPerPixel == 4) p[3] = 0;
                }
            }
            pen += advance;
        }
    }

private:
    int m_height;
    StubLog* m_log;
};

class StubRaster : public platform::TextRaster {
public:
    explicit StubRaster(StubLog* log) : m_log(log) {}
    // Only the height of the request shapes the font; the face and the other fields are only
    // recorded, for tests that inspect m_log.requests.
    std::unique_ptr<platform::TextFont> CreateFont(const platform::FontRequest& request) override {
        m_log->requests.push_back(request);
        return std::make_unique<StubFont>(request.height, m_log);
    }

private:
    StubLog* m_log;
};

class StubTextTest : public ::testing::Test {
protected:
    // Installing the stub per test routes every CFontSettings and CTextFastPlane in the test
    // through it. TearDown clears it again so later tests do not draw into a destroyed log.
    void SetUp() override { platform::SetTextRaster(std::make_unique<StubRaster>(&m_log)); }
    void TearDown() override { platform::SetTextRaster(nullptr); }
    StubLog m_log;
};

// The 4x ink of a one-line text drawn at (ox, oy) x 4 in white, averaged into alpha over
// 4 x 4 blocks: the picture UpdateTextARGB must make, before colour and shadow. -1 marks the
// pixels past the text's own extent (the 3-pixel margin), which stay clear.
std::vector<int> AveragedInk(std::string_view line, int height, int w, int h, int ox, int oy) {
    // Draws the line at four times the size, offset (ox, oy) × 4, then averages each 4 × 4 block
    // into one alpha: sum / 16. A block with 8 inked pixels gives 8 × 255 / 16 = 127.
    const int big = height * 4;
    std::vector<int> ink(static_cast<size_t>(w * 4) * (h * 4), 0);
    int pen = ox * 4;
    for (int advance : Advances(line, big)) {
        for (int j = 0; j < big; ++j) {
            for (int i = 0; i < advance; ++i) {
                const int px = pen + i, py = oy * 4 + j;
                if (Ink(i, j, advance, big) && px >= 0 && py >= 0 && px < w * 4 && py < h * 4) {
                    ink[py * w * 4 + px] = 255;
                }
            }
        }
        pen += advance;
    }
    int textWidth = 0;
    for (int advance : Advances(line, height)) textWidth += advance;
    std::vector<int> alpha(static_cast<size_t>(w) * h, -1);
    // Only rows below the text's height and columns inside its unscaled width get a value,
    // whatever the offset. A shadow moved past that extent therefore stays -1 here.
    for (int r = 0; r < std::min(h, height); ++r) {
        for (int c = 0; c < std::min(w, textWidth); ++c) {
            int sum = 0;
            for (int dy = 0; dy < 4; ++dy) {
                for (int dx = 0; dx < 4; ++dx) sum += ink[(r * 4 + dy) * w * 4 + c * 4 + dx];
            }
            alpha[r * w + c] = sum / 16;
        }
    }
    return alpha;
}

TEST_F(StubTextTest, MeasuresLinesLikeTheTextSystem) {
    CFontSettings font;
    font.SetText("AB\nABCD");
    font.SetSize(8);
    font.SetLineHeight(10);
    int w = 0, h = 0;
    EXPECT_EQ(font.GetTextSize(w, h), 0);
    // Widest line "ABCD" is 4 × 4 = 16 wide, plus the 3-pixel margin.
    EXPECT_EQ(w, 16 + 3);
    // Every line but the last takes the line height (10); the last takes the font size (8).
    EXPECT_EQ(h, 10 + 8 + 3);
    font.SetItalic(true);
    font.GetTextSize(w, h);
    // Italic adds a quarter of the size: 8 / 4 = 2.
    EXPECT_EQ(w, 16 + 8 / 4 + 3);
    font.SetText("");
    EXPECT_EQ(font.GetTextSize(w, h), 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    // A line holds at most 255 bytes, never half a character.
    std::string lng(254, 'A');
    lng += "\x82\xA0";
    font.SetItalic(false);
    font.SetText(lng);
    font.GetTextSize(w, h);
    // 254 'A's plus a two-byte character is 256 bytes, so the whole character is dropped and only
    // 254 × 4 + 3 = 1019 remain.
    EXPECT_EQ(w, 254 * 4 + 3);
}

TEST_F(StubTextTest, SettingsOperations) {
    CFontSettings font;
    EXPECT_EQ(font.GetFaceName(), kFaceNames[0]);
    font.SetFontIndex(3);
    EXPECT_EQ(font.GetFaceName(), kFaceNames[3]);
    font.SetFontIndex(7);
    // An index past the known faces gives an empty name.
    EXPECT_EQ(font.GetFaceName(), "");
    font.SetFontName("Face");
    font.SetVertical(true);
    // Vertical adds '@' to the face name, and only when it is not already there.
    EXPECT_EQ(font.GetFaceName(), "@Face");
    font.SetFontName("@Face");
    EXPECT_EQ(font.GetFaceName(), "@Face");
    font.SetQuality(4);
    // Quality 4 and 9 both come back as NONANTIALIASED_QUALITY.
    EXPECT_EQ(font.GetQuality(), NONANTIALIASED_QUALITY);
    font.SetQuality(9);
    EXPECT_EQ(font.GetQuality(), NONANTIALIASED_QUALITY);
    font.SetTextF("%2d点", 7);
    EXPECT_EQ(font.GetText(), " 7点");
    font.SetSize(40);
    // The line height was never set, and it reads as the size.
    EXPECT_EQ(font.GetLineHeight(), 40);
}

TEST_F(StubTextTest, ArgbUpdateAveragesAndPutsTheTextOverItsShadow) {
    // A shadow right under the text is not rasterised again (the widgets' texts all have one).
    // clang-format off
    struct Row { int dx; int dy; int draws; };
    // Each row gives the shadow offset and the expected number of Draw calls. At (0, 0) the shadow
    // is the text's own ink, so only one draw is expected.
    const Row rows[] = {{2, 1, 2}, {0, 0, 1}, {0, 2, 2}};
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.dx << "," << row.dy);
        CTextFastPlane plane;
        CFontSettings& font = plane.GetFont();
        font.SetText("AB\x82\xA0");
        font.SetSize(8);
        font.SetColor(0x3060C0);        // COLORREF: red C0, green 60, blue 30
        font.SetShadowColor(0x102030);  // red 30, green 20, blue 10
        font.SetShadowOffset(row.dx, row.dy);
        m_log.draws = 0;
        ASSERT_EQ(plane.UpdateTextARGB(), 0);
        EXPECT_EQ(m_log.draws, row.draws);
        int w = 0, h = 0;
        ASSERT_EQ(plane.GetSize(w, h), 0);
        // Advances 4 + 4 + 8 = 16, plus the 3-pixel margin.
        ASSERT_EQ(w, 4 + 4 + 8 + 3);
        ASSERT_EQ(h, 8 + 3);
        EXPECT_EQ(plane.GetSurfaceType(), ARGB8888);
        const std::vector<int> text = AveragedInk("AB\x82\xA0", 8, w, h, 0, 0);
        const std::vector<int> shadow = AveragedInk("AB\x82\xA0", 8, w, h, row.dx, row.dy);
        const std::vector<uint32_t> pixels = PlanePixels(plane);
        for (int i = 0; i < w * h; ++i) {
            // Past the text's extent every pixel must be zero, even where an offset shadow would
            // reach.
            if (text[i] < 0) {
                ASSERT_EQ(pixels[i], 0u);
                continue;
            }
            const uint32_t a = static_cast<uint32_t>(text[i]);
            const uint32_t s = static_cast<uint32_t>(std::max(shadow[i], 0));
            // Text over shadow: c is the shadow's share left under text alpha a, d the combined
            // alpha, and each channel is the alpha-weighted mean of the two colours. With a = 0
            // and s = 127: c = 127 = d, giving the plain shadow colour 0x302010 at alpha 127. With
            // a = 255: c = 0 and the text colour stays unmixed.
            const uint32_t c = s * (255 - a) / 255, d = c + a;
            // COLORREF 0x3060C0 is red C0, so as ARGB it reads 0xC06030.
            uint32_t expected = a << 24 | 0xC06030;
            if (c != 0 && d != 0) {
                expected = d << 24 | (0x30 * c + 0xC0 * a) / d << 16 |
                           (0x20 * c + 0x60 * a) / d << 8 | (0x10 * c + 0x30 * a) / d;
            }
            ASSERT_EQ(pixels[i], expected) << i % w << "," << i / w;
        }
    }
    // Every font of the update draws without smoothing, four times larger.
    for (const platform::FontRequest& request : m_log.requests) {
        // Height 32 is the size 8 drawn four times larger.
        if (request.height == 32) {
            EXPECT_FALSE(request.antialiased);
        }
    }
}

TEST_F(StubTextTest, MissingColourOrShadowLeavesThatPartOut) {
    CTextFastPlane shadowOnly;
    shadowOnly.GetFont().SetText("AB");
    shadowOnly.GetFont().SetSize(8);
    // The text gets no colour, so only the shadow is drawn. Its COLORREF 0x0000FF is red, 0xFF0000
    // as ARGB.
    shadowOnly.GetFont().SetColor(kNoColour);
    shadowOnly.GetFont().SetShadowColor(0x0000FF);
    ASSERT_EQ(shadowOnly.UpdateTextARGB(), 0);
    CTextFastPlane textOnly;
    textOnly.GetFont().SetText("AB");
    textOnly.GetFont().SetSize(8);
    textOnly.GetFont().SetShadowColor(kNoColour);
    ASSERT_EQ(textOnly.UpdateTextARGB(), 0);
    int w = 0, h = 0;
    shadowOnly.GetSize(w, h);
    // Neither plane sets an offset, and the test expects the shadow at (2, 2).
    const std::vector<int> shadow = AveragedInk("AB", 8, w, h, 2, 2);
    const std::vector<int> text = AveragedInk("AB", 8, w, h, 0, 0);
    const std::vector<uint32_t> a = PlanePixels(shadowOnly), b = PlanePixels(textOnly);
    for (int i = 0; i < w * h; ++i) {
        // Where the shadow alone has ink the pixel is the shadow, else it stays clear.
        EXPECT_EQ(a[i], shadow[i] > 0 ? uint32_t(shadow[i]) << 24 | 0xFF0000 : 0u) << i;
        EXPECT_EQ(b[i], text[i] < 0 ? 0u : uint32_t(text[i]) << 24 | 0xFFFFFF) << i;
    }
}

TEST_F(StubTextTest, VerticalTextIsTheLineTurnedClockwise) {
    CTextFastPlane across, down;
    for (CTextFastPlane* plane : {&across, &down}) {
        plane->GetFont().SetText("AB\x82\xA0");
        plane->GetFont().SetSize(8);
        plane->GetFont().SetShadowColor(kNoColour);
    }
    // Vertical is set on the plane, not on its font settings.
    down.SetVertical(true);
    ASSERT_EQ(across.UpdateTextARGB(), 0);
    ASSERT_EQ(down.UpdateTextARGB(), 0);
    int w = 0, h = 0, vw = 0, vh = 0;
    across.GetSize(w, h);
    down.GetSize(vw, vh);
    ASSERT_EQ(vw, h);
    ASSERT_EQ(vh, w);
    const std::vector<uint32_t> a = PlanePixels(across), d = PlanePixels(down);
    for (int r = 0; r < h; ++r) {
        // Pixel (c, r) of the line lands at column h - 1 - r of row c. The top-left pixel goes to
        // the top-right, which is a clockwise turn.
        for (int c = 0; c < w; ++c) ASSERT_EQ(d[c * vw + (h - 1 - r)], a[r * w + c]);
    }
    // The vertical update asks for the vertical form of the face.
    bool sawVertical = false;
    for (const platform::FontRequest& request : m_log.requests) {
        sawVertical = sawVertical || request.faceName[0] == '@';
    }
    EXPECT_TRUE(sawVertical);
}

TEST_F(StubTextTest, PlainAndTwiceSmoothedUpdatesAndRestore) {
    CTextFastPlane plane;
    EXPECT_EQ(plane.OnRestore(), 0);
    EXPECT_EQ(plane.GetUpdateMode(), 0);
    plane.GetFont().SetText("A");
    plane.GetFont().SetSize(8);
    plane.GetFont().SetShadowColor(kNoColour);
    // Without a display no plane of the screen's format can be made.
    EXPECT_EQ(plane.UpdateText(), 1);
    ASSERT_EQ(plane.UpdateTextARGB(), 0);
    const std::vector<uint32_t> rendered = PlanePixels(plane);
    // Scribbles on one pixel so that OnRestore has something to redraw; it must bring back the
    // same picture.
    SetPixel(plane, 1, 1, 0x12345678);
    EXPECT_EQ(plane.OnRestore(), 0);
    EXPECT_EQ(PlanePixels(plane), rendered);
    // An empty text gives an empty plane and no error.
    plane.GetFont().SetText("");
    EXPECT_EQ(plane.UpdateTextARGB(), 0);
    // Starting at -1 shows that GetSize really writes the zero sizes.
    int w = -1, h = -1;
    plane.GetSize(w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
}

TEST_F(StubTextTest, DrawPaintsShadowThenTextOverTheBackground) {
    CFontSettings font;
    font.SetText("A");
    font.SetSize(8);
    // COLORREFs: the text is red, the shadow green and the background blue. at() reads the B, G, R
    // bytes back as 0x00RRGGBB.
    font.SetColor(0x0000FF);
    font.SetShadowColor(0x00FF00);
    font.SetBackgroundColor(0xFF0000);
    font.SetShadowOffset(1, 0);
    CDIBSurface surface;
    ASSERT_EQ(surface.Create(8, 10, 24, false), 0);
    font.Draw(surface.GetDC(), 0, 0);
    auto at = [&](int x, int y) {
        const uint8_t* p = surface.GetPixels() + y * surface.GetSurfaceInfo()->GetPitch() + x * 3;
        return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    // The shadow's cell (columns 1 to 4) is painted with the background; the text over it
    // (columns 0 to 3, ink in 1 and 2) stays transparent.
    EXPECT_EQ(at(0, 1), 0u);         // left of the shadow's cell: untouched
    EXPECT_EQ(at(1, 0), 0x0000FFu);  // background (blue, as 0x00RRGGBB)
    // Ink(1, 1) holds (3 + 1 is not a multiple of 5). At (3, 1) the text's border column is blank,
    // while the shadow cell's column 2 is ink (3 × 2 + 1 = 7).
    EXPECT_EQ(at(1, 1), 0xFF0000u);  // text ink (red)
    EXPECT_EQ(at(3, 1), 0x00FF00u);  // shadow ink past the text's ink
    EXPECT_EQ(at(4, 1), 0x0000FFu);  // the shadow cell's last column: background
}

// The system fonts: the program's faces render real Japanese text.
TEST(TextRasterTest, JapaneseTextRendersWithSensibleExtents) {
    std::string line;
    ASSERT_TRUE(platform::Utf8ToCp932("試験開始", line));
    CTextFastPlane light, bold;
    for (CTextFastPlane* plane : {&light, &bold}) {
        plane->GetFont().SetText(line);
        plane->GetFont().SetSize(24);
    }
    bold.GetFont().SetWeight(FW_BOLD);
    ASSERT_EQ(light.UpdateTextARGB(), 0);
    ASSERT_EQ(bold.UpdateTextARGB(), 0);
    int w = 0, h = 0;
    ASSERT_EQ(light.GetSize(w, h), 0);
    // Four characters of about one size each, within a tolerance: from 4 × 20 to 4 × 26 wide, plus
    // the margin.
    EXPECT_GE(w, 4 * 20 + 3);
    EXPECT_LE(w, 4 * 26 + 3);
    EXPECT_EQ(h, 24 + 3);
    auto ink = [](CTextFastPlane& plane) {
        uint64_t sum = 0;
        for (uint32_t v : PlanePixels(plane)) sum += v >> 24;
        return sum;
    };
    // Summed alpha must exceed that of 100 opaque pixels, so something visible was drawn; bold
    // must lay down more ink.
    EXPECT_GT(ink(light), 255u * 100);
    EXPECT_GT(ink(bold), ink(light));
    // Proportional faces set Latin letters narrower than the fixed ones.
    CFontSettings fixed, proportional;
    fixed.SetText("Will");
    proportional.SetText("Will");
    proportional.SetFontIndex(1);
    int fw = 0, pw = 0;
    fixed.GetTextSize(fw, h);
    proportional.GetTextSize(pw, h);
    // Both measure "Will" at the default size; font index 1 must come out narrower.
    EXPECT_LT(pw, fw);
}

// The most strokes one column of a line's picture crosses (runs of ink of alpha 128 or more).
int MostStrokesInAColumn(CTextFastPlane& plane) {
    int w = 0, h = 0;
    plane.GetSize(w, h);
    const std::vector<uint32_t> pixels = PlanePixels(plane);
    int most = 0;
    for (int x = 0; x < w; ++x) {
        int strokes = 0;
        bool inInk = false;
        for (int y = 0; y < h; ++y) {
            const bool ink = (pixels[static_cast<size_t>(y * w + x)] >> 24) >= 128;
            if (ink && !inInk) ++strokes;
            inInk = ink;
        }
        most = std::max(most, strokes);
    }
    return most;
}

TEST(TextRasterTest, SyntheticBoldKeepsTheStrokesOfDenseGlyphsApart) {
    // Bold thickens the strokes but must not run a glyph's close horizontal strokes into one
    // blot, as it did with 量 of the options screen's "音量 N" (Gothic, 36, weight 700).
    // clang-format off
    const struct { const char* text; const char* face; int size; } rows[] = {
        {"量", "ＭＳ ゴシック", 36},
        {"量", "ＭＳ ゴシック", 24},
        {"書", "ＭＳ ゴシック", 36},
        {"量", "ＭＳ 明朝",     36},
    };
    // clang-format on
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.text) + " " + row.face + " " + std::to_string(row.size));
        std::string text, face;
        ASSERT_TRUE(platform::Utf8ToCp932(row.text, text));
        ASSERT_TRUE(platform::Utf8ToCp932(row.face, face));
        CTextFastPlane regular, bold;
        for (CTextFastPlane* plane : {&regular, &bold}) {
            plane->GetFont().SetFontName(face);
            plane->GetFont().SetText(text);
            plane->GetFont().SetSize(row.size);
            // The shadow sits right under the text, so the counts see only the glyph's own
            // strokes.
            plane->GetFont().SetShadowOffset(0, 0);
        }
        bold.GetFont().SetWeight(FW_BOLD);
        ASSERT_EQ(regular.UpdateTextARGB(), 0);
        ASSERT_EQ(bold.UpdateTextARGB(), 0);
        const int strokes = MostStrokesInAColumn(regular);
        // Guards that the face drew the dense glyph at all, so the equality below means something.
        ASSERT_GE(strokes, 5) << "the glyph is not the dense one meant";
        EXPECT_EQ(MostStrokesInAColumn(bold), strokes);
    }
}

TEST(TextRasterTest, EveryFaceTheScreensNameHasAnInstalledStandIn) {
    for (const char* utf8 :
         {"ＭＳ ゴシック", "ＭＳ Ｐゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝", "MS UI Gothic"}) {
        platform::FontRequest request;
        platform::Utf8ToCp932(utf8, request.faceName);
        request.height = 16;
        // Any stderr output while a screen's face is created counts as a failure, since such
        // output means the face was not found.
        testing::internal::CaptureStderr();
        auto font = platform::GetTextRaster().CreateFont(request);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << utf8;
        EXPECT_NE(font, nullptr) << utf8;
    }
}

TEST(TextRasterTest, MissingFaceIsReportedOnceAndAnotherJapaneseFontServes) {
    platform::FontRequest request;
    request.faceName = "NoSuchFaceAnywhere";
    request.height = 16;
    testing::internal::CaptureStderr();
    auto first = platform::GetTextRaster().CreateFont(request);
    auto second = platform::GetTextRaster().CreateFont(request);
    const std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(said.find("NoSuchFaceAnywhere"), std::string::npos);
    // Two requests for the same unknown face: the name must appear at least once, and find and
    // rfind agreeing means it appears only once.
    EXPECT_EQ(said.find("NoSuchFaceAnywhere"), said.rfind("NoSuchFaceAnywhere"));
    std::string line;
    platform::Utf8ToCp932("漢字", line);
    int w = 0, h = 0;
    first->Measure(line, w, h);
    // Two characters at height 16 must measure wider than one, showing the substitute font really
    // draws this text.
    EXPECT_GT(w, 16);
    EXPECT_EQ(h, 16);
}

}  // namespace
