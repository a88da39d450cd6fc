#pragma once

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

#include "mahjong/HandEvaluation.h"
#include "mahjong/HandResult.h"
#include "mahjong/Mentsu.h"
#include "mahjong/Tile.h"

// "qzs.dat": 48-byte problem records, no header; the first pool is records 0..49553, the
// second pool the rest.
inline constexpr int PROBLEM_RECORD_SIZE = 48;
inline constexpr int PROBLEM_FIRST_POOL_SIZE = 49554;
inline constexpr char PROBLEM_FILE_NAME[] = "qzs.dat";
// The fewest records a usable file holds: the first pool and one record of the second.
inline constexpr int PROBLEM_MIN_RECORDS = PROBLEM_FIRST_POOL_SIZE + 1;
// The most records a problem file may hold: some seventeen times what the build writes, and a
// bound on what a survey of the file reads (every record judged). A larger file is damaged; a
// sparse file of many gigabytes is otherwise taken at its word.
inline constexpr int PROBLEM_MAX_RECORDS = 1 << 20;
inline constexpr std::int64_t PROBLEM_LARGEST_FILE =
    std::int64_t{PROBLEM_MAX_RECORDS} * PROBLEM_RECORD_SIZE;

// Questions of a test and how many come from each pool of the problem file.
inline constexpr int kQuestionsPerTest = 15;
inline constexpr int kFirstPoolQuestions = 10;
inline constexpr int kSecondPoolQuestions = 5;

// Byte offsets within a problem record.
enum ProblemRecordOffset : int {
    PR_WINNING_TILE = 0,
    PR_RIICHI = 1,
    PR_CONCEALED = 2,      // 16 tile bytes, 0xFF empty
    PR_MELDS = 18,         // four slots of four tile bytes
    PR_MELD_SOURCES = 34,  // two bits per slot
    PR_FLAGS = 35,         // bit 0 ippatsu .. bit 6 first turn
    PR_ROUND_WIND = 36,
    PR_SEAT_WIND = 37,
    PR_DORA = 38,      // five tile bytes, 0xFF none
    PR_URA_DORA = 43,  // five tile bytes, 0xFF none
};

inline constexpr int PR_CONCEALED_PLACES = 16;
inline constexpr int PR_MELD_SLOTS = 4;
inline constexpr int PR_INDICATOR_PLACES = 5;

// Situation flags of byte PR_FLAGS, the bits of the record format.
enum ProblemFlag : std::uint8_t {
    PF_IPPATSU = 1 << 0,
    PF_TSUMO = 1 << 1,
    PF_CHANKAN = 1 << 2,
    PF_RINSHAN = 1 << 3,
    PF_HOUTEI = 1 << 4,
    PF_HAITEI = 1 << 5,
    PF_FIRST_TURN = 1 << 6,
};

// Results of CQuestionHand::LoadProblemRecord, in the order the checks run.
enum ProblemRecordStatus : int {
    PROBLEM_OK = 0,
    PROBLEM_BAD_TILE = 1,          // a concealed or meld tile outside kinds 0..33
    PROBLEM_BAD_WINNING_TILE = 2,  // the winning tile is no tile or not among the concealed tiles
    PROBLEM_BAD_RIICHI = 3,        // riichi byte outside 0..2
    PROBLEM_BAD_WIND = 4,          // round or seat wind outside 27..30
    PROBLEM_BAD_INDICATOR = 5,     // a dora or ura-dora indicator outside kinds 0..33
    PROBLEM_BAD_MELD = 6,          // a slot that is no called sequence, called triplet or quad
    PROBLEM_BAD_TILE_COUNT =
        7,  // not 14 tiles (a quad counting three), a kind over four, a tile twice
};

// Short English text of a status.
const char* ProblemRecordStatusText(int status);

// Reads record `index` of the problem file into 48 bytes: true when all were read.
bool ReadProblemRecord(const std::string& path, int index, std::uint8_t* record);

// A decoded problem record: exactly the inputs of EvaluateHand, in its order.
class CQuestionHand {
public:
    std::vector<Tile> concealedTiles;  // sorted by kind, same kinds in record order
    Tile winningTile = kNoTile;
    std::vector<CMentsu> melds;
    WinSituation situation;  // riichi kind, the seven flags, round and seat wind
    std::vector<Tile> doraIndicators;
    std::vector<Tile> uraIndicators;

    // Decodes one 48-byte record, replacing everything the hand held. A record that names no
    // tile where a tile must be, or describes no possible hand, is refused: the hand is left
    // empty and the status names the first fault (the message goes to the error output).
    int LoadProblemRecord(const std::uint8_t* record);

    // Empties the hand.
    void Clear();

    // EvaluateHand with the fields in order; returns its status.
    int Evaluate(CHandResult& result) const;

    // Whether the wall of a question can show the hand's indicators: at least one dora
    // indicator, and an ura indicator beneath each.
    bool HasWallIndicators() const;

private:
    // LoadProblemRecord without the message.
    int DecodeRecord(const std::uint8_t* record);
};

// Whether a record makes a question: it decodes (LoadProblemRecord) and the hand has its wall
// indicators (HasWallIndicators). Decodes nothing: the survey of a file asks it of every record.
bool IsUsableProblemRecord(const std::uint8_t* record);
