#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <vector>

#include "mahjong/Commands.h"
#include "mahjong/HandResult.h"
#include "mahjong/Shanten.h"
#include "mahjong/SuitChecks.h"
#include "mahjong/TableListener.h"

class CTableState;
class CSeatMeldLog;
class CComController;

// Action bits of a controller.
enum ComAction : int {
    ACTION_CHI = 0x01,
    ACTION_PON = 0x02,
    ACTION_KAN = 0x04,
    ACTION_RON = 0x10,
    ACTION_TSUMO = 0x20,
    ACTION_NINE_KINDS = 0x40,
    ACTION_ON_DISCARD = 0x80,
};

using KindSet = std::bitset<kTileKindCount>;

// The number of shape classes (HandShapeClass).
constexpr int kHandShapeClassCount = LARGE_TETRA_B + 1;

// Shape class of a hand from its four suit remainders (13 or 14 tiles); previous when no
// suit has a remainder.
int ShapeClassOf(const uint8_t remainders[kCountedSuitCount], bool fourteen, int previous);

// The shape class after one tile joins (a class of 13 tiles) or leaves (a class of 14 tiles) a
// group whose remainder modulo 3 was 0, 1 or 2; QZ_ALGEBRA_NONE where no hand gets to. The
// fourth column is never used.
// clang-format off
inline constexpr int kShapeClassTransition[kHandShapeClassCount][4] = {
    /* QZ_ALGEBRA_NONE */ {QZ_ALGEBRA_NONE, QZ_ALGEBRA_NONE, QZ_ALGEBRA_NONE, QZ_ALGEBRA_NONE},
    /* SMALL_MONO      */ {LARGE_DI,        LARGE_MONO,      QZ_ALGEBRA_NONE, QZ_ALGEBRA_NONE},
    /* SMALL_DI        */ {LARGE_TRI,       QZ_ALGEBRA_NONE, LARGE_MONO,      QZ_ALGEBRA_NONE},
    /* SMALL_TRI       */ {LARGE_TETRA_A,   LARGE_TRI,       LARGE_DI,        QZ_ALGEBRA_NONE},
    /* SMALL_TETRA_A   */ {QZ_ALGEBRA_NONE, LARGE_TETRA_B,   LARGE_TRI,       QZ_ALGEBRA_NONE},
    /* SMALL_TETRA_B   */ {QZ_ALGEBRA_NONE, LARGE_TETRA_A,   QZ_ALGEBRA_NONE, QZ_ALGEBRA_NONE},
    /* LARGE_MONO      */ {SMALL_DI,        QZ_ALGEBRA_NONE, SMALL_MONO,      QZ_ALGEBRA_NONE},
    /* LARGE_DI        */ {SMALL_TRI,       SMALL_MONO,      QZ_ALGEBRA_NONE, QZ_ALGEBRA_NONE},
    /* LARGE_TRI       */ {SMALL_TETRA_A,   SMALL_DI,        SMALL_TRI,       QZ_ALGEBRA_NONE},
    /* LARGE_TETRA_A   */ {QZ_ALGEBRA_NONE, SMALL_TRI,       SMALL_TETRA_B,   QZ_ALGEBRA_NONE},
    /* LARGE_TETRA_B   */ {QZ_ALGEBRA_NONE, QZ_ALGEBRA_NONE, SMALL_TETRA_A,   QZ_ALGEBRA_NONE},
};
// clang-format on

// The remainder modulo 3 of a suit's count after a tile is added or removed (3 maps to -1).
inline constexpr signed char kRemainderAfterAdd[4] = {1, 2, 0, -1};
inline constexpr signed char kRemainderAfterRemove[4] = {2, 0, 1, -1};

// Call flags of a hand's counts, suit by suit.
void ComputeCallFlags(const TileCounts& counts, std::array<uint8_t, kTileKindCount>& flags);

// The analyser of one CPU seat: counts and shape of the concealed hand, the tiles that win,
// the kinds a reach may kan, the call flags.
class CComPlayer : public CTableListenerBase {
public:
    uint8_t tileCount = 0;
    uint8_t suitRemainders[kCountedSuitCount] = {0, 0, 0, 0};
    // Analysis values that the online server's state message carries for the seat; kept
    // with the player, read by nothing here.
    int32_t ti_at = 0;
    int32_t ti_ad = 0;
    bool ti_ap = false;
    int32_t ti_ct[4] = {0, 0, 0, 0};
    int32_t ti_cd[4] = {0, 0, 0, 0};
    bool ti_cp[4] = {false, false, false, false};
    int suitCounts[kCountedSuitCount] = {0, 0, 0, 0};
    TileCounts kindCounts{};
    int shapeClass = QZ_ALGEBRA_NONE;
    std::array<int32_t, kTileKindCount> ti_frn{};
    std::bitset<4> ti_tgc{0xF};  // the suits, all four
    int lastSuit = -1;
    int lastDrawnKind = 255;
    int classBeforeDraw = QZ_ALGEBRA_NONE;
    std::array<uint8_t, kTileKindCount> kindFlags{};
    KindSet winningTiles;
    KindSet reachKanKinds;
    CTableState* table = nullptr;
    CSeatMeldLog* meldLog = nullptr;
    CComController* controller = nullptr;

    // The full analysis of the controller's hand, run at the deal: counts, shape, call
    // flags, the three shanten numbers, the actions of a 14-tile hand and the winning tiles
    // of a 13-tile one.
    void Analyse(bool fourteen);

    void OnRoundStart() override;
    void OnDealCount(int seat, bool mine, int count) override;
    void OnDeal(int seat, bool mine, const std::vector<Tile>& tiles) override;
    void OnDraw(int seat, bool mine, Tile tile) override;
    void OnDiscard(int seat, bool mine, int spare, Tile tile) override;
    void OnPon(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnChi(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnClosedKan(int seat, bool mine, int spare, const Tile* four) override;
    void OnAddedKan(int seat, bool mine, int spare, Tile tile) override;
    void OnOpenKan(int seat, bool mine, Tile called, int spare, const Tile* three) override;
    void OnReach(int seat, bool mine) override;

    // The kind of a declared pon whose fourth tile the seat holds (the last such pon), or -1.
    int AddedKanKind() const;

    // Scores each tile of a hand for discarding, in hand order; the lowest goes first.
    static void ChooseDiscard(std::vector<int>& scores, const std::vector<Tile>& hand);

private:
    std::vector<CMentsu> Melds() const;
    void RefreshCallFlags(int suit);
    void MarkDeclaredPons();
    // Adds kinds to the winning tiles; one among the seat's own discards makes it furiten.
    void JoinWinning(const KindSet& kinds);
    KindSet RegularWaits() const;
    KindSet SevenPairsWait() const;
    KindSet OrphansWaits() const;
    void AfterDrawOrCall(Tile tile, bool ownDraw, int lowestKind);
    void AfterOwnDiscard(Tile tile);
    void Recount(int kind, bool discard);
    void AfterOpenKan(Tile tile);
    void AfterOtherDiscard(Tile tile);
    bool ChiWithheld(int calledKind) const;
    bool ChiLeavesDiscard(int calledKind, int low) const;
    void ReachCandidates();
    void RegularReachCandidates(KindSet& kinds) const;
    void ComputeReachKanKinds();
};

// The seat controller: the concealed tiles, the seat's last evaluated hand, the cached
// shanten numbers and the actions open to the seat.
class CComController : public CTableListenerBase {
public:
    CComPlayer player;
    int regularShanten = kShantenNone;
    int sevenPairsShanten = kShantenNone;
    int orphansShanten = kShantenNone;
    CHandResult result;
    int counters[2] = {0, 0};
    int drawCount = 0;
    int actions = 0;
    bool reachFuriten = false;
    bool tempFuriten = false;
    KindSet noDiscardKinds;
    KindSet reachDiscards;
    std::vector<Tile> hand;
    std::array<uint8_t, kTileKindCount> kindPresent{};
    // Per-kind marks the table screens copy; zero unless a screen sets them.
    int8_t marks[kTileKindCount] = {};
    int seat = 0;
    CTableState* table = nullptr;
    CSeatMeldLog* meldLog = nullptr;

    CComController(CTableState* owner, CSeatMeldLog* log, int seatIndex);
    CComController(const CComController&) = delete;
    // Copies the state of another controller, keeping this one's links.
    void CopyStateFrom(const CComController& other);
    // Points the controller and its player at a table, the seat's meld log and the seat.
    void Link(CTableState* owner, CSeatMeldLog* log, int seatIndex);

    CComPlayer& Player() { return player; }
    void RemoveTile(Tile tile);
    bool Furiten() const { return reachFuriten || tempFuriten; }

    void OnGameStart() override;
    void OnRoundStart() override;
    void OnDeal(int seat, bool mine, const std::vector<Tile>& tiles) override;
    void OnDraw(int seat, bool mine, Tile tile) override;
    void OnDiscard(int seat, bool mine, int spare, Tile tile) override;
    void OnPon(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnChi(int seat, bool mine, Tile called, int spare, const Tile* two) override;
    void OnClosedKan(int seat, bool mine, int spare, const Tile* four) override;
    void OnAddedKan(int seat, bool mine, int spare, Tile tile) override;
    void OnOpenKan(int seat, bool mine, Tile called, int spare, const Tile* three) override;
    void OnReach(int seat, bool mine) override;

private:
    // Every member, links included: CopyStateFrom puts this controller's links back.
    CComController& operator=(const CComController&) = default;
    // A pon or chi: the regular number one step lower at most, the other forms gone.
    void AfterCall();
};
