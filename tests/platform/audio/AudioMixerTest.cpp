#include <gtest/gtest.h>

#include <cmath>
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

void Fill(AudioBuffer& buffer, const std::vector<uint8_t>& bytes) {
    void* first = nullptr;
    uint32_t size = 0;
    ASSERT_EQ(platform::AUDIO_OK,
              buffer.Lock(0, uint32_t(bytes.size()), &first, &size, nullptr, nullptr));
    std::memcpy(first, bytes.data(), size);
    ASSERT_EQ(platform::AUDIO_OK, buffer.Unlock(first, size, nullptr, 0));
}

std::vector<uint8_t> Samples16(std::initializer_list<int16_t> values) {
    std::vector<uint8_t> bytes;
    for (int16_t v : values) {
        bytes.push_back(uint8_t(v & 0xFF));
        bytes.push_back(uint8_t(uint16_t(v) >> 8));
    }
    return bytes;
}

std::vector<int16_t> Render(AudioMixer& mixer, uint32_t frames) {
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
    auto buffer = mixer->CreateBuffer(Format(1, 8000, 8), 16);
    void* first = nullptr;
    void* second = nullptr;
    uint32_t firstSize = 0;
    uint32_t secondSize = 0;
    ASSERT_EQ(platform::AUDIO_OK, buffer->Lock(12, 8, &first, &firstSize, &second, &secondSize));
    EXPECT_EQ(4u, firstSize);
    EXPECT_EQ(4u, secondSize);
    EXPECT_EQ(std::vector<uint8_t>(4, 0x80),
              std::vector<uint8_t>((uint8_t*)first, (uint8_t*)first + 4));
    void* again = nullptr;
    uint32_t againSize = 0;
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->Lock(0, 1, &again, &againSize, nullptr, nullptr));
    std::memset(first, 1, firstSize);
    std::memset(second, 2, secondSize);
    ASSERT_EQ(platform::AUDIO_OK, buffer->Unlock(first, firstSize, second, secondSize));
    ASSERT_EQ(platform::AUDIO_OK, buffer->Lock(0, 16, &first, &firstSize, &second, &secondSize));
    EXPECT_EQ(16u, firstSize);
    EXPECT_EQ(0u, secondSize);
    EXPECT_EQ(nullptr, second);
    std::vector<uint8_t> all((uint8_t*)first, (uint8_t*)first + 16);
    EXPECT_EQ((std::vector<uint8_t>{2, 2, 2, 2, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 1,
                                    1, 1, 1}),
              all);
    buffer->Unlock(first, firstSize, nullptr, 0);
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->Lock(16, 1, &first, &firstSize, nullptr, nullptr));
    EXPECT_EQ(platform::AUDIO_INVALID,
              buffer->Lock(0, 17, &first, &firstSize, &second, &secondSize));
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->Lock(8, 10, &first, &firstSize, nullptr, nullptr));
}

TEST(AudioMixerTest, PlayStopPositionsAndTheEnd) {
    auto mixer = AudioMixer::Create(44100);
    auto buffer = mixer->CreateBuffer(Format(2, 44100, 16), 40);
    Fill(*buffer,
         Samples16({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}));
    EXPECT_EQ(platform::AUDIO_OK, buffer->SetCurrentPosition(6));  // rounded down to a frame
    uint32_t play = 0;
    uint32_t write = 0;
    buffer->GetCurrentPosition(&play, &write);
    EXPECT_EQ(4u, play);
    EXPECT_EQ(8u, write);  // 10 ms (441 frames) ahead, round the 10-frame ring
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->SetCurrentPosition(41));
    buffer->Play(false);
    EXPECT_EQ((std::vector<int16_t>{3, 4, 5, 6}), Render(*mixer, 2));
    buffer->Stop();
    EXPECT_EQ((std::vector<int16_t>{0, 0}), Render(*mixer, 1));
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(12u, play);  // a stop keeps the place
    buffer->Play(false);
    std::vector<int16_t> out = Render(*mixer, 10);
    EXPECT_EQ((std::vector<int16_t>{7,  8,  9,  10, 11, 12, 13, 14, 15, 16,
                                    17, 18, 19, 20, 0,  0,  0,  0,  0,  0}),
              out);
    EXPECT_FALSE(buffer->IsPlaying());
    buffer->GetCurrentPosition(&play, nullptr);
    EXPECT_EQ(0u, play);
    buffer->Play(true);
    out = Render(*mixer, 12);
    EXPECT_EQ((std::vector<int16_t>{1,  2,  3,  4,  5,  6,  7,  8,  9, 10, 11, 12,
                                    13, 14, 15, 16, 17, 18, 19, 20, 1, 2,  3,  4}),
              out);
    EXPECT_TRUE(buffer->IsLooping());
}

TEST(AudioMixerTest, FrequencyChangesTheStep) {
    auto mixer = AudioMixer::Create(44100);
    auto buffer = mixer->CreateBuffer(Format(1, 22050, 16), 8);
    Fill(*buffer, Samples16({100, 200, 300, 400}));
    buffer->Play(false);
    EXPECT_EQ((std::vector<int16_t>{100, 100, 100, 100, 200, 200, 200, 200}), Render(*mixer, 4));
    EXPECT_EQ(22050u, buffer->GetFrequency());
    buffer->SetCurrentPosition(0);
    ASSERT_EQ(platform::AUDIO_OK, buffer->SetFrequency(88200));
    EXPECT_EQ((std::vector<int16_t>{100, 100, 300, 300, 0, 0}), Render(*mixer, 3));
    EXPECT_EQ(platform::AUDIO_INVALID, buffer->SetFrequency(50));
}

TEST(AudioMixerTest, DuplicatesShareTheSamplesButNotTheCursors) {
    auto mixer = AudioMixer::Create(44100);
    auto buffer = mixer->CreateBuffer(Format(1, 44100, 16), 8);
    Fill(*buffer, Samples16({1000, 2000, 3000, 4000}));
    buffer->SetVolume(-10000);
    auto copy = buffer->Duplicate();
    EXPECT_EQ(-10000, copy->GetVolume());
    copy->SetVolume(0);
    copy->SetCurrentPosition(4);
    copy->Play(false);
    buffer->Play(false);
    EXPECT_EQ((std::vector<int16_t>{3000, 3000, 4000, 4000, 0, 0}), Render(*mixer, 3));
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
    EXPECT_EQ((std::vector<int16_t>{32767, 32767}), Render(*mixer, 1));
    b->Stop();
    EXPECT_EQ(platform::AUDIO_INVALID, a->SetVolume(1));
    EXPECT_EQ(platform::AUDIO_INVALID, a->SetPan(10001));
    a->SetVolume(-2000);  // a tenth
    a->SetPan(-600);      // right at about half
    std::vector<int16_t> out = Render(*mixer, 1);
    EXPECT_EQ(3000, out[0]);
    EXPECT_NEAR(3000 * std::pow(10.0, -0.3), out[1], 1.0);
    EXPECT_FLOAT_EQ(0.0f, platform::GainFromHundredthsDb(-10000));
    EXPECT_FLOAT_EQ(1.0f, platform::GainFromHundredthsDb(0));
}

TEST(AudioMixerTest, ALostBufferRefusesUntilRestoredAndThenIsSilent) {
    auto mixer = AudioMixer::Create(44100);
    auto buffer = mixer->CreateBuffer(Format(1, 44100, 8), 4);
    Fill(*buffer, {0x00, 0xFF, 0x10, 0xF0});
    buffer->Play(true);
    mixer->MarkAllLost();
    EXPECT_TRUE(buffer->IsLost());
    EXPECT_FALSE(buffer->IsPlaying());
    EXPECT_EQ(platform::AUDIO_LOST, buffer->Play(false));
    void* first = nullptr;
    uint32_t size = 0;
    EXPECT_EQ(platform::AUDIO_LOST, buffer->Lock(0, 4, &first, &size, nullptr, nullptr));
    EXPECT_EQ(platform::AUDIO_OK, buffer->Restore());
    ASSERT_EQ(platform::AUDIO_OK, buffer->Lock(0, 4, &first, &size, nullptr, nullptr));
    EXPECT_EQ(std::vector<uint8_t>(4, 0x80),
              std::vector<uint8_t>((uint8_t*)first, (uint8_t*)first + 4));
    buffer->Unlock(first, size, nullptr, 0);
    EXPECT_EQ(platform::AUDIO_OK, buffer->Play(false));
    EXPECT_EQ(std::vector<int16_t>(8, 0), Render(*mixer, 4));
}

}  // namespace
