#pragma once

#include <cstdint>
#include <vector>

namespace platform {

enum MidiParseResult {
    MIDI_OK = 0,
    MIDI_NOT_SMF = 1,  // no "MThd" header
    MIDI_DAMAGED = 2,  // a track runs past the data or holds a malformed event
};

// A Standard MIDI File (format 0 or 1) as channel events in time order, with the tempo map
// that turns ticks into milliseconds.
class MidiSequence {
public:
    // Times are clamped here: the slowest tempo and the longest deltas reach about 1e13 ms,
    // and every caller holds a length or position in a 32-bit integer.
    static constexpr double kLongestMs = 2147483647.0;

    struct Event {
        double ms = 0;
        uint8_t status = 0;
        uint8_t data1 = 0;
        uint8_t data2 = 0;
    };

    int Parse(const uint8_t* data, uint64_t size);
    void Clear();

    const std::vector<Event>& Events() const { return m_events; }
    // The time of the last event of any track, end-of-track marks included.
    double LengthMs() const { return m_lengthMs; }
    // At most kLongestMs.
    double TickToMs(uint64_t tick) const;
    uint16_t Division() const { return m_division; }

private:
    struct Tempo {
        uint64_t tick;
        uint32_t microsecondsPerQuarter;
        double ms;  // time at the tick
    };
    double UnclampedTickToMs(uint64_t tick) const;
    int ParseTrack(const uint8_t* data, uint64_t size, std::vector<std::pair<uint64_t, Event>>& out,
                   std::vector<std::pair<uint64_t, uint32_t>>& tempos, uint64_t& lastTick);

    uint16_t m_division = 0;
    std::vector<Tempo> m_tempos;
    std::vector<Event> m_events;
    double m_lengthMs = 0;
};

}  // namespace platform
