#include "data/QuestionHand.h"

#include <algorithm>
#include <array>
#include <cerrno>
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

int CheckRecord(const std::uint8_t* record, int& meldCount) {
    meldCount = 0;
    while (meldCount < PR_MELD_SLOTS && record[PR_MELDS + 4 * meldCount] != EMPTY) {
        ++meldCount;
    }
    for (int i = 0; i < PR_CONCEALED_PLACES; ++i) {
        const std::uint8_t tile = record[PR_CONCEALED + i];
        if (tile != EMPTY && !IsTileByte(tile)) {
            return PROBLEM_BAD_TILE;
        }
    }
    for (int i = 0; i < 4 * meldCount; ++i) {
        const std::uint8_t tile = record[PR_MELDS + i];
        if (tile != EMPTY && !IsTileByte(tile)) {
            return PROBLEM_BAD_TILE;
        }
    }
    const std::uint8_t winning = record[PR_WINNING_TILE];
    if (!IsTileByte(winning) ||
        std::find(record + PR_CONCEALED, record + PR_CONCEALED + PR_CONCEALED_PLACES, winning) ==
            record + PR_CONCEALED + PR_CONCEALED_PLACES) {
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
    for (int i = 0; i < 2 * PR_INDICATOR_PLACES; ++i) {
        const std::uint8_t tile = record[PR_DORA + i];
        if (tile != EMPTY && !IsTileByte(tile)) {
            return PROBLEM_BAD_INDICATOR;
        }
    }
    for (int s = 0; s < meldCount; ++s) {
        const int status =
            CheckMeldSlot(record + PR_MELDS + 4 * s, (record[PR_MELD_SOURCES] >> (2 * s)) & 3);
        if (status != PROBLEM_OK) {
            return status;
        }
    }
    // Fourteen tiles with a quad counting three; physical tiles exist once, kinds four times.
    std::array<int, kTileKindCount> kinds{};
    std::array<bool, 256> seen{};
    int total = 0;
    auto count = [&](std::uint8_t tile) {
        ++kinds[KindOf(tile)];
        const bool twice = seen[tile];
        seen[tile] = true;
        return !twice && kinds[KindOf(tile)] <= 4;
    };
    for (int i = 0; i < PR_CONCEALED_PLACES; ++i) {
        const std::uint8_t tile = record[PR_CONCEALED + i];
        if (tile != EMPTY) {
            ++total;
            if (!count(tile)) {
                return PROBLEM_BAD_TILE_COUNT;
            }
        }
    }
    for (int i = 0; i < 4 * meldCount; ++i) {
        const std::uint8_t tile = record[PR_MELDS + i];
        if (tile != EMPTY && !count(tile)) {
            return PROBLEM_BAD_TILE_COUNT;
        }
    }
    return total + 3 * meldCount == 14 ? PROBLEM_OK : PROBLEM_BAD_TILE_COUNT;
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
    return !doraIndicators.empty() && uraIndicators.size() >= doraIndicators.size();
}

namespace {

constexpr int kBitsPerWord = 64;
// Records read at a time while surveying (48 KiB).
constexpr int kSurveyChunk = 1024;

int PoolOf(int index) {
    return index < PROBLEM_FIRST_POOL_SIZE ? 0 : 1;
}

}  // namespace

int CProblemFile::Survey(const std::string& path, int* error) {
    m_bits.clear();
    m_recordCount = 0;
    m_fileSize = 0;
    m_usable[0] = m_usable[1] = 0;
    int failure = 0;
    platform::CInputFile file;
    std::uint64_t size = 0;
    if (!file.Open(path, platform::FOLLOW_LINKS, &failure) || !file.Size(size)) {
        if (error != nullptr) *error = failure != 0 ? failure : EIO;
        return PROBLEM_FILE_UNREADABLE;
    }
    m_fileSize = static_cast<std::int64_t>(std::min<std::uint64_t>(size, INT64_MAX));
    if (size > static_cast<std::uint64_t>(PROBLEM_LARGEST_FILE)) return PROBLEM_FILE_TOO_LARGE;
    m_recordCount = static_cast<int>(size / PROBLEM_RECORD_SIZE);
    if (m_recordCount < PROBLEM_MIN_RECORDS) return PROBLEM_FILE_TOO_SHORT;
    m_bits.assign(static_cast<std::size_t>(m_recordCount + kBitsPerWord - 1) / kBitsPerWord, 0);
    std::vector<std::uint8_t> chunk(static_cast<std::size_t>(kSurveyChunk) * PROBLEM_RECORD_SIZE);
    CQuestionHand hand;
    for (int first = 0; first < m_recordCount; first += kSurveyChunk) {
        const int count = std::min(kSurveyChunk, m_recordCount - first);
        if (!file.Read(chunk.data(), static_cast<std::size_t>(count) * PROBLEM_RECORD_SIZE)) {
            if (error != nullptr) *error = EIO;
            m_recordCount = 0;
            m_bits.clear();
            m_usable[0] = m_usable[1] = 0;
            return PROBLEM_FILE_UNREADABLE;
        }
        for (int i = 0; i < count; ++i) {
            const std::uint8_t* record =
                chunk.data() + static_cast<std::size_t>(i) * PROBLEM_RECORD_SIZE;
            // Quietly: a damaged file would fill the error output with a line a record.
            if (hand.DecodeRecord(record) != PROBLEM_OK || !hand.HasWallIndicators()) continue;
            const int index = first + i;
            m_bits[static_cast<std::size_t>(index / kBitsPerWord)] |= std::uint64_t{1}
                                                                      << (index % kBitsPerWord);
            ++m_usable[PoolOf(index)];
        }
    }
    if (m_usable[0] < kFirstPoolQuestions || m_usable[1] < kSecondPoolQuestions) {
        return PROBLEM_FILE_TOO_FEW;
    }
    return PROBLEM_FILE_OK;
}

bool CProblemFile::IsUsable(int index) const {
    if (index < 0 || index >= m_recordCount) return false;
    const std::uint64_t word = m_bits[static_cast<std::size_t>(index / kBitsPerWord)];
    return (word >> (index % kBitsPerWord) & 1) != 0;
}

void CProblemFile::MarkRefused(int index) {
    if (!IsUsable(index)) return;
    m_bits[static_cast<std::size_t>(index / kBitsPerWord)] &=
        ~(std::uint64_t{1} << (index % kBitsPerWord));
    --m_usable[PoolOf(index)];
}

int CProblemFile::FindUsable(int index, const std::vector<int>& avoid) const {
    if (index < 0 || index >= m_recordCount) return -1;
    const int start = PoolOf(index) == 0 ? 0 : PROBLEM_FIRST_POOL_SIZE;
    const int end = PoolOf(index) == 0 ? PROBLEM_FIRST_POOL_SIZE : m_recordCount;
    const int length = end - start;
    for (int step = 0; step < length;) {
        const int at = start + (index - start + step) % length;
        // A word without a usable record is passed in one step.
        if (at % kBitsPerWord == 0 && at + kBitsPerWord <= end &&
            m_bits[static_cast<std::size_t>(at / kBitsPerWord)] == 0) {
            step += kBitsPerWord;
            continue;
        }
        if (IsUsable(at) && std::find(avoid.begin(), avoid.end(), at) == avoid.end()) return at;
        ++step;
    }
    return -1;
}
