/*
 * Covers the compact byte form of the game event log, the Shift-JIS hand-text parser, the per-seat
 * action queues of CGameRecord and the prefecture name lookup. Most tests check a table of inputs
 * and expected outputs in a loop, with the row name streamed into each failure. The log tests
 * write events with ToBytes, read them back with FromBytes, and compare both the bytes and the
 * recovered events.
 */
#include <gtest/gtest.h>

#include "mahjong/GameEventLog.h"
#include "mahjong/GameRecord.h"
#include "mahjong/Prefecture.h"

namespace {

// events are appended in order, bytes is what ToBytes must produce, and readBack is what FromBytes
// must recover from those bytes.
struct BytesCase {
    const char* name;
    std::vector<GameEvent> events;
    std::vector<uint8_t> bytes;
    std::vector<GameEvent> readBack;
};

// In the first row the seat is written once as 8, 1, then each event as its kind and first value,
// as in 2, 0x23, and fields of 255 are left out. A kind-5 event with no seat written before it
// reads back with seat -1.
const BytesCase kBytes[] = {
    {"two discards of one seat",
     {{2, 1, 0x23, 255}, {2, 1, 0x14, 255}},
     {8, 1, 2, 0x23, 2, 0x14},
     {{2, 1, 0x23, 255}, {2, 1, 0x14, 255}}},
    {"reach takes the current seat",
     {{3, 2, 5, 255}, {5, 2, 255, 255}},
     {8, 2, 3, 5, 5},
     {{3, 2, 5, 255}, {5, 2, 255, 255}}},
    {"a leading reach has no seat", {{5, 3, 255, 255}}, {5}, {{5, -1, 255, 255}}},
    {"calls name their seat",
     {{9, 3, 0x41, 0x81}, {11, 0, 255, 255}},
     {9, 3, 0x41, 0x81, 11, 0},
     {{9, 3, 0x41, 0x81}, {11, 0, 255, 255}}},
    // A fixed bug: the writer kept its seat after a call while the reader took the call's
    // seat, so the next event of the writer's seat was read back for the caller.
    {"after a call the writer names the seat again",
     {{3, 1, 18, 255}, {11, 0, 255, 255}, {3, 1, 18, 255}, {10, 2, 8, 9}, {2, 1, 4, 255}},
     {8, 1, 3, 18, 11, 0, 8, 1, 3, 18, 10, 2, 8, 9, 8, 1, 2, 4},
     {{3, 1, 18, 255}, {11, 0, 255, 255}, {3, 1, 18, 255}, {10, 2, 8, 9}, {2, 1, 4, 255}}},
    {"kinds above 16 are not written",
     {{17, 0, 1, 1}, {2, 0, 7, 255}},
     {8, 0, 2, 7},
     {{2, 0, 7, 255}}},
    {"empty", {}, {}, {}},
};

TEST(GameEventLog, BytesAndBack) {
    for (const BytesCase& row : kBytes) {
        GameEventLog log;
        for (const GameEvent& e : row.events) log.Append(e);
        // ToBytes fills at most the given size and returns the count written.
        uint8_t buffer[GameEventLog::BUFFER_SIZE];
        const int n = log.ToBytes(buffer, GameEventLog::BUFFER_SIZE);
        EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + n), row.bytes) << row.name;
        EXPECT_EQ(log.ByteLength(), n) << row.name;
        GameEventLog back;
        back.FromBytes(buffer, n);
        EXPECT_EQ(back.events, row.readBack) << row.name;
    }
}

TEST(GameEventLog, TheLogStopsAtItsBuffer) {
    GameEventLog log;
    int kept = 0;
    // Append reports whether it kept the event. The seat cycles 0..3, so it changes on every event
    // and each event also costs its seat bytes.
    for (int i = 0; i < 600; ++i) kept += log.Append({2, i % 4, i & 63, 255}) ? 1 : 0;
    EXPECT_TRUE(log.Truncated());
    EXPECT_LE(log.ByteLength(), GameEventLog::MAX_READ_BYTES);
    EXPECT_EQ(static_cast<int>(log.events.size()), kept);
    uint8_t buffer[GameEventLog::BUFFER_SIZE];
    // Writing a log that was cut gives exactly ByteLength bytes.
    EXPECT_EQ(log.ToBytes(buffer, GameEventLog::BUFFER_SIZE), log.ByteLength());
}

TEST(GameEventLog, CutEventsAreDropped) {
    // The second event breaks off after two bytes, so only the complete first event comes back.
    const uint8_t bytes[] = {8, 1, 2, 0x23, 9, 2, 5};
    GameEventLog log;
    log.FromBytes(bytes, sizeof bytes);
    EXPECT_EQ(log.events, (std::vector<GameEvent>{{2, 1, 0x23, 255}}));
}

struct HandTextCase {
    const char* name;
    const char* text;
    // The values ParseHandText must append, in order.
    std::vector<int> kinds;
};

// Shift-JIS texts.
const HandTextCase kHandTexts[] = {
    {"mixed with a blank",
     "\x88\xEA\x88\xEA\x20\x8B\xE3\x87\x40\x93\x8C\xE1\xA2",
     {0, 0, 8, 9, 27, 32}},
    {"both green dragon forms", "\xE1\xA2\x94\xAD", {32, 32}},
    {"other characters", "\x82\xA0", {255}},
    {"full-width digits and red dragon", "\x82\x50\x82\x58\x92\x86", {18, 26, 33}},
    {"a trailing single byte ends it", "\x93\x8C\x93", {27}},
};

TEST(ParseHandText, Kinds) {
    for (const HandTextCase& row : kHandTexts) {
        std::vector<int> kinds;
        ParseHandText(kinds, row.text);
        EXPECT_EQ(kinds, row.kinds) << row.name;
    }
}

GameAction Action(int type, int seat, int second = 0) {
    GameAction action;
    action.values[0] = type;
    // Seat in the low byte and the second value above it: Action(13, 1, 3) stores 1 | 3 << 8 =
    // 769.
    action.values[1] = seat | second << 8;
    return action;
}

TEST(GameRecord, SharedActionWaitsForEverySeat) {
    CGameRecord record;
    record.AddAction(Action(1, 0));  // 0: seat 0 only
    record.AddAction(Action(5, 0));  // 1: every seat
    int32_t out[14];
    // NextAction returns the index of the action to run and copies its values into out, or returns
    // -1 when none is ready.
    EXPECT_EQ(record.NextAction(out), 0);
    // Seat 0's front is still 0 until it is removed: the shared action waits.
    EXPECT_EQ(record.NextAction(out), -1);
    // Removing action 0 clears seat 0's front, so the shared action can run.
    record.RemoveAction(0);
    EXPECT_EQ(record.NextAction(out), 1);
    EXPECT_EQ(out[0], 5);
    EXPECT_EQ(record.NextAction(out), -1);
}

TEST(GameRecord, LongRunOfSeatActionsDropsTheFirst) {
    CGameRecord record;
    for (int i = 0; i < 9; ++i) record.AddAction(Action(1, 2));
    record.AddAction(Action(6, 2));
    int32_t out[14];
    // After nine type-1 actions and one type-6 action for seat 2, the first action has been
    // dropped and seat 2's front is index 1.
    EXPECT_EQ(record.NextAction(out), 1);
    EXPECT_EQ(record.seatFronts[2], 1);
}

TEST(GameRecord, ResetAndBadIndexes) {
    CGameRecord record;
    record.AddAction(Action(4, 1));
    record.AddAction(Action(0, 1));
    record.AddAction(Action(13, 1, 3));
    // Only the type-4 action is counted. The type-13 action lands in seatQueues[3], the queue its
    // second value names, not the queue of its seat 1.
    EXPECT_EQ(record.type4Count, 1);
    EXPECT_EQ(record.seatQueues[3].size(), 1u);
    // Indexes out of range leave all three pending actions in place.
    record.RemoveAction(-1);
    record.RemoveAction(99);
    EXPECT_EQ(record.pending.size(), 3u);
    // -2 clears every pending action, the type-4 count and seat 1's front.
    record.RemoveAction(-2);
    EXPECT_TRUE(record.pending.empty());
    EXPECT_EQ(record.type4Count, 0);
    EXPECT_EQ(record.seatFronts[1], -1);
}

struct PrefectureCase {
    const char* name;
    const char* text;
    bool found;
};

const PrefectureCase kPrefectures[] = {
    {"Tokyo", "\x93\x8C\x8B\x9E", true},
    {"Kanagawa", "\x90\x5F\x93\xDE\x90\xEC", true},
    {"Osaka is not listed", "\x91\xE5\x8D\xE3", false},
    {"empty", "", false},
    {"Tokyo with the suffix", "\x93\x8C\x8B\x9E\x93\x73", false},
};

TEST(Prefecture, Names) {
    for (const PrefectureCase& row : kPrefectures) {
        // Only a whole name matches: the name followed by more characters is rejected, as is the
        // empty string.
        EXPECT_EQ(IsPrefectureName(row.text), row.found) << row.name;
    }
}

}  // namespace
