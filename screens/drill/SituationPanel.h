#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/TaskObject.h"

class CQuestionHand;
class CTextFastPlane;

// The question's dora and ura-dora indicators and the circumstances of the win that change the
// score (riichi, 一発, the last-tile and kan wins, the first-turn wins, ron or tsumo).
class CSituationPanel : public CTaskObject {
public:
    static constexpr int INDICATOR_PLACES = 5;

    explicit CSituationPanel(const CQuestionHand& hand);
    void Draw() override;
    // Shows or hides the panel with every child; the panel's alive byte before.
    bool SetVisible(bool visible);

    std::vector<CTaskObject*> children;
};

// The middle of the table: round and hand with the honba, the compass turned to the seat
// wind, and a blinking marker at the seat that dealt in.
class CTableCentrePanel : public CTaskObject {
public:
    static constexpr int kBlinkPeriod = 30;

    CTableCentrePanel(const CQuestionHand& hand, int handNumber, int honba);
    ~CTableCentrePanel() override;
    void Update() override;
    void Draw() override;

    int32_t seatTurn;
    int32_t discarder;
    int32_t honba;
    int32_t counter = 0;
    uint8_t visible = 1;
    std::unique_ptr<CTextFastPlane> textPlane;
};
