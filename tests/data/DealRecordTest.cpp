/*
 * Builds deal records by hand and checks what DecodeDealRecord writes into a CTableState: the mode
 * from the seat digit, the wall, each seat's points and name, the dealt hands, the event log and
 * two tab-separated stat sections. A record is "QZRD", one seat digit, the kDealBlockBytes block
 * encoded by RecordCodec, and then a tail that holds the event-log text and optional sections. A
 * record that is refused for bad values or for being short must leave the table with no wall and
 * mode 0. The last test checks that CopyTableState re-aims every inner back pointer at the copy.
 */
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "data/DealRecord.h"
#include "data/GameEventText.h"
#include "data/RecordCodec.h"
#include "mahjong/CpuTablePlay.h"
#include "mahjong/TableState.h"

namespace {

// The buffer is BytesTextLength plus one zeroed byte, so the std::string constructor finds a
// terminator even if EncodeBytes writes none.
std::string BytesText(const std::vector<uint8_t>& bytes) {
    std::vector<char> text(
        static_cast<size_t>(RecordCodec::BytesTextLength(static_cast<int>(bytes.size()))) + 1);
    RecordCodec::EncodeBytes(text.data(), static_cast<int>(bytes.size()), bytes.data());
    return std::string(text.data());
}

// Encodes a single 32-bit value into a zeroed 16-byte buffer and returns the text up to the first
// NUL. It serves both as a section length and as the default record tail.
std::string CountText(int n) {
    char text[16] = {};
    const int32_t value = n;
    RecordCodec::EncodeInts(text, 1, &value);
    return text;
}

// The count is the raw field byte count, not the length of the encoded text that follows it.
std::string Section(const std::string& fields) {
    return CountText(static_cast<int>(fields.size())) +
           BytesText(std::vector<uint8_t>(fields.begin(), fields.end()));
}

// A record built field by field as the format lays it out.
struct RecordBuilder {
    // Zero-filled, so any field the builder never sets decodes as 0.
    std::vector<uint8_t> block = std::vector<uint8_t>(kDealBlockBytes, 0);
    std::vector<Tile> wall;
    char seatDigit = '3';

    // Produces a record that decodes cleanly: the scrambled wall goes from offset 4, the seat
    // order 0..3 from 200, dice 3 and 4 at 216 and 217, and then each seat's points and name.
    RecordBuilder() {
        for (int copy = 0; copy < 4; ++copy) {
            for (int kind = 0; kind < kTileKindCount; ++kind) wall.push_back(MakeTile(copy, kind));
        }
        // A fixed scramble: every 7th tile of the ordered wall.
        std::vector<Tile> scrambled;
        // wall[i] takes ordered tile (7 * i) mod kWallTileCount, so i = 1 takes tile 7 and i = 2
        // takes tile 14.
        for (int i = 0; i < kWallTileCount; ++i)
            scrambled.push_back(wall[(i * 7) % kWallTileCount]);
        wall = scrambled;
        for (int i = 0; i < kWallTileCount; ++i) block[4 + i] = static_cast<uint8_t>(wall[i]);
        for (int i = 0; i < 4; ++i) block[200 + i] = static_cast<uint8_t>(i);
        block[216] = 3;
        block[217] = 4;
        const int points[4] = {250, 301, 4, 445};
        for (int seat = 0; seat < 4; ++seat) {
            // Points take two bytes, high byte first; 301 is stored as 0x01, 0x2D, and the test
            // reads it back as 301.
            block[394 + 2 * seat] = static_cast<uint8_t>(points[seat] >> 8);
            block[395 + 2 * seat] = static_cast<uint8_t>(points[seat] & 0xFF);
            const std::string name = "player" + std::to_string(seat);
            // The name sits 12 bytes into a 44-byte seat area and is copied without a terminator;
            // the zeroed block supplies one.
            std::copy(name.begin(), name.end(), block.begin() + 218 + 44 * seat + 12);
        }
    }

    // Tests that need an event log or sections pass them here in place of the default tail.
    std::string Text(const std::string& tail = CountText(0)) const {
        return std::string("QZRD") + seatDigit + BytesText(block) + tail;
    }
};

TEST(DealRecord, BuiltRecordGivesTheSameWallSeatsAndPoints) {
    RecordBuilder builder;
    CTableState table;
    // With both flags true the hands are dealt from the wall. The WithoutStart test passes false
    // and gets the hands stored in the block instead.
    ASSERT_EQ(DecodeDealRecord(table, builder.Text(), true, true), DEAL_RECORD_OK);
    EXPECT_EQ(table.mode, 3);
    ASSERT_NE(table.wall, nullptr);
    EXPECT_EQ(table.wall->wallTiles, builder.wall);
    const int points[4] = {250, 301, 4, 445};
    for (int seat = 0; seat < 4; ++seat) {
        EXPECT_EQ(table.stats[seat].points, points[seat]);
        EXPECT_EQ(table.stats[seat].name, "player" + std::to_string(seat));
        ASSERT_NE(table.controllers[seat], nullptr);
    }
    // Dice 3 + 4 on hand 0: side (0 + 7 - 1) mod 4 = 2, stack 7, upper: index 68 + 14.
    const int b = 82;
    std::vector<Tile> dealer;
    // Each seat takes four tiles per turn, so the dealer's blocks are 16 apart. After three rounds
    // every seat takes one tile (the dealer at 48), and the dealer alone takes a fourteenth at 52.
    // The modulo wraps the index past the wall's end.
    for (int offset : {0, 1, 2, 3, 16, 17, 18, 19, 32, 33, 34, 35, 48, 52}) {
        dealer.push_back(builder.wall[(b + offset) % kWallTileCount]);
    }
    EXPECT_EQ(table.controllers[0]->hand, dealer);
    // Non-dealers end with 13 tiles.
    EXPECT_EQ(table.controllers[1]->hand.size(), 13u);
}

TEST(DealRecord, WithoutStartTheHandsComeFromTheRecord) {
    RecordBuilder builder;
    // block[1 + seat] is a seat's dealt count, as the refused case at offset 1 also shows. Seat
    // 2's tiles start at 140 + 14 * 2.
    builder.block[2] = 3;
    builder.block[140 + 28] = 5;
    builder.block[140 + 29] = 6;
    builder.block[140 + 30] = 7;
    builder.block[140 + 31] = 8;
    CTableState table;
    ASSERT_EQ(DecodeDealRecord(table, builder.Text(), false, false), DEAL_RECORD_OK);
    // Only three tiles are taken because of the count; the fourth stored tile, 8, is ignored.
    EXPECT_EQ(table.controllers[2]->hand, (std::vector<Tile>{5, 6, 7}));
    // Seat 0's count stays 0 in the zeroed block, so its hand is empty.
    EXPECT_TRUE(table.controllers[0]->hand.empty());
}

struct RefusedCase {
    const char* name;
    int offset;
    uint8_t value;
};

// Each row changes a single byte of an otherwise valid block. For example, 201 = 0 repeats seat 0
// in the order 0,1,2,3.
const RefusedCase kRefused[] = {
    {"seat order repeats a seat", 201, 0}, {"seat order beyond the table", 203, 9},
    {"dealt count above 14", 1, 15},       {"round beyond north", 196, 4},
    {"dealer beyond the table", 199, 200},
};

TEST(DealRecord, LyingValuesAreRefused) {
    for (const RefusedCase& row : kRefused) {
        RecordBuilder builder;
        builder.block[row.offset] = row.value;
        CTableState table;
        EXPECT_EQ(DecodeDealRecord(table, builder.Text(), true, true), DEAL_RECORD_BAD_VALUES)
            << row.name;
        // Wall null and mode 0 show that validation happens before anything is written to the
        // table.
        EXPECT_EQ(table.wall, nullptr) << row.name;
        EXPECT_EQ(table.mode, 0) << row.name;
    }
}

TEST(DealRecord, ShortRecordsAreRefused) {
    RecordBuilder builder;
    const std::string full = builder.Text();
    // Length 5 is exactly "QZRD" plus the digit; 540 ends before the record is complete.
    for (size_t length : {size_t{0}, size_t{5}, size_t{540}}) {
        CTableState table;
        EXPECT_EQ(DecodeDealRecord(table, full.substr(0, length), true, true), DEAL_RECORD_SHORT)
            << length;
        EXPECT_EQ(table.wall, nullptr);
    }
}

TEST(DealRecord, SeatDigit) {
    for (char digit : {'0', '4', '7'}) {
        RecordBuilder builder;
        builder.seatDigit = digit;
        CTableState table;
        // The preset -1 shows which digits set the mode: '0' and '4' store their value, while '7'
        // leaves it unchanged.
        table.mode = -1;
        ASSERT_EQ(DecodeDealRecord(table, builder.Text(), true, false), DEAL_RECORD_OK);
        EXPECT_EQ(table.mode, digit == '7' ? -1 : digit - '0') << digit;
    }
}

TEST(DealRecord, EventLogAndSections) {
    GameEventLog log;
    log.Append({2, 1, 0x23, 255});
    log.Append({5, 1, 255, 255});
    const std::vector<GameEvent> events = log.events;
    // Encoding empties the source log, which is why the events are copied first.
    const std::string logText = EncodeGameEventLog(log);
    EXPECT_TRUE(log.events.empty());
    std::string section1;
    for (int seat = 0; seat < 4; ++seat)
        section1 += "7\t" + std::to_string(10 + seat) + "\tarea\ttitle\t";
    // Two fields per seat, the second read as belts: seat 1's pair is 3,4, so belts is 4.
    const std::string section2 = "1\t2\t3\t4\t5\t6\t7\t8\t";
    RecordBuilder builder;
    CTableState table;
    ASSERT_EQ(DecodeDealRecord(table, builder.Text(logText + Section(section1) + Section(section2)),
                               true, true),
              DEAL_RECORD_OK);
    EXPECT_EQ(table.eventLog.events, events);
    EXPECT_EQ(table.stats[2].level, 12);
    EXPECT_EQ(table.stats[2].sex, 7);
    EXPECT_EQ(table.stats[3].area, "area");
    EXPECT_EQ(table.stats[1].belts, 4);
}

TEST(DealRecord, ShortSectionIsSkippedAndLyingCountsAreCut) {
    std::string section1;
    // Fifteen fields is one short of the sixteen that four seats need, so the whole section is
    // skipped and its defaults stay.
    for (int field = 0; field < 15; ++field) section1 += "9\t";
    const std::string section2 = "1\t2\t3\t4\t5\t6\t7\t8\t";
    RecordBuilder builder;
    CTableState table;
    ASSERT_EQ(
        DecodeDealRecord(table, builder.Text(CountText(0) + Section(section1) + Section(section2)),
                         true, true),
        DEAL_RECORD_OK);
    EXPECT_EQ(table.stats[0].level, 0) << "section 1 defaults";
    EXPECT_EQ(table.stats[0].sex, 2);
    EXPECT_EQ(table.stats[3].belts, 8) << "section 2 still read";

    // An event log that claims more bytes than the text holds, and a section count that
    // claims more than the text holds.
    CTableState lying;
    // The log claims 100000 bytes but only "Ca" follows. Decoding still succeeds and reads no more
    // than kMaxReadBytes.
    ASSERT_EQ(DecodeDealRecord(lying, builder.Text(CountText(100000) + "Ca"), true, true),
              DEAL_RECORD_OK);
    EXPECT_LE(lying.eventLog.ByteLength(), GameEventLog::kMaxReadBytes);
    CTableState lyingSection;
    // After an empty log, a section claiming 4000 bytes over four characters is dropped instead of
    // being read.
    ASSERT_EQ(DecodeDealRecord(lyingSection, builder.Text(CountText(0) + CountText(4000) + "CaCa"),
                               true, true),
              DEAL_RECORD_OK);
    EXPECT_EQ(lyingSection.stats[1].level, 0);
}

TEST(DealRecord, EventLogTextRoundTrip) {
    GameEventLog log;
    for (int i = 0; i < 40; ++i) log.Append({i % 5, i % 4, i, 255});
    log.Append({9, 2, 0x41, 0x81});
    log.Append({11, 3, 255, 255});
    // The expected events come from a ToBytes/FromBytes pass, so the text round trip is compared
    // against the byte form, not against the events as appended.
    GameEventLog expected;
    {
        uint8_t bytes[GameEventLog::kBufferSize];
        const int n = log.ToBytes(bytes, GameEventLog::kBufferSize);
        expected.FromBytes(bytes, n);
    }
    const std::string text = EncodeGameEventLog(log);
    GameEventLog back;
    // The return value is the number of characters consumed, which here is the whole text.
    EXPECT_EQ(DecodeGameEventLog(back, text.c_str(), static_cast<int>(text.size())),
              static_cast<int>(text.size()));
    EXPECT_EQ(back.events, expected.events);
    GameEventLog empty;
    const std::string emptyText = EncodeGameEventLog(empty);
    EXPECT_EQ(emptyText.size(), 6u);
    // An empty log encodes to six characters and decodes to no events.
    EXPECT_EQ(DecodeGameEventLog(back, emptyText.c_str(), 6), 6);
    EXPECT_TRUE(back.events.empty());
}

TEST(CopyTableState, DeepCopyLinkedToTheTarget) {
    CTableState source;
    source.mode = -1;
    // A seeded wall, CPU controllers and mode -1 let one hand be played, so the source has
    // non-empty hands and events to copy.
    source.CreateWall()->Seed(9);
    source.CreateAllSeatControllers();
    CCpuTablePlay play(source);
    play.StartGame();
    CpuHandOutcome outcome;
    ASSERT_EQ(play.PlayHand(outcome), 0);
    CTableState target;
    // Every back pointer checked below must lead to the target; if one still pointed into the
    // source, mutations through the copy would reach the original.
    CopyTableState(target, source);
    EXPECT_EQ(target.referee.table, &target);
    EXPECT_EQ(target.wall->table, &target);
    EXPECT_EQ(target.controllers[1]->table, &target);
    EXPECT_EQ(target.controllers[1]->meldLog, &target.melds[1]);
    EXPECT_EQ(target.controllers[1]->player.controller, target.controllers[1].get());
    EXPECT_EQ(target.controllers[1]->hand, source.controllers[1]->hand);
    EXPECT_EQ(target.controllers[1]->regularShanten, source.controllers[1]->regularShanten);
    EXPECT_EQ(target.controllers[1]->player.kindCounts, source.controllers[1]->player.kindCounts);
    EXPECT_EQ(target.controllers[1]->player.table, &target);
    EXPECT_EQ(target.wall->wallTiles, source.wall->wallTiles);
    EXPECT_EQ(target.eventLog.events, source.eventLog.events);
    // Changing the copy's points leaves the source's points as they were.
    target.stats[0].points += 10;
    EXPECT_NE(target.stats[0].points, source.stats[0].points);

    CTableState bare;
    // Copying a bare table clears the target's wall and controllers instead of keeping the old
    // ones.
    CopyTableState(target, bare);
    EXPECT_EQ(target.wall, nullptr);
    EXPECT_EQ(target.controllers[2], nullptr);
}

}  // namespace
