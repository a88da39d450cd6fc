/*
 * Turns a Standard MIDI File held in memory into channel events stamped in milliseconds. Parse
 * checks the header and hands each MTrk chunk to ParseTrack, which collects tick-stamped events
 * and tempo changes. Parse then merges all tracks with stable sorts, so events on one tick keep
 * their file order, builds the tempo map and converts every tick through TickToMs. Any failure
 * clears the sequence.
 */
#include "platform/audio/MidiSequence.h"

#include <algorithm>
#include <cstring>

namespace platform {

namespace {

constexpr uint32_t DEFAULT_TEMPO = 500000;  // 120 beats a minute

uint32_t Big32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | uint32_t(p[3]);
}

// A variable-length quantity; false when it runs past the end or over four bytes.
bool ReadVarLen(const uint8_t* data, uint64_t size, uint64_t& at, uint32_t& value) {
    // Each byte gives seven bits, most significant first: 0x81 0x00 gives 1 << 7 | 0 = 128. A
    // fourth byte with its top bit set fails.
    value = 0;
    for (int i = 0; i < 4; ++i) {
        if (at >= size) {
            return false;
        }
        uint8_t byte = data[at++];
        value = (value << 7) | (byte & 0x7F);
        if ((byte & 0x80) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

void MidiSequence::Clear() {
    m_division = 0;
    m_tempos.clear();
    m_events.clear();
    m_lengthMs = 0;
}

int MidiSequence::ParseTrack(const uint8_t* data, uint64_t size,
                             std::vector<std::pair<uint64_t, Event>>& out,
                             std::vector<std::pair<uint64_t, uint32_t>>& tempos,
                             uint64_t& lastTick) {
    uint64_t at = 0;
    uint64_t tick = 0;
    uint8_t running = 0;
    while (at < size) {
        uint32_t delta = 0;
        if (!ReadVarLen(data, size, at, delta) || at >= size) {
            return MIDI_DAMAGED;
        }
        tick += delta;
        lastTick = std::max(lastTick, tick);
        uint8_t status = data[at];
        // A byte under 0x80 starts the data of an event that reuses the last channel status, and
        // it is not consumed. Meta and system exclusive events leave running unchanged.
        if (status & 0x80) {
            ++at;
        } else if (running) {
            status = running;
        } else {
            return MIDI_DAMAGED;
        }
        if (status == 0xFF) {
            if (at >= size) {
                return MIDI_DAMAGED;
            }
            uint8_t type = data[at++];
            uint32_t length = 0;
            if (!ReadVarLen(data, size, at, length) || length > size - at) {
                return MIDI_DAMAGED;
            }
            if (type == 0x51 && length == 3) {
                uint32_t tempo =
                    uint32_t(data[at]) << 16 | uint32_t(data[at + 1]) << 8 | data[at + 2];
                // A zero tempo would make later ticks take no time, so the default tempo replaces
                // it.
                tempos.emplace_back(tick, tempo ? tempo : DEFAULT_TEMPO);
            }
            at += length;
            // End of track ignores the rest of the chunk. Its tick is already in lastTick, so it
            // counts toward the length.
            if (type == 0x2F) {
                return MIDI_OK;
            }
            continue;
        }
        if (status == 0xF0 || status == 0xF7) {
            uint32_t length = 0;
            if (!ReadVarLen(data, size, at, length) || length > size - at) {
                return MIDI_DAMAGED;
            }
            at += length;
            continue;
        }
        if (status >= 0xF0) {
            return MIDI_DAMAGED;
        }
        running = status;
        uint8_t kind = status & 0xF0;
        int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
        if (size - at < static_cast<uint64_t>(dataBytes)) {
            return MIDI_DAMAGED;
        }
        Event event;
        event.status = status;
        event.data1 = data[at] & 0x7F;
        event.data2 = dataBytes == 2 ? (data[at + 1] & 0x7F) : 0;
        at += dataBytes;
        out.emplace_back(tick, event);
    }
    return MIDI_OK;
}

int MidiSequence::Parse(const uint8_t* data, uint64_t size) {
    Clear();
    // Fourteen bytes covers the chunk tag and length plus the six header bytes read below.
    if (!data || size < 14 || std::memcmp(data, "MThd", 4) != 0 || Big32(data + 4) < 6) {
        return MIDI_NOT_SMF;
    }
    uint64_t headerSize = Big32(data + 4);
    if (headerSize > size - 8) {
        return MIDI_DAMAGED;
    }
    uint16_t tracks = static_cast<uint16_t>(data[10] << 8 | data[11]);
    m_division = static_cast<uint16_t>(data[12] << 8 | data[13]);
    if (m_division == 0) {
        return MIDI_DAMAGED;
    }
    std::vector<std::pair<uint64_t, Event>> events;
    std::vector<std::pair<uint64_t, uint32_t>> tempos;
    uint64_t lastTick = 0;
    uint64_t at = 8 + headerSize;
    // The loop stops at the declared track count or when fewer than eight bytes remain, so missing
    // trailing tracks are accepted. Chunks not tagged MTrk are skipped by their length.
    for (uint16_t track = 0; track < tracks && at + 8 <= size; ++track) {
        uint64_t length = Big32(data + at + 4);
        bool isTrack = std::memcmp(data + at, "MTrk", 4) == 0;
        at += 8;
        if (length > size - at) {
            Clear();
            return MIDI_DAMAGED;
        }
        if (isTrack) {
            int result = ParseTrack(data + at, length, events, tempos, lastTick);
            if (result != MIDI_OK) {
                Clear();
                return result;
            }
        }
        at += length;
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Tempos arrive in tick order, so TickToMs for each one uses only earlier entries. Two changes
    // on one tick keep the later one. Example: with division 480, a change at tick 960 gets 960 *
    // 500000 / 1000 / 480 = 1000 ms.
    m_tempos.push_back({0, DEFAULT_TEMPO, 0.0});
    for (const auto& [tick, tempo] : tempos) {
        double ms = TickToMs(tick);
        if (tick == m_tempos.back().tick) {
            m_tempos.back().microsecondsPerQuarter = tempo;
        } else {
            m_tempos.push_back({tick, tempo, ms});
        }
    }
    m_events.reserve(events.size());
    for (auto& [tick, event] : events) {
        event.ms = TickToMs(tick);
        m_events.push_back(event);
    }
    m_lengthMs = TickToMs(lastTick);
    return MIDI_OK;
}

double MidiSequence::TickToMs(uint64_t tick) const {
    return std::min(UnclampedTickToMs(tick), kLongestMs);
}

double MidiSequence::UnclampedTickToMs(uint64_t tick) const {
    // With a time code division, the high byte is the negative frame rate and the low byte is the
    // ticks per frame. So 0xE7 with 40 gives 25 * 40 = 1000 ticks a second, and tick 500 is 500
    // ms.
    if (m_division & 0x8000) {
        // Time code: frames a second times ticks a frame.
        int framesPerSecond = -static_cast<int8_t>(m_division >> 8);
        int ticksPerFrame = m_division & 0xFF;
        double perSecond = double(framesPerSecond) * (ticksPerFrame ? ticksPerFrame : 1);
        return perSecond > 0 ? tick * 1000.0 / perSecond : 0.0;
    }
    // This is reached only after Clear. A zero division is replaced by 1.
    if (m_tempos.empty() || m_division == 0) {
        return tick * (DEFAULT_TEMPO / 1000.0) / (m_division ? m_division : 1);
    }
    // The entry before the first change after the tick is the segment that holds it. Example: with
    // a change to 250000 at tick 960 (1000 ms) and division 480, tick 1440 gives 1000 + 480 *
    // 250000 / 1000 / 480 = 1250 ms.
    auto next = std::upper_bound(m_tempos.begin(), m_tempos.end(), tick,
                                 [](uint64_t t, const Tempo& tempo) { return t < tempo.tick; });
    const Tempo& segment = *(next - 1);
    return segment.ms +
           double(tick - segment.tick) * segment.microsecondsPerQuarter / 1000.0 / m_division;
}

}  // namespace platform
