#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

#include "data/PlayStats.h"
#include "mahjong/TableState.h"

// The puzzle save "qzj_play.dat": 32 little-endian words, each byte XORed with the next
// character of the key. The program reads it and never writes it.
using PuzzleRecord = std::array<uint32_t, 32>;
inline constexpr char PUZZLE_SAVE_FILE_NAME[] = "qzj_play.dat";
inline constexpr char PUZZLE_SAVE_KEY[] = "tilk-bex_frondy_wamble";
inline constexpr int kPuzzleSaveSize = 128;

// The record before any file is read: all 0 but word 24 = 2800 and word 29 = 28.
PuzzleRecord InitialPuzzleRecord();
// Reads the save at path into the record: 0 read; 1 no such file (the record is untouched);
// 2 a file of another size, refused rather than read as garbage (the record is untouched).
int LoadPuzzleSave(PuzzleRecord& record, const char* key, std::string_view path);

// The question-set block kept beside the puzzle record; nothing reads it beyond keeping it.
struct QuestionSetBlock {
    struct Entry {
        uint8_t flags[2] = {};
        int32_t values[3] = {};
    };
    PuzzleRecord puzzle = InitialPuzzleRecord();
    std::array<Entry, 10> entries{};
    std::array<int32_t, 17> tail{};
};

// Entries 0 and the tail to its reset values (2800 and 28 in their places, index -1).
void ResetQuestionSet(QuestionSetBlock& block);

// The one object every screen shares: the scene requests, the current scene, the drill
// statistics, the question set and what the table screens keep between scenes. Created by
// the entry function, used by the application thread through CLockedOwningPtr handles.
class CGameData {
public:
    // Reads the puzzle save and the statistics beside the program (the base directory).
    CGameData();
    CGameData(const CGameData&) = delete;
    CGameData& operator=(const CGameData&) = delete;

    // Appended at the back by screens; read and removed at the front by the scene manager.
    std::deque<int32_t> ScreenRequestQueue;
    int32_t currentScene = 0;

    // Table-play state the scene manager keeps (the trainer's own scenes never set it).
    uint8_t dropFlag = 0;          // Step drops requests 19 and 27 at the front
    uint8_t quitRequest = 0;       // read and cleared by Step; nothing sets it
    uint8_t tablePlay = 0;         // a table game is in progress
    std::string recordText;        // the coded quit event is appended here
    int32_t eventValue = 0;        // the value of that event
    uint8_t resultWindowFlag = 0;  // read by the result window
    int32_t pendingBank = -1;      // bank seconds the hand panel hands to the count badge; -1 none
    uint8_t snapshotStored = 0;    // scene 28 restores the snapshot when set
    CTableState snapshot;

    // What the table screens exchange through the game data (the trainer never sets them).
    uint8_t turnByte = 0;    // cleared by the info panel's turn marker
    uint8_t optionByte = 0;  // the in-game menu's last option starts on when set
    uint8_t seatValuesPending = 0;
    std::array<std::array<int32_t, 4>, 3> seatValues{};  // A, B and C per seat
    std::array<uint8_t, 4> thinking{};                   // per table position
    int32_t pointBalance = -1;
    int32_t continueCost = 80;
    uint8_t modalBox = 0;  // a modal message box is up

    QuestionSetBlock questionSet;
    CPlayStats playStats;
};
