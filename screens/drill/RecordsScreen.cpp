/*
 * Builds the records pages from the stored play statistics. The first page counts the grades
 * reached; the later pages give the play count, times, rates and the correct rate for each fu.
 * CRecordsLauncherScene makes a CRecordsScreen for its page, and when the screen's requestedPage
 * changes it kills that screen and builds the new page on its next update. The screen loads the
 * statistics, attaches a title, boxes and rows of CTextLabel markup, and wires the back, menu and
 * next buttons into a CPlainButtonGroup whose pressed index its Update acts on. AddRecordsRow
 * measures the laid-out markup and shrinks a value that would overrun its label.
 */
#include "screens/drill/RecordsScreen.h"

#include <algorithm>
#include <cstdio>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/MarkupText.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "app/Widgets.h"
#include "data/PlayStats.h"
#include "platform/video/KeyCodes.h"
#include "screens/drill/DrillCommon.h"

namespace {

constexpr int kLayer = 1000;
constexpr int kBoxLayer = 999;
constexpr int kWidth = 200;
// Closes the colour tag that every row and title opens, then ends the line.
constexpr char kTail[] = "</#>\n";
constexpr int kFuRows = 10;

struct PageTexts {
    const char* title;
    const char* subtitle;
};
// Titles and subtitles, chosen by page & 1.
const PageTexts kPages[2] = {
    {"成績閲覧１", "段位取得回数"},
    {"成績閲覧２", "総合成績　　　　　　　　　　　　　　　符別正解率"},
};

struct ButtonRow {
    const char* label;
    ButtonPosition position;
    ButtonSize size;
    int style;
    int key1;
    int key2;
};
// clang-format off
const ButtonRow kButtons[3] = {
    {"←戻る(BS)", {72, 672}, {192, 48}, 1, DIK_LEFT, DIK_BACK},
    {"メニューへ戻る(ESC)", {264, 672}, {240, 48}, 3, DIK_ESCAPE, DIK_ESCAPE},
    {"次へ(Enter)→", {504, 672}, {192, 48}, 1, DIK_RIGHT, DIK_RETURN},
};
// Indexed by grade, with 0 the lowest kyu and 15 the top rank; BuildGradeCounts walks it from 15
// down.
const char* const kGradeNames[16] = {
    "10級", "９級", "８級", "７級", "６級", "５級", "４級", "３級", "２級", "１級",
    "初段", "二段", "三段", "四段", "五段", "免許皆伝",
};
// The labels for row k, where row k covers 20 + 10 k fu, the value passed to FuRateText.
const char* const kFuLabels[kFuRows] = {
    " 20符　　", " 30符　　", " 40符　　", " 50符　　", " 60符　　",
    " 70符　　", " 80符　　", " 90符　　", "100符　　", "110符　　",
};
// clang-format on

constexpr int kSmallestSize = 8;

// Formats the number into a 64-byte buffer, then appends the unit converted to Shift-JIS.
std::string Printed(const char* format, double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text + SjisText(unit);
}

// How the rows of a table of the page are written: the tags after the size, and the size.
struct RowStyle {
    const char* tags;
    int size;
};
constexpr RowStyle kDanRows = {"<m><o><b><#000000>", 32};
constexpr RowStyle kKyuRows = {"<m><o><b><#000000>", 26};
constexpr RowStyle kFigureRows = {"<m><b><o><#000000>", 26};
constexpr RowStyle kFuRateRows = {"<m><b><o><#000000>", 24};

std::string RowMarkup(const RowStyle& style, int size, const std::string& text) {
    // The size tag comes first, then the style's tags, the text and the closing tail; the size is
    // a separate argument so that a shrunk value keeps its style.
    return "<l0><s" + std::to_string(size) + ">" + style.tags + text + kTail;
}

// The laid-out width of a one-line markup text.
int MarkupWidth(const std::string& markup) {
    // Laid out at the same width of 200 that the labels use; the result is the widest line's sum
    // of cell widths.
    const CMarkupText text(markup, kWidth);
    int width = 0;
    for (const CMarkupLine& line : text.GetLines()) {
        int lineWidth = 0;
        for (const CMarkupCell& cell : line.cells) lineWidth += cell.width;
        width = std::max(width, lineWidth);
    }
    return width;
}

// A label and its value, the value right-aligned in a field of fieldChars digits and its unit,
// dx right of the label. A value that the field holds only by running into the label (a count
// of ten digits, a time of thousands of years) is shown smaller, so that it fits between the
// label and the field's end.
void AddRecordsRow(CTaskObject* parent, const RowStyle& style, const std::string& label,
                   const std::string& value, int fieldChars, int x, int y, int dx,
                   std::vector<CTextLabel*>& list) {
    const std::string labelMarkup = RowMarkup(style, style.size, SjisText(label.c_str()));
    // The unit is taken to be the value's last two bytes, one double-byte Shift-JIS character such
    // as 回, so the field is measured with the same unit.
    const std::string unit = value.size() >= 2 ? value.substr(value.size() - 2) : std::string();
    // The field's right edge: where a value of fieldChars zeros followed by the unit would end if
    // placed dx right of x.
    const int fieldRight =
        x + dx + MarkupWidth(RowMarkup(style, style.size, std::string(fieldChars, '0') + unit));
    // The space left between the label's end and the field's end, less a quarter of the font size
    // as a gap.
    const int room = fieldRight - (x + MarkupWidth(labelMarkup)) - style.size / 4;
    const size_t first = value.find_first_not_of(' ');
    // The leading spaces only right-align the value in its padded form, so they are dropped for
    // measuring; a value made only of spaces is kept whole.
    const std::string shown = first == std::string::npos ? value : value.substr(first);
    int size = style.size;
    int width = MarkupWidth(RowMarkup(style, size, shown));
    // A value that fits is placed unchanged, and its padding keeps it right-aligned with the other
    // rows.
    if (width <= room) {
        AddLabelPair(parent, labelMarkup, RowMarkup(style, style.size, value), x, y, dx, list);
        return;
    }
    // Steps down one point at a time and stops at size 8, even if the value is still wider than
    // the room.
    while (size > kSmallestSize && width > room)
        width = MarkupWidth(RowMarkup(style, --size, shown));
    list.push_back(
        CTaskObject::AttachTo(parent, new CTextLabel(x, y, kWidth, labelMarkup, kLayer)));
    // The shrunk value ends at fieldRight and is lowered by half the size it lost; going from 26
    // to 20 moves it down 3 pixels.
    list.push_back(CTaskObject::AttachTo(
        parent, new CTextLabel(fieldRight - width, y + (style.size - size) / 2, kWidth,
                               RowMarkup(style, size, shown), kLayer)));
}

}  // namespace

void CPlainButtonGroup::Update() {
    // The lowest clicked index wins. When nothing is clicked, pressed keeps its last value rather
    // than going back to -1.
    for (int i = 0; i < count && i < CAPACITY; ++i) {
        if (clicked[static_cast<size_t>(i)] != 0) {
            pressed = i;
            return;
        }
    }
}

void AddLabelPair(CTaskObject* parent, const std::string& label, const std::string& value, int x,
                  int y, int dx, std::vector<CTextLabel*>& list) {
    list.push_back(CTaskObject::AttachTo(parent, new CTextLabel(x, y, kWidth, label, kLayer)));
    list.push_back(CTaskObject::AttachTo(parent, new CTextLabel(x + dx, y, kWidth, value, kLayer)));
}

std::string GradeCountText(int grade, const CPlayStats& stats) {
    char text[32];
    // Right-aligned in eight characters, so 12 becomes six spaces and 12, followed by 回.
    std::snprintf(text, sizeof text, "%8d", stats.GradeCount(grade));
    return text + SjisText("回");
}

std::string RecordsFigureText(int row, const CPlayStats& stats) {
    switch (row) {
        case 0: {
            char text[32];
            std::snprintf(text, sizeof text, "%11d", stats.PlayCount());
            return text + SjisText("回");
        }
        case 1:
        case 2: {
            const double seconds = row == 1 ? stats.AverageCorrectTime() : stats.BestTime();
            // A time of zero or less has no record yet and shows dashes in the same width.
            return seconds > 0 ? Printed("%11.2f", seconds, "秒") : SjisText("       --秒");
        }
        default: {
            // Row 3 reads the overall correct rate, and any row above 3 reads the best session
            // rate; a rate of 0.875 prints as 87.50, right-aligned in eleven characters.
            const double rate = row == 3 ? stats.CorrectRate() : stats.BestSessionRate();
            return rate > 0 ? Printed("%11.2f", rate * 100, "％") : SjisText("       --％");
        }
    }
}

std::string FuRateText(int fu, const CPlayStats& stats) {
    const double rate = stats.FuBucketRate(fu);
    // The same scheme with nine characters and one decimal, so a rate of 0.5 reads 50.0.
    return rate > 0 ? Printed("%9.1f", rate * 100, "％") : SjisText("       --％");
}

CRecordsScreen::CRecordsScreen(int page) : pageShown(page), requestedPage(page) {
    CGameApp* app = GetOwner();
    CopyToBackground(app, 4, 1, 0);
    // The group scans all three click flags; a button that was not built leaves its flag at 0.
    group = new CPlainButtonGroup(3);
    for (int i = 0; i < 3; ++i) {
        // The first page has no back button and the other pages have no next button, so those
        // slots in buttons stay null.
        const bool built = page == 0 ? i != BUTTON_BACK : i != BUTTON_NEXT;
        if (!built) continue;
        const ButtonRow& row = kButtons[i];
        buttons[i] = AttachTo(this, new CButton(row.position, SjisText(row.label), row.key1,
                                                row.key2, &group->clicked[static_cast<size_t>(i)],
                                                nullptr, &row.size, 22, row.style, 0, 0));
        group->buttons[static_cast<size_t>(i)] = buttons[i];
    }
    AttachTo(this, group);
    pressed = -1;
    group->pressed = -1;
    CPlayStats& stats = app->GetGameData()->playStats;
    // Loaded anew each time a page is built, so a rebuilt page shows the statistics as they are
    // now.
    stats.Load(kPlayStatsKey);
    const PageTexts& texts = kPages[page & 1];
    AttachTo(this,
             new CTextLabel(320, 168, kWidth,
                            "<l0><s30><g><b><#000000>" + SjisText(texts.title) + kTail, kLayer));
    AttachTo(this,
             new CTextLabel(116, 240, kWidth,
                            "<l0><s24><g><b><#000000>" + SjisText(texts.subtitle) + kTail, kLayer));
    if (page == 0) {
        BuildGradeCounts(stats);
    } else {
        BuildFigures(stats);
    }
}

void CRecordsScreen::BuildGradeCounts(const CPlayStats& stats) {
    AttachTo(this, new CTextBoxWidget(100, 268, 288, 360, kBoxLayer, 0xE0000000, 0));
    AttachTo(this, new CTextBoxWidget(428, 268, 260, 380, kBoxLayer, 0xE0000000, 0));
    // grade counts down while i counts up. Grades 15 to 10 are i 0 to 5 and go in the left box in
    // 56-pixel steps. Grades 9 to 0 are i 6 to 15 and go in the right box from y 288 in 36-pixel
    // steps, so grade 0 lands at y 612.
    for (int grade = 15, i = 0; grade >= 0; --grade, ++i) {
        const bool dan = grade >= 10;
        const int y = dan ? 288 + 56 * i : 288 + 36 * (i - 6);
        AddRecordsRow(this, dan ? kDanRows : kKyuRows, kGradeNames[grade],
                      GradeCountText(grade, stats), 8, dan ? 120 : 460, y, dan ? 90 : 60, labels);
    }
}

void CRecordsScreen::BuildFigures(const CPlayStats& stats) {
    AttachTo(this, new CTextBoxWidget(80, 268, 320, 370, kBoxLayer, 0xE0000000, 0));
    AttachTo(this, new CTextBoxWidget(430, 268, 270, 370, kBoxLayer, 0xE0000000, 0));
    const char* const names[5] = {"プレイ回数", "平均正解時間", "最速正解時間", "平均正解率",
                                  "最高正解率"};
    for (int r = 0; r < 5; ++r) {
        // The field width of 11 matches the eleven-character figures of RecordsFigureText.
        AddRecordsRow(this, kFigureRows, names[r], RecordsFigureText(r, stats), 11, 90,
                      288 + 48 * r, 130, labels);
    }
    for (int k = 0; k < kFuRows; ++k) {
        // The nine-character field matches FuRateText, and the rows run from 20 to 110 fu.
        AddRecordsRow(this, kFuRateRows, kFuLabels[k], FuRateText(20 + 10 * k, stats), 9, 440,
                      285 + 35 * k, 120, labels);
    }
}

void CRecordsScreen::Update() {
    // While inactive is set, presses are not acted on.
    if (inactive != 0) return;
    pressed = group->pressed;
    switch (pressed) {
        case BUTTON_BACK:
            // Only requestedPage changes here; CRecordsLauncherScene sees the difference and
            // rebuilds the page.
            if (requestedPage > 0) --requestedPage;
            break;
        case BUTTON_MENU:
            RequestScene(GetOwner(), MENU);
            // The menu press is the only one cleared here; after back or next the index stays set,
            // and that screen is replaced once the page changes.
            group->pressed = -1;
            break;
        case BUTTON_NEXT:
            if (requestedPage < kLastPage) ++requestedPage;
            break;
        default:
            break;
    }
}

void CRecordsLauncherScene::Update() {
    // In step 0 the scene builds the screen for page; in step 1 it watches that screen.
    if (step == 0) {
        screen = AttachTo(this, new CRecordsScreen(page));
        step = 1;
        return;
    }
    // A page change kills the old screen and goes back to step 0, so the new page is built on the
    // following update. For example, next on page 0 sets requestedPage to 1, and the update after
    // that builds CRecordsScreen(1).
    if (screen->requestedPage != page) {
        page = screen->requestedPage;
        screen->Kill();
        screen = nullptr;
        step = 0;
    }
}
