#include "data/QuestionHand.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "engine/ErrorOutput.h"
#include "mahjong/HandEvaluation.h"
#include "platform/Files.h"

namespace {

constexpr std::uint8_t EMPTY = 0xFF;

// The situation flag each bit of the record's flag byte stands for.
constexpr std::pair<ProblemFlag, WinFlag> kRecordFlags[] = {
    {PF_IPPATSU, WIN_IPPATSU},       {PF_TSUMO, WIN_TSUMO},   {PF_CHANKAN, WIN_CHANKAN},
    {PF_RINSHAN, WIN_RINSHAN},       {PF_HOUTEI, WIN_HOUTEI}, {PF_HAITEI, WIN_HAITEI},
    {PF_FIRST_TURN, WIN_FIRST_TURN},
};

bool IsTileByte(std::uint8_t value) {
    return IsDealtKind(KindOf(value));
}

// Three tiles of one meld slot: a triplet, or a run of three kinds of one number suit.
bool IsSetOfThree(std::uint8_t a, std::uint8_t b, std::uint8_t c) {
    std::array<int, 3> kinds = {KindOf(a), KindOf(b), KindOf(c)};
    std::sort(kinds.begin(), kinds.end());
    if (kinds[0] == kinds[2]) {
        return true;
    }
    return SuitOf(kinds[0]) < SUIT_HONOURS && SuitOf(kinds[0]) == SuitOf(kinds[2]) &&
           kinds[1] == kinds[0] + 1 && kinds[2] == kinds[0] + 2;
}

int CheckMeldSlot(const std::uint8_t* slot, int source) {
    if (slot[1] == EMPTY || slot[2] == EMPTY) {
        return PROBLEM_BAD_MELD;  // a declared meld is never one or two tiles
    }
    if (slot[3] == EMPTY) {
        // Three tiles are declared only when called; the own ones stay concealed.
        return source != 0 && IsSetOfThree(slot[0], slot[1], slot[2]) ? PROBLEM_OK
                                                                      : PROBLEM_BAD_MELD;
    }
    const int kind = KindOf(slot[0]);
    for (int i = 1; i < 4; ++i) {
        if (KindOf(slot[i]) != kind) {
            return PROBLEM_BAD_MELD;
        }
    }
    return PROBLEM_OK;
}

// Whether a tile byte in one of the places that may be empty names no tile; 0 or 1. Each check
// of a record runs over all its places without a branch: the survey of a file asks this of
// every record.
unsigned IsBadPlace(std::uint8_t tile) {
    return static_cast<unsigned>(tile != EMPTY) & static_cast<unsigned>(!IsTileByte(tile));
}

int CheckRecord(const std::uint8_t* record, int& meldCount) {
    meldCount = 0;
    while (meldCount < PR_MELD_SLOTS && record[PR_MELDS + 4 * meldCount] != EMPTY) {
        ++meldCount;
    }
    const std::uint8_t* concealed = record + PR_CONCEALED;
    const std::uint8_t winning = record[PR_WINNING_TILE];
    unsigned badTile = 0;
    unsigned holdsWinning = 0;
    int total = 0;
    for (int i = 0; i < PR_CONCEALED_PLACES; ++i) {
        badTile |= IsBadPlace(concealed[i]);
        holdsWinning |= static_cast<unsigned>(concealed[i] == winning);
        total += concealed[i] != EMPTY ? 1 : 0;
    }
    const int meldBytes = 4 * meldCount;
    for (int i = 0; i < meldBytes; ++i) badTile |= IsBadPlace(record[PR_MELDS + i]);
    if (badTile != 0) {
        return PROBLEM_BAD_TILE;
    }
    if (!IsTileByte(winning) || holdsWinning == 0) {
        return PROBLEM_BAD_WINNING_TILE;
    }
    if (record[PR_RIICHI] > 2) {
        return PROBLEM_BAD_RIICHI;
    }
    for (int offset : {PR_ROUND_WIND, PR_SEAT_WIND}) {
        if (record[offset] < KIND_EAST || record[offset] > KIND_NORTH) {
            return PROBLEM_BAD_WIND;
        }
    }
    unsigned badIndicator = 0;
    for (int i = 0; i < 2 * PR_INDICATOR_PLACES; ++i) {
        badIndicator |= IsBadPlace(record[PR_DORA + i]);
    }
    if (badIndicator != 0) {
        return PROBLEM_BAD_INDICATOR;
    }
    for (int s = 0; s < meldCount; ++s) {
        const int status =
            CheckMeldSlot(record + PR_MELDS + 4 * s, (record[PR_MELD_SOURCES] >> (2 * s)) & 3);
        if (status != PROBLEM_OK) {
            return status;
        }
    }
    // Fourteen tiles with a quad counting three; physical tiles exist once (so that no kind is
    // there more than four times): the tiles' bits, a word for each copy, are as many as the
    // tiles placed when none repeats.
    std::uint64_t seen[4] = {0, 0, 0, 0};
    int placed = total;
    for (int i = 0; i < PR_CONCEALED_PLACES; ++i) {
        seen[CopyOf(concealed[i])] |= std::uint64_t{concealed[i] != EMPTY ? 1u : 0u}
                                      << KindOf(concealed[i]);
    }
    for (int i = 0; i < meldBytes; ++i) {
        const std::uint8_t tile = record[PR_MELDS + i];
        seen[CopyOf(tile)] |= std::uint64_t{tile != EMPTY ? 1u : 0u} << KindOf(tile);
        placed += tile != EMPTY ? 1 : 0;
    }
    const int distinct = std::popcount(seen[0]) + std::popcount(seen[1]) + std::popcount(seen[2]) +
                         std::popcount(seen[3]);
    return distinct == placed && total + 3 * meldCount == 14 ? PROBLEM_OK : PROBLEM_BAD_TILE_COUNT;
}

// The wall shows each dora indicator with the ura indicator beneath it.
bool WallShowsIndicators(std::size_t dora, std::size_t ura) {
    return dora > 0 && ura >= dora;
}

}  // namespace

const char* ProblemRecordStatusText(int status) {
    switch (status) {
        case PROBLEM_OK:
            return "ok";
        case PROBLEM_BAD_TILE:
            return "a tile byte names no tile kind";
        case PROBLEM_BAD_WINNING_TILE:
            return "the winning tile is invalid or not among the concealed tiles";
        case PROBLEM_BAD_RIICHI:
            return "the riichi byte is outside 0..2";
        case PROBLEM_BAD_WIND:
            return "a wind is outside 27..30";
        case PROBLEM_BAD_INDICATOR:
            return "an indicator names no tile kind";
        case PROBLEM_BAD_MELD:
            return "a meld slot is no called sequence, called triplet or quad";
        case PROBLEM_BAD_TILE_COUNT:
            return "the tiles are not a hand of fourteen, or a tile repeats";
        default:
            return "unknown status";
    }
}

bool ReadProblemRecord(const std::string& path, int index, std::uint8_t* record) {
    if (index < 0) return false;
    std::FILE* file = platform::OpenStream(path, "rb");
    if (file == nullptr) return false;
    const bool read =
        std::fseek(file, static_cast<long>(index) * PROBLEM_RECORD_SIZE, SEEK_SET) == 0 &&
        std::fread(record, 1, PROBLEM_RECORD_SIZE, file) == PROBLEM_RECORD_SIZE;
    std::fclose(file);
    return read;
}

void CQuestionHand::Clear() {
    // The lists keep their storage: the drill and the generator decode many records.
    concealedTiles.clear();
    winningTile = kNoTile;
    melds.clear();
    situation = WinSituation();
    doraIndicators.clear();
    uraIndicators.clear();
}

int CQuestionHand::LoadProblemRecord(const std::uint8_t* record) {
    const int status = DecodeRecord(record);
    if (status != PROBLEM_OK) {
        ErrorOut("CQuestionHand::LoadProblemRecordに失敗(%d: %s)", status,
                 ProblemRecordStatusText(status));
    }
    return status;
}

int CQuestionHand::DecodeRecord(const std::uint8_t* record) {
    Clear();
    int meldCount = 0;
    const int status = CheckRecord(record, meldCount);
    if (status != PROBLEM_OK) return status;
    // Sorted by kind; tiles of one kind keep their record order.
    for (int i = 0; i < PR_CONCEALED_PLACES; ++i) {
        if (record[PR_CONCEALED + i] != EMPTY) {
            concealedTiles.push_back(record[PR_CONCEALED + i]);
        }
    }
    std::stable_sort(concealedTiles.begin(), concealedTiles.end(),
                     [](Tile a, Tile b) { return KindOf(a) < KindOf(b); });
    winningTile = record[PR_WINNING_TILE];
    for (int s = 0; s < meldCount; ++s) {
        const std::uint8_t* slot = record + PR_MELDS + 4 * s;
        CMentsu meld;
        meld.Set(slot[0], slot[1], slot[2], slot[3], (record[PR_MELD_SOURCES] >> (2 * s)) & 3);
        melds.push_back(meld);
    }
    situation.riichiKind = static_cast<std::int8_t>(record[PR_RIICHI]);
    for (const auto& [recordBit, flag] : kRecordFlags) {
        situation.Set(flag, (record[PR_FLAGS] & recordBit) != 0);
    }
    situation.roundWind = record[PR_ROUND_WIND];
    situation.seatWind = record[PR_SEAT_WIND];
    for (int k = 0; k < PR_INDICATOR_PLACES; ++k) {
        if (record[PR_DORA + k] != EMPTY) {
            doraIndicators.push_back(record[PR_DORA + k]);
        }
        if (record[PR_URA_DORA + k] != EMPTY) {
            uraIndicators.push_back(record[PR_URA_DORA + k]);
        }
    }
    return PROBLEM_OK;
}

int CQuestionHand::Evaluate(CHandResult& result) const {
    return EvaluateHand(result, winningTile, concealedTiles, melds, situation, doraIndicators,
                        uraIndicators);
}

bool CQuestionHand::HasWallIndicators() const {
    return WallShowsIndicators(doraIndicators.size(), uraIndicators.size());
}

bool IsUsableProblemRecord(const std::uint8_t* record) {
    int meldCount = 0;
    if (CheckRecord(record, meldCount) != PROBLEM_OK) return false;
    std::size_t dora = 0;
    std::size_t ura = 0;
    for (int k = 0; k < PR_INDICATOR_PLACES; ++k) {
        dora += record[PR_DORA + k] != EMPTY ? 1 : 0;
        ura += record[PR_URA_DORA + k] != EMPTY ? 1 : 0;
    }
    return WallShowsIndicators(dora, ura);
}
