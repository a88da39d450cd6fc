#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tests/platform/audio/SmfBuilder.h"

// Standard MIDI Files within the sound list's bound (64 KiB) that ask the most of a
// synthesiser: floods of messages at one tick, and sequences so short that a loop restarts them
// at nearly every output frame. Most run at one tick a quarter and 30 µs a quarter, so a track
// that ends one tick after its events lasts one 44.1 kHz frame.
namespace hostile {

constexpr uint32_t kFileBytes = 64u << 10;
constexpr uint32_t kFastestQuarter = 30;  // µs
// The headers, the tempo and the end of a one-track file of SmfBuilder.
constexpr uint32_t kFrameBytes = 14 + 8 + 7 + 4;

// The events `before`, then with running status `first` with its status and further data
// pairs from `next` until the file holds kFileBytes, all at one tick; the track ends one tick
// later.
template <class Next>
std::vector<uint8_t> FloodAtOneTick(const std::vector<std::vector<uint8_t>>& before,
                                    std::vector<uint8_t> first, Next next) {
    SmfBuilder tune(1);
    tune.Tempo(0, kFastestQuarter);
    uint32_t bytes = kFrameBytes;
    for (const std::vector<uint8_t>& event : before) {
        tune.Event(0, event);
        bytes += 1 + uint32_t(event.size());
    }
    tune.Event(0, first);
    bytes += 1 + uint32_t(first.size());
    for (uint32_t i = 0; bytes + 3 <= kFileBytes; ++i, bytes += 3) {
        tune.Event(0, next(i));
    }
    return tune.End(1).File();
}

// Four note-ons, the track ending one tick later: 46 bytes.
inline std::vector<uint8_t> LoopedBlip() {
    return SmfBuilder(1)
        .Tempo(0, kFastestQuarter)
        .Event(0, {0x90, 60, 100})
        .Event(0, {64, 100})
        .Event(0, {67, 100})
        .Event(0, {72, 100})
        .End(1)
        .File();
}

// Some 21,800 note-ons of one channel at one tick.
inline std::vector<uint8_t> NoteFlood() {
    return FloodAtOneTick({}, {0x90, 0, 100}, [](uint32_t i) {
        return std::vector<uint8_t>{uint8_t(i % 128), uint8_t(1 + i % 127)};
    });
}

// A chord, then some 21,800 controller changes of its channel at one tick (volume, pan,
// expression and modulation in turn, each touching every voice of the channel).
inline std::vector<uint8_t> ControllerFlood() {
    static const uint8_t kControllers[] = {7, 10, 11, 1};
    return FloodAtOneTick({{0x90, 60, 100}, {0x90, 64, 100}, {0x90, 67, 100}}, {0xB0, 7, 100},
                          [](uint32_t i) {
                              return std::vector<uint8_t>{kControllers[i % 4], uint8_t(i % 128)};
                          });
}

// Every key of every channel at one tick: 2,048 note-ons.
inline std::vector<uint8_t> EveryKey() {
    SmfBuilder tune(1);
    tune.Tempo(0, kFastestQuarter);
    for (uint8_t channel = 0; channel < 16; ++channel) {
        for (uint8_t key = 0; key < 128; ++key) {
            tune.Event(0, {uint8_t(0x90 | channel), key, 100});
        }
    }
    return tune.End(1).File();
}

// A note, then system exclusive messages to the bound, all at one tick.
inline std::vector<uint8_t> SysexFlood() {
    SmfBuilder tune(1);
    tune.Tempo(0, kFastestQuarter).Event(0, {0x90, 60, 100});
    // Each: delta, F0, length 8, eight bytes with the closing F7.
    for (uint32_t bytes = kFrameBytes + 4; bytes + 11 <= kFileBytes; bytes += 11) {
        tune.Event(0, {0xF0, 8, 0x7E, 0x7F, 0x09, 0x01, 0x41, 0x10, 0x42, 0xF7});
    }
    return tune.End(1).File();
}

// A note, then a tempo change at every tick to the bound (some 9,300 of them).
inline std::vector<uint8_t> TempoFlood() {
    SmfBuilder tune(1);
    tune.Tempo(0, kFastestQuarter).Event(0, {0x90, 60, 100});
    for (uint32_t i = 0, bytes = kFrameBytes + 4; bytes + 7 <= kFileBytes; ++i, bytes += 7) {
        tune.Tempo(1, kFastestQuarter + i % 1000);
    }
    return tune.End(1).File();
}

// A track with a note, then 8,000 empty tracks.
inline std::vector<uint8_t> ManyTracks() {
    constexpr uint16_t kTracks = 8001;
    std::vector<uint8_t> file =
        SmfBuilder(1).Tempo(0, kFastestQuarter).Event(0, {0x90, 60, 100}).End(1).File();
    file[10] = uint8_t(kTracks >> 8);
    file[11] = uint8_t(kTracks & 0xFF);
    for (uint16_t i = 1; i < kTracks; ++i) {
        file.insert(file.end(), {'M', 'T', 'r', 'k', 0, 0, 0, 0});
    }
    return file;
}

// Notes 0x0FFFFFFF ticks apart, the longest delta a file can give, to the bound.
inline std::vector<uint8_t> LongestDeltas() {
    SmfBuilder tune(96);
    tune.Event(0, {0x90, 60, 100});
    for (uint32_t bytes = 14 + 8 + 4 + 4; bytes + 6 <= kFileBytes; bytes += 6) {
        tune.Event(0x0FFFFFFF, {60, 100});
    }
    return tune.End(0).File();
}

struct Shape {
    const char* name;
    std::vector<uint8_t> (*file)();
};

// Every shape, by a name fit for a file.
// clang-format off
inline const Shape kShapes[] = {
    {"looped_blip",      LoopedBlip},
    {"note_flood",       NoteFlood},
    {"controller_flood", ControllerFlood},
    {"every_key",        EveryKey},
    {"sysex_flood",      SysexFlood},
    {"tempo_flood",      TempoFlood},
    {"many_tracks",      ManyTracks},
    {"longest_deltas",   LongestDeltas},
};
// clang-format on

}  // namespace hostile
