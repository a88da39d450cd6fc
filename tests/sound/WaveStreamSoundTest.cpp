/*
 * Tests streaming wave sounds, made by CreateWaveEx with streaming on, by playing 8-bit mono 44.1
 * kHz waves of pattern samples through the offline mixer and comparing every rendered stereo
 * sample with the expected ones. Load writes the file, opens it and keeps its samples in m_pcm,
 * which RenderPolled and each test's expected output then read, so Load must come before them.
 * RenderPolled renders in tenth-second pieces and waits after each for the worker thread to catch
 * up. The cases cover playing to the end, looping, pausing and positioning, closing, restoring a
 * lost ring and switching a playing loop to a static sound.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "sound/SoundBuffer.h"
#include "sound/SoundProvider.h"
#include "sound/WaveSound.h"
#include "sound/WaveStreamSound.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

constexpr uint32_t kRate = 44100;
// 4410 frames, a tenth of a second; in the stereo output a chunk takes 2 * kChunk samples.
constexpr uint32_t kChunk = kRate / 10;

class WaveStreamSoundTest : public ::testing::Test {
protected:
    // The result comes back as a value, so Open is checked with EXPECT_EQ: gtest's ASSERT macros
    // can only return from a void function.
    COwningPtr<CSound> Load(uint32_t frames, uint32_t seed) {
        WavLayout layout;
        layout.bits = 8;
        layout.rate = kRate;
        layout.data = PatternPcm(1, 8, frames, seed);
        m_pcm = layout.data;
        COwningPtr<CSound> sound = m_provider.CreateWaveEx(0, true);
        EXPECT_EQ(0, sound->Open(m_files.Put("s.wav", MakeWav(layout))));
        return sound;
    }
    static CWaveStreamSound* Inner(const COwningPtr<CSound>& sound) {
        return dynamic_cast<CWaveStreamSound*>(dynamic_cast<CWaveSound*>(sound.Get())->GetInner());
    }

    // Renders in tenths of a second; after each, waits until the worker thread has seen the
    // play cursor move (or the sound has ended), as a real device would give it time to.
    std::vector<int16_t> RenderPolled(const COwningPtr<CSound>& sound, uint32_t frames, bool loop) {
        std::vector<int16_t> out;
        // For 8-bit mono samples the byte count is also the frame count.
        const uint32_t total = uint32_t(m_pcm.size());
        for (uint32_t done = 0; done < frames; done += kChunk) {
            std::vector<int16_t> part = m_mixer.Render(kChunk);
            out.insert(out.end(), part.begin(), part.end());
            uint32_t rendered = done + kChunk;
            // The five-second bound keeps a stalled worker from hanging the test; the sample
            // comparisons then fail instead.
            auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (sound->IsPlaying() && std::chrono::steady_clock::now() < deadline) {
                // Past the end of a sound that does not loop, no position will match; the loop
                // only waits until IsPlaying turns false.
                if (!loop && rendered >= total) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                    continue;
                }
                // The position expected, in milliseconds: looping a 57330-frame sound, 61740
                // rendered frames wrap to 4410, which is 100 ms.
                uint32_t at = loop ? rendered % total : rendered;
                if (sound->GetCurrentPos() == int(uint64_t(at) * 1000 / kRate)) {
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        }
        return out;
    }

    OfflineMixer m_mixer;
    SoundFiles m_files;
    CSoundProvider m_provider;
    std::vector<uint8_t> m_pcm;
};

TEST_F(WaveStreamSoundTest, LongAndShortSoundsComeOutWholeThenSilent) {
    struct Row {
        const char* name;
        uint32_t frames;
    };
    // Four seconds and one second of sound; half a second more is rendered so that what follows
    // the end must be silence.
    const Row rows[] = {{"longer than the ring", kRate * 4}, {"below the prefill", kRate}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The frame count doubles as the pattern seed, so the two rows hold different samples.
        COwningPtr<CSound> sound = Load(row.frames, row.frames);
        EXPECT_EQ(int(row.frames * 1000 / kRate), sound->GetLength());
        ASSERT_EQ(0, sound->Play());
        std::vector<int16_t> out = RenderPolled(sound, row.frames + kRate / 2, false);
        std::vector<int16_t> expected = ExpectedStereo(m_pcm, 1, 8);
        // Output comes in whole chunks: 4.5 s is 45 chunks and 1.5 s is 15, both exact, and the
        // tail past the samples must be zeros.
        expected.resize(out.size(), 0);
        ASSERT_EQ(expected.size(), out.size());
        for (size_t i = 0; i < out.size(); ++i) {
            ASSERT_EQ(expected[i], out[i]) << "sample " << i;
        }
        EXPECT_FALSE(sound->IsPlaying());
    }
}

TEST_F(WaveStreamSoundTest, LoopingRepeatsExactlyAndWrapsItsPosition) {
    // 57330 frames, 1.3 s; four seconds of rendering wrap it three times and leave 4410 frames, so
    // the position read afterwards is 100 ms.
    const uint32_t frames = kRate * 13 / 10;
    COwningPtr<CSound> sound = Load(frames, 3);
    sound->SetLoop(true);
    ASSERT_EQ(0, sound->Play());
    std::vector<int16_t> out = RenderPolled(sound, kRate * 4, true);
    std::vector<int16_t> once = ExpectedStereo(m_pcm, 1, 8);
    for (size_t i = 0; i < out.size(); ++i) {
        ASSERT_EQ(once[i % once.size()], out[i]) << "sample " << i;
    }
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(int(uint64_t(kRate * 4 % frames) * 1000 / kRate), sound->GetCurrentPos());
    EXPECT_EQ(0, sound->Stop());
    EXPECT_FALSE(sound->IsPlaying());
}

TEST_F(WaveStreamSoundTest, PauseResumeAndPositions) {
    COwningPtr<CSound> sound = Load(kRate * 2, 4);
    CWaveStreamSound* inner = Inner(sound);
    std::vector<int16_t> expected = ExpectedStereo(m_pcm, 1, 8);
    ASSERT_EQ(0, sound->Play());
    RenderPolled(sound, kChunk, false);
    EXPECT_EQ(0, sound->Pause());
    EXPECT_EQ(0, sound->Pause());
    EXPECT_EQ(2, inner->GetPauseCount());
    // A paused sound renders silence and keeps its place at kChunk frames, so after resuming the
    // output starts at stereo sample 2 * kChunk.
    EXPECT_EQ(std::vector<int16_t>(2 * kChunk, 0), m_mixer.Render(kChunk));
    EXPECT_EQ(0, sound->Stop());  // a paused sound stays paused
    // The Stop between them leaves the two pauses in place, and two Resumes are made before
    // playing is checked.
    EXPECT_EQ(0, sound->Resume());
    EXPECT_EQ(0, sound->Resume());
    EXPECT_TRUE(sound->IsPlaying());
    std::vector<int16_t> out = m_mixer.Render(10);
    EXPECT_EQ(
        std::vector<int16_t>(expected.begin() + 2 * kChunk, expected.begin() + 2 * kChunk + 20),
        out);

    ASSERT_EQ(0, sound->SetPosition(1500));  // restarts there
    out = m_mixer.Render(10);
    // 66150 frames, the 1500 ms just set.
    uint32_t at = kRate * 3 / 2;
    EXPECT_EQ(std::vector<int16_t>(expected.begin() + 2 * at, expected.begin() + 2 * at + 20), out);
    EXPECT_EQ(1500, sound->GetCurrentPos());

    EXPECT_EQ(0, sound->Stop());
    ASSERT_EQ(0, sound->SetPosition(500));  // a stopped sound starts there next time
    EXPECT_FALSE(sound->IsPlaying());
    ASSERT_EQ(0, sound->Play());
    out = m_mixer.Render(10);
    // 22050 frames, the 500 ms set while stopped.
    at = kRate / 2;
    EXPECT_EQ(std::vector<int16_t>(expected.begin() + 2 * at, expected.begin() + 2 * at + 20), out);
}

TEST_F(WaveStreamSoundTest, CloseEndsTheWorkerWithinAPoll) {
    COwningPtr<CSound> sound = Load(kRate * 4, 5);
    CWaveStreamSound* inner = Inner(sound);
    ASSERT_EQ(0, sound->Play());
    RenderPolled(sound, kChunk * 3, false);
    ASSERT_TRUE(inner->IsWorkerRunning());
    // Close must end a running worker in under 200 ms and leave nothing playing.
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(0, sound->Close());
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(200));
    EXPECT_FALSE(inner->IsWorkerRunning());
    EXPECT_FALSE(sound->IsPlaying());

    ErrorCapture errors;
    // After Close nothing is loaded, so Play answers 1 and logs the stream's own message.
    EXPECT_EQ(1, sound->Play());
    ASSERT_FALSE(errors.Messages().empty());
    EXPECT_EQ("CWaveStreamSound::InitBuffer ファイルが読み込めてない", errors.Messages().front());
}

TEST_F(WaveStreamSoundTest, RestoringALostRingWhileTheWorkerRunsStopsAtTheStart) {
    COwningPtr<CSound> sound = Load(kRate * 4, 6);
    CWaveStreamSound* inner = Inner(sound);
    ASSERT_EQ(0, sound->Play());
    RenderPolled(sound, kChunk * 2, false);
    auto* buffer = dynamic_cast<CDirectSoundBuffer*>(inner->GetBuffer());
    ASSERT_NE(nullptr, buffer);
    buffer->GetPlatformBuffer()->MarkLost();
    // Restoring a lost ring while the worker runs stops the sound, ends the worker and puts the
    // position back at 0; the next Play starts from the first sample.
    EXPECT_EQ(0, inner->Restore());
    EXPECT_FALSE(sound->IsPlaying());
    EXPECT_FALSE(inner->IsWorkerRunning());
    EXPECT_EQ(0, sound->GetCurrentPos());
    ASSERT_EQ(0, sound->Play());
    std::vector<int16_t> expected = ExpectedStereo(m_pcm, 1, 8);
    EXPECT_EQ(std::vector<int16_t>(expected.begin(), expected.begin() + 20), m_mixer.Render(10));
}

TEST_F(WaveStreamSoundTest, SwitchingAPlayingLoopKeepsItPlayingLoopingAndAsLoud) {
    COwningPtr<CSound> sound = Load(kRate, 8);
    auto* wave = dynamic_cast<CWaveSound*>(sound.Get());
    sound->SetLoop(true);
    sound->SetVolume(-600);
    ASSERT_EQ(0, sound->Play());
    // The sound already streams, so this call leaves it playing; turning streaming off then swaps
    // in a static inner sound that must keep playing, looping and the volume of -600.
    wave->SetStreaming(true);  // unchanged
    EXPECT_TRUE(sound->IsPlaying());
    wave->SetStreaming(false);
    EXPECT_EQ(SOUND_WAVE, sound->GetType());
    EXPECT_EQ(SOUND_WAVE_STATIC, wave->GetInner()->GetType());
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_TRUE(sound->GetLoop());
    EXPECT_EQ(-600, sound->GetVolume());
    EXPECT_EQ(0, sound->Stop());
    EXPECT_EQ(-600, sound->GetVolume());
    EXPECT_EQ(0, sound->Stop());
}

}  // namespace
