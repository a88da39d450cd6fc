#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "tests/platform/audio/SmfBuilder.h"

// The shapes a short MIDI effect takes, at 96 ticks a quarter and 120 a minute (a tick is
// 5.2 ms), and the measure its loudness is told in.
namespace effects {

constexpr uint8_t kDrums = 9;
constexpr uint8_t kSnare = 38;
constexpr uint8_t kMiddleC = 60;
constexpr uint8_t kChurchOrgan = 19;
constexpr uint8_t kSustainPedal = 64;
constexpr uint8_t kSostenutoPedal = 66;
// Ticks from a click's note-off to the end of its long twin's track: the twin ends at 500 ms.
constexpr uint32_t kLongTwinTicks = 95;

// A note let go one tick after it starts, the track ending `endTicks` later: with 0 the 34
// bytes of a click that starts and ends within one render block.
inline std::vector<uint8_t> Click(uint8_t channel, uint8_t key, uint32_t endTicks) {
    return SmfBuilder(96)
        .Event(0, {uint8_t(0x90 | channel), key, 100})
        .Event(1, {uint8_t(0x80 | channel), key, 0})
        .End(endTicks)
        .File();
}

// Click's click as a sequencer writes it: 20 controller messages of its channel before the
// note (the controllers reset, the bank, volume, pan, expression, pedals, effect depths and the
// bend range by its parameter number), 114 bytes.
inline std::vector<uint8_t> SequencedClick(uint8_t channel, uint8_t key) {
    // clang-format off
    constexpr uint8_t kSetUp[][2] = {
        {121, 0}, {0, 0}, {32, 0}, {7, 100}, {10, 64}, {11, 127}, {1, 0}, {64, 0}, {65, 0}, {66, 0},
        {67, 0}, {91, 40}, {93, 0}, {71, 64}, {101, 0}, {100, 0}, {6, 2}, {38, 0}, {101, 127}, {100, 127},
    };
    // clang-format on
    SmfBuilder click(96);
    for (const auto& [controller, value] : kSetUp) {
        click.Event(0, {uint8_t(0xB0 | channel), controller, value});
    }
    return click.Event(0, {uint8_t(0x90 | channel), key, 100})
        .Event(1, {uint8_t(0x80 | channel), key, 0})
        .End(0)
        .File();
}

// An organ note starting at tick 0, for the events after it.
inline SmfBuilder OrganNote() {
    SmfBuilder tune(96);
    tune.Event(0, {0xC0, kChurchOrgan}).Event(0, {0x90, kMiddleC, 100});
    return tune;
}

// An organ note that is never let go, the track ending `endTicks` after it starts.
inline std::vector<uint8_t> HeldOrgan(uint32_t endTicks) {
    return OrganNote().End(endTicks).File();
}

// HeldOrgan's note let go one tick after it starts, where HeldOrgan(1) ends, the track ending
// `endTicks` later.
inline std::vector<uint8_t> LetGoOrgan(uint32_t endTicks) {
    return OrganNote().Event(1, {0x80, kMiddleC, 0}).End(endTicks).File();
}

// HeldOrgan's note let go at once under a pedal put down as it starts and never let up, the
// track ending one tick after it starts.
inline std::vector<uint8_t> PedalledOrgan(uint8_t pedal) {
    return OrganNote().Event(0, {0xB0, pedal, 127}).Event(0, {0x80, kMiddleC, 0}).End(1).File();
}

// One note of velocity 1 for an eighth: an effect that is silent alone.
inline std::vector<uint8_t> SilentNote() {
    return SmfBuilder(96)
        .Event(0, {0x90, kMiddleC, 1})
        .Event(48, {0x80, kMiddleC, 0})
        .End(0)
        .File();
}

// 2,048 stereo frames: 46 ms at 44.1 kHz.
constexpr uint32_t kRmsWindowFrames = 2048;

// The root mean square of each whole window of interleaved stereo samples, both channels.
inline std::vector<double> RmsWindows(const std::vector<int16_t>& stereo) {
    std::vector<double> windows;
    const size_t samples = 2 * size_t(kRmsWindowFrames);
    for (size_t start = 0; start + samples <= stereo.size(); start += samples) {
        double sum = 0;
        for (size_t i = start; i < start + samples; ++i) {
            sum += double(stereo[i]) * stereo[i];
        }
        windows.push_back(std::sqrt(sum / double(samples)));
    }
    return windows;
}

}  // namespace effects
