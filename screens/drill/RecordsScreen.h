#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/TaskObject.h"

class CButton;
class CPlayStats;
class CTextLabel;

// A button group without keyboard focus: the pressed index is the first clicked button.
class CPlainButtonGroup : public CTaskObject {
public:
    static constexpr int CAPACITY = 32;

    explicit CPlainButtonGroup(int count) : count(count) {}
    void Update() override;

    std::array<CButton*, CAPACITY> buttons{};
    std::array<uint8_t, CAPACITY> clicked{};
    std::array<uint8_t, CAPACITY> hover{};
    int32_t pressed = -1;
    int32_t count;
};

// One page of the records, built from the statistics file as it is now.
class CRecordsScreen : public CTaskObject {
public:
    enum ButtonIndex : int { BUTTON_BACK = 0, BUTTON_MENU = 1, BUTTON_NEXT = 2 };
    static constexpr int kLastPage = 2;

    explicit CRecordsScreen(int page);
    void Update() override;

    int32_t inactive = 0;
    int32_t pressed = -1;
    CButton* buttons[3] = {};
    CPlainButtonGroup* group = nullptr;
    int32_t pageShown;
    int32_t requestedPage;
    // Every label and value of the page, in the order they were made.
    std::vector<CTextLabel*> labels;

private:
    void BuildGradeCounts(const CPlayStats& stats);
    void BuildFigures(const CPlayStats& stats);
};

// Scene 24: builds the page and rebuilds it when the page changes.
class CRecordsLauncherScene : public CTaskObject {
public:
    void Update() override;

    CRecordsScreen* screen = nullptr;
    int32_t step = 0;
    int32_t page = 0;
};

// A label and its value, both layer 1000 and 200 wide, the value dx to the right; appended to
// the list.
void AddLabelPair(CTaskObject* parent, const std::string& label, const std::string& value, int x,
                  int y, int dx, std::vector<CTextLabel*>& list);

// The value texts of the records' figures (Shift-JIS), as the pages show them.
std::string RecordsFigureText(int row, const CPlayStats& stats);
std::string FuRateText(int fu, const CPlayStats& stats);
std::string GradeCountText(int grade, const CPlayStats& stats);
