/*
 * Tests how the platform mixer checks buffer formats and sizes, locks buffer bytes, moves play
 * cursors, resamples, reports activity, shares duplicated samples, applies gain and clipping, and
 * handles lost buffers. Each test makes its own mixer with a 44100 Hz output and reads back
 * interleaved stereo 16-bit frames through Render. Sound data goes in through Fill, which locks
 * from offset 0, copies, and unlocks. Expected outputs are worked out from the buffer's byte
 * layout, its rate and the 44100 Hz output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/audio/AudioMixer.h"

namespace {

using platform::AudioBuffer;
using platform::AudioMixer;
using platform::PcmFormat;

PcmFormat Format(uint16_t channels, uint32_t rate, uint16_t bits) {
    PcmFormat format;
    format.channels = channels;
    format.samplesPerSecond = rate;
    format.bitsPerSample = bits;
    return format;
}

// ASSERT_EQ inside a void helper leaves only this helper on failure, so the calling test goes on
// and its own checks then fail.
void Fill(AudioBuffer& buffer, const std::vector<uint8_t>& bytes) {
    void* first = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(platform::AUDIO_OK,
              buffer.Lock(0, uint32_t(bytes.size()), &first, &size, nullptr, nullptr));
    // Copies just the first span's length; this only equals the whole request when the lock starts
    // at 0 and the data fits the buffer, as at every call here.
    std::memcpy(first, bytes.data(), size);
    ASSERT_EQ(platform::AUDIO_OK, buffer.Unlock(first, size, nullptr, 0));
}

// Packs each sample little-endian, low byte first; for example -2 (0xFFFE) becomes 0xFE then 0xFF.
std::vector<uint8_t> Samples16(std::initializer_list<int16_t> values) {
    std::vector<uint8_t> bytes;
    for (int16_t v : values) {
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return bytes;
}

std::vector<int16_t> Render(AudioMixer& mixer, uint32_t frames) {
    // Two samples per frame, because the mixer always writes stereo.
    std::vector<int16_t> out(frames * 2);
    mixer.Render(out.data(), frames);
    return out;
}

TEST(AudioMixerTest, FormatsAndSizesAreChecked) {
    auto mixer = AudioMixer::Create(44100);
    struct Row {
        PcmFormat format;
        uint32_t bytes;
        bool made;
    };
    // 24-bit stereo has 6-byte frames, so 12 bytes is two frames. The rejects are 3 channels, 12
    // bits, a 50 Hz rate, 6 bytes where a 4-byte stereo 16-bit frame does not divide it, and a
    // zero size.
    const Row rows[] = {
        {Format(1, 44100, 16), 100, true}, {Format(2, 8000, 8), 2, true},
        {Format(2, 44100, 24), 12, true},  {Format(1, 44100, 32), 8, true},
        {Format(3, 44100, 16), 12, false}, {Format(1, 44100, 12), 12, false},
        {Format(1, 50, 16), 10, false},    {Format(2, 44100, 16), 6, false},
        {Format(1, 44100, 16), 0, false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.made, mixer->CreateBuffer(row.format, row.bytes) != nullptr)
            << row.format.channels << "x" << row.format.bitsPerSample << " " << row.bytes;
    }
}

TEST(AudioMixerTest, LockHandsOutTwoSpansAcrossTheEnd) {
    auto mixer = AudioMixer::Create(44100);
    // A 16-byte buffer of 8-bit mono, so a lock at 12 for 8 bytes runs past the end and wraps to
    // the start.
    auto buffer = mixer->CreateBuffer(Format(1, 8000, 8), 16);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstSize = 0;
    uint32_t secondSize = 0;
    // The request splits into bytes 12..15 and bytes 0..3.
    ASSERT_EQ(platform::AUDIO_OK, buffer->Lock(12, 8, &first, &firstSize, &second, &secondSize));
    EXPECT_EQ(4u, firstSize);
    EXPECT_EQ(4u, secondSize);
    // A new 8-bit buffer reads 0x80 in every byte.
    EXPECT_EQ(std::vector<uint8_t>(4, 0x80),
              std::vector<uint8_t>((uint8_t*)first, (uint8_t*)first + 4));
    void* again = nullptr;
    uint32_t againSize = 0;
    // Refused because the buffer is still locked from the lock above.
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->Lock(0, 1, &again, &againSize, nullptr, nullptr));
    std::memset(first, 1, firstSize);
    std::memset(second, 2, secondSize);
    ASSERT_EQ(platform::AUDIO_OK, buffer->Unlock(first, firstSize, second, secondSize));
    ASSERT_EQ(platform::AUDIO_OK, buffer->Lock(0, 16, &first, &firstSize, &second, &secondSize));
    EXPECT_EQ(16u, firstSize);
    EXPECT_EQ(0u, secondSize);
    // A lock that fits without wrapping hands out no second span.
    EXPECT_EQ(nullptr, second);
    std::vector<uint8_t> all((uint8_t*)first, (uint8_t*)first + 16);
    // Bytes 0..3 hold the second span's 2s and bytes 12..15 the first span's 1s; the middle is
    // untouched.
    EXPECT_EQ((std::vector<uint8_t>{2, 2, 2, 2, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 1,
                                    1, 1, 1}),
              all);
    buffer->Unlock(first, firstSize, nullptr, 0);
    // Offset 16 equals the size, and 17 bytes exceed it.
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->Lock(16, 1, &first, &firstSize, nullptr, nullptr));
    EXPECT_EQ(platform::AUDIO_INVALID,
              buffer->Lock(0, 17, &first, &firstSize, &second, &secondSize));
    // 8 + 10 passes the 16-byte end, and with no second pointer there is no span to take the
    // wrapped part, so the lock is refused.
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->Lock(8, 10, &first, &firstSize, nullptr, nullptr));
}

TEST(AudioMixerTest, PlayStopPositionsAndTheEnd) {
    auto mixer = AudioMixer::Create(44100);
    // 40 bytes of stereo 16-bit make a ring of 10 frames of 4 bytes.
    auto buffer = mixer->CreateBuffer(Format(2, 44100, 16), 40);
    Fill(*buffer,
         Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(platform::AUDIO_OK, buffer->SetCurrentPosition(6));  // rounded down to a frame
    uint32_t play = 0;
    uint32_t write = 0;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(4u, play);
    // 441 frames are 1764 bytes, and (4 + 1764) mod 40 = 8.
    EXPECT_EQ(8u, write);  // 10 ms (441 frames) ahead, round the 10-frame ring
    // 41 lies past the 40-byte end.
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->SetCurrentPosition(41));
    buffer->Play(false);
    // Playback starts at byte 4, which is frame 1, so two frames give samples 3 to 6.
    EXPECT_EQ((std::vector<int16_t>{3, 4, 5, 6}), Render(*mixer, 2));
    buffer->Stop();
    EXPECT_EQ((std::vector<int16_t>{0, 0}), Render(*mixer, 1));
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(12u, play);  // a stop keeps the place
    buffer->Play(false);
    // Seven frames (3..9) are left before the end, so 14 samples come out, then 3 silent frames
    // once the one-shot play stops.
    std::vector<int16_t> out = Render(*mixer, 10);
    EXPECT_EQ((std::vector<int16_t>{7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 0,  0,  0,  0,  0,  0}),
              out);
    EXPECT_FALSE(buffer->IsPlaying());
    buffer->GetCurrentPosition(&play, nullptr);
    // Reaching the end of a one-shot play sets the position back to 0.
    EXPECT_EQ(0u, play);
    buffer->Play(true);
    out = Render(*mixer, 12);
    // A looped play runs 10 frames, then wraps and plays frames 0 and 1 again.
    EXPECT_EQ((std::vector<int16_t>{1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12,
                                    13, 14, 15, 16, 17, 18, 19, 20, 1, 2,  3,  4}),
              out);
    EXPECT_TRUE(buffer->IsLooping());
}

// Output frames whose left sample reaches half of `level`.
uint32_t LoudFrames(const std::vector<int16_t>& out, int level) {
    uint32_t count = 0;
    // Reads only the even indices, which are the left channel. level / 2 is integer division.
    for (size_t i = 0; i < out.size(); i += 2) count += std::abs(out[i]) >= level / 2 ? 1 : 0;
    return count;
}

TEST(AudioMixerTest, FrequencyChangesTheStep) {
    // 2205 frames of a constant level last 2205 x 44100 / rate output frames; the resampler's
    // edges may move each end by a few frames.
    // clang-format off
    struct Row { uint32_t frequency; uint32_t loudFrames; };
    // Frequency 0 leaves the format's own rate, so 2205 × 44100 / 22050 = 4410. At 88200 the
    // result is 1102.5, rounded to 1103.
    const Row rows[] = {{0, 4410}, {44100, 2205}, {88200, 1103}, {11025, 8820}};
    // clang-format on
    constexpr int kLevel = 10000;
    for (const Row& row : rows) {
        auto mixer = AudioMixer::Create(44100);
        // 2205 frames of 2 bytes is a tenth of a second at 22050 Hz.
        auto buffer = mixer->CreateBuffer(Format(1, 22050, 16), 2205 * 2);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 2205; ++i) {
            bytes.push_back(uint8_t(kLevel & 0xFF));
            bytes.push_back(uint8_t(kLevel >> 8));
        }
        Fill(*buffer, bytes);
        ASSERT_EQ(platform::AUDIO_OK, buffer->SetFrequency(row.frequency));
        // Frequency 0 reads back as the format's 22050.
        EXPECT_EQ(row.frequency ? row.frequency : 22050u, buffer->GetFrequency());
        buffer->Play(false);
        // 12000 output frames cover the longest case, 8820 frames at 11025 Hz, so every row plays
        // to its end.
        const std::vector<int16_t> out = Render(*mixer, 12000);
        EXPECT_NEAR(double(row.loudFrames), double(LoudFrames(out, kLevel)), 8.0) << row.frequency;
        EXPECT_FALSE(buffer->IsPlaying()) << row.frequency;
    }
    auto mixer = AudioMixer::Create(44100);
    auto buffer = mixer->CreateBuffer(Format(1, 22050, 16), 8);
    // 50 Hz is refused here as well as at creation.
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->SetFrequency(50));
}

// Power of every bin of a Blackman-Harris-windowed naive DFT of the left channel, in dB.
std::vector<double> SpectrumDb(const std::vector<int16_t>& stereo, size_t first, size_t length) {
    // Each sample is weighted by a four-term Blackman-Harris window, and the left channel is read
    // from frame `first` on.
    constexpr double kPi = 3.14159265358979323846;
    std::vector<double> x(length);
    for (size_t n = 0; n < length; ++n) {
        const double t = 2 * kPi * double(n) / double(length);
        const double w =
            0.35875 - 0.48829 * std::cos(t) + 0.14128 * std::cos(2 * t) - 0.01168 * std::cos(3 * t);
        x[n] = w * stereo[2 * (first + n)];
    }
    // Builds cosine and sine tables once, so each bin only looks them up.
    std::vector<double> cosine(length);
    std::vector<double> sine(length);
    for (size_t n = 0; n < length; ++n) {
        cosine[n] = std::cos(2 * kPi * double(n) / double(length));
        sine[n] = std::sin(2 * kPi * double(n) / double(length));
    }
    std::vector<double> db(length / 2 + 1);
    for (size_t k = 0; k < db.size(); ++k) {
        double re = 0;
        double im = 0;
        size_t at = 0;
        for (size_t n = 0; n < length; ++n) {
            re += x[n] * cosine[at];
            im -= x[n] * sine[at];
            // For bin k the index is k·n mod length, kept by adding k and wrapping, so the tables
            // never need recomputing.
            at += k;
            if (at >= length) at -= length;
        }
        // 1e-30 keeps log10 finite on an exact zero. Taking 10·log10 of the squared magnitude
        // gives the same dB as 20·log10 of the magnitude.
        db[k] = 10 * std::log10(re * re + im * im + 1e-30);
    }
    return db;
}

// A resampled pure tone keeps no mirror images: outside the tone's own bins, nothing reaches
// -60 dB below it.
TEST(AudioMixerTest, APureToneComesOutAlone) {
    // Analysis starts 2048 output frames in, so the sound's onset lies outside the window. 8192
    // points make bins 44100 / 8192 ≈ 5.38 Hz wide.
    constexpr size_t kSettle = 2048;
    constexpr size_t kLength = 8192;
    constexpr double kAmplitude = 16000;
    constexpr int kToneBins = 6;  // the window's main lobe is 4 bins each side
    // clang-format off
    struct Row { uint32_t rate; double tone; };
    const Row rows[] = {
        // Nearest-sample stepping mirrored this tone at 19.55 kHz at about -18 dB.
        {22050, 2500},
        {22050, 4000},
        {11025, 1000},
        {32000, 3000},
        {44100, 2500},
    };
    // clang-format on
    for (const Row& row : rows) {
        auto mixer = AudioMixer::Create(44100);
        // One second of sound lasts 44100 output frames, far past the 10240 analysed, so the end
        // never enters the window.
        const uint32_t frames = row.rate;  // one second
        auto buffer = mixer->CreateBuffer(Format(1, row.rate, 16), frames * 2);
        std::vector<uint8_t> bytes;
        for (uint32_t i = 0; i < frames; ++i) {
            const int16_t v =
                int16_t(std::lrint(kAmplitude * std::sin(2 * 3.14159265358979323846 * row.tone *
                                                         double(i) / double(row.rate))));
            bytes.push_back(uint8_t(v & 0xFF));
            bytes.push_back(uint8_t(uint16_t(v) >> 8));
        }
        Fill(*buffer, bytes);
        buffer->Play(false);
        std::vector<int16_t> out;
        // Exactly ten 1024-frame blocks reach 2 × (2048 + 8192) samples.
        while (out.size() < 2 * (kSettle + kLength)) {
            const std::vector<int16_t> block = Render(*mixer, 1024);
            out.insert(out.end(), block.begin(), block.end());
        }
        const std::vector<double> db = SpectrumDb(out, kSettle, kLength);
        // For example 2500 × 8192 / 44100 = 464.4, which rounds to bin 464.
        const int toneBin = int(std::lrint(row.tone * kLength / 44100.0));
        double peak = -1e9;
        // The tone falls between bins, so the peak is taken from the three nearest.
        for (int k = toneBin - 1; k <= toneBin + 1; ++k) peak = std::max(peak, db[k]);
        // The tone itself passes at full level: a window of sum 0.35875 N scales a sine of
        // amplitude A to A x 0.35875 N / 2 at its bin.
        const double expected = 20 * std::log10(kAmplitude * 0.35875 * kLength / 2);
        EXPECT_NEAR(expected, peak, 1.0) << row.rate << " Hz, " << row.tone << " Hz tone";
        double worst = -1e9;
        size_t worstBin = 0;
        for (size_t k = 0; k < db.size(); ++k) {
            if (std::abs(int(k) - toneBin) <= kToneBins) continue;
            if (db[k] > worst) {
                worst = db[k];
                worstBin = k;
            }
        }
        EXPECT_LT(worst - peak, -60.0) << row.rate << " Hz, " << row.tone << " Hz tone: "
                                       << worstBin * 44100.0 / kLength << " Hz";
    }
}

// Counts what the mixer tells.
class ActivityLog final : public platform::AudioActivityListener {
public:
    // Counts each call, so a test can compare the counts with the number of plays.
    void OnMixerActive() override { ++active; }
    void OnMixerIdle() override { ++idle; }
    int active = 0;
    int idle = 0;
};

TEST(AudioMixerTest, TellsWhenItGoesIdleAndWakesWithTheWholeSound) {
    // clang-format off
    struct Row { uint32_t rate; uint32_t renderFrames; };
    // 100 frames of 16-bit mono fill 200 bytes. They last 100 output frames at 44100 Hz and 200 at
    // 22050 Hz, both within one 256-frame render.
    const Row rows[] = {{44100, 256}, {22050, 256}};
    // clang-format on
    for (const Row& row : rows) {
        auto mixer = AudioMixer::Create(44100);
        ActivityLog log;
        mixer->SetActivityListener(&log);
        EXPECT_TRUE(mixer->IsIdle());
        auto buffer = mixer->CreateBuffer(Format(1, row.rate, 16), 200);
        std::vector<uint8_t> bytes;
        for (int i = 0; i < 100; ++i) {
            bytes.push_back(uint8_t(20000 & 0xFF));
            bytes.push_back(uint8_t(20000 >> 8));
        }
        Fill(*buffer, bytes);
        for (int round = 1; round <= 2; ++round) {
            buffer->Play(false);
            // One wake-up report per Play, since the mixer goes idle at the end of each round.
            EXPECT_EQ(round, log.active) << row.rate;
            EXPECT_FALSE(mixer->IsIdle());
            // The sound begins at once and all of it is heard: 100 frames at the buffer's rate.
            std::vector<int16_t> out = Render(*mixer, row.renderFrames);
            const uint32_t expected = 100 * 44100 / row.rate;
            EXPECT_NEAR(double(expected), double(LoudFrames(out, 20000)), 4.0) << row.rate;
            if (row.rate == 44100) {
                EXPECT_EQ(20000, out[0]) << "the first sample is the sound's first";
            } else {
                const auto first = std::find_if(out.begin(), out.end(),
                                                [](int16_t v) { return std::abs(v) >= 10000; });
                // The index counts interleaved samples, so 2 × 64 is 64 frames.
                EXPECT_LT(first - out.begin(), 2 * 64) << "only the resampler's delay before it";
            }
            // At most 40 renders of 256 frames wait for the mixer to report idle.
            for (int i = 0; i < 40 && !mixer->IsIdle(); ++i) Render(*mixer, row.renderFrames);
            EXPECT_TRUE(mixer->IsIdle()) << row.rate;
            EXPECT_EQ(round, log.idle) << row.rate;
        }
        // The log is destroyed before the mixer at the end of each pass, so the mixer's pointer to
        // it is cleared first.
        mixer->SetActivityListener(nullptr);
    }
}

TEST(AudioMixerTest, DuplicatesShareTheSamplesButNotTheCursors) {
    auto mixer = AudioMixer::Create(44100);
    auto buffer = mixer->CreateBuffer(Format(1, 44100, 16), 8);
    Fill(*buffer, Samples16({1000, 2000, 3000, 4000}));
    // -10000 is silence; GainFromHundredthsDb(-10000) is checked to be 0 below.
    buffer->SetVolume(-10000);
    auto copy = buffer->Duplicate();
    EXPECT_EQ(-10000, copy->GetVolume());
    copy->SetVolume(0);
    // Byte 4 is frame 2, so the copy plays 3000 and 4000, then stops at the end. The original
    // stays silent at -10000.
    copy->SetCurrentPosition(4);
    copy->Play(false);
    buffer->Play(false);
    // The source is mono, so each sample appears on both output channels.
    EXPECT_EQ((std::vector<int16_t>{3000, 3000, 4000, 4000, 0, 0}), Render(*mixer, 3));
    // Writing through the copy changes the samples the original then plays.
    Fill(*copy, Samples16({-1, -2, -3, -4}));
    buffer->SetVolume(0);
    buffer->SetCurrentPosition(0);
    buffer->Play(false);
    EXPECT_EQ((std::vector<int16_t>{-1, -1, -2, -2}), Render(*mixer, 2));
}

TEST(AudioMixerTest, GainsAndClipping) {
    auto mixer = AudioMixer::Create(44100);
    auto a = mixer->CreateBuffer(Format(1, 44100, 16), 2);
    auto b = mixer->CreateBuffer(Format(1, 44100, 16), 2);
    Fill(*a, Samples16({30000}));
    Fill(*b, Samples16({30000}));
    a->Play(true);
    b->Play(true);
    // 30000 + 30000 = 60000 is clipped to 32767 on both channels.
    EXPECT_EQ((std::vector<int16_t>{32767, 32767}), Render(*mixer, 1));
    b->Stop();
    // Volume above 0 and pan beyond 10000 are refused.
    EXPECT_EQ(platform::AUDIO_INVALID, a->SetVolume(1));
    EXPECT_EQ(platform::AUDIO_INVALID, a->SetPan(10001));
    a->SetVolume(-2000);  // a tenth
    a->SetPan(-600);      // right at about half
    std::vector<int16_t> out = Render(*mixer, 1);
    // -2000 hundredths of a dB is -20 dB, a gain of 0.1, so 30000 becomes 3000. A negative pan
    // leaves the left channel whole.
    EXPECT_EQ(3000, out[0]);
    // The -600 pan takes 6 dB off the right channel, giving 3000 × 10^-0.3 ≈ 1503.
    EXPECT_NEAR(3000 * std::pow(10.0, -0.3), out[1], 1.0);
    EXPECT_FLOAT_EQ(0.0f, platform::GainFromHundredthsDb(-10000));
    EXPECT_FLOAT_EQ(1.0f, platform::GainFromHundredthsDb(0));
}

TEST(AudioMixerTest, ALostBufferRefusesUntilRestoredAndThenIsSilent) {
    auto mixer = AudioMixer::Create(44100);
    // Four bytes of 8-bit mono make four frames; the buffer loops over them until it is marked
    // lost.
    auto buffer = mixer->CreateBuffer(Format(1, 44100, 8), 4);
    Fill(*buffer, {0x00, 0xFF, 0x10, 0xF0});
    buffer->Play(true);
    // Marking the buffers lost also stops this one, as the checks below show.
    mixer->MarkAllLost();
    EXPECT_TRUE(buffer->IsLost());
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(platform::AUDIO_LOST, buffer->Play(false));
    void* first = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(platform::AUDIO_LOST, buffer->Lock(0, 4, &first, &size, nullptr, nullptr));
    EXPECT_EQ(platform::AUDIO_OK, buffer->Restore());
    ASSERT_EQ(platform::AUDIO_OK, buffer->Lock(0, 4, &first, &size, nullptr, nullptr));
    // Restore brings the buffer back with its bytes set to 0x80, not with the data filled before.
    EXPECT_EQ(std::vector<uint8_t>(4, 0x80),
              std::vector<uint8_t>((uint8_t*)first, (uint8_t*)first + 4));
    buffer->Unlock(first, size, nullptr, 0);
    EXPECT_EQ(platform::AUDIO_OK, buffer->Play(false));
    // 0x80 in 8-bit data mixes to 0, so four frames give eight zero samples.
    EXPECT_EQ(std::vector<int16_t>(8, 0), Render(*mixer, 4));
}

}  // namespace
