#pragma once

#include <cstdint>
#include <vector>

// Writes a Standard MIDI File byte by byte: the tests' own writer, independent of the parser.
class SmfBuilder {
public:
    explicit SmfBuilder(uint16_t division) : m_division(division) {}

    // Events go into the one track in order; `delta` is in ticks since the previous event.
    SmfBuilder& Tempo(uint32_t delta, uint32_t microsecondsPerQuarter) {
        Delta(delta);
        Bytes({0xFF, 0x51, 0x03, uint8_t(microsecondsPerQuarter >> 16),
               uint8_t(microsecondsPerQuarter >> 8), uint8_t(microsecondsPerQuarter)});
        return *this;
    }
    SmfBuilder& Event(uint32_t delta, std::vector<uint8_t> bytes) {
        Delta(delta);
        Bytes(bytes);
        return *this;
    }
    SmfBuilder& End(uint32_t delta) {
        Delta(delta);
        Bytes({0xFF, 0x2F, 0x00});
        return *this;
    }

    std::vector<uint8_t> File() const {
        std::vector<uint8_t> file = {'M',
                                     'T',
                                     'h',
                                     'd',
                                     0,
                                     0,
                                     0,
                                     6,
                                     0,
                                     0,
                                     0,
                                     1,
                                     uint8_t(m_division >> 8),
                                     uint8_t(m_division)};
        // Room for all at once (g++ 12 warns of the inserts growing a vector of 14 bytes).
        file.reserve(file.size() + 8 + m_track.size());
        file.insert(file.end(), {'M', 'T', 'r', 'k'});
        uint32_t size = uint32_t(m_track.size());
        file.insert(file.end(),
                    {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
        file.insert(file.end(), m_track.begin(), m_track.end());
        return file;
    }

private:
    void Delta(uint32_t value) {
        uint8_t bytes[5];
        int n = 0;
        bytes[n++] = value & 0x7F;
        while ((value >>= 7) != 0) {
            bytes[n++] = uint8_t(0x80 | (value & 0x7F));
        }
        while (n > 0) {
            m_track.push_back(bytes[--n]);
        }
    }
    void Bytes(const std::vector<uint8_t>& bytes) {
        m_track.insert(m_track.end(), bytes.begin(), bytes.end());
    }

    uint16_t m_division;
    std::vector<uint8_t> m_track;
};

// At 96 ticks a quarter: two quarters at 120 a minute (1000 ms), then 240 a minute, a note
// from tick 288 (1000 + 96 * 250 / 96 = 1250 ms) to tick 384 (1500 ms), the end at tick 480
// (1750 ms).
inline std::vector<uint8_t> TempoChangeTune() {
    return SmfBuilder(96)
        .Tempo(0, 500000)
        .Event(0, {0xC0, 0x00})
        .Tempo(192, 250000)
        .Event(96, {0x90, 60, 110})
        .Event(96, {0x80, 60, 0})
        .End(96)
        .File();
}
constexpr int kTuneNoteMs = 1250;
constexpr int kTuneLengthMs = 1750;

// A tune of one note after another, written until its file is longer than `bytes` bytes.
inline std::vector<uint8_t> LongTune(uint32_t bytes) {
    SmfBuilder tune(96);
    // The headers and the end come to 26 bytes; each note on and off to 8.
    for (uint32_t written = 26; written <= bytes; written += 8) {
        tune.Event(0, {0x90, 60, 100}).Event(24, {0x80, 60, 0});
    }
    return tune.End(0).File();
}
