#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "app/TaskObject.h"
#include "mahjong/HandResult.h"
#include "mahjong/Mentsu.h"
#include "mahjong/Tile.h"

class CCountBadge;
class CHandTile;
class CInfoPanel;
class CMeldView;
class CTextFastPlane;
class CWallView;

// Commands of the command menu, in mask bit order.
enum HandCommand : int {
    HAND_CHI = 0,
    HAND_PON = 1,
    HAND_KAN = 2,
    HAND_REACH = 3,
    HAND_RON = 4,
    HAND_TSUMO = 5,
    HAND_99 = 6,
    HAND_CANCEL = 7,
    HAND_UNSELECTED = 8,
};

using HandKindSet = std::bitset<kTileKindCount>;
using Candidate = std::vector<int>;

// The candidates of a call, from the tiles of the hand in row order: the sets of hand tiles
// the player would give up.
std::vector<Candidate> ChiCandidates(const std::vector<int>& row, int offered);
std::vector<Candidate> PonCandidates(const std::vector<int>& bySlot, int offered);
// The kinds a discard may not be after a chi or pon of offered with the candidate.
HandKindSet SwapCallKinds(int offered, const Candidate& candidate, bool chi);
// The kinds a closed kan after reach may be declared with: the three-of-a-kind kinds that
// are no wait and appear in no completing reading as pair or sequence. counts are the
// concealed tiles before the draw; melds the completed melds.
HandKindSet ReachKanKinds(const std::array<int, kTileKindCount>& counts, int melds);
// The sort key of a kind under a suit order 0..5.
int SortKeyOf(int kind, int suitOrder);
// The suit order by where the tiles of each suit stand (the last position left out).
int ChooseSuitOrder(const std::vector<int>& row);

// The human player's hand row, its called melds and its command menu. The table owner feeds
// it through the entry points and reads its per-update reports after each update; it never
// calls the table.
class CHandPanel : public CTaskObject {
public:
    static constexpr int kMaxTiles = 14;
    static constexpr int kIdleOwner = 11;

    enum State : int {
        STATE_HAND = 0,
        STATE_MENU = 1,
        STATE_COMMAND = 2,
        STATE_CANDIDATES = 4,
        STATE_CHOOSE = 5,
        STATE_LAY_DOWN = 6,
        STATE_AUTO_SORT = 7,
        STATE_INSERT_GAP = 9,
        STATE_DRIVEN = 11,
    };

    // mode 0: normal play with a turn timer; 1 the same without one; 2 driven by the owner.
    CHandPanel(CInfoPanel* infoPanel, uint8_t* turnFlag, int mode);
    ~CHandPanel() override;

    void Update() override;
    void Draw() override;

    // Entry points of the table owner.
    void DealTile(int tile);
    void DrawTile(int tile, bool gap);
    void AddTileWithGap(int tile);
    void OnOwnDraw(int tile, bool gap, bool fromDeadWall, bool lastTile, bool noReachOrKan);
    void OnCallOffer(int tile, int fromSeat, int commandMask);
    void SetCommands(int commandMask);
    void SyncWithTable();
    void RefreshTileInfo(CWallView* wall);
    void AddIndicator(bool isDora, int tile);
    void AddMeld(const CMentsu& meld);
    void RequestDiscard(int tile);
    void PrepareKanCall(int tile);
    void PrepareCall(const CMentsu& meld, int tile1, int tile2, int tile3, int tile4);
    void SetLocked(bool on);
    void SetAutoPlay(bool on);
    uint32_t ThinkTime() const;
    void ClearSelection(bool all);
    void ResetToIdle();
    void MoveTile(int from, int to);
    void AutoSortIfEnabled();

    // Checks of the hand.
    bool CheckWin();
    bool CanDeclareReach();
    bool IsReachDiscard(int slot) const;
    void ComputeWaits();
    bool CanClosedKan();
    void RebuildReachKan();
    int DoraCount(int tile) const;
    void ReloadIndicators(CWallView* wall);
    void ShowMarks();
    // The slot play for the user discards, -1 when no tile is enabled.
    int ChooseAutoDiscard() const;

    // Slot helpers; each search gives -1 when nothing matches.
    int FindSlotAtPosition(int pos) const;
    int FindSlotOfTile(const CHandTile* tile) const;
    int FindSlotOfTileValue(int tile) const;
    void CreateHandTile(int slot, int tile);
    void RemoveTileAt(int slot);
    void SetSlotMove(int slot, int target, int gap);
    void RefreshAll();
    // The tiles of the live slots, in slot order and in row order.
    std::vector<int> SlotTiles() const;
    std::vector<int> RowTiles() const;
    // Every live slot's settled position is a distinct 0..tileCount-1 and every tile's
    // position matches its slot's.
    bool CheckInvariants() const;

    // Per-slot arrays shared with the tiles.
    std::array<uint8_t, kMaxTiles> disabled{};
    std::array<uint8_t, kMaxTiles> refresh{};
    std::array<uint8_t, kMaxTiles> sliding{};
    std::array<uint8_t, kMaxTiles> slideRequest{};
    std::array<uint8_t, kMaxTiles> slideDone{};
    std::array<int32_t, kMaxTiles> targetPos{};
    std::array<int32_t, kMaxTiles> gapAfter{};
    std::array<int32_t, kMaxTiles> settledPos{};
    std::array<int32_t, kMaxTiles> tilePos{};
    std::array<uint8_t, kMaxTiles> markRequest{};
    std::array<CHandTile*, kMaxTiles> tiles{};

    uint8_t reachKanStale = 1;
    HandKindSet reachKanKinds;
    std::array<int32_t, kTileKindCount> kindCountsBeforeDraw{};
    int32_t state = STATE_HAND;
    int32_t idleState = STATE_HAND;
    int32_t mode;
    CInfoPanel* infoPanel;
    int32_t panelX = 41, panelY = 646, panelWidth = 682, panelHeight = 82;
    int32_t frameCounter = 0;
    uint8_t dragging = 0;
    uint8_t selected = 0;
    uint8_t locked = 1;
    uint8_t reachDeclared = 0;
    uint8_t reorderTracking = 0;
    uint8_t marksShown = 0;
    uint8_t autoSort = 1;
    uint8_t turnActive = 0;
    bool commit = false;
    bool bankInUse = false;
    uint8_t lateReported = 0;
    uint8_t discardRequested = 0;
    uint8_t callRequested = 0;
    uint8_t autoPlay = 0;
    uint8_t mouseOutside = 0;
    int32_t insertFrom = 0, insertTo = 0, insertStep = 0, insertKey = 0;
    int32_t repeatDelay = 0;
    int32_t tileCount = 0;
    int32_t discardModifier = 1;
    int32_t commandModifier = 1;
    uint8_t* turnFlag;
    uint8_t proceedCall = 0, passed = 0, proceedCall2 = 0;
    int32_t callStep = 0;
    int32_t offerFromSeat = 0;
    uint8_t holdEnterForNext = 0;
    int32_t callKind = 0;
    CHandResult handResult;
    int32_t discardedTile = kNoTile;
    int32_t lastDrawnTile = kNoTile;
    std::array<int32_t, 4> chosenTiles{kNoTile, kNoTile, kNoTile, kNoTile};
    int32_t offeredTile = kNoTile;
    int32_t hoverTile = kNoTile;
    std::vector<Candidate> candidates;
    Candidate currentCandidate;
    int32_t currentIndex = 0;
    CHandTile* dragTile = nullptr;
    CHandTile* selectedTile = nullptr;
    CCountBadge* countBadge = nullptr;
    int32_t requestedDiscard = kNoTile;
    std::deque<CMentsu> melds;
    std::vector<CMeldView*> meldViews;
    int32_t reorderStartPos = -1, reorderEndPos = -1;
    int32_t movedFrom = -1, movedTo = -1;
    int32_t reorderTrackIndex = -1;
    std::vector<int> doraIndicators, uraIndicators;
    int32_t commandResult = 0;
    int32_t menuCount = 0;
    int32_t menuSel = 0;
    std::array<int32_t, 8> menu{};
    int32_t chosenCommand = HAND_UNSELECTED;
    HandKindSet waitKinds;
    uint8_t suppressHover = 0;
    int32_t suppressX = 0, suppressY = 0;
    std::array<int32_t, kTileKindCount> kindMarks{};
    int32_t markChangedKind = -1, markChangedLevel = -1;
    uint32_t turnStart = 0;
    uint32_t decisionTime = 0;
    uint32_t autoStart = 0;
    int32_t shantenAfterDiscard = 8;
    int32_t reachKind = 0;
    uint8_t ippatsu = 0, tsumo = 0, chankan = 0, rinshan = 0, houtei = 0, haitei = 0, firstTurn = 1;
    int32_t winTile = kNoTile;
    std::unique_ptr<CTextFastPlane> autoPlayLabel;
    // The auto-sort's state.
    std::vector<int> sortedOrder, rankOf;
    int32_t sortMoveFrom = -1, sortMoveTo = -1;
    int32_t sortStartCount = 0;
    int32_t sortStartSlot = -1;
    int32_t suitOrder = -1;
    int32_t sortSteps = 0;

private:
    struct Input;
    Input ReadInput() const;
    void HandState(const Input& in);
    void MenuState(const Input& in);
    void CommandState();
    void DrivenState();
    void CandidateState();
    void ChooseState(const Input& in);
    void LayDownState();
    void AutoSortState();
    void InsertGapState(const Input& in);
    void DiscardSelected();
    void DiscardSlot(int slot, bool requested);
    void StartDecision(int seconds);
    void SelectSlot(int slot);
    void LowerSelected();
    void LowerAndEnableAll();
    void EndDragInPlace();
    void CancelDrag();
    void ArmHoverSuppression(int x, int y);
    bool HoverSuppressed(const Input& in);
    int ButtonColumnTop() const;
    bool LastIsCancel() const { return menuCount > 0 && menu[menuCount - 1] == HAND_CANCEL; }
    int CurrentModifier(const Input& in) const;
    void CopyBankToSeat();
    void TakeCommand(int command, const Input& in, bool sound);
    void StartAutoSort();
    void OpenInsertGap(int after, int key);
    void CloseInsertGap();
    void RaiseCandidate(bool raise);
    void LayOutAfterCall(int size, int x0);
    void RestrictAfterCall(int size);
    void ReorderDrag();
    void SwapWithNeighbour(int direction);
    void EndReorder(bool report);
    void CycleMark(int slot);
    void AppendTimeoutEvent();
    int RightmostEnabledSlot() const;
    std::array<int, kTileKindCount> CountKinds(bool withoutLast) const;
};
