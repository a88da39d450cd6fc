#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/TaskObject.h"
#include "data/QuestionHand.h"
#include "mahjong/HandResult.h"

class CDrillButton;
class CResultWindow;
class CTileButton;
class CWallView;

// Scene 22: a hand editor. The user composes a winning hand from a tile palette (concealed
// tiles, pons and kans), chooses the winds and ron or tsumo, has the engine evaluate it in the
// result window, and can append the hand to "out.csv".
class CFuCalculatorScreen : public CTaskObject {
public:
    enum Phase : int32_t {
        PHASE_COMPOSE = 0,
        PHASE_CHI = 1,
        PHASE_PON = 2,
        PHASE_OPEN_KAN = 3,
        PHASE_CLOSED_KAN = 4,
        PHASE_RESULT = 5,
        PHASE_FU = 6,
    };
    // Meld kinds of the meld slots.
    enum MeldSlotKind : int32_t {
        MELD_PON = 1,
        MELD_THREE = 2,  // never made by the editor
        MELD_OPEN_KAN = 3,
        MELD_CLOSED_KAN = 4,
    };
    enum Group : int { ROUND_WIND, SEAT_WIND, WIN, EDIT, OUTPUT, GROUP_COUNT };
    enum EditButton : int {
        EDIT_CHI,
        EDIT_PON,
        EDIT_OPEN_KAN,
        EDIT_CLOSED_KAN,
        EDIT_CLEAR,
        EDIT_CALCULATE
    };
    enum OutputButton : int { OUT_EXPORT, OUT_RESULT, OUT_FU, OUT_BACK, OUT_MENU };
    static constexpr int kHandSlots = 14;
    static constexpr int kMeldSlots = 16;
    static constexpr int kPaletteSize = 34;

    struct ButtonGroupSlots {
        std::vector<CDrillButton*> buttons;
        std::vector<uint8_t> clicked;
        std::vector<uint8_t> hover;
    };

    CFuCalculatorScreen();
    ~CFuCalculatorScreen() override;
    void Update() override;

    // Tiles a complete hand needs (14 + one per kan) and tiles placed.
    int Required() const;
    int Placed() const { return handCount + meldTileCount; }
    // The hand evaluated as the editor holds it (riichi drawn for a closed hand only).
    void Evaluate();
    // The export line of the hand, CR LF at its end (Shift-JIS).
    std::string ExportLine() const;

    int32_t phase = PHASE_COMPOSE;
    CQuestionHand questionHand;
    std::array<ButtonGroupSlots, GROUP_COUNT> groups;
    CResultWindow* resultWindow = nullptr;
    uint32_t winningKinds[2] = {0, 0};
    CWallView* wallView = nullptr;
    CHandResult handResult;
    uint8_t advanceFlag = 0;
    std::array<CTileButton*, kHandSlots> handSlots{};
    std::array<CTileButton*, kPaletteSize> palette{};
    std::array<CTileButton*, kMeldSlots> meldSlots{};
    int32_t handCount = 0;
    int32_t meldTileCount = 0;

private:
    bool Clicked(int group, int index) const;
    void ShowGroup(int group, bool shown);
    void ComposeStep();
    void OutputStep();
    void ToggleMode(int mode);
    // Shows every palette kind, or only those the filter accepts.
    void ShowPalette(bool (CFuCalculatorScreen::*filter)(int kind) const);
    bool HasPairOrTriplet(int kind) const;
    bool HasTriplet(int kind) const;
    int ConsecutiveRun(int kind) const;
    int Copies(int kind) const;
    void ChoosePalette(int kind);
    void AddHandTile(int kind, bool sorted);
    void RemoveHandSlot(int slot);
    void RemoveMeldAt(int slot);
    void MakeMeld(int kind, int taken, int meldKind);
    void SortHand();
    void Calculate();
    void Export() const;
    void Layout();
};

// Where the calculator appends its hands: "out.csv" in the base directory.
inline constexpr char CALCULATOR_EXPORT_FILE[] = "out.csv";
