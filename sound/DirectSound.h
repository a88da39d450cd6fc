#pragma once

#include <memory>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace platform {
class MidiPlayer;
}

enum DirectSoundLevel { DSSCL_NORMAL = 1, DSSCL_PRIORITY = 2 };

// The sound device: the process's mixer, acquired for the life of this object.
class CDirectSound {
public:
    // Status 1 when the system's sound output cannot be opened.
    CDirectSound();
    virtual ~CDirectSound();
    CDirectSound(const CDirectSound&) = delete;
    CDirectSound& operator=(const CDirectSound&) = delete;

    // 0; 1 when the device failed (with a message).
    int SetCooperativeLevel(int level);
    platform::AudioMixer* GetInterface() { return m_mixer.get(); }
    const std::shared_ptr<platform::AudioMixer>& GetMixer() { return m_mixer; }
    int GetStatus() const { return m_status; }

private:
    std::shared_ptr<platform::AudioMixer> m_mixer;
    int m_status = 0;
};

// The MIDI performance shared by the MIDI sequences of one provider: the mixer they play
// into and the master volume.
class CDirectMusic {
public:
    // Status 1 when no synthesiser or soundfont is there, 2 when the device has no mixer.
    explicit CDirectMusic(CDirectSound* directSound);
    virtual ~CDirectMusic() = default;

    int GetStatus() const { return m_status; }
    std::shared_ptr<platform::AudioMixer> GetMixer() { return m_mixer; }
    int GetMasterVolume() const { return m_masterVolume; }
    // Applies to every sequence of the performance at once.
    void SetMasterVolume(int volume);
    void AddPlayer(platform::MidiPlayer* player);
    void RemovePlayer(platform::MidiPlayer* player);

private:
    std::vector<platform::MidiPlayer*> m_players;
    std::shared_ptr<platform::AudioMixer> m_mixer;
    int m_status = 0;
    int m_masterVolume = 0;
};
