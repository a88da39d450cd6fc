#pragma once

#include <array>
#include <string>
#include <vector>

#include "mahjong/TableListener.h"

class CTableState;

constexpr int kStatKeyCount = 110;
// The entry of values that the empty key names.
constexpr int kStatEmptyKey = 110;

// Text of statistics key i (0..109).
const char* StatKeyText(int index);
// Index of a key text; kStatEmptyKey for the empty text or an unknown key.
int StatKeyIndex(const std::string& key);

// One seat's points, its view of the seat order and the statistics of the game. Points are
// in units of 100; the statistics count only in a live game.
class CSeatStats : public CTableListenerBase {
public:
    int weights[4] = {0, 0, 0, 0};
    int handStartPoints = 0;
    int points = 0;
    int handDelta = 0;
    int recordValue = 0;  // the player's number in a dealt record
    std::string name;
    std::string area;
    std::string title;
    int level = 1;
    int exp = 0;
    int medals = 0;
    int belts = 0;
    int flags = 0;
    int levelAfter = 0;
    int expAfter = 0;
    int expGained = 0;
    int expNeeded = 0;
    int placing = 0;
    int placingBeforeLast = 0;
    int drawPhase = 0;   // the table screens' index into seatAt while this seat acts
    int thinkTime = 15;  // the time bank: seconds of reserve thinking time
    int yakumanPoints = 0;
    int winStreak = 0, loseStreak = 0, maxWinStreak = 0, maxLoseStreak = 0;
    int winStreak2 = 0, loseStreak2 = 0, maxWinStreak2 = 0, maxLoseStreak2 = 0;
    int sex = 0;  // 1 male; a dealt record without player data gives 2
    int turns = 0;
    int relPos[4] = {0, 1, 2, 3};
    int seatAt[4] = {0, 1, 2, 3};  // the seat shown at each relative position
    int orderIndex = 0;
    int spare2 = 0;
    int nextSeat = 1, oppositeSeat = 2, previousSeat = 3;
    std::array<int, kStatKeyCount + 1> values{};
    int seat = 0;
    CTableState* table = nullptr;

    int Value(const std::string& key) const { return values[StatKeyIndex(key)]; }
    // Adds to a statistic (the empty-key entry takes unknown keys).
    void AddValue(const std::string& key, int amount) { values[StatKeyIndex(key)] += amount; }
    void SetValue(const std::string& key, int value) { values[StatKeyIndex(key)] = value; }
    bool Live() const;

    void OnGameStart() override;
    void OnHandBegin() override;
    void OnWin(const std::vector<int>& winners, bool nagashi) override;
    void OnGameEnd() override;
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

private:
    void ReachStands();
    void CountCall(bool kan);
};

// Experience needed to leave a level.
constexpr int ExperienceForLevel(int level) {
    return 14 * level + level / 7;
}
