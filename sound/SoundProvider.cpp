/*
 * Makes sounds of a requested kind over shared audio devices and tracks them until they are
 * deleted. Device availability is probed once per process under a lock. Each provider acquires and
 * releases its DirectSound, DirectMusic and wave-output devices in pairs, making a device only
 * when Acquire answers true. A created sound carries a release action, run when it is deleted,
 * that unlists it and releases what CreateSound acquired; the shared CProviderLink tells the
 * action whether the provider still exists.
 */
#include "sound/SoundProvider.h"

#include <algorithm>
#include <mutex>

#include "engine/thread/ThreadLocal.h"
#include "platform/audio/AudioDevice.h"
#include "platform/audio/MidiPlayer.h"
#include "sound/DirectSound.h"
#include "sound/MIDIOutput.h"
#include "sound/SoundSettings.h"
#include "sound/WaveOutput.h"
#include "sound/WaveSound.h"
#include "sound/WaveStreamFactory.h"

namespace {

enum ReleaseKind { RELEASE_PLAIN, RELEASE_WAVE, RELEASE_MIDI };

// The release action of a listed sound: runs after the sound is deleted. It holds the devices
// the sound used, so they outlive the sound even when the provider went first.
class CSoundReleaseAction : public function_callback {
public:
    CSoundReleaseAction(const COwningPtr<CProviderLink>& link, ReleaseKind kind, void* sound)
        : m_link(link), m_kind(kind), m_sound(sound) {}
    void Invoke() override {
        // The provider's destructor clears the link, so a sound outliving its provider releases
        // nothing.
        CSoundProvider* provider = m_link->provider;
        if (!provider) {
            return;
        }
        switch (m_kind) {
            case RELEASE_PLAIN:
                provider->OnSoundReleased(m_sound);
                break;
            case RELEASE_WAVE:
                provider->OnWaveSoundReleased(m_sound);
                break;
            case RELEASE_MIDI:
                provider->OnMidiSoundReleased(m_sound);
                break;
        }
    }
    // Devices the sound used; kept alive until this action goes.
    COwningPtr<CDirectSound> m_directSound;
    COwningPtr<CDirectMusic> m_directMusic;
    COwningPtr<CWaveOutputDirectSound> m_waveOutput;

private:
    COwningPtr<CProviderLink> m_link;
    ReleaseKind m_kind;
    void* m_sound;
};

struct Probe {
    bool tested = false;
    bool available = false;
};

std::mutex g_probeLock;
Probe g_directSoundProbe;
Probe g_directMusicProbe;
Probe g_midiOutProbe;

bool AskOnce(Probe& probe, bool (*test)()) {
    {
        std::lock_guard<std::mutex> guard(g_probeLock);
        if (probe.tested) {
            return probe.available;
        }
    }
    // The test runs outside the lock, so a slow probe blocks no other; when two threads both test,
    // the first result stored is what every caller gets.
    bool available = test();
    std::lock_guard<std::mutex> guard(g_probeLock);
    if (!probe.tested) {
        probe.tested = true;
        probe.available = available;
    }
    return probe.available;
}

bool TestSynth() {
    return platform::IsMidiSynthAvailable() && platform::ProbeAudioOutput();
}

CThreadLocal<CSoundProvider*>& ThreadProviders() {
    static CThreadLocal<CSoundProvider*> providers;
    return providers;
}

}  // namespace

bool CSoundProvider::IsDirectSoundAvailable() {
    return AskOnce(g_directSoundProbe, platform::ProbeAudioOutput);
}

bool CSoundProvider::IsDirectMusicAvailable() {
    return AskOnce(g_directMusicProbe, TestSynth);
}

bool CSoundProvider::IsMidiOutAvailable() {
    // Same test as DirectMusic, but cached in its own Probe, so each answer is stored and
    // forgotten apart.
    return AskOnce(g_midiOutProbe, TestSynth);
}

void CSoundProvider::ForgetDeviceProbes() {
    std::lock_guard<std::mutex> guard(g_probeLock);
    // The next question of each kind runs its test again.
    g_directSoundProbe = Probe();
    g_directMusicProbe = Probe();
    g_midiOutProbe = Probe();
}

CSoundProvider::CSoundProvider() : m_settings(new CSoundSettings), m_link(new CProviderLink) {
    m_link->provider = this;
    // The newest provider made on a thread becomes that thread's provider.
    ThreadProviders().Set(this);
}

CSoundProvider::~CSoundProvider() {
    // Cleared first, so release actions run during or after this destructor reach no provider; the
    // devices live on in those actions' references.
    m_link->provider = nullptr;
    m_settings.Release();
    m_sounds.clear();
    m_waveOutput.m_device.Release();
    m_directMusic.m_device.Release();
    m_directSound.m_device.Release();
    // Cleared only while this provider is still the thread's, so a later provider on the thread
    // stays registered.
    if (!ThreadProviders().IsUnset() && ThreadProviders().Get() == this) {
        ThreadProviders().Set(nullptr);
    }
}

CDirectSound* CSoundProvider::GetDirectSound() {
    return m_directSound.m_device.GetRaw();
}

CDirectMusic* CSoundProvider::GetDirectMusic() {
    return m_directMusic.m_device.GetRaw();
}

CWaveOutputDirectSound* CSoundProvider::GetWaveOutput() {
    return m_waveOutput.m_device.GetRaw();
}

void CSoundProvider::AcquireDirectSound() {
    if (m_directSound.Acquire()) {
        m_directSound.m_device.Reset(new CDirectSound);
    }
}

void CSoundProvider::ReleaseDirectSound() {
    m_directSound.Release();
}

void CSoundProvider::AcquireDirectMusic() {
    // DirectMusic is built on the DirectSound device, so that is acquired first and released last
    // in ReleaseDirectMusic.
    AcquireDirectSound();
    if (m_directMusic.Acquire()) {
        m_directMusic.m_device.Reset(new CDirectMusic(GetDirectSound()));
    }
}

void CSoundProvider::ReleaseDirectMusic() {
    m_directMusic.Release();
    ReleaseDirectSound();
}

void CSoundProvider::AcquireWaveOutput() {
    AcquireDirectSound();
    if (m_waveOutput.Acquire()) {
        m_waveOutput.m_device.Reset(new CWaveOutputDirectSound(GetDirectSound()));
    }
}

void CSoundProvider::ReleaseWaveOutput() {
    m_waveOutput.Release();
    ReleaseDirectSound();
}

void CSoundProvider::SetMidiKinds(int preferred, int fallback) {
    m_preferredMidi = preferred;
    m_fallbackMidi = fallback;
}

COwningPtr<CSound> CSoundProvider::CreateSound(int kind) {
    CSound* sound = nullptr;
    ReleaseKind release = RELEASE_PLAIN;
    switch (kind) {
        case KIND_NULL:
            sound = new CNullSound;
            break;
        case KIND_MIDI_MCI:
            // An unavailable kind leaves sound null and falls to the null sound below, which gets
            // no release action and is not listed.
            if (IsMidiOutAvailable()) {
                sound = new CMIDIOutputMCI;
            }
            break;
        case KIND_MIDI_DM:
            if (IsDirectMusicAvailable()) {
                AcquireDirectMusic();
                sound = new CMIDIOutputDM(GetDirectMusic());
                release = RELEASE_MIDI;
            }
            break;
        case KIND_WAVE:
        case KIND_WAVE_STATIC:
        case KIND_WAVE_STREAM:
            if (IsDirectSoundAvailable()) {
                AcquireWaveOutput();
                GetWaveOutput()->SetSettings(GetSettings());
                auto* wave = new CWaveSound(GetWaveOutput());
                // KIND_WAVE takes the provider's default; the other two force static or streaming.
                wave->SetStreaming(kind == KIND_WAVE ? GetDefaultStreaming()
                                                     : kind == KIND_WAVE_STREAM);
                sound = wave;
                release = RELEASE_WAVE;
            }
            break;
        default:
            break;
    }
    if (!sound) {
        return COwningPtr<CSound>(new CNullSound);
    }
    auto* action = new CSoundReleaseAction(m_link, release, sound);
    // The action keeps its own references to the devices this sound acquired, by release kind;
    // plain sounds keep none.
    if (release == RELEASE_WAVE) {
        action->m_directSound = m_directSound.m_device;
        action->m_waveOutput = m_waveOutput.m_device;
    } else if (release == RELEASE_MIDI) {
        action->m_directSound = m_directSound.m_device;
        action->m_directMusic = m_directMusic.m_device;
    }
    COwningPtr<function_callback> callback(action);
    COwningPtr<CSound> result;
    result.Reset(sound, true, 1, false, new COwningPtrCallbackControl<CSound>(sound, callback));
    GetSoundList().push_back(sound);
    return result;
}

bool CSoundProvider::RemoveFromList(void* sound) {
    auto found = std::find(m_sounds.begin(), m_sounds.end(), static_cast<CSound*>(sound));
    if (found == m_sounds.end()) {
        return false;
    }
    m_sounds.erase(found);
    return true;
}

bool CSoundProvider::OnSoundReleased(void* sound) {
    return RemoveFromList(sound);
}

bool CSoundProvider::OnWaveSoundReleased(void* sound) {
    // An unlisted sound releases nothing, so each acquire in CreateSound is undone at most once.
    if (!RemoveFromList(sound)) {
        return false;
    }
    // Undoes AcquireWaveOutput, including the DirectSound acquire it made.
    ReleaseWaveOutput();
    return true;
}

bool CSoundProvider::OnMidiSoundReleased(void* sound) {
    if (!RemoveFromList(sound)) {
        return false;
    }
    ReleaseDirectMusic();
    return true;
}

// The first argument is not used.
COwningPtr<CSound> CSoundProvider::CreateWaveEx(int, bool streaming) {
    return CreateSound(streaming ? KIND_WAVE_STREAM : KIND_WAVE_STATIC);
}

COwningPtr<CSound> CSoundProvider::CreateWave() {
    return CreateSound(KIND_WAVE);
}

COwningPtr<CSound> CSoundProvider::CreateMidi() {
    COwningPtr<CSound> sound = CreateSound(m_preferredMidi);
    // Only a null result tries the fallback kind; the null sound is dropped first.
    if (sound->GetType() == SOUND_NULL) {
        sound.Release();
        return CreateSound(m_fallbackMidi);
    }
    return sound;
}

bool CSoundProvider::IsMidiName(const std::string& fileName) {
    // Decided by extension alone, compared with "mid" as ExtensionOf gives it.
    return CWaveStreamFactory::ExtensionOf(fileName) == "mid";
}

COwningPtr<CSound> CSoundProvider::LoadSound(const std::string& fileName) {
    return Opened(IsMidiName(fileName) ? CreateMidi() : CreateWave(), fileName);
}

COwningPtr<CSound> CSoundProvider::Opened(COwningPtr<CSound> sound, const std::string& fileName) {
    // A sound that fails to open is dropped for a new null sound, so LoadSound answers either an
    // opened sound or a null one.
    if (sound->Open(fileName) != 0) {
        sound.Release();
        return COwningPtr<CSound>(new CNullSound);
    }
    return sound;
}
