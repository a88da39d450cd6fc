/*
 * Decodes a dealt-game record string into a CTableState and copies one table state into another.
 * DecodeDealRecord checks the record's length, decodes a fixed-size byte block that starts at
 * character 5, and refuses out-of-range seat, round and hand values before touching the table. It
 * then fills the wall, the seats' hands, the referee fields and the per-seat stats, and with
 * startGame it also resets the referee and broadcasts the start and the deal. After the block come
 * the game event log and, when asked for, up to three player sections. CopyTableState mirrors
 * every part of a table and relinks listeners last.
 */
#include "data/DealRecord.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/GameEventText.h"
#include "data/KanjiCode.h"
#include "data/RecordCodec.h"
#include "engine/ErrorOutput.h"
#include "mahjong/TableState.h"

namespace {

constexpr int kSectionLimit = 4096;
// The length in characters of the one encoded count that opens each player section.
constexpr int kCountChars = 6;

// Reads `size` bytes big-endian: the bytes 0x01 0x02 give 0x0102, which is 258.
uint32_t Big(const uint8_t* p, int size) {
    uint32_t value = 0;
    for (int i = 0; i < size; ++i) value = value << 8 | p[i];
    return value;
}

// The fields of a section: each ended by a TAB or NUL; the reading stops at the first NUL.
std::vector<std::string> SplitFields(const uint8_t* bytes, int n) {
    // A field is kept only when a TAB or NUL ends it, so trailing text with no terminator is
    // dropped; each kept field is converted from Shift-JIS to EUC.
    std::vector<std::string> fields;
    std::string field;
    for (int i = 0; i < n; ++i) {
        const char c = static_cast<char>(bytes[i]);
        if (c == '\t' || c == '\0') {
            fields.push_back(ConvertedKanjiCode(field, KANJI_SJIS, KANJI_EUC));
            field.clear();
            if (c == '\0') break;
        } else {
            field.push_back(c);
        }
    }
    return fields;
}

// Text that is not a number gives 0.
int Number(const std::string& text) {
    return std::atoi(text.c_str());
}

bool ValidBlock(const uint8_t* block) {
    for (int seat = 0; seat < 4; ++seat) {
        if (block[seat] > 14) return false;
    }
    if (block[196] > 3 || block[197] > 3 || block[199] > 3) return false;
    bool seen[4] = {false, false, false, false};
    for (int i = 0; i < 4; ++i) {
        const int seat = block[200 + i];
        if (seat > 3 || seen[seat]) return false;
        seen[seat] = true;
    }
    return true;
}

// Reads the optional player sections from text; stops at an empty, oversized or cut one.
void ReadSections(CTableState& table, const char* text, int length) {
    // These defaults are set first, so a missing section leaves sex 2, level 0 and empty texts.
    // Medals, belts, flags and streaks are not reset.
    for (auto& stats : table.stats) {
        stats.sex = 2;
        stats.level = 0;
        stats.area.clear();
        stats.title.clear();
    }
    int position = 0;
    for (int section = 1; section <= 3; ++section) {
        // Any check that fails here ends the reading of this section and of every later one.
        if (length - position < kCountChars) return;
        int32_t count[2] = {0, 0};
        RecordCodec::DecodeInts(text + position, 1, count);
        const int n = count[0];
        if (n <= 0 || n >= kSectionLimit) return;
        if (RecordCodec::BytesTextLength(n) > length - position - kCountChars) return;
        // The extra byte past n stays 0.
        std::vector<uint8_t> bytes(static_cast<size_t>(n) + 1);
        RecordCodec::DecodeBytes(text + position + kCountChars, n, bytes.data());
        position += kCountChars + RecordCodec::BytesTextLength(n);
        const std::vector<std::string> fields = SplitFields(bytes.data(), n);
        // Section 1 needs 4 fields per seat. Section 2 needs 2 per seat, and section 3 needs 3 per
        // seat plus rp_bk as field 12.
        if (section == 1 && fields.size() >= 16) {
            for (int s = 0; s < 4; ++s) {
                table.stats[s].sex = Number(fields[4 * s]);
                table.stats[s].level = Number(fields[4 * s + 1]);
                table.stats[s].area = fields[4 * s + 2];
                table.stats[s].title = fields[4 * s + 3];
            }
        } else if (section == 2 && fields.size() >= 8) {
            for (int s = 0; s < 4; ++s) {
                table.stats[s].medals = Number(fields[2 * s]);
                table.stats[s].belts = Number(fields[2 * s + 1]);
            }
        } else if (section == 3 && fields.size() >= 13) {
            for (int s = 0; s < 4; ++s) {
                table.stats[s].flags = Number(fields[3 * s]);
                table.stats[s].winStreak = Number(fields[3 * s + 1]);
                table.stats[s].winStreak2 = Number(fields[3 * s + 2]);
            }
            table.rp_bk = Number(fields[12]);
        }
    }
}

}  // namespace

int DecodeDealRecord(CTableState& table, const std::string& record, bool startGame,
                     bool readSections) {
    if (static_cast<int>(record.size()) < kDealRecordBlockEnd) {
        ErrorOut("dealt-game record: %d characters, the deal block needs %d",
                 static_cast<int>(record.size()), kDealRecordBlockEnd);
        return DEAL_RECORD_SHORT;
    }
    uint8_t block[kDealBlockBytes + 1];
    RecordCodec::DecodeBytes(record.c_str() + 5, kDealBlockBytes, block);
    if (!ValidBlock(block)) {
        ErrorOut("dealt-game record: a seat, round, hand or tile count is out of range");
        return DEAL_RECORD_BAD_VALUES;
    }
    // Character 4 sets the mode only when it is a digit from 0 to 4; otherwise the mode is left
    // unchanged.
    if (record[4] >= '0' && record[4] <= '4') table.mode = record[4] - '0';
    CReferee& referee = table.referee;
    // A new game restarts from dealer 0 in seat order 0..3 and announces itself before the wall
    // exists.
    if (startGame) {
        referee.dealer = 0;
        for (int i = 0; i < 4; ++i) referee.seatOrder[i] = i;
        referee.handNumber = 0;
        table.BroadcastRoundStart();
        table.BroadcastGameStart();
    }
    CWallState* wall = table.CreateWall();
    // Wall tiles are block bytes 4..139, which is 136 tiles.
    wall->wallTiles.assign(block + 4, block + 140);
    // For a deal already under way, the wall deals into a scratch array so that its state moves
    // past the deal. The seats' hands are then taken from the block.
    if (!startGame) {
        table.observer.SetWallBreak(true);
        std::array<std::vector<Tile>, 4> scratch;
        wall->Deal(scratch);
    }
    for (int seat = 0; seat < 4; ++seat) {
        CComController* controller = table.CreateSeatController(seat);
        controller->hand.clear();
        if (!startGame) {
            // Each seat owns 14 tile bytes from offset 140, of which block[seat] are used. A new
            // game leaves the hands empty until the broadcast deal.
            const uint8_t* tiles = block + 140 + 14 * seat;
            controller->hand.assign(tiles, tiles + block[seat]);
        }
    }
    referee.roundIndex = block[196];
    referee.handNumber = block[197];
    referee.honba = block[198];
    referee.dealer = block[199];
    for (int i = 0; i < 4; ++i) referee.seatOrder[i] = block[200 + i];
    referee.startTime = Big(block + 204, 4);
    // The two 4-byte values are stored in reverse order of the array.
    referee.recordValues[1] = static_cast<int>(Big(block + 208, 4));
    referee.recordValues[0] = static_cast<int>(Big(block + 212, 4));
    referee.dice[0] = block[216];
    referee.dice[1] = block[217];
    for (int seat = 0; seat < 4; ++seat) {
        // Each seat has 44 bytes from 218: yakuman points (4), a record value (4), start points
        // (2), delta (2) and a name of up to 32 NUL-ended bytes. Points follow at 394 + 2 * seat.
        const uint8_t* p = block + 218 + 44 * seat;
        CSeatStats& stats = table.stats[seat];
        stats.yakumanPoints = static_cast<int>(Big(p, 4));
        stats.recordValue = static_cast<int>(Big(p + 4, 4));
        stats.handStartPoints = static_cast<int>(Big(p + 8, 2));
        stats.handDelta = static_cast<int>(Big(p + 10, 2));
        std::string name;
        for (int i = 0; i < 32 && p[12 + i] != 0; ++i) name.push_back(static_cast<char>(p[12 + i]));
        stats.name = ConvertedKanjiCode(name, KANJI_SJIS, KANJI_EUC);
        stats.points = static_cast<int>(Big(block + 394 + 2 * seat, 2));
    }
    // The round start is broadcast again once the loaded referee fields are in place. Each dealt
    // hand k then goes to the seat at stats[dealer].seatAt[k].
    if (startGame) {
        table.BroadcastRoundStart();
        table.observer.SetWallBreak(true);
        std::array<std::vector<Tile>, 4> dealt;
        wall->Deal(dealt);
        const int dealer = table.referee.dealer;
        for (int k = 0; k < 4; ++k) table.BroadcastDeal(table.stats[dealer].seatAt[k], dealt[k]);
    }
    const char* rest = record.c_str() + kDealRecordBlockEnd;
    const int restLength = static_cast<int>(record.size()) - kDealRecordBlockEnd;
    // The number of characters the event log consumed tells where the player sections begin.
    const int used = DecodeGameEventLog(table.eventLog, rest, restLength);
    if (readSections) ReadSections(table, rest + used, restLength - used);
    return DEAL_RECORD_OK;
}

// Controllers are created or released so that each seat matches the source. The wall is copied by
// value, and LinkListeners runs only after every member has been assigned.
void CopyTableState(CTableState& target, const CTableState& source) {
    for (int seat = 0; seat < 4; ++seat) {
        if (source.controllers[seat]) {
            target.CreateSeatController(seat)->CopyStateFrom(*source.controllers[seat]);
        } else {
            target.ReleaseSeatController(seat);
        }
        target.discards[seat] = source.discards[seat];
        target.stats[seat] = source.stats[seat];
        target.melds[seat] = source.melds[seat];
    }
    if (source.wall) {
        CWallState* wall = target.CreateWall();
        *wall = *source.wall;
    } else {
        target.ReleaseWall();
    }
    target.rp_ct = source.rp_ct;
    target.rp_ld = source.rp_ld;
    target.rp_lt = source.rp_lt;
    target.rp_ls = source.rp_ls;
    target.rp_ll = source.rp_ll;
    target.rp_pl = source.rp_pl;
    target.rp_py = source.rp_py;
    target.rp_bk = source.rp_bk;
    target.rp_dm = source.rp_dm;
    target.referee = source.referee;
    target.observer = source.observer;
    target.mode = source.mode;
    target.faceDownStyle = source.faceDownStyle;
    target.eventLog = source.eventLog;
    target.LinkListeners();
}
