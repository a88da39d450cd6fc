#pragma once

#include <list>
#include <string>

#include "engine/FunctionCallback.h"
#include "engine/OwningPtr.h"
#include "sound/Sound.h"

class CDirectSound;
class CDirectMusic;
class CWaveOutput;
class CWaveOutputDirectSound;
class CSoundSettings;
class CSoundProvider;

// The kinds CreateSound takes.
enum SoundKind {
    KIND_NULL = 0,
    KIND_MIDI_MCI = 1,
    KIND_MIDI_DM = 2,
    KIND_WAVE = 3,
    KIND_WAVE_STATIC = 4,
    KIND_WAVE_STREAM = 5,
};

// A device made on first need and deleted with its last user. The device is held through an
// owning pointer so that the release actions of sounds can keep it alive past the provider.
template <class T>
class CDeviceHolder {
public:
    virtual ~CDeviceHolder() = default;
    // Counts a user; true when the device must be made now.
    bool Acquire() { return m_count++ == 0 || m_device.IsNull(); }
    // The last user deletes the device.
    void Release() {
        if (m_count > 0 && --m_count == 0) {
            m_device.Release();
        }
    }

    COwningPtr<T> m_device;
    int m_count = 0;
};

// Links the sounds to their provider; cleared when the provider goes, so that a sound that
// outlives it never calls into freed memory.
struct CProviderLink {
    CSoundProvider* provider = nullptr;
};

// Makes every sound: a null sound, MIDI or a wave sound, as the kind and the devices allow.
// Belongs to the thread that made it.
class CSoundProvider {
public:
    CSoundProvider();
    virtual ~CSoundProvider();
    CSoundProvider(const CSoundProvider&) = delete;
    CSoundProvider& operator=(const CSoundProvider&) = delete;

    virtual COwningPtr<CSound> CreateWaveEx(int unused, bool streaming);
    // A MIDI sound for "mid", a wave sound otherwise, opened; a null sound (not listed) when
    // opening fails.
    virtual COwningPtr<CSound> LoadSound(const std::string& fileName);
    // Whether LoadSound makes a MIDI sound of the file: its extension is "mid" in any case.
    static bool IsMidiName(const std::string& fileName);
    virtual COwningPtr<CSound> CreateWave();
    virtual COwningPtr<CSound> CreateMidi();
    virtual std::list<CSound*>& GetSoundList() { return m_sounds; }
    virtual void AcquireDirectSound();
    virtual void ReleaseDirectSound();
    virtual CDirectSound* GetDirectSound();
    virtual void AcquireDirectMusic();
    virtual void ReleaseDirectMusic();
    virtual CDirectMusic* GetDirectMusic();
    virtual void AcquireWaveOutput();
    virtual void ReleaseWaveOutput();
    virtual CWaveOutputDirectSound* GetWaveOutput();
    virtual void SetMidiKinds(int preferred, int fallback);
    virtual COwningPtr<CSoundSettings> GetSettings() { return m_settings; }
    virtual void SetSettings(const COwningPtr<CSoundSettings>& settings) { m_settings = settings; }
    virtual void SetDefaultStreaming(bool streaming) { m_defaultStreaming = streaming; }
    virtual bool GetDefaultStreaming() { return m_defaultStreaming; }

    // Never empty; see SoundKind.
    COwningPtr<CSound> CreateSound(int kind);

    bool OnSoundReleased(void* sound);
    bool OnWaveSoundReleased(void* sound);
    bool OnMidiSoundReleased(void* sound);

    // Whether each device exists, tested once per process.
    static bool IsDirectSoundAvailable();
    static bool IsDirectMusicAvailable();
    static bool IsMidiOutAvailable();
    // Forgets the answers, so that the next question tests again (device changes, tests).
    static void ForgetDeviceProbes();

private:
    bool RemoveFromList(void* sound);
    // The sound opened on the file, or a null sound when it does not open.
    static COwningPtr<CSound> Opened(COwningPtr<CSound> sound, const std::string& fileName);

    CDeviceHolder<CDirectSound> m_directSound;
    CDeviceHolder<CDirectMusic> m_directMusic;
    CDeviceHolder<CWaveOutputDirectSound> m_waveOutput;
    std::list<CSound*> m_sounds;
    int m_preferredMidi = KIND_MIDI_DM;
    int m_fallbackMidi = KIND_MIDI_MCI;
    COwningPtr<CSoundSettings> m_settings;
    bool m_defaultStreaming = false;
    COwningPtr<CProviderLink> m_link;
};
