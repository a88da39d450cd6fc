/*
 * Checks the synth helpers from outside: note names map to equal-tempered pitches, Finish trims a
 * signal and brings it to a set peak with silent ends, and the Impact and Swish generators stay
 * finite and bounded.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "tools/soundgen/Synth.h"

namespace {

TEST(SynthTest, NoteNamesGiveEqualTemperedFrequencies) {
    // Published equal-temperament values with A4 = 440 Hz.
    const struct {
        const char* name;
        double hertz;
    } notes[] = {{"A4", 440.0},    {"C4", 261.626},  {"E5", 659.255}, {"F#5", 739.989},
                 {"Bb3", 233.082}, {"C#6", 1108.73}, {"A3", 220.0},   {"G6", 1567.98}};
    for (const auto& note : notes)
        EXPECT_NEAR(NoteFrequency(note.name), note.hertz, 0.01) << note.name;
    // A rest, an empty name, an unknown letter and a letter with no octave all give 0.0 rather
    // than a pitch.
    for (const char* rest : {"-", "", "H4", "C"}) EXPECT_EQ(NoteFrequency(rest), 0.0) << rest;
}

TEST(SynthTest, FinishedSoundsStartAndEndSilentAtTheirLevel) {
    CSignal signal(kSampleRate / 2, 0.0f);
    for (std::size_t i = 0; i < signal.size(); ++i) signal[i] = 0.3f * std::sin(i * 0.2f);
    signal.resize(signal.size() + 2000, 0.0f);  // a silent tail to be trimmed
    Finish(signal, 0.5, 0.002, 0.03);
    ASSERT_FALSE(signal.empty());
    EXPECT_EQ(signal.front(), 0.0f);
    EXPECT_EQ(signal.back(), 0.0f);
    // Half a second of tone plus the 2000-sample silent tail must come back under half a second
    // plus 10 samples, so the tail was trimmed.
    EXPECT_LT(signal.size(), static_cast<std::size_t>(kSampleRate / 2 + 10));
    float peak = 0;
    for (float v : signal) peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 1e-4);
}

TEST(SynthTest, FiltersStayStableAcrossTheBand) {
    // Band-passed noise at every recipe's centre frequencies must not blow up.
    for (double centre : {200.0, 1000.0, 3000.0, 6000.0, 10000.0}) {
        const CSignal burst = Impact({{centre, 1.0, 0.02}}, centre, 0.004, 1.2, 0.2, 5);
        for (float v : burst) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 10.0f) << centre;
    }
    const CSignal sweep = Swish(300, 9000, 0.3, 2, 9);
    for (float v : sweep) ASSERT_TRUE(std::isfinite(v) && std::fabs(v) < 10.0f);
}

}  // namespace
