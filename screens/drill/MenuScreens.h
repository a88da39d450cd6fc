#pragma once

#include <cstdint>

#include "app/ScreenRegistry.h"
#include "app/TaskObject.h"

class CButton;
class CButtonGroup;
class CTextBoxWidget;
class CTextLabel;

// The welcome picture before the menu: continue, or open the campaign link.
class CMenuIntroScreen : public CMenuIntroTask {
public:
    CMenuIntroScreen();
    void Update() override;

    int32_t phase = 0;
    CButton* buttons[2] = {};
    CButtonGroup* group = nullptr;
    int32_t pressed = -1;
};

// The main menu: 試験開始, 成績閲覧, 設定 and 終了, each with its description, and the banner.
class CMainMenuScreen : public CTaskObject {
public:
    // The menu's entries; only four get a button.
    enum Entry : int {
        ENTRY_TEST = 0,
        ENTRY_PRACTICE = 1,
        ENTRY_CALCULATOR = 2,
        ENTRY_RECORDS = 3,
        ENTRY_OPTIONS = 4,
        ENTRY_QUIT = 5,
        ENTRY_DEBUG = 6,
        ENTRY_COUNT = 7,
    };

    CMainMenuScreen();
    void Update() override;

    int32_t inactive = 0;
    int32_t pressed = -1;
    CButtonGroup* group = nullptr;
    CButton* buttons[ENTRY_COUNT] = {};
    CTextBoxWidget* boxes[ENTRY_COUNT] = {};
    CTextLabel* labels[ENTRY_COUNT] = {};
    int32_t labelLayerOffset = 0;
    uint8_t linkClicked = 0;
};
