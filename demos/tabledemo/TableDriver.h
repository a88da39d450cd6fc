#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/TaskObject.h"
#include "mahjong/Tile.h"

class CHandPanel;
class CInfoPanel;
class CInGameMenu;
class CTableState;

// The table owner of the demo: seat 0 is the player's hand panel, seats 1..3 are CPU seats.
// It plays one hand through the table's broadcasts, a step every few frames, offers the
// player the calls and the own-turn commands, draws the rivers and the other hands, and
// starts the next hand once one has finished.
class CTableDriver : public CTaskObject {
public:
    explicit CTableDriver(bool autoplay);
    ~CTableDriver() override;

    void Update() override;
    void Draw() override;

    int HandsFinished() const { return m_handsFinished; }
    const std::string& LastResult() const { return m_lastResult; }

private:
    enum Phase { DEAL, CPU_TURN, PLAYER_DRAW, PLAYER_TURN, OFFER, HAND_OVER };

    void StartHand();
    void NextSeat(int seat);
    void CpuTurn(int seat);
    bool OfferDiscard(int discarder, Tile tile);
    void PlayerTurn();
    void Offer();
    void AfterDiscard(int seat, Tile tile);
    void FinishWin(const std::vector<int>& winners, int loser);
    void FinishDraw();
    Tile DrawFor(int seat);
    void ShowScores();

    CTableState& m_table;
    CInfoPanel* m_info = nullptr;
    CHandPanel* m_hand = nullptr;
    CInGameMenu* m_menu = nullptr;
    bool m_autoplay;
    int32_t m_phase = 0;
    uint8_t m_rolling = 0;
    int32_t m_dice[2] = {1, 1};
    uint8_t m_turnFlag = 0;
    Phase m_step = DEAL;
    int m_wait = 0;
    int m_seat = 0;
    int m_normalDraws = 0;
    int m_replacementDraws = 0;
    int m_breakIndex = 0;
    Tile m_offered = kNoTile;
    int m_offerFrom = 0;
    size_t m_meldsBefore = 0;
    std::vector<int> m_winners;  // of the hand just over
    int m_handsFinished = 0;
    std::string m_lastResult;
};
