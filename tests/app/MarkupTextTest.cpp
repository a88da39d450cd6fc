/*
 * Tests how CMarkupText splits marked-up text into lines, cells and runs, lays them out and draws
 * them. The fixture installs StubRaster before each test, so every font the text asks for goes
 * through StubFont and is logged in `requests`. Expected sizes and positions are therefore worked
 * out from kByteWidth and kPad alone. The last test has no fixture and so uses the real raster: it
 * draws into a plane, counts coloured pixels and writes a PNG when MJ_FRAME_DUMPS names a folder.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "app/ImageManager.h"
#include "app/MarkupText.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "draw/FastPlane.h"
#include "draw/TextFastPlane.h"
#include "platform/image/PngWriter.h"
#include "platform/text/TextRaster.h"

namespace {

// A font whose every byte is 10 pixels wide and whose cell is as high as asked; it fills the
// cell with the colour. Text planes are as large as the text plus 3 each way.
constexpr int kByteWidth = 10;
constexpr int kPad = 3;

// Every FontRequest the stub raster receives, in order; tests read it after building their texts.
struct Requests {
    std::vector<platform::FontRequest> fonts;
};

// Measures each byte as kByteWidth wide, however many bytes a character takes, and reports the
// cell height it was created with.
class StubFont : public platform::TextFont {
public:
    explicit StubFont(int height) : m_height(height) {}
    void Measure(std::string_view line, int& width, int& height) override {
        width = static_cast<int>(line.size()) * kByteWidth;
        height = m_height;
    }
    void Draw(const platform::PixelTarget& target, int x, int y, std::string_view line,
              uint32_t colour, const uint32_t*) override {
        // Rows and columns are clipped to the target, so a run that starts above or left of it
        // writes only its visible part; y = -2 with height 24 writes rows 0 to 21.
        for (int row = std::max(y, 0); row < std::min(y + m_height, target.height); ++row) {
            for (int column = std::max(x, 0);
                 column < std::min(x + static_cast<int>(line.size()) * kByteWidth, target.width);
                 ++column) {
                // Writes the three low colour bytes in memory order, low byte first, and leaves a
                // fourth byte per pixel untouched.
                uint8_t* p = target.pixels + row * target.pitch + column * target.bytesPerPixel;
                p[0] = colour & 0xFF;
                p[1] = (colour >> 8) & 0xFF;
                p[2] = (colour >> 16) & 0xFF;
            }
        }
    }

private:
    int m_height;
};

class StubRaster : public platform::TextRaster {
public:
    // Keeps a reference, so the Requests must outlive the raster; the fixture's member does, and
    // TearDown uninstalls the raster.
    explicit StubRaster(Requests& requests) : m_requests(requests) {}
    std::unique_ptr<platform::TextFont> CreateFont(const platform::FontRequest& request) override {
        // Logged before the font is made, so repeated requests for the same font each appear.
        m_requests.fonts.push_back(request);
        return std::make_unique<StubFont>(request.height);
    }

private:
    Requests& m_requests;
};

class MarkupTextTest : public ::testing::Test {
protected:
    // TearDown passes nullptr so that no raster holding this fixture's `requests` stays installed
    // after the fixture is destroyed.
    void SetUp() override { platform::SetTextRaster(std::make_unique<StubRaster>(requests)); }
    void TearDown() override { platform::SetTextRaster(nullptr); }

    // The runs of a text, line by line.
    static std::vector<const CMarkupRun*> Runs(const CMarkupText& text) {
        // Runs in line, cell, run order; the pointers stay valid only while `text` lives.
        std::vector<const CMarkupRun*> runs;
        for (const CMarkupLine& line : text.GetLines()) {
            for (const CMarkupCell& cell : line.cells) {
                for (const CMarkupRun& run : cell.runs) runs.push_back(&run);
            }
        }
        return runs;
    }

    Requests requests;
};

// The width the stub gives a run: "bc" is 2 * 10 + 3 = 23.
int Width(const std::string& text) {
    return static_cast<int>(text.size()) * kByteWidth + kPad;
}

TEST_F(MarkupTextTest, LinesEndAtCrLfLfOrCrAndATrailingBreakMakesNoLine) {
    // clang-format off
    struct Row { const char* text; size_t lines; };
    // "ab\n" gives one line, so a final break adds none, while "\n" gives one empty line and ""
    // gives none.
    const Row rows[] = {
        {"ab\r\ncd", 2}, {"ab\ncd", 2}, {"ab\rcd", 2}, {"ab\n", 1}, {"ab\n\ncd", 3}, {"\n", 1}, {"", 0},
    };
    // clang-format on
    for (const Row& row : rows) {
        CMarkupText text(row.text, 400);
        EXPECT_EQ(text.GetLines().size(), row.lines) << row.text;
    }
    // An empty line takes the font size as its height.
    CMarkupText text("ab\n\n<s40>\ncd", 400);
    ASSERT_EQ(text.GetLines().size(), 4u);
    EXPECT_EQ(text.GetLines()[1].height, 24);
    EXPECT_EQ(text.GetLines()[2].height, 0) << "a line of tags only is not empty";
}

TEST_F(MarkupTextTest, ColourSizeBoldUnderlineAndShadowTagsMarkTheirRuns) {
    // The seven runs are a to g, one per character, each starting where a tag changes the style.
    CMarkupText text("a<#ff6666>b<b>c</b><u><s30>d</s></u></#>e<w102030>f</w>g", 400);
    const std::vector<const CMarkupRun*> runs = Runs(text);
    ASSERT_EQ(runs.size(), 7u);
    // clang-format off
    struct Expected { int32_t colour; uint8_t bold, underline, shadow; int32_t shadowColour; int height; };
    const Expected expected[] = {
        {-1, 0, 0, 0, -1, 24 + kPad},
        {0xFF6666, 0, 0, 0, -1, 24 + kPad},
        {0xFF6666, 1, 0, 0, -1, 24 + kPad},
        {0xFF6666, 0, 1, 0, -1, 30 + kPad},
        {-1, 0, 0, 0, -1, 24 + kPad},
        {-1, 0, 0, 1, 0x102030, 24 + kPad},
        {-1, 0, 0, 0, 0, 24 + kPad},
    };
    // clang-format on
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i]->colour, expected[i].colour) << i;
        EXPECT_EQ(runs[i]->bold, expected[i].bold) << i;
        EXPECT_EQ(runs[i]->underline, expected[i].underline) << i;
        EXPECT_EQ(runs[i]->shadow, expected[i].shadow) << i;
        EXPECT_EQ(runs[i]->shadowColour, expected[i].shadowColour) << i;
        EXPECT_EQ(runs[i]->height, expected[i].height) << i;
        EXPECT_EQ(runs[i]->width, Width("a")) << i;
    }
    // The tallest run sets the line; the others are centred in it.
    EXPECT_EQ(text.GetLines()[0].height, 30 + kPad);
    // Run a is 27 high inside a 33-high line: (33 - 27) / 2 = 3.
    EXPECT_EQ(runs[0]->y, 3);
    EXPECT_EQ(runs[3]->y, 0);
    // Runs follow one another.
    for (size_t i = 0; i < runs.size(); ++i)
        EXPECT_EQ(runs[i]->x, static_cast<int>(i) * Width("a"));
    // Only the bold run asks for weight 700.
    CMarkupText plain("abc", 400);
    for (const platform::FontRequest& request : requests.fonts) EXPECT_LE(request.weight, 700);
    const auto bold = std::count_if(requests.fonts.begin(), requests.fonts.end(),
                                    [](const platform::FontRequest& r) { return r.weight >= 700; });
    EXPECT_GT(bold, 0);
    EXPECT_LT(static_cast<size_t>(bold), requests.fonts.size() / 2);
}

TEST_F(MarkupTextTest, FacesFollowTheFaceTags) {
    // Runs a and e use the face the text starts with; <i> appears to bring that face back.
    CMarkupText text("a<g>b<o>c<m>d<i>e", 400);
    // clang-format off
    const char* expected[] = {"ＭＳ Ｐ明朝", "ＭＳ Ｐゴシック", "ＭＳ ゴシック", "ＭＳ 明朝", "ＭＳ Ｐ明朝"};
    // clang-format on
    std::vector<std::string> faces;
    for (const platform::FontRequest& request : requests.fonts) {
        // Consecutive requests for the same face count once, so the list holds one entry per face
        // change.
        if (faces.empty() || faces.back() != request.faceName) faces.push_back(request.faceName);
    }
    ASSERT_EQ(faces.size(), std::size(expected));
    for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(faces[i], SjisText(expected[i])) << i;
}

TEST_F(MarkupTextTest, CellsAreLeftCentredAndRightAligned) {
    // With width 400, cell 2 is centred on 200: "bb" is 23 wide and starts at 200 - 11 = 189. Cell
    // 3 ends at 400.
    CMarkupText text("a<c>bb<c>ccc<c>dddd", 400);
    const std::vector<const CMarkupRun*> runs = Runs(text);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0]->x, 0);
    EXPECT_EQ(runs[1]->x, 200 - Width("bb") / 2);
    EXPECT_EQ(runs[2]->x, 400 - Width("ccc"));
    EXPECT_EQ(runs[3]->x, 0) << "a fourth cell starts at the left again";
    EXPECT_EQ(text.GetLines()[0].cells[2].width, Width("ccc"));
}

TEST_F(MarkupTextTest, LineGapIsTheLineHeightOverTheDivisor) {
    // Size 21: runs 24 high, so the gap is 6 with the initial divisor.
    CMarkupText normal("<s21>a\nb\nc", 400);
    std::vector<const CMarkupRun*> runs = Runs(normal);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1]->y, 30);
    EXPECT_EQ(runs[2]->y, 60);
    // <l0> leaves no gap (b at 24, c at 48). <l2> on c's line makes the gap after c 24 / 2 = 12,
    // so d is at 48 + 24 + 12.
    CMarkupText tight("<s21><l0>a\nb\n<l2>c\nd", 400);
    runs = Runs(tight);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[1]->y, 24);
    EXPECT_EQ(runs[2]->y, 48);
    EXPECT_EQ(runs[3]->y, 48 + 24 + 12);
}

TEST_F(MarkupTextTest, TagsTokensAndTablesFollowTheirByteRules) {
    // A trail byte 0x3C does not open a tag.
    CMarkupText sjis(
        "\x81\x3C"
        "b<#ff0000>c",
        400);
    // The two bytes before 'b' are measured as two bytes of text, so the first run is Width("xxb")
    // = 33 wide.
    std::vector<const CMarkupRun*> runs = Runs(sjis);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->width, Width("xxb"));
    EXPECT_EQ(runs[1]->colour, 0xFF0000);
    // Two-byte tokens are text; unknown and unclosed tags are dropped.
    CMarkupText odd("<>a<q>b<zz", 400);
    // The dropped <q> still separates "a" from "b" into two runs, and the unclosed "<zz" adds
    // nothing.
    runs = Runs(odd);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0]->width, Width("<>"));
    EXPECT_EQ(runs[1]->width, Width("a"));
    EXPECT_EQ(runs[2]->width, Width("b"));
    // Colour digits other than hexadecimal count as 0; closing tags never empty a stack.
    CMarkupText colours("</#></s><#1z3g5f>a", 400);
    // "1z3g5f" reads as the digits 1 0 3 0 5 f, giving 0x10305F. The stray closing tags leave the
    // default height.
    runs = Runs(colours);
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0]->colour, 0x10305F);
    EXPECT_EQ(runs[0]->height, 24 + kPad);
    // Sizes come from data: one no screen could show is cut back to 1..256.
    CMarkupText sizes("<s100000>a<s-4>b", 400);
    // 100000 is clamped to 256 and -4 to 1; each height then gains kPad.
    runs = Runs(sizes);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0]->height, 256 + kPad);
    EXPECT_EQ(runs[1]->height, 1 + kPad);
    // A table block: its lines are marked, stay at the origin and do not move the next line.
    CMarkupText table("top\n<table>\nin1\nin2\n</table>\nafter", 400);
    // The lines holding only <table> and </table> become no lines: top, in1, in2 and after remain.
    ASSERT_EQ(table.GetLines().size(), 4u);
    EXPECT_EQ(table.GetLines()[1].table, 1);
    EXPECT_EQ(table.GetLines()[2].tableEnd, 1);
    EXPECT_EQ(table.GetLines()[3].table, 0);
    runs = Runs(table);
    EXPECT_EQ(runs[2]->y, 0);
    // "after" sits as if the table lines were absent: top's height 27 plus a gap of 27 / 4 = 6.
    EXPECT_EQ(runs[3]->y, 27 + 27 / 4);
}

TEST_F(MarkupTextTest, PictureTagsNameImagesOfTheStore) {
    CImageManager store;
    store.Load("image\\missing.psd", 45, 5, 0);
    store.Load("image\\missing.psd", 46, 0, 0);
    // Runs are picture 45,5, then "x", picture 46, and picture 46,1,2, which the store never
    // loaded.
    CMarkupText text("<p45,5>x<p46><p46,1,2>", 400);
    const std::vector<const CMarkupRun*> runs = Runs(text);
    ASSERT_EQ(runs.size(), 4u);
    EXPECT_EQ(runs[0]->picture, store.Get(45, 5, 0));
    EXPECT_NE(runs[0]->picture, nullptr);
    EXPECT_EQ(runs[2]->picture, store.Get(46, 0, 0));
    EXPECT_EQ(runs[3]->picture, nullptr) << "a picture the store does not hold";
    EXPECT_EQ(runs[3]->width, 0);
    // "x" starts at 0, so the picture before it took no width.
    EXPECT_EQ(runs[1]->x, 0) << "empty pictures take no room";
}

TEST_F(MarkupTextTest, DrawQueuesUnderlinesBelowTheirRuns) {
    CSpriteRenderer renderer;
    renderer.SetScreenSize(640, 480);
    CMarkupText text("a<u><#00ff00>bc</#></u>", 400);
    // Drawn at (100, 50) on layer 20: the underline fills on that layer, and the text sprites go
    // one layer above.
    text.Draw(renderer, 100, 50, 20);
    std::vector<CDrawItem> items(renderer.GetItems().begin(), renderer.GetItems().end());
    // Three items: sprites for the runs "a" and "bc", plus one underline.
    ASSERT_EQ(items.size(), 3u);
    int fills = 0;
    for (const CDrawItem& item : items) {
        if (item.kind == CDrawItem::FILLED_RECT) {
            ++fills;
            EXPECT_EQ(item.layer, 20);
            EXPECT_EQ(item.x, 100 + Width("a"));
            // The underline lies 2 pixels above the bottom of the 27-high run: 50 + 27 - 2 = 75.
            EXPECT_EQ(item.y, 50 + 24 + kPad - 2);
            EXPECT_EQ(item.width, Width("bc"));
            EXPECT_EQ(item.height, 1);
            EXPECT_EQ(item.colour, 0x00FF00u);
        } else {
            EXPECT_EQ(item.layer, 21);
            EXPECT_EQ(item.kind, CDrawItem::ROTATED_SPRITE);
        }
    }
    EXPECT_EQ(fills, 1);
}

// One render with the real fonts: a red heading and a white line, drawn into a plane.
TEST(MarkupRealFontTest, JapaneseTextRendersInItsColours) {
    // No fixture here, so these fonts come from the real raster.
    CMarkupText text(SjisText("<#ff0000><s30>試験開始</s></#>\n<b>白い文字</b>"), 300);
    ASSERT_EQ(text.GetLines().size(), 2u);
    const CMarkupRun& heading = text.GetLines()[0].cells[0].runs[0];
    // Four characters at size 24 would need 96 pixels, so the size-30 heading must be wider.
    EXPECT_GT(heading.width, 4 * 24);
    EXPECT_GE(heading.height, 30);
    CFastPlane target;
    target.CreateSurface(320, 100, ARGB8888);
    target.SetFillColor(0xFF000000);
    target.Clear();
    text.DrawToPlane(&target, 4, 4);
    int red = 0;
    int white = 0;
    for (int y = 0; y < 100; ++y) {
        for (int x = 0; x < 320; ++x) {
            uint32_t p = 0;
            target.GetSurfaceInfo()->GetPixel(x, y, &p);
            const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            // Counts near-pure red pixels from the heading and near-white pixels from the bold
            // line on the black background.
            if (r > 200 && g < 40 && b < 40) ++red;
            if (r > 200 && g > 200 && b > 200) ++white;
        }
    }
    EXPECT_GT(red, 200);
    EXPECT_GT(white, 100);
    // When MJ_FRAME_DUMPS is set, the drawn plane is also saved as markup.png in that folder for
    // viewing.
    if (const char* folder = std::getenv("MJ_FRAME_DUMPS")) {
        std::vector<uint32_t> pixels(320 * 100);
        for (int y = 0; y < 100; ++y) {
            for (int x = 0; x < 320; ++x)
                target.GetSurfaceInfo()->GetPixel(x, y, &pixels[y * 320 + x]);
        }
        platform::WritePng(std::string(folder) + "/markup.png", pixels.data(), 320, 100, false);
    }
}

}  // namespace
