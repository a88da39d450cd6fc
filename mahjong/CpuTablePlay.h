#pragma once

#include <cstdint>
#include <functional>

class CTableState;
class CWallState;

// How a hand ended.
enum HandEnd : int {
    HAND_END_WIN = 0,
    HAND_END_EXHAUSTIVE = 1,
    HAND_END_NAGASHI = 2,
    HAND_END_VOID = 3,  // an abortive draw: nine kinds, four winds or four kans
};

struct CpuHandOutcome {
    int end = HAND_END_EXHAUSTIVE;
    int winners = 0;
    int draws = 0;
};

// Plays hands with four CPU seats, driving the table only through its broadcasts: deal,
// draws, discards, calls, reach, wins and draws, then applies the hand deltas and advances
// the counters as a table play does. The table needs a wall and four controllers.
class CCpuTablePlay {
public:
    explicit CCpuTablePlay(CTableState& table) : m_table(table) {}

    // Starts a game: seat order 0..3, counters cleared, game start broadcast.
    void StartGame();
    // Plays one hand from the deal and settles it; returns 0, or 1 when the table lacks a
    // wall or a controller.
    int PlayHand(CpuHandOutcome& outcome);
    // Called after each shuffle, once the break is placed and before the deal: lets a caller
    // lay out the wall of the hand (ClearWall, PlaceHand, PlaceDeadWall, CompleteWall).
    void SetWallPlacer(std::function<void(CWallState&)> placer) { m_placer = std::move(placer); }
    // Applies the deltas and moves honba, hand and round on; returns true when the game ends.
    // An abortive draw keeps the dealer and adds a counter stick.
    bool FinishHand(const CpuHandOutcome& outcome);
    // A whole game, at most maxHands hands; returns the number of hands played.
    int PlayGame(int maxHands);

private:
    CTableState& m_table;
    std::function<void(CWallState&)> m_placer;
};
