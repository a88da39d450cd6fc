#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/WindowHook.h"
#include "sound/Sound.h"

namespace platform {
class AudioMixer;
class MidiPlayer;
}  // namespace platform
class CDirectMusic;

// The notification a MIDI device sends when a play reaches its end.
constexpr unsigned MM_MCINOTIFY = 0x03B9;
constexpr uintptr_t MCI_NOTIFY_SUCCESSFUL = 1;

// True when a synthesiser, its soundfont and the sound output exist; tested once.
bool IsMidiOutAvailable();

// A MIDI sequence on the provider's shared performance. Stop is a pausing stop and Pause is
// Stop; Resume goes on from where it stopped, Play starts from 0. Stop silences the sequence
// whatever its state: after a play's end its release sounds on (for a second at most) until
// then.
class CMIDIOutputDM : public CSound {
public:
    // Whether DirectMusic exists is asked once, here: without it the output stands on a null
    // sequence, and every operation below but Close and the loop flag answers -1 (IsPlaying
    // false).
    explicit CMIDIOutputDM(CDirectMusic* music);
    ~CMIDIOutputDM() override;

    // 0; 1 no such file; 2 no synthesiser; 3 not a MIDI file.
    int Open(const std::string& fileName) override;
    int Close() override;
    int Play() override;
    int Pause() override { return Stop(); }
    int Resume() override;
    int Stop() override;
    bool IsPlaying() override;
    int SetLoop(bool loop) override {
        m_loop = loop;
        return 0;
    }
    bool GetLoop() override { return m_loop; }
    int SetPosition(int ms) override;
    int GetCurrentPos() override;
    int GetLength() override;
    int SetVolume(int volume) override;
    int GetVolume() override;
    int SetPan(int) override { return -1; }
    int GetPan() override { return 0; }
    int GetType() override { return SOUND_MIDI_DM; }
    std::string GetFileName() override;

    int GetPauseCount() const;

    // What the output does with its sequence: played on the performance, or the null one.
    class Sequence;

private:
    std::unique_ptr<Sequence> m_sequence;
    bool m_loop = false;
};

// A MIDI sequence on a slot of the mixer's synthesiser, taken by the first Play or Resume. The
// end of a play is posted to the window of the application thread that made it, and its
// window hook then loops the sequence or records the stop, its release sounding on; Stop
// silences the sequence whatever its state.
class CMIDIOutputMCI : public CSound, public CWindowHook {
public:
    CMIDIOutputMCI();
    ~CMIDIOutputMCI() override;

    // 0; 1 no such file.
    int Open(const std::string& fileName) override;
    // 0 (the slot is taken by the first Play or Resume); 1 cannot be taken.
    int OpenDevice();
    int Close() override;
    int Play() override;
    int Pause() override { return Stop(); }
    int Resume() override;
    int Stop() override;
    bool IsPlaying() override { return m_playing; }
    int SetLoop(bool loop) override {
        m_loop = loop;
        return 0;
    }
    bool GetLoop() override { return m_loop; }
    int SetPosition(int ms) override;
    int GetCurrentPos() override;
    int GetLength() override;
    int SetVolume(int) override { return -1; }
    int GetVolume() override { return -1; }
    int SetPan(int) override { return -1; }
    int GetPan() override { return 0; }
    int GetType() override { return SOUND_MIDI_MCI; }
    std::string GetFileName() override { return m_fileName; }
    intptr_t OnMessage(HWND hwnd, unsigned msg, uintptr_t wparam, intptr_t lparam) override;

    int GetPauseCount() const { return m_pauseCount; }

private:
    // What a stop records, the player left as it is: false without a device.
    bool RecordStop();

    std::vector<uint8_t> m_data;
    std::string m_fileName;
    int m_savedPosition = 0;
    int m_device = -1;
    int m_pauseCount = 0;
    bool m_loop = false;
    bool m_playing = false;
    HWND m_window;
    std::shared_ptr<platform::AudioMixer> m_mixer;
    std::unique_ptr<platform::MidiPlayer> m_player;
};
