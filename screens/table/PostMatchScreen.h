#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <string>

#include "app/TaskObject.h"

class CButton;
class CButtonGroup;
class CButtonSized;
class CCountBadge;
class CExperienceRow;
class CInfoPanel;
class CTextFastPlane;

// The notice over the post-match screen when the balance does not cover the continue cost.
// The loop runs on while it is up (the decision's count keeps going); OK or Enter closes it.
class CPointsNotice : public CTaskObject {
public:
    CPointsNotice();
    // Clears the game data's modal-box flag.
    ~CPointsNotice() override;

    void Update() override;
    void Draw() override;

    bool IsClosed() const { return m_closed; }

private:
    uint8_t m_pressed = 0;
    bool m_closed = false;
};

// The screen laid over the table when a game ends: the winner, the placings, the experience
// counted up with the flags won and lost, the point balance, and the choice of what comes next
// (continue, lobby, end). The substitute-result mode reports a game the computer finished for
// the player, who then may only return to the lobby. The creator polls GetResult.
class CPostMatchScreen : public CTaskObject {
public:
    enum Choice : int { CHOICE_NONE = -1, CHOICE_CONTINUE = 0, CHOICE_LOBBY = 1, CHOICE_END = 2 };
    enum State : int {
        STATE_START = 0,
        STATE_WINNER = 1,      // 3 s, then the experience rows
        STATE_ROWS = 2,        // 2 s
        STATE_OFFER = 3,       // the choices appear
        STATE_SUBSTITUTE = 4,  // the substitute result's choices appear
        STATE_DECIDE = 5,      // until the choice is final
        STATE_DECIDE_SUBSTITUTE = 6,
        STATE_PAYING = 7,  // the balance runs down by the continue cost
        STATE_FINAL = 8,
        STATE_DONE = 9,
    };
    // The interval within which a second points request is dropped.
    static constexpr uint32_t kRequestInterval = 8000;

    // infoPanel (may be null) shows the input hint; it is not owned.
    CPostMatchScreen(CInfoPanel* infoPanel, bool substituteResult);
    ~CPostMatchScreen() override;

    void Update() override;
    void Draw() override;

    // A label beside the placing row of the seat at a relative position telling whether its
    // player continues.
    void ShowSeatDecision(int relativeSeat, bool continued);
    // Shows a balance ("------P" for none).
    void SetPoints(int value);
    // Queues a request for the current balance to the service, at most one in 8 seconds.
    void RequestPointsUpdate(uint8_t b0, uint8_t b1);

    int GetResult() const { return m_result; }
    int GetState() const { return m_state; }
    int GetShownPoints() const { return m_shownPoints; }
    int GetCountdownTarget() const { return m_countdownTarget; }
    int GetCountdownStep() const { return m_countdownStep; }
    int GetOwnPlacing() const { return m_ownPlacing; }
    int SeatByPlacing(int placing) const { return m_seatByPlacing[placing & 3]; }
    int PlacingBySeat(int seat) const { return m_placingBySeat[seat & 3]; }
    bool IsDecided() const { return m_decided; }
    CButtonGroup* GetChoiceButtons() const { return m_choices; }
    CButton* GetChoiceButton(int choice) const;
    CButtonSized* GetRefreshButton() const { return m_refresh; }
    CCountBadge* GetCountBadge() const { return m_badge; }
    CPointsNotice* GetNotice() const { return m_notice; }
    CExperienceRow* GetRow(int placing) const { return m_rows[placing & 3]; }
    CTextFastPlane* GetPointsPlane() const { return m_pointsPlane.get(); }

private:
    void BuildPlacings();
    void ShowWinner();
    void ShowPlacings();
    void ShowSubstituteHeader();
    void ShowExperienceRows();
    void ShowChoices();
    void RebuildPlayerCards();
    void NormalDecision();
    void SubstituteDecision();
    void CommonTail();
    void PayingCountdown();
    // The group's pressed index, or -1 while (and in the frame that) the notice is up.
    int TakePressedChoice();
    void OpenNotice();
    void CloseNotice();
    void NewDeadline();
    int PointsX() const;

    int32_t m_frameCounter = -1;
    std::time_t m_deadline;
    int32_t m_state = STATE_START;
    std::unique_ptr<CTextFastPlane> m_pointsPlane;
    std::string m_pointsText;
    bool m_substitute;
    uint8_t m_refreshPressed = 1;
    bool m_decided = false;  // also set by the count badge when its time runs out
    int32_t m_choice = CHOICE_NONE;
    int32_t m_result = CHOICE_NONE;
    int32_t m_ownPlacing = -1;
    std::array<int32_t, 4> m_seatByPlacing{};
    std::array<int32_t, 4> m_placingBySeat{};
    int32_t m_shownPoints = -1;
    int32_t m_countdownTarget = -1;
    int32_t m_continueCost = 0;
    int32_t m_countdownStep = 0;
    int32_t m_pointsLayer = 0;
    uint32_t m_stateTimer = 0;
    CInfoPanel* m_infoPanel;
    CButtonGroup* m_choices = nullptr;
    CButtonSized* m_refresh = nullptr;
    CCountBadge* m_badge = nullptr;
    CPointsNotice* m_notice = nullptr;
    std::array<CExperienceRow*, 4> m_rows{};
};

// What the points requests of every post-match screen share: the time of the last one sent,
// none yet at start.
struct PointsRequestState {
    std::optional<uint32_t> lastSent;
};
PointsRequestState& PointsRequests();
