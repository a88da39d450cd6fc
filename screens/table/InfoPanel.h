#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "app/TaskObject.h"
#include "screens/table/TableCommon.h"

class CBalloonSlot;
class CTextFastPlane;

// Everything on the table that is not a tile: the centre plate and wind indicator, the dice,
// the sticks, the first-dealer mark, each seat's name, level, medals, belts and flags, the
// score and placing labels, the result plates, the thinking marks, the turn frame and the
// message box at the top right. Owns the four balloon slots.
class CInfoPanel : public CTaskObject {
public:
    // Result plate values.
    enum Plate : int { PLATE_NONE = -1, PLATE_TSUMO = 0, PLATE_RON = 1, PLATE_DEALT_IN = 2 };

    // phase, rolling and dice belong to the table screen and must outlive the panel.
    CInfoPanel(bool ownerFlag, const int32_t* phase, const uint8_t* rolling, const int32_t* dice,
               bool windIndicator);
    ~CInfoPanel() override;

    void PreDraw() override;
    void Update() override;

    // Setters of the panel's state.
    void SetTimerCheck(bool on) { m_timerOn = on; }
    void SetNextMark(int position, bool on);
    void SetResultPlates(int loser, int winner);
    void SetThinkingBlink(bool on);
    void SetFirstDealerMarker(int position);
    void SetStickCount(int count);
    void SetDealer(int position) { m_dealer = position & 3; }
    // Rebuilds the seat items from the table state.
    void RefreshSeats();

    // Messages and labels.
    void ShowMessage(bool show, const std::string& text);
    void ShowInputHint(int kind);
    void ShowNextHandHint(int winner, int loser);
    void ShowTurnMarker(bool show, int seat);
    void UpdateRoundText();
    void SetSeatScores(const int32_t (&scores)[4]);
    void RefreshLevelLabel(int position);
    // A balloon at a table position: phrase 9 is the large greeting.
    void ShowSeatBalloon(int position, int phrase, int kind);

    // What the table screen and the tests read.
    bool IsMessageShown() const { return m_messageShown; }
    const std::string& GetMessageText() const;
    int GetHoveredSeat() const { return m_hoveredSeat; }
    int GetPlateMode() const { return m_plateMode; }
    int GetPlateSub() const { return m_plateSub; }
    int GetPlate(int position) const { return m_seats[position & 3].plate; }
    int GetFirstDealer() const { return m_firstDealer; }
    bool IsTurnMarkerShown() const { return m_turnMarkerShown; }
    TablePoint GetTurnTarget() const { return m_turnTarget; }
    bool ScoresPressed() const { return m_scoresPressed; }
    int GetDie(int index) const { return m_dice[index & 1]; }
    bool FiveSecondsPassed() const { return m_fiveSecondsPassed; }
    CTextFastPlane* GetScorePlane(int position) const;
    CTextFastPlane* GetDeltaPlane(int position) const;
    CTextFastPlane* GetLevelPlane(int position) const;
    CTextFastPlane* GetRoundTextPlane() const { return m_roundText.get(); }
    CBalloonSlot* GetBalloonSlot(int position) const { return m_slots[position & 3]; }

private:
    struct Seat {
        std::unique_ptr<CTextFastPlane> name;
        std::unique_ptr<CTextFastPlane> level;
        std::unique_ptr<CTextFastPlane> medalText;
        std::unique_ptr<CTextFastPlane> beltText;
        std::unique_ptr<CTextFastPlane> flagText;
        std::unique_ptr<CTextFastPlane> score;
        std::unique_ptr<CTextFastPlane> delta;
        int32_t toggle = 0;      // L_i
        int32_t scoreLayer = 0;  // the score label's layer base
        int32_t medals = 0;
        int32_t belts = 0;
        int32_t flags = 0;
        TablePoint namePoint{};
        TablePoint levelPoint{};
        TablePoint medalPoints[3]{};
        TablePoint medalTextPoint{};
        TablePoint beltPoint{};
        TablePoint beltTextPoint{};
        TablePoint flagOrigin{};
        TablePoint flagStep{};
        TablePoint flagTextPoint{};
        TablePoint flagBoxCorner{};
        TablePoint scorePoint{};
        TablePoint nextPoint{};
        bool next = false;
        TablePoint platePoint{};
        int32_t plate = PLATE_NONE;
    };

    void DrawSeatItems();
    void DrawFlags(int position);
    void DrawTurnMarker();
    void KeepRemainingDrawsMessage();

    int32_t m_frameCounter = 0;
    bool m_windIndicator = false;
    bool m_rolling = false;
    bool m_seatItemsShown = false;
    bool m_scoresShown = false;
    bool m_scoresPressed = false;
    bool m_roundTextShown = false;
    bool m_turnMarkerShown = false;
    bool m_timerOn = false;
    bool m_thinkingBlink = false;
    bool m_fiveSecondsPassed = false;
    bool m_resultMarksShown = false;
    bool m_messageShown = false;
    bool m_ownerFlag = false;

    int32_t m_dealer = 0;
    const int32_t* m_phase;
    const uint8_t* m_rollingByte;
    const int32_t* m_tableDice;

    int32_t m_turnSeat = 0;
    TablePoint m_turnEdge{};
    TablePoint m_turnTarget{};
    uint32_t m_timerStart = 0;

    int32_t m_lastPhase = -1;
    int32_t m_dice[2] = {1, 1};
    int32_t m_plateMode = 1;
    int32_t m_plateSub = 0;
    int32_t m_diceLayout[2][4] = {};
    TablePoint m_bigDieA[4]{};
    TablePoint m_bigDieB[4]{};

    int32_t m_firstDealer = -1;
    TablePoint m_firstDealerPoint{};

    std::array<Seat, 4> m_seats;
    std::unique_ptr<CTextFastPlane> m_roundText;
    std::unique_ptr<CTextFastPlane> m_message;
    int32_t m_messageToggle = 0;
    std::unique_ptr<CTextFastPlane> m_stickText;
    int32_t m_stickCount = 0;
    int32_t m_hoveredSeat = -1;
    std::array<CBalloonSlot*, 4> m_slots{};
};
