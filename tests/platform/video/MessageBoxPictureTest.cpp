// The message box as pixels: every line of its text is the text rasteriser's own drawing of
// that line, wrapped lines stay within the width and lose nothing, and the buttons lie inside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Cp932.h"
#include "platform/text/TextRaster.h"
#include "platform/video/MessageBoxPicture.h"

namespace {

using platform::MessageBoxPicture;

// The face and size the boxes are drawn with: ＭＳ Ｐゴシック (IPAPGothic), 16 pixels.
constexpr char kBoxFace[] = "\x82\x6C\x82\x72\x20\x82\x6F\x83\x53\x83\x56\x83\x62\x83\x4E";
// The reference font is made at this height; the pixel comparisons below pass only if the box's
// text matches this font's drawing exactly.
constexpr int kBoxFontHeight = 16;

// An owned 32-bit pixel buffer, row by row, width times height, filled with one colour; Target
// lends a view into `pixels`, so the Picture must outlive that view and must not be resized while
// it is used.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;  // 0x00RRGGBB

    // The count is multiplied in size_t, so width times height cannot overflow int before the
    // vector is sized.
    Picture(int w, int h, uint32_t fill) : width(w), height(h), pixels(size_t(w) * h, fill) {}
    // Each pixel is 4 bytes, so a row is width * 4 bytes; fields not set here keep PixelTarget's
    // own defaults.
    platform::PixelTarget Target() {
        platform::PixelTarget target;
        target.pixels = reinterpret_cast<uint8_t*>(pixels.data());
        target.pitch = width * 4;
        target.width = width;
        target.height = height;
        return target;
    }
    // The top byte is masked off so comparisons see only the colour; there is no bounds check, so
    // x and y must lie inside the picture.
    uint32_t At(int x, int y) const { return pixels[size_t(y) * width + x] & 0xFFFFFF; }
};

// The fill 0x123456 is not kPaper, so any pixel the box leaves undrawn shows up in the blank-area
// checks; by default the first button has the focus and none is pressed.
Picture Drawn(const MessageBoxPicture& box, int focus = 0, int pressed = -1) {
    Picture picture(box.Width(), box.Height(), 0x123456);
    box.Draw(picture.Target(), focus, pressed);
    return picture;
}

// The result can be null when the face is not installed; the tests assert on that before they use
// the font.
std::unique_ptr<platform::TextFont> BoxFont() {
    platform::FontRequest request;
    request.faceName = kBoxFace;
    request.height = kBoxFontHeight;
    return platform::GetTextRaster().CreateFont(request);
}

// The text as the lines must give it back: every character in order, only the spaces at a
// break left out. `lines` holds the laid-out lines; returns the first difference.
std::string Unlaid(const std::string& text, const std::vector<MessageBoxPicture::Line>& lines) {
    size_t at = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i].text;
        if (i > 0) {
            if (at < text.size() && text[at] == '\n') {
                ++at;
            } else {
                while (at < text.size() && text[at] == ' ') ++at;
            }
        }
        // `at` only moves past text that matched, so it never passes the end; a non-empty line met
        // at the end fails here.
        if (text.compare(at, line.size(), line) != 0) {
            return "line " + std::to_string(i) + " \"" + line + "\" does not follow \"" +
                   text.substr(0, at) + "\"";
        }
        at += line.size();
    }
    // Text left over after the last line is reported, so a dropped tail fails as surely as a
    // changed character.
    return at == text.size() ? std::string() : "left out: \"" + text.substr(at) + "\"";
}

// clang-format off
const std::string kDamagedData =
    "データファイル param.qzd が壊れています（途中で切れています）。\n"
    "/home/player/ゲーム/Tobi-Rek/param.qzd\n"
    "Tobi-Rekゾルフェン 無料版フォルダが壊れています。\n"
    "Tobi-Rekゾルフェン 無料版をインストールしなおして下さい。";
// clang-format on

std::string LongPath() {
    // The path holds no spaces or newlines, so any wrap of it has to fall inside a word.
    std::string path = "/home/player/";
    for (int i = 0; i < 12; ++i) path += "とても長いフォルダの名前" + std::to_string(i) + "/";
    return "問題ファイルを読めません。\n" + path + "qzs.dat";
}

std::string LongWord() {
    // Three hundred letters with no break point: a word wider than the box, which has to be split
    // without losing a character.
    return "ファイル /" + std::string(300, 'a') + "/qzs.dat を開けません。";
}

std::string Sentences() {
    std::string text;
    // Spaces are the only break points here, so Unlaid checks that only spaces at a break are
    // dropped.
    for (int i = 0; i < 6; ++i) text += "The statistics file could not be written to the disk. ";
    return text;
}

// One layout case; the box must fit within screenWidth by screenHeight.
struct Row {
    const char* name;
    std::string text;
    platform::MessageBoxIcon icon;
    MessageBoxPicture::Buttons buttons;
    int screenWidth;
    int screenHeight;
    int leastLines;  // the wrap must make at least this many lines
};

// The narrow screen reuses kDamagedData at 400 pixels wide, so the same text must wrap into at
// least six lines.
std::vector<Row> Rows() {
    // clang-format off
    return {
        {"damaged data file",  kDamagedData, platform::MESSAGE_BOX_ERROR,   MessageBoxPicture::BUTTONS_OK,     1024, 768, 4},
        {"the erase question", "今までの全ての成績が消去されます。\nよろしいですか？", platform::MESSAGE_BOX_WARNING, MessageBoxPicture::BUTTONS_YES_NO, 1024, 768, 2},
        {"one short line",     "消去しました。", platform::MESSAGE_BOX_PLAIN, MessageBoxPicture::BUTTONS_OK, 1024, 768, 1},
        {"a long path",        LongPath(),   platform::MESSAGE_BOX_ERROR,   MessageBoxPicture::BUTTONS_OK,     1024, 768, 4},
        {"a word wider than the box", LongWord(), platform::MESSAGE_BOX_ERROR, MessageBoxPicture::BUTTONS_OK,  1024, 768, 3},
        {"words with spaces",  Sentences(),  platform::MESSAGE_BOX_WARNING, MessageBoxPicture::BUTTONS_OK,     1024, 768, 3},
        {"a narrow screen",    kDamagedData, platform::MESSAGE_BOX_ERROR,   MessageBoxPicture::BUTTONS_YES_NO,  400, 600, 6},
        {"empty lines kept",   "一行目\n\n三行目", platform::MESSAGE_BOX_PLAIN, MessageBoxPicture::BUTTONS_OK, 1024, 768, 3},
    };
    // clang-format on
}

// Per row: the box's layout is checked against Unlaid and the limits, then each line's band of
// pixels is compared with the reference font's drawing of that line alone.
TEST(MessageBoxPictureTest, EveryLineIsTheRasterisersDrawingWithinTheWidthAndNothingIsLost) {
    const std::unique_ptr<platform::TextFont> font = BoxFont();
    ASSERT_NE(font, nullptr) << "no font for the reference (install fonts-ipafont)";
    for (const Row& row : Rows()) {
        const MessageBoxPicture box(row.text, row.icon, row.buttons, row.screenWidth,
                                    row.screenHeight);
        ASSERT_TRUE(box.IsReady()) << row.name;
        EXPECT_LE(box.Width(), row.screenWidth) << row.name;
        EXPECT_LE(box.Height(), row.screenHeight) << row.name;
        EXPECT_GE(static_cast<int>(box.Lines().size()), row.leastLines) << row.name;
        EXPECT_EQ(Unlaid(row.text, box.Lines()), "") << row.name;
        const Picture picture = Drawn(box);
        const MessageBoxPicture::Area& text = box.TextArea();
        for (size_t i = 0; i < box.Lines().size(); ++i) {
            const MessageBoxPicture::Line& line = box.Lines()[i];
            const std::string where = std::string(row.name) + ", line " + std::to_string(i);
            // Its width as the rasteriser measures it, within the wrap width and the box.
            std::string sjis;
            // The rasteriser is given Shift-JIS text, so each laid-out UTF-8 line is converted
            // before it is measured and drawn.
            ASSERT_TRUE(platform::Utf8ToCp932(line.text, sjis)) << where;
            int width = 0;
            int height = 0;
            font->Measure(sjis, width, height);
            // The box's stored width must equal the rasteriser's measure exactly, not merely fit.
            EXPECT_EQ(line.width, width) << where;
            EXPECT_LE(width, box.WrapWidth()) << where;
            EXPECT_GE(line.x, 0) << where;
            EXPECT_LE(line.x + width, box.Width()) << where;
            // No line may reach into the button strip.
            EXPECT_LE(line.y + box.LineHeight(), box.ButtonStrip().y) << where;
            // The band of the line, beside the icon, is the rasteriser's drawing of it alone.
            Picture reference(box.Width(), box.Height(), MessageBoxPicture::kPaper);
            font->Draw(reference.Target(), line.x, line.y, sjis, MessageBoxPicture::kInk, nullptr);
            int differing = 0;
            int inked = 0;
            for (int y = line.y; y < line.y + box.LineHeight(); ++y) {
                for (int x = text.x; x < box.Width(); ++x) {
                    differing += picture.At(x, y) != reference.At(x, y);
                    inked += reference.At(x, y) != MessageBoxPicture::kPaper;
                }
            }
            EXPECT_EQ(differing, 0) << where << " \"" << line.text << "\"";
            // Keeps the comparison from passing on blank bands: a non-empty line must leave some
            // ink, and an empty one none.
            EXPECT_EQ(inked > 0, !line.text.empty()) << where;
        }
        // Between and around the lines the text's side of the box is blank.
        for (int y = 0; y < box.ButtonStrip().y; ++y) {
            // Rows inside any line's band are skipped; every other row above the strip must be
            // pure paper from text.x to the right edge, and ASSERT stops at the first pixel that
            // is not.
            const bool inLine = std::any_of(box.Lines().begin(), box.Lines().end(), [&](auto& l) {
                return y >= l.y && y < l.y + box.LineHeight();
            });
            if (inLine) continue;
            for (int x = text.x; x < box.Width(); ++x) {
                ASSERT_EQ(picture.At(x, y), MessageBoxPicture::kPaper)
                    << row.name << " at " << x << "," << y;
            }
        }
    }
}

TEST(MessageBoxPictureTest, ButtonsLieInTheStripWithTheirLabelsAndShowFocusAndPress) {
    for (const Row& row : Rows()) {
        const MessageBoxPicture box(row.text, row.icon, row.buttons, row.screenWidth,
                                    row.screenHeight);
        const auto& buttons = box.GetButtons();
        // OK boxes have one button, yes/no boxes two, in this order.
        const std::vector<std::string> labels = row.buttons == MessageBoxPicture::BUTTONS_OK
                                                    ? std::vector<std::string>{"OK"}
                                                    : std::vector<std::string>{"はい", "いいえ"};
        ASSERT_EQ(buttons.size(), labels.size()) << row.name;
        // For an OK box the default and the cancel button are the same button, 0.
        EXPECT_EQ(box.DefaultButton(), 0) << row.name;
        EXPECT_EQ(box.CancelButton(), static_cast<int>(labels.size()) - 1) << row.name;
        const MessageBoxPicture::Area& strip = box.ButtonStrip();
        // The strip runs to the bottom of the box.
        EXPECT_EQ(strip.y + strip.height, box.Height()) << row.name;
        // Three drawings: focus on the first button, focus on the last, and the first both focused
        // and pressed.
        const Picture focusFirst = Drawn(box, 0);
        const Picture focusLast = Drawn(box, box.CancelButton());
        const Picture pressedFirst = Drawn(box, 0, 0);
        for (size_t i = 0; i < buttons.size(); ++i) {
            const MessageBoxPicture::Area& area = buttons[i].area;
            const std::string where = std::string(row.name) + ", " + labels[i];
            EXPECT_EQ(buttons[i].label, labels[i]) << where;
            EXPECT_GE(area.x, 0) << where;
            EXPECT_GE(area.y, strip.y) << where;
            EXPECT_LE(area.x + area.width, box.Width()) << where;
            EXPECT_LE(area.y + area.height, box.Height()) << where;
            // The centre of each button must hit that button.
            EXPECT_EQ(box.ButtonAt(area.x + area.width / 2, area.y + area.height / 2),
                      static_cast<int>(i))
                << where;
            // Buttons run left to right without overlapping.
            if (i + 1 < buttons.size()) {
                EXPECT_LE(area.x + area.width, buttons[i + 1].area.x) << where;
            }
            // Its label: dark pixels in its middle.
            int dark = 0;
            for (int y = area.y; y < area.y + area.height; ++y) {
                // Four pixels are left out at each side to miss the edge; a blue channel under
                // 0x40 counts as dark.
                for (int x = area.x + 4; x < area.x + area.width - 4; ++x) {
                    dark += (focusFirst.At(x, y) & 0xFF) < 0x40;
                }
            }
            EXPECT_GT(dark, 10) << where;
            // Its edge tells whether it has the focus, and its face whether it is held down.
            EXPECT_EQ(focusFirst.At(area.x, area.y + area.height / 2) ==
                          focusLast.At(area.x, area.y + area.height / 2),
                      buttons.size() == 1)
                << where;
            // With one button, focus on the first and focus on the last are the same drawing, so
            // its edge matches; with two, each edge changes as the focus moves. Only button 0 is
            // pressed, so only its face at (3, 3) differs.
            EXPECT_EQ(
                pressedFirst.At(area.x + 3, area.y + 3) == focusFirst.At(area.x + 3, area.y + 3),
                i != 0)
                << where;
        }
        // The top-left corner and the bottom-right pixel lie outside every button.
        EXPECT_EQ(box.ButtonAt(0, 0), -1) << row.name;
        EXPECT_EQ(box.ButtonAt(box.Width() - 1, box.Height() - 1), -1) << row.name;
    }
}

TEST(MessageBoxPictureTest, TheIconIsDrawnBesideTheTextForErrorsAndWarningsOnly) {
    // A pixel given as an offset inside the 32-pixel icon, and the colour it must have there.
    struct Point {
        int x;  // in the icon
        int y;
        uint32_t colour;
    };
    // clang-format off
    const struct {
        const char* name;
        platform::MessageBoxIcon icon;
        Point mark;
        Point shape;
    } rows[] = {
        {"error: a white cross on a red disc",            platform::MESSAGE_BOX_ERROR,   {16, 16, 0xFFFFFF}, {8, 16, 0xE81123}},
        {"warning: a black mark on a yellow triangle",   platform::MESSAGE_BOX_WARNING, {16, 19, 0x000000}, {8, 24, 0xFFB900}},
        {"plain: none",                                   platform::MESSAGE_BOX_PLAIN,   {0, 0, 0},          {0, 0, 0}},
    };
    // clang-format on
    for (const auto& row : rows) {
        const MessageBoxPicture box("一行", row.icon, MessageBoxPicture::BUTTONS_OK, 1024, 768);
        const MessageBoxPicture::Area& icon = box.IconArea();
        const Picture picture = Drawn(box);
        // A plain box has no icon, and its text starts nearer the left than an icon's width.
        if (row.icon == platform::MESSAGE_BOX_PLAIN) {
            EXPECT_EQ(icon.width, 0) << row.name;
            EXPECT_LT(box.TextArea().x, 32) << row.name;
            continue;
        }
        ASSERT_EQ(icon.width, 32) << row.name;
        // The icon lies wholly to the left of the text.
        EXPECT_LE(icon.x + icon.width, box.TextArea().x) << row.name;
        EXPECT_EQ(picture.At(icon.x + row.mark.x, icon.y + row.mark.y), row.mark.colour)
            << row.name;
        EXPECT_EQ(picture.At(icon.x + row.shape.x, icon.y + row.shape.y), row.shape.colour)
            << row.name;
        // The icon's top-left corner is paper, so the shape does not fill its square.
        EXPECT_EQ(picture.At(icon.x, icon.y), MessageBoxPicture::kPaper) << row.name;
    }
}

TEST(MessageBoxPictureTest, TextPastTheScreenEndsInAnEllipsisAndBadTextStillLaysOut) {
    std::string many;
    // Three hundred numbered lines are more than a 768-pixel screen can hold, so the box must stop
    // early.
    for (int i = 0; i < 300; ++i) many += "行" + std::to_string(i) + "\n";
    const MessageBoxPicture tall(many, platform::MESSAGE_BOX_ERROR, MessageBoxPicture::BUTTONS_OK,
                                 1024, 768);
    EXPECT_LE(tall.Height(), 768);
    // At least some lines must be kept, which also makes back() below valid.
    ASSERT_GT(tall.Lines().size(), 10u);
    EXPECT_LT(tall.Lines().size(), 300u);
    const std::string& last = tall.Lines().back().text;
    // The ellipsis is three bytes in UTF-8, so the last three bytes of the last line are compared.
    EXPECT_EQ(last.substr(last.size() - 3), "…");
    // The first line is kept whole: the cut falls at the end.
    EXPECT_EQ(tall.Lines().front().text, "行0");

    // clang-format off
    const struct {
        const char* name;
        std::string text;
        // A cut-off two-byte sequence becomes two ・, one per byte; the tab becomes a space and the
        // carriage return is dropped.
        std::string shown;  // the line as drawn: what Shift-JIS lacks becomes ・
    } rows[] = {
        {"a character Shift-JIS lacks", "/home/café/param.qzd", "/home/caf・/param.qzd"},
        {"a byte that is no UTF-8",     "qzs\xFF.dat",          "qzs・.dat"},
        {"a cut-off sequence",          "qzs.dat\xE3\x81",      "qzs.dat・・"},
        {"a tab and a carriage return", "a\tb\r",               "a b"},
    };
    // clang-format on
    const std::unique_ptr<platform::TextFont> font = BoxFont();
    ASSERT_NE(font, nullptr);
    for (const auto& row : rows) {
        const MessageBoxPicture box(row.text, platform::MESSAGE_BOX_PLAIN,
                                    MessageBoxPicture::BUTTONS_OK, 1024, 768);
        // None of these texts holds a break, so each must lay out as exactly one line.
        ASSERT_EQ(box.Lines().size(), 1u) << row.name;
        const MessageBoxPicture::Line& line = box.Lines()[0];
        std::string sjis;
        // The reference is drawn from `shown`, not from the raw text, so the box's substitutions
        // are checked by their pixels.
        ASSERT_TRUE(platform::Utf8ToCp932(row.shown, sjis)) << row.name;
        const Picture picture = Drawn(box);
        Picture reference(box.Width(), box.Height(), MessageBoxPicture::kPaper);
        font->Draw(reference.Target(), line.x, line.y, sjis, MessageBoxPicture::kInk, nullptr);
        int differing = 0;
        for (int y = line.y; y < line.y + box.LineHeight(); ++y) {
            // Columns start at line.x; the plain box has no icon to leave out.
            for (int x = line.x; x < box.Width(); ++x)
                differing += picture.At(x, y) != reference.At(x, y);
        }
        EXPECT_EQ(differing, 0) << row.name;
    }
}

}  // namespace
