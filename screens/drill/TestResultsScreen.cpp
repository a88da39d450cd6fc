/*
 * Builds the results screen of a finished test and reveals it one row per pause. Update runs the
 * phases and counts down between rows. RevealRow adds each row's label and value, taking the
 * values from the play statistics through RowValueText and GradeMarkup. A sign row follows the
 * grade only when the grade is a dan. After the last row, BuildButtons adds the retry and menu
 * buttons, and Update polls their group's pressed value to request the next scene.
 */
#include "screens/drill/TestResultsScreen.h"

#include <cstdio>

#include "app/Button.h"
#include "app/ButtonGroup.h"
#include "app/GameApp.h"
#include "app/MarkupText.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "app/Widgets.h"
#include "data/PlayStats.h"
#include "screens/drill/DrillCommon.h"

namespace {

constexpr int kLabelLayer = 1010;
// Kept under the button layer so the sign, which reaches down to the buttons, never covers them.
constexpr int kSignLayer = kButtonLayer - 10;
constexpr int kLabelWidth = 196;
constexpr int kLabelX = 180;
constexpr int kValueX = 436;
constexpr int kFirstRowY = 164;
constexpr int kRowPitch = 50;
// Only the grade row drops: row 5 sits at 164 + 50 * 5 + 80 = 494 instead of 414.
constexpr int kGradeDrop = 80;
constexpr int kGradeRow = 5;
constexpr int kSignRow = 6;
constexpr char kRowMarkup[] = "<l0><s26><m><o><b><#000000>";
constexpr char kGradeMarkupHead[] = "<l0><s64><m><o><b><#000000>";
constexpr char kMarkupTail[] = "</#>\n";

const char* const kRowLabels[6] = {"平均正解時間", "最速正解時間", "得点",
                                   "正解率",       "偏差値",       "段位"};
const char* const kKyuGrades[10] = {"　10級　 ", "　９級　 ", "　８級　 ", "　７級　 ",
                                    "　６級　 ", "　５級　 ", "　４級　 ", "　３級　 ",
                                    "　２級　 ", "　１級　 "};

constexpr int kSeRow = 2;
constexpr int kSeDan = 110;
constexpr int kSeKyu = 108;
constexpr int kSeSign = 112;

// snprintf cuts the number off at the 64-byte buffer instead of overrunning it; the unit is then
// appended as Shift-JIS.
std::string Format(const char* format, double value, const char* unit) {
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text + SjisText(unit);
}

}  // namespace

// Grades from kDanGrade up become a picture tag holding the dan offset, so 12 gives <p45,2>. Lower
// grades index kKyuGrades, with negatives clamped to 0, so 3 gives the seventh kyu text.
std::string GradeMarkup(int grade) {
    std::string inner;
    if (grade >= CTestResultsScreen::kDanGrade) {
        inner = "<p45," + std::to_string(grade - CTestResultsScreen::kDanGrade) + ">";
    } else {
        inner = SjisText(kKyuGrades[grade < 0 ? 0 : grade]);
    }
    return kGradeMarkupHead + inner + kMarkupTail;
}

std::string CTestResultsScreen::RowValueText(int row, CPlayStats& stats) {
    switch (row) {
        case 0:
        case 1: {
            const double seconds =
                row == 0 ? stats.SessionAverageCorrectTime() : stats.SessionBestTime();
            // A time of zero or less shows dashes, padded to the nine columns a number would take.
            return seconds > 0 ? Format("%9.2f", seconds, "秒") : "       --";
        }
        case 2: {
            char text[32];
            std::snprintf(text, sizeof text, "%9d", stats.SessionScore());
            return text + SjisText("点");
        }
        case 3:
            // The rate is a fraction, so 0.8 shows as 80.00 followed by the percent sign.
            return Format("%9.2f", stats.SessionCorrectRate() * 100, "％");
        case 4:
            return Format("%9.2f", stats.DeviationScore(), "");
        // Row 5, and any higher row, is the grade.
        default:
            return GradeMarkup(stats.GradeIndex());
    }
}

CTestResultsScreen::CTestResultsScreen() {
    CopyToBackground(GetOwner(), 4, 2, 0);
    AttachTo(this, new CTextLabel(322, 64, 600, SjisText("<l0><s30><g><b><#000000>試験結果</#>\n"),
                                  1000));
}

void CTestResultsScreen::RevealRow(int revealed, int grade) {
    CGameApp* app = GetOwner();
    // The sign row adds no entry to labels.
    if (revealed == kSignRow) {
        // Beneath the buttons, which it reaches down to.
        AttachTo(this, new CTextLabel(580, 564, kLabelWidth, "<p46>", kSignLayer));
        return;
    }
    const int y = kFirstRowY + kRowPitch * revealed + (revealed == kGradeRow ? kGradeDrop : 0);
    labels.push_back(AttachTo(
        this,
        new CTextLabel(kLabelX, y, kLabelWidth,
                       kRowMarkup + SjisText(kRowLabels[revealed]) + kMarkupTail, kLabelLayer)));
    CPlayStats& stats = app->GetGameData()->playStats;
    if (revealed < kGradeRow) {
        labels.push_back(AttachTo(
            this,
            new CTextLabel(kValueX, kFirstRowY + kRowPitch * revealed, kLabelWidth,
                           kRowMarkup + RowValueText(revealed, stats) + kMarkupTail, kLabelLayer)));
        return;
    }
    // The grade row instead gets a box, and the grade sits inside it at a position that depends on
    // whether it is a dan picture or kyu text.
    AttachTo(this, new CTextBoxWidget(186, 608, 370, 4, 1500, 0xFFFFFFFF, 0xE0000000));
    const bool dan = grade >= kDanGrade;
    labels.push_back(AttachTo(this, new CTextLabel(dan ? 226 : 246, dan ? 530 : 542, kLabelWidth,
                                                   GradeMarkup(grade), kLabelLayer)));
}

void CTestResultsScreen::BuildButtons() {
    group = new CButtonGroup(2, true, false);
    const ButtonSize size{196, 48};
    const char* const labels[2] = {"再挑戦", "メニューへ戻る"};
    const ButtonPosition places[2] = {{140, 688}, {436, 688}};
    for (int i = 0; i < 2; ++i) {
        buttons[i] = AttachTo(
            this, new CButton(places[i], SjisText(labels[i]), kNoKey, kNoKey, group->ClickedByte(i),
                              group->HoverByte(i), &size, 22, 1, 0, 0));
        group->AddButton(buttons[i], i);
    }
    AttachTo(this, group);
    // Both pressed values start at -1, so Update sees no choice until a button is clicked.
    pressed = -1;
    group->pressed = -1;
}

void CTestResultsScreen::Update() {
    CGameApp* app = GetOwner();
    switch (phase) {
        case PHASE_START:
            countdown = 10;
            phase = PHASE_REVEAL;
            break;
        case PHASE_REVEAL: {
            if (countdown > 0) {
                --countdown;
                break;
            }
            const int grade = app->GetGameData()->playStats.GradeIndex();
            const bool dan = grade >= kDanGrade;
            // A dan grade adds the sign row, so the reveal ends after row 6 instead of row 5.
            if (row >= (dan ? 7 : 6)) {
                BuildButtons();
                phase = PHASE_BUTTONS;
                break;
            }
            RevealRow(row, grade);
            // Each row sets the pause before the next one: 10 updates after rows 0 to 3, 20 after
            // row 4, 20 or 30 after the grade, and 30 after the sign.
            if (row < 4) {
                countdown = 10;
                PlaySe(app, kSeRow);
            } else if (row == 4) {
                countdown = 20;
                PlaySe(app, kSeRow);
            } else if (row == kGradeRow) {
                countdown = dan ? 20 : 30;
                PlaySe(app, dan ? kSeDan : kSeKyu);
            } else {
                countdown = 30;
                PlaySe(app, kSeSign);
            }
            ++row;
            break;
        }
        case PHASE_BUTTONS:
            pressed = group->pressed;
            if (pressed == 0 || pressed == 1) {
                RequestScene(app, pressed == 0 ? TEST : MENU);
                // Resetting the group to -1 makes the scene request happen once.
                group->pressed = -1;
            }
            break;
        default:
            break;
    }
}
