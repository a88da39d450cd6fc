#pragma once

#include <cstddef>
#include <string_view>

class CTableState;

inline constexpr std::size_t kSharedMessageTextBytes = 65536;

// The process's text buffer of coded event messages; the game-state reader takes the server's
// state message from it. Its text ends at its first zero byte.
extern char SharedMessageText[kSharedMessageTextBytes];

// Results of ReadServerGameState.
enum ServerGameStateResult {
    STATE_READ = 0,
    STATE_NOT_TERMINATED = 1,  // no zero byte within the buffer
    STATE_BAD_SEAT = 2,        // "userno" is not a seat 0..3
    STATE_BAD_MELD_COUNT = 3,  // a seat's meld count is not 0..4
};

// A seat holds four melds at most; a message may add no more than that to a seat's list.
inline constexpr int kMaxMeldsPerSeat = 4;

// Loads the table from the server's state message in SharedMessageText: the local seat, the
// rules, the referee, the observer, every seat's discards, statistics and meld log, and the
// local seat's controller (made anew) and CPU player. Keys the message lacks give zeros,
// empty texts and lists, and leave arrays, tile sets and records as they were. Names and
// texts arrive in EUC-JP and are stored in Shift-JIS. A message with a bad seat number or
// meld count is refused whole, before anything is changed. A ServerGameStateResult.
int ReadServerGameState(CTableState& table, int& localSeat);

// The same for a message text given directly.
int ReadServerGameStateText(std::string_view text, CTableState& table, int& localSeat);
