/*
 * Tests how CSoundProvider builds sounds and the devices behind them: which sound class each kind
 * number gives, how loading by file name behaves, how long the wave output and DirectSound objects
 * live, the order in which MIDI kinds are tried, and what a missing audio driver turns into. The
 * fixture's members are destroyed in reverse order, so m_provider goes before the scratch files
 * and the offline mixer. Tests that need a MIDI synthesiser skip themselves when none is
 * available. MissingDevice switches to the system backend for one test and back again.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/audio/AudioDevice.h"
#include "platform/audio/MidiPlayer.h"
#include "sound/DirectSound.h"
#include "sound/SoundProvider.h"
#include "sound/WaveOutput.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/sound/SoundTestSupport.h"

namespace {

class SoundProviderTest : public ::testing::Test {
protected:
    OfflineMixer m_mixer;
    SoundFiles m_files;
    CSoundProvider m_provider;
};

// Kinds 6 and -1 lie outside the listed kinds and must still give a null sound, unlisted. Without
// a synthesiser the MIDI rows expect the same.
TEST_F(SoundProviderTest, KindsMakeTheirClasses) {
    struct Row {
        int kind;
        int type;
        bool listed;
    };
    const bool midi = platform::IsMidiSynthAvailable();
    const Row rows[] = {
        {KIND_NULL, SOUND_NULL, true},
        {KIND_MIDI_MCI, midi ? SOUND_MIDI_MCI : SOUND_NULL, midi},
        {KIND_MIDI_DM, midi ? SOUND_MIDI_DM : SOUND_NULL, midi},
        {KIND_WAVE, SOUND_WAVE, true},
        {KIND_WAVE_STATIC, SOUND_WAVE, true},
        {KIND_WAVE_STREAM, SOUND_WAVE, true},
        {6, SOUND_NULL, false},
        {-1, SOUND_NULL, false},
    };
    // Each sound is released before the next row, so every row starts from an empty list and the
    // size check counts only that row's sound.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.kind);
        COwningPtr<CSound> sound = m_provider.CreateSound(row.kind);
        EXPECT_EQ(row.type, sound->GetType());
        EXPECT_EQ(row.listed ? 1u : 0u, m_provider.GetSoundList().size());
        sound.Release();
        EXPECT_TRUE(m_provider.GetSoundList().empty());
    }
}

TEST_F(SoundProviderTest, FileExtensionsChooseTheSoundAndFailedOpensGiveUnlistedNullSounds) {
    if (!platform::IsMidiSynthAvailable()) {
        GTEST_SKIP() << "no MIDI synthesiser";
    }
    WavLayout layout;
    layout.data = PatternPcm(1, 16, 441, 1);
    // A file named a.midi that holds WAV bytes still comes back as a wave sound.
    std::string wave = m_files.Put("a.midi", MakeWav(layout));
    COwningPtr<CSound> asWave = m_provider.LoadSound(wave);
    EXPECT_EQ(SOUND_WAVE, asWave->GetType());

    // Put returns the program name of the file x. Appending gives a name ending in xnothere.MID,
    // which was never written, so the open fails.
    COwningPtr<CSound> missing = m_provider.LoadSound(m_files.Put("x", {}) + "nothere.MID");
    EXPECT_EQ(SOUND_NULL, missing->GetType());
    // The single entry is asWave. The failed load returned a null sound that was never listed.
    EXPECT_EQ(1u, m_provider.GetSoundList().size());
    EXPECT_EQ(nullptr, m_provider.GetDirectMusic());  // the failed sound gave its device back
}

// Both wave sounds share one wave output. It survives the first release, disappears together with
// DirectSound after the last one, and is built again for the next wave.
TEST_F(SoundProviderTest, DevicesLiveExactlyAsLongAsTheirSounds) {
    EXPECT_EQ(nullptr, m_provider.GetDirectSound());
    COwningPtr<CSound> first = m_provider.CreateWave();
    CWaveOutputDirectSound* output = m_provider.GetWaveOutput();
    ASSERT_NE(nullptr, output);
    COwningPtr<CSound> second = m_provider.CreateWaveEx(0, true);
    EXPECT_EQ(output, m_provider.GetWaveOutput());
    first.Release();
    EXPECT_NE(nullptr, m_provider.GetWaveOutput());
    second.Release();
    EXPECT_EQ(nullptr, m_provider.GetWaveOutput());
    EXPECT_EQ(nullptr, m_provider.GetDirectSound());
    COwningPtr<CSound> third = m_provider.CreateWave();
    EXPECT_NE(nullptr, m_provider.GetWaveOutput());
    EXPECT_NE(nullptr, m_provider.GetDirectSound());
}

// With no call to SetMidiKinds, DirectMusic is tried first. Kind 6 is not a MIDI kind, so the
// second choice is used.
TEST_F(SoundProviderTest, MidiKindsAreTriedInTheOrderSet) {
    if (!platform::IsMidiSynthAvailable()) {
        GTEST_SKIP() << "no MIDI synthesiser";
    }
    EXPECT_EQ(SOUND_MIDI_DM, m_provider.CreateMidi()->GetType());
    m_provider.SetMidiKinds(KIND_MIDI_MCI, KIND_MIDI_DM);
    EXPECT_EQ(SOUND_MIDI_MCI, m_provider.CreateMidi()->GetType());
    m_provider.SetMidiKinds(6, KIND_MIDI_DM);
    EXPECT_EQ(SOUND_MIDI_DM, m_provider.CreateMidi()->GetType());
}

TEST_F(SoundProviderTest, ASoundMayOutliveItsProvider) {
    WavLayout layout;
    // Mono 16-bit, 4410 frames. ExpectedStereo copies each sample to both channels, giving 8820
    // values to match one Render(4410).
    layout.data = PatternPcm(1, 16, 4410, 2);
    std::string name = m_files.Put("o.wav", MakeWav(layout));
    COwningPtr<CSound> sound;
    {
        CSoundProvider shortLived;
        sound = shortLived.LoadSound(name);
        ASSERT_EQ(SOUND_WAVE, sound->GetType());
    }
    EXPECT_EQ(0, sound->Play());
    EXPECT_EQ(ExpectedStereo(layout.data, 1, 16), m_mixer.Render(4410));
    sound.Release();  // the release action finds no m_provider and does nothing
}

// Runs the system backend over a driver that does not exist, then puts the tests' back.
class MissingDevice {
public:
    MissingDevice() {
        platform::SelectAudioBackend(platform::AudioBackend::SYSTEM);
        CSoundProvider::ForgetDeviceProbes();
    }
    ~MissingDevice() {
        platform::SelectAudioBackend(platform::AudioBackend::OFFLINE);
        CSoundProvider::ForgetDeviceProbes();
    }

private:
    // Members are built before the constructor body runs, so the bogus driver name is already set
    // when the system backend is selected. The destructor body runs before this member's
    // destructor, so the offline backend is back in place before the variable is restored.
    ScopedEnvironment m_driver{"SDL_AUDIODRIVER", "no-such-driver"};
};

// ForgetDeviceProbes in MissingDevice makes IsDirectSoundAvailable probe the bogus driver again
// rather than return an answer cached by earlier tests.
TEST(SoundProviderDeviceTest, AMissingDeviceGivesNullObjects) {
    MissingDevice missing;
    ErrorCapture errors;
    CSoundProvider provider;
    EXPECT_FALSE(CSoundProvider::IsDirectSoundAvailable());
    EXPECT_EQ(SOUND_NULL, provider.CreateWave()->GetType());
    EXPECT_EQ(SOUND_NULL, provider.CreateMidi()->GetType());
    EXPECT_TRUE(provider.GetSoundList().empty());

    // A CDirectSound built directly on the failed device reports status 1. Buffers made through it
    // are unavailable, and playing one returns -1.
    CDirectSound device;
    EXPECT_EQ(1, device.GetStatus());
    EXPECT_EQ(1, device.SetCooperativeLevel(DSSCL_NORMAL));
    CWaveOutputDirectSound output(&device);
    COwningPtr<CSoundBuffer> buffer = output.CreateBuffer();
    EXPECT_EQ(0, buffer->IsAvailable());
    EXPECT_EQ(-1, buffer->Play(false));
    std::vector<std::string> messages = errors.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ("CDirectSound::SetCooperativeLevel(1) DirectSoundの初期化に失敗している",
              messages.back());
}

// After the first probe answers true, changing the driver and backend does not change the answer
// until ForgetDeviceProbes is called.
TEST(SoundProviderDeviceTest, ProbesAnswerOnce) {
    CSoundProvider::ForgetDeviceProbes();
    ASSERT_TRUE(CSoundProvider::IsDirectSoundAvailable());
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    platform::SelectAudioBackend(platform::AudioBackend::SYSTEM);
    EXPECT_TRUE(CSoundProvider::IsDirectSoundAvailable());  // the change is not seen
    platform::SelectAudioBackend(platform::AudioBackend::OFFLINE);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
}

TEST(SoundProviderDeviceTest, WaveOutputKeepsOnlyStaticSounds) {
    OfflineMixer mixer;
    CDirectSound device;
    CWaveOutputDirectSound output(&device);
    CNullSound null;
    // RegisterSound and UnregisterSound both return 1 for a null sound, and nothing enters the
    // output's list.
    EXPECT_EQ(1, output.RegisterSound(&null));
    EXPECT_EQ(1, output.UnregisterSound(&null));
    EXPECT_TRUE(output.GetSoundList().empty());
    // The same arguments return 3 on the first call and 0 on the second.
    EXPECT_EQ(3, output.SetPrimaryFormat(3, 1, true));
    EXPECT_EQ(0, output.SetPrimaryFormat(3, 1, true));
    EXPECT_THROW(CWaveOutputDirectSound(nullptr), CException);
}

}  // namespace
