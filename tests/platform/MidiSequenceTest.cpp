/*
 * Checks that MidiSequence::Parse turns the bytes of a standard MIDI file into timed events. The
 * tests cover the tempo map that converts ticks to milliseconds, running status and the default
 * tempo, the refusal of damaged input with no events left over, and the cap on very long times.
 * Files come from SmfBuilder or TempoChangeTune, and results are read only after Parse returned
 * MIDI_OK.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/audio/MidiSequence.h"
#include "tests/sound/SmfBuilder.h"

namespace {

TEST(MidiSequenceTest, TheTempoMapTurnsTicksIntoMilliseconds) {
    std::vector<uint8_t> file = TempoChangeTune();
    platform::MidiSequence sequence;
    ASSERT_EQ(platform::MIDI_OK, sequence.Parse(file.data(), file.size()));
    struct Row {
        uint64_t tick;
        double ms;
    };
    // 500000 us a quarter up to tick 192, 250000 from there, 96 ticks a quarter.
    const Row rows[] = {{0, 0}, {96, 500}, {192, 1000}, {288, 1250}, {480, 1750}, {960, 3000}};
    // Worked: tick 480 is 192 ticks at 500 ms a quarter (1000 ms) plus 288 ticks at 250 ms a
    // quarter (3 × 250 = 750), so 1750.
    for (const Row& row : rows) {
        EXPECT_DOUBLE_EQ(row.ms, sequence.TickToMs(row.tick)) << row.tick;
    }
    EXPECT_DOUBLE_EQ(TUNE_LENGTH_MS, sequence.LengthMs());
    ASSERT_EQ(3u, sequence.Events().size());
    EXPECT_DOUBLE_EQ(TUNE_NOTE_MS, sequence.Events()[1].ms);
    EXPECT_EQ(0x90, sequence.Events()[1].status);
}

TEST(MidiSequenceTest, RunningStatusAndDefaultTempo) {
    std::vector<uint8_t> file = SmfBuilder(480)
                                    .Event(0, {0x91, 64, 100})
                                    .Event(480, {64, 0})  // running status
                                    .Event(0, {0xF0, 0x02, 0x01, 0xF7})
                                    .End(480)
                                    .File();
    platform::MidiSequence sequence;
    ASSERT_EQ(platform::MIDI_OK, sequence.Parse(file.data(), file.size()));
    // Only two events are kept: the SysEx is not among them, and the second note takes status 0x91
    // from the note before it by running status.
    ASSERT_EQ(2u, sequence.Events().size());
    EXPECT_EQ(0x91, sequence.Events()[1].status);
    EXPECT_EQ(0, sequence.Events()[1].data2);
    // With no tempo event the tempo is 500000 us a quarter, so 480 ticks at 480 a quarter is 500
    // ms, and End's further 480 ticks give the 1000 ms length.
    EXPECT_DOUBLE_EQ(500, sequence.Events()[1].ms);
    EXPECT_DOUBLE_EQ(1000, sequence.LengthMs());
}

TEST(MidiSequenceTest, DamagedFilesAreRefused) {
    std::vector<uint8_t> good = TempoChangeTune();
    std::vector<uint8_t> longTrack = good;
    longTrack[21] = 0xFF;  // track length far past the end
    std::vector<uint8_t> noStatus = SmfBuilder(96).Event(0, {0x40, 0x40}).End(0).File();
    std::vector<uint8_t> longMeta = SmfBuilder(96).Event(0, {0xFF, 0x01, 0x7F, 'a'}).File();
    std::vector<uint8_t> zeroDivision = good;
    // Bytes 12 and 13 of the header hold the division, the ticks in a quarter note; with zero
    // there is no tick length to time by.
    zeroDivision[12] = zeroDivision[13] = 0;
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        int result;
    };
    const Row rows[] = {
        {"empty", {}, platform::MIDI_NOT_SMF},
        {"not MThd", std::vector<uint8_t>(14, 'x'), platform::MIDI_NOT_SMF},
        {"track past the end", longTrack, platform::MIDI_DAMAGED},
        {"data byte without status", noStatus, platform::MIDI_DAMAGED},
        {"meta past the track", longMeta, platform::MIDI_DAMAGED},
        {"division 0", zeroDivision, platform::MIDI_DAMAGED},
    };
    for (const Row& row : rows) {
        platform::MidiSequence sequence;
        EXPECT_EQ(row.result, sequence.Parse(row.bytes.data(), row.bytes.size())) << row.name;
        // A refused file leaves no partly read events behind.
        EXPECT_TRUE(sequence.Events().empty()) << row.name;
    }
}

// A fixed bug: the slowest tempo with the longest delta gave 4.5e12 ms, and turning that into
// a 32-bit length was undefined. Times stop at the longest a 32-bit count holds.
TEST(MidiSequenceTest, LengthsAndPositionsStopAtTheLongestA32BitCountHolds) {
    // 0x0FFFFFFF is the largest delta a four-byte variable-length number holds, and 0xFFFFFF the
    // largest tempo a three-byte tempo event holds.
    constexpr uint32_t kLongestDelta = 0x0FFFFFFF;
    constexpr uint32_t kSlowestTempo = 0xFFFFFF;
    struct Row {
        const char* name;
        std::vector<uint8_t> bytes;
        double lengthMs;  // worked out from the tempo and the ticks
    };
    // clang-format off
    const Row rows[] = {
        {"slowest tempo, longest delta", SmfBuilder(1).Tempo(0, kSlowestTempo).End(kLongestDelta).File(), platform::MidiSequence::kLongestMs},
        {"default tempo, longest delta", SmfBuilder(1).End(kLongestDelta).File(), platform::MidiSequence::kLongestMs},
        {"two longest deltas", SmfBuilder(96).Event(kLongestDelta, {0x90, 60, 100}).End(kLongestDelta).File(), platform::MidiSequence::kLongestMs},
        {"a millisecond a tick", SmfBuilder(1).Tempo(0, 1000).End(kLongestDelta).File(), kLongestDelta * 1.0},
    };
    // clang-format on
    for (const Row& row : rows) {
        // At division 1 the first row is 268435455 ticks × 16777.215 ms, about 4.5e12 ms, which is
        // cut to kLongestMs; the last row is 1 ms a tick, so its 268435455 ms is kept whole.
        platform::MidiSequence sequence;
        ASSERT_EQ(platform::MIDI_OK, sequence.Parse(row.bytes.data(), row.bytes.size()))
            << row.name;
        EXPECT_DOUBLE_EQ(row.lengthMs, sequence.LengthMs()) << row.name;
        for (const auto& event : sequence.Events()) {
            EXPECT_LE(event.ms, platform::MidiSequence::kLongestMs) << row.name;
        }
        // Even the furthest tick there is comes back within kLongestMs.
        EXPECT_LE(sequence.TickToMs(UINT64_MAX), platform::MidiSequence::kLongestMs) << row.name;
    }
}

}  // namespace
