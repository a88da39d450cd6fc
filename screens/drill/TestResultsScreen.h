#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/TaskObject.h"

class CButton;
class CButtonGroup;
class CPlayStats;
class CTextLabel;

// Scene 23: the six results of the finished test, one row at a time with a sound, the sign of
// a dan grade, then another test or the menu.
class CTestResultsScreen : public CTaskObject {
public:
    enum Phase : int32_t { PHASE_START = 0, PHASE_REVEAL = 1, PHASE_BUTTONS = 2 };
    static constexpr int kDanGrade = 10;

    CTestResultsScreen();
    void Update() override;

    int32_t phase = PHASE_START;
    int32_t pressed = -1;
    int32_t countdown = 0;
    int32_t row = 0;
    CButton* buttons[2] = {};
    CButtonGroup* group = nullptr;
    // The row labels and values shown so far.
    std::vector<CTextLabel*> labels;

    // The value text of a row as the screen shows it (Shift-JIS).
    static std::string RowValueText(int row, CPlayStats& stats);

private:
    void RevealRow(int revealed, int grade);
    void BuildButtons();
};

// The grade text of the markup of row 5: the kyu grades as text, the dan grades as pictures.
std::string GradeMarkup(int grade);
