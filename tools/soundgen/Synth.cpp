/*
 * Holds the mono synthesis primitives that recipes build on. They all work on CSignal sample
 * vectors at kSampleRate, and noise comes from CNoise seeded per call, so equal seeds give equal
 * sounds. Impact, Swish and Drum pass noise through CBandPass. Pluck is a plucked-string delay
 * line, Bell uses frequency modulation, and Tone sums odd harmonics. MixAt places signals in time,
 * NoteFrequency turns note names into hertz, and Finish trims, scales and fades the result.
 */
#include "tools/soundgen/Synth.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// A state-variable band-pass, retuned per sample.
class CBandPass {
public:
    // The filter keeps state between calls, so each signal needs its own instance, fed one sample
    // at a time and in order.
    float Process(float input, double centre, double q) {
        // The Chamberlin filter turns unstable as the centre nears a quarter of the rate.
        const double f = 2 * std::sin(kPi * std::min(centre, kSampleRate * 0.2) / kSampleRate);
        const double damping = 1.0 / q;
        m_low += f * m_band;
        const double high = input - m_low - damping * m_band;
        m_band += f * high;
        return static_cast<float>(m_band);
    }

private:
    double m_low = 0;
    double m_band = 0;
};

// Negative durations give zero samples, and fractions of a sample are dropped.
std::size_t Samples(double seconds) {
    return static_cast<std::size_t>(std::max(0.0, seconds) * kSampleRate);
}

}  // namespace

void MixAt(CSignal& dst, const CSignal& src, double at, float gain) {
    const std::size_t start = Samples(at);
    // The target grows with silence as needed, so mixing past the end, or into an empty signal,
    // just makes it longer.
    if (dst.size() < start + src.size()) dst.resize(start + src.size(), 0.0f);
    for (std::size_t i = 0; i < src.size(); ++i) dst[start + i] += src[i] * gain;
}

CSignal Impact(const std::vector<CPartial>& partials, double noiseCentre, double noiseDecay,
               double noiseGain, double length, std::uint32_t seed) {
    CSignal out(Samples(length), 0.0f);
    for (const auto& p : partials) {
        for (std::size_t i = 0; i < out.size(); ++i) {
            const double t = static_cast<double>(i) / kSampleRate;
            out[i] += static_cast<float>(p.amplitude * std::exp(-t / p.decay) *
                                         std::sin(2 * kPi * p.frequency * t));
        }
    }
    CNoise noise(seed);
    CBandPass filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        out[i] += static_cast<float>(noiseGain * std::exp(-t / noiseDecay)) *
                  filter.Process(noise.Next(), noiseCentre, 1.5);
    }
    return out;
}

CSignal Swish(double f0, double f1, double length, double q, std::uint32_t seed) {
    CSignal out(Samples(length), 0.0f);
    CNoise noise(seed);
    CBandPass filter;
    for (std::size_t i = 0; i < out.size(); ++i) {
        // x runs from 0 to just under 1 across the signal. The centre therefore sweeps
        // geometrically from f0 toward f1, and f0 must be nonzero.
        const double x = static_cast<double>(i) / out.size();
        const double centre = f0 * std::pow(f1 / f0, x);
        // A sin-squared envelope is silent at both ends and peaks halfway.
        const double envelope = std::sin(kPi * x) * std::sin(kPi * x);
        out[i] = static_cast<float>(envelope) * filter.Process(noise.Next(), centre, q);
    }
    return out;
}

CSignal Pluck(double frequency, double length, double brightness, std::uint32_t seed) {
    CSignal out(Samples(length), 0.0f);
    // The period is rounded down, so the pitch lands slightly sharp. For example, a
    // rate-to-frequency ratio of 109.6 gives a period of 109. The minimum of 2 keeps the averaging
    // step meaningful for very high notes.
    const std::size_t period =
        std::max<std::size_t>(2, static_cast<std::size_t>(kSampleRate / frequency));
    std::vector<float> line(period);
    CNoise noise(seed);
    // A softened noise burst as the pluck.
    float previous = 0;
    for (auto& v : line) {
        const float n = noise.Next();
        // A brightness below 1 blends in the previous value, which smooths the burst and gives a
        // duller pluck.
        v = static_cast<float>(brightness) * n + static_cast<float>(1 - brightness) * previous;
        previous = v;
    }
    std::size_t index = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const std::size_t next = (index + 1) % period;
        const float value = line[index];
        // Averaging neighbours is a low-pass filter, and scaling by 0.4985 instead of 0.5 makes
        // the string lose a little energy on every pass.
        line[index] = 0.4985f * (line[index] + line[next]);
        out[i] = value;
        index = next;
    }
    return out;
}

CSignal Bell(double frequency, double length, double ratio, double index) {
    CSignal out(Samples(length), 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        const double envelope = std::exp(-t * 3.2 / length) * std::min(1.0, t / 0.004);
        // The modulation index decays faster than the loudness, 5 against 3.2 per length, so the
        // clang softens into a purer tone.
        const double modulation =
            index * std::exp(-t * 5 / length) * std::sin(2 * kPi * frequency * ratio * t);
        out[i] = static_cast<float>(envelope * std::sin(2 * kPi * frequency * t + modulation));
    }
    return out;
}

CSignal Drum(double f0, double f1, double length, std::uint32_t seed) {
    CSignal out(Samples(length), 0.0f);
    CNoise noise(seed);
    CBandPass filter;
    double phase = 0;
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        // The pitch glides from f0 to f1 with a 50 ms time constant. Adding up the phase step by
        // step keeps the wave continuous while the frequency changes.
        const double f = f1 + (f0 - f1) * std::exp(-t / 0.05);
        phase += 2 * kPi * f / kSampleRate;
        const double body = std::exp(-t * 4.0 / length) * std::sin(phase);
        const double skin = 0.35 * std::exp(-t / 0.02) * filter.Process(noise.Next(), 900, 1.2);
        out[i] = static_cast<float>((body + skin) * std::min(1.0, t / 0.002));
    }
    return out;
}

CSignal Tone(double frequency, double length, int harmonics, double attack, double release) {
    CSignal out(Samples(length), 0.0f);
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double t = static_cast<double>(i) / kSampleRate;
        double v = 0;
        // Odd harmonics at 1/h give a softened square wave. With 9 harmonics, that is h = 1, 3, 5,
        // 7 and 9.
        for (int h = 1; h <= harmonics; h += 2) v += std::sin(2 * kPi * frequency * h * t) / h;
        // Takes whichever ramp is lowest, attack or release. Clamping at 0 below keeps the tone
        // silent if attack and release together last longer than the note.
        const double envelope = std::min({1.0, t / attack, (length - t) / release});
        out[i] = static_cast<float>(v * std::max(0.0, envelope));
    }
    return out;
}

double NoteFrequency(const std::string& name) {
    if (name.empty() || name == "-") return 0;
    static const int steps[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
    const char letter = name[0];
    if (letter < 'A' || letter > 'G') return 0;
    // "C4" gives semitone 0 and MIDI note (4 + 1) * 12 = 60, which is 440 * 2^(-9/12) ≈ 261.6 Hz.
    // "A4" gives 69, which is 440 Hz. A flat can go below C: "Cb4" gives 59, which is B3.
    int semitone = steps[letter - 'A'];
    std::size_t pos = 1;
    if (pos < name.size() && name[pos] == '#') {
        ++semitone;
        ++pos;
    } else if (pos < name.size() && name[pos] == 'b') {
        --semitone;
        ++pos;
    }
    // A note with no octave digit, such as "C#", counts as unreadable and gives 0.
    if (pos >= name.size()) return 0;
    const int octave = name[pos] - '0';
    const int midi = (octave + 1) * 12 + semitone;
    return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

void Finish(CSignal& signal, double peak, double fadeIn, double fadeOut) {
    // Trim the silent tail so that sounds end where they are heard to end.
    std::size_t end = signal.size();
    float loudest = 0;
    for (float v : signal) loudest = std::max(loudest, std::fabs(v));
    // A silent signal is left as it is, so the division by the peak below is never by zero.
    if (loudest <= 0) return;
    while (end > 0 && std::fabs(signal[end - 1]) < loudest * 0.0005f) --end;
    signal.resize(end);
    const float gain = static_cast<float>(peak / loudest);
    for (float& v : signal) v *= gain;
    const std::size_t in = std::min(signal.size(), Samples(fadeIn));
    for (std::size_t i = 0; i < in; ++i) signal[i] *= static_cast<float>(i) / in;
    const std::size_t out = std::min(signal.size(), Samples(fadeOut));
    // The fade-out reaches exactly 0 on the last sample, because i = 0 there.
    for (std::size_t i = 0; i < out; ++i)
        signal[signal.size() - 1 - i] *= static_cast<float>(i) / out;
}
