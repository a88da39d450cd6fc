#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <list>
#include <set>
#include <string>
#include <vector>

// The tile kinds of a hand written in Japanese tile notation (Shift-JIS): one character per
// tile, single blanks skipped; an unknown character gives 255.
void ParseHandText(std::vector<int>& kinds, const std::string& text);

// One recorded action: its type, then a word whose first two bytes are its seat and its
// second seat; the other members belong to the replay.
struct GameAction {
    std::array<int32_t, 14> values{};
    int Type() const { return values[0]; }
    int Seat() const { return values[1] & 0xFF; }
    int SecondSeat() const { return (values[1] >> 8) & 0xFF; }
};

// The stored actions of a recorded game and the per-seat data kept with them.
class CGameRecordData {
public:
    std::list<int> entries;
    std::array<std::string, 4> texts[3];
    std::array<int, 4> numbers[2]{};
    int number = 0;
    std::deque<GameAction> actions;
    std::array<std::list<int>, 4> seatLists;
    std::list<int> extraLists[2];

    void Reset();
};

// A replay queue: every action is stored once and queued for the seats that take part in it;
// an action shared by several seats comes only when each of them has reached it.
class CGameRecord {
public:
    int lookahead = 8;
    CGameRecordData data;
    std::array<std::deque<int>, 4> seatQueues;
    std::array<int, 4> seatFronts{-1, -1, -1, -1};
    std::set<int> pending;
    std::set<int> taken;
    std::set<int> type7Actions;
    int type4Count = 0;
    int currentSeat = 0;

    CGameRecord();
    void Reset();
    int AddAction(const GameAction& action);
    void RemoveAction(int index);
    int NextAction(int32_t* out);

private:
    int FindCandidate() const;
};

// The process-wide record.
CGameRecord& GlobalGameRecord();
