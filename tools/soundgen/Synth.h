#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Mono float signal at the tool's fixed rate; the building blocks of every effect.
constexpr int kSampleRate = 22050;

using CSignal = std::vector<float>;

class CNoise {
public:
    explicit CNoise(std::uint32_t seed) : m_state(seed == 0 ? 1 : seed) {}
    // -1..1
    float Next() {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return static_cast<float>(m_state) / 2147483648.0f - 1.0f;
    }

private:
    std::uint32_t m_state;
};

// Adds src into dst starting at the given time (seconds), growing dst as needed.
void MixAt(CSignal& dst, const CSignal& src, double at, float gain = 1.0f);

// A struck object: decaying partials (frequency, relative amplitude, decay time
// in seconds) plus a short band-passed noise burst for the contact.
struct CPartial {
    double frequency, amplitude, decay;
};
CSignal Impact(const std::vector<CPartial>& partials, double noiseCentre, double noiseDecay,
               double noiseGain, double length, std::uint32_t seed);

// Noise through a band-pass whose centre sweeps from f0 to f1, under a
// raised-sine envelope.
CSignal Swish(double f0, double f1, double length, double q, std::uint32_t seed);

// A plucked string (Karplus-Strong) of the given frequency.
CSignal Pluck(double frequency, double length, double brightness, std::uint32_t seed);

// An FM bell.
CSignal Bell(double frequency, double length, double ratio, double index);

// A drum: a sine whose pitch falls from f0 to f1, with a noise skin.
CSignal Drum(double f0, double f1, double length, std::uint32_t seed);

// A plain tone of a few harmonics with attack and release.
CSignal Tone(double frequency, double length, int harmonics, double attack, double release);

// Frequency of a note name such as "A4", "C#5", "Bb3"; 0 for a rest "-".
double NoteFrequency(const std::string& name);

// Scales the peak to the given level, fades both ends and trims trailing silence.
void Finish(CSignal& signal, double peak, double fadeIn, double fadeOut);
