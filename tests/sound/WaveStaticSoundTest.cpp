#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "sound/SoundBuffer.h"
#include "sound/SoundProvider.h"
#include "sound/SoundSettings.h"
#include "sound/WaveOutput.h"
#include "sound/WaveSound.h"
#include "sound/WaveStaticSound.h"
#include "sound/WaveStreamFactory.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

class WaveStaticSoundTest : public ::testing::Test {
protected:
    std::string PutWav(const std::string& name, uint16_t channels, uint16_t bits,
                       const std::vector<uint8_t>& pcm) {
        WavLayout layout;
        layout.channels = channels;
        layout.bits = bits;
        layout.data = pcm;
        return m_files.Put(name, MakeWav(layout));
    }
    static CWaveStaticSound* Inner(const COwningPtr<CSound>& sound) {
        auto* wave = dynamic_cast<CWaveSound*>(sound.Get());
        return wave ? dynamic_cast<CWaveStaticSound*>(wave->GetInner()) : nullptr;
    }
    static platform::AudioBuffer* Platform(const COwningPtr<CSound>& sound) {
        auto* buffer = dynamic_cast<CDirectSoundBuffer*>(Inner(sound)->GetBuffer());
        return buffer ? buffer->GetPlatformBuffer() : nullptr;
    }

    OfflineMixer m_mixer;
    SoundFiles m_files;
    CSoundProvider m_provider;
};

struct FormatRow {
    const char* name;
    uint16_t channels;
    uint16_t bits;
};

TEST_F(WaveStaticSoundTest, SamplesComeOutExactlyAtUnityGainAndStopAtTheEnd) {
    const FormatRow rows[] = {{"8-bit mono", 1, 8},
                              {"8-bit stereo", 2, 8},
                              {"16-bit mono", 1, 16},
                              {"16-bit stereo", 2, 16}};
    for (const FormatRow& row : rows) {
        SCOPED_TRACE(row.name);
        const uint32_t frames = 2205;
        std::vector<uint8_t> pcm =
            PatternPcm(row.channels, row.bits, frames, row.channels * 100 + row.bits);
        COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
        ASSERT_EQ(0, sound->Open(PutWav("a.wav", row.channels, row.bits, pcm)));
        EXPECT_EQ(50, sound->GetLength());
        ASSERT_EQ(0, sound->Play());
        EXPECT_TRUE(sound->IsPlaying());
        std::vector<int16_t> out = m_mixer.Render(frames + 300);
        std::vector<int16_t> expected = ExpectedStereo(pcm, row.channels, row.bits);
        expected.resize(out.size(), 0);
        EXPECT_EQ(expected, out);
        EXPECT_FALSE(sound->IsPlaying());
    }
}

TEST_F(WaveStaticSoundTest, VolumeAndPanScaleByTheirDecibels) {
    struct Row {
        int volume;
        int pan;
    };
    const Row rows[] = {{0, 0},        {-600, 0},   {-2000, 0},  {0, -1000}, {0, 1000},
                        {-300, 10000}, {0, -10000}, {-10000, 0}, {-9999, 0}};
    const int16_t level = 12000;
    std::vector<uint8_t> pcm;
    for (int i = 0; i < 441; ++i) {
        pcm.push_back(uint8_t(level & 0xFF));
        pcm.push_back(uint8_t(level >> 8));
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "volume " << row.volume << " pan " << row.pan);
        COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
        ASSERT_EQ(0, sound->Open(PutWav("g.wav", 1, 16, pcm)));
        ASSERT_EQ(0, sound->SetVolume(row.volume));
        ASSERT_EQ(0, sound->SetPan(row.pan));
        EXPECT_EQ(row.volume, sound->GetVolume());
        EXPECT_EQ(row.pan, sound->GetPan());
        sound->Play();
        std::vector<int16_t> out = m_mixer.Render(10);
        auto gain = [](int hundredths) {
            return hundredths <= -10000 ? 0.0 : std::pow(10.0, hundredths / 2000.0);
        };
        double volume = gain(row.volume);
        double left = volume * (row.pan > 0 ? gain(-row.pan) : 1.0);
        double right = volume * (row.pan < 0 ? gain(row.pan) : 1.0);
        EXPECT_NEAR(level * left, out[0], 1.0);
        EXPECT_NEAR(level * right, out[1], 1.0);
    }
}

TEST_F(WaveStaticSoundTest, LoopRepeatsTheSamplesExactly) {
    const uint32_t frames = 1323;  // 30 ms: the buffer holds whole milliseconds
    std::vector<uint8_t> pcm = PatternPcm(2, 16, frames, 7);
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open(PutWav("l.wav", 2, 16, pcm)));
    sound->SetLoop(true);
    EXPECT_TRUE(sound->GetLoop());
    sound->Play();
    std::vector<int16_t> out = m_mixer.Render(frames * 5 / 2);
    std::vector<int16_t> once = ExpectedStereo(pcm, 2, 16);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(once[i % once.size()], out[i]) << "sample " << i;
    }
    EXPECT_TRUE(sound->IsPlaying());
}

TEST_F(WaveStaticSoundTest, PauseNestsAndResumeContinuesWherePaused) {
    const uint32_t frames = 4410;
    std::vector<uint8_t> pcm = PatternPcm(1, 16, frames, 3);
    std::vector<int16_t> expected = ExpectedStereo(pcm, 1, 16);
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open(PutWav("p.wav", 1, 16, pcm)));
    CWaveStaticSound* inner = Inner(sound);

    EXPECT_EQ(0, sound->Pause());  // stopped: nothing to pause
    EXPECT_EQ(0, inner->GetPauseCount());
    sound->Play();
    m_mixer.Render(441);
    EXPECT_EQ(10, sound->GetCurrentPos());
    EXPECT_EQ(0, sound->Pause());
    EXPECT_EQ(0, sound->Pause());
    EXPECT_EQ(2, inner->GetPauseCount());
    EXPECT_EQ(std::vector<int16_t>(200, 0), m_mixer.Render(100));
    EXPECT_EQ(0, sound->Stop());  // a paused sound stays paused
    EXPECT_EQ(0, sound->Resume());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(0, sound->Resume());
    EXPECT_TRUE(sound->IsPlaying());
    std::vector<int16_t> out = m_mixer.Render(100);
    EXPECT_EQ(std::vector<int16_t>(expected.begin() + 2 * 441, expected.begin() + 2 * 541), out);

    EXPECT_EQ(0, sound->Stop());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_EQ(0, sound->GetCurrentPos());
    EXPECT_EQ(0, sound->Resume());  // no pause to end
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(WaveStaticSoundTest, SetPositionMovesAPlayingSoundAndPlayStartsFromTheBeginning) {
    const uint32_t frames = 44100;
    std::vector<uint8_t> pcm = PatternPcm(2, 16, frames, 11);
    std::vector<int16_t> expected = ExpectedStereo(pcm, 2, 16);
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open(PutWav("s.wav", 2, 16, pcm)));
    sound->Play();
    m_mixer.Render(100);
    ASSERT_EQ(0, sound->SetPosition(500));
    std::vector<int16_t> out = m_mixer.Render(10);
    EXPECT_EQ(std::vector<int16_t>(expected.begin() + 2 * 22050, expected.begin() + 2 * 22060),
              out);
    EXPECT_EQ(500, sound->GetCurrentPos());
    ASSERT_EQ(0, sound->Play());
    out = m_mixer.Render(10);
    EXPECT_EQ(std::vector<int16_t>(expected.begin(), expected.begin() + 20), out);
}

TEST_F(WaveStaticSoundTest, EmptySoundsAnswerWithoutPlaying) {
    ErrorCapture errors;
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    EXPECT_EQ(-1, sound->GetCurrentPos());
    EXPECT_EQ(-1, sound->SetPosition(10));
    EXPECT_EQ(0, sound->Open(""));
    EXPECT_EQ(0, sound->Open(m_files.Put("junk.wav", std::vector<uint8_t>(300, 7))));
    EXPECT_EQ(1, sound->Play());
    std::vector<std::string> messages = errors.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ("CWaveStaticSound::Play GetBuffer()->Play()に失敗！", messages.back());
}

TEST_F(WaveStaticSoundTest, ALostBufferIsRestoredWhenPlayed) {
    std::vector<uint8_t> pcm = PatternPcm(1, 16, 882, 5);
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open(PutWav("r.wav", 1, 16, pcm)));
    Platform(sound)->MarkLost();
    EXPECT_EQ(0, sound->Play());  // reloads and stays stopped
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(Platform(sound)->IsLost());
    ASSERT_EQ(0, sound->Play());
    std::vector<int16_t> out = m_mixer.Render(882);
    EXPECT_EQ(ExpectedStereo(pcm, 1, 16), out);
}

TEST_F(WaveStaticSoundTest, ActivationRestoresOnlyStaticSounds) {
    std::vector<uint8_t> pcm = PatternPcm(1, 8, 882, 9);
    std::string name = PutWav("act.wav", 1, 8, pcm);
    COwningPtr<CSound> still = m_provider.CreateWaveEx(0, false);
    COwningPtr<CSound> streamed = m_provider.CreateWaveEx(0, true);
    ASSERT_EQ(0, still->Open(name));
    ASSERT_EQ(0, streamed->Open(name));
    CWaveOutputDirectSound* output = m_provider.GetWaveOutput();
    ASSERT_EQ(1u, output->GetSoundList().size());
    EXPECT_EQ(Inner(still), output->GetSoundList().front());

    m_mixer.Get().MarkAllLost();
    output->OnMessage(nullptr, WM_ACTIVATEAPP, 0, 0);  // deactivation restores nothing
    EXPECT_TRUE(Platform(still)->IsLost());
    EXPECT_EQ(0, output->OnMessage(nullptr, WM_ACTIVATEAPP, 1, 0));
    EXPECT_FALSE(Platform(still)->IsLost());
    ASSERT_EQ(0, still->Play());
    EXPECT_EQ(ExpectedStereo(pcm, 1, 8), m_mixer.Render(882));
}

// A stream that promises more than it delivers.
class ShortStream : public CAudioStream {
public:
    int Open(const char*) override { return 0; }
    int Close() override { return 0; }
    int GetLength() override { return 100; }
    int SetCurrentPos(int) override { return 0; }
    int GetCurrentPos() override { return 0; }
    int Read(void* destination, uint32_t bytes) override {
        uint32_t n = std::min<uint32_t>(bytes, 441);
        std::memset(destination, 0xC0, n);
        return int(n);
    }
    const WAVEFORMATEX* GetFormat() override { return &m_format; }

private:
    WAVEFORMATEX m_format{WAVE_FORMAT_PCM, 1, 44100, 44100, 1, 8, 0};
};

class ShortStreamFactory : public CWaveStreamFactory {
public:
    COwningPtr<CAudioStream> Open(const std::string&) override {
        return COwningPtr<CAudioStream>(new ShortStream);
    }
};

TEST_F(WaveStaticSoundTest, AShortReadLeavesSilenceBehindIt) {
    m_provider.GetSettings()->SetStreamFactory(
        COwningPtr<CWaveStreamFactory>(new ShortStreamFactory));
    COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, false);
    ASSERT_EQ(0, sound->Open("anything.wav"));
    sound->Play();
    std::vector<int16_t> out = m_mixer.Render(4410);
    EXPECT_EQ(int16_t(0x40 * 256), out[2 * 440]);
    EXPECT_EQ(0, out[2 * 441]);  // 8-bit silence is 0x80, the middle
    EXPECT_EQ(0, out[2 * 4409]);
}

}  // namespace
