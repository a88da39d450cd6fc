#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "app/TaskObject.h"

class CPushButton;

// The column of push buttons at the right of the table: help, quit and four option entries
// whose states the table screen reads. Each entry may also be chosen by its function key.
class CInGameMenu : public CTaskObject {
public:
    static constexpr int kEntryCount = 6;
    enum Entry : int {
        HELP = 0,
        QUIT = 1,
        OPTION_TOGGLE = 2,
        OPTION_CYCLE = 3,
        OPTION_SELECT = 4,
        OPTION_TOGGLE_2 = 5
    };

    // The short menu holds the help and quit entries only.
    explicit CInGameMenu(bool shortMenu);

    void PreUpdate() override { hovered = 0; }
    void Update() override;

    std::array<int32_t, kEntryCount> state{};
    uint8_t dimAll = 0;
    std::array<uint8_t, kEntryCount> pressed{};
    uint8_t hovered = 0;
    std::array<CPushButton*, kEntryCount> buttons{};
    int32_t lastEntry = 0;
};

// The help page's address: the site root and the parameter text "URL_S_HELP".
std::string HelpPageAddress();
