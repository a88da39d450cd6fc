#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/MidiSequence.h"

namespace platform {

enum MidiPlayerResult {
    MIDI_PLAYER_OK = 0,
    MIDI_PLAYER_NO_SYNTH = 1,      // the synthesiser could not be made
    MIDI_PLAYER_NO_SOUNDFONT = 2,  // the General MIDI soundfont is missing or unreadable
    MIDI_PLAYER_NOT_OPEN = 3,
    MIDI_PLAYER_BAD_FILE = 4,
};

// The General MIDI soundfont the synthesiser loads; Debian's TimGM6mb unless changed.
void SetSoundFontPath(const std::string& path);
std::string GetSoundFontPath();
// True when a synthesiser can be made and the soundfont file is there.
bool IsMidiSynthAvailable();

// What the process's synthesisers have done since the start or the last ClearMidiSynthWork,
// for tests and fuzz targets to bound.
struct MidiSynthWork {
    uint64_t soundFontLoads = 0;  // each synthesiser made reads the soundfont once
    uint64_t messages = 0;        // channel messages given to a synthesiser, a reset's included
    uint32_t mostVoices = 0;      // the most voices one synthesiser sounded at once
};
MidiSynthWork GetMidiSynthWork();
void ClearMidiSynthWork();

// One sequence played through its own synthesiser into the mixer. Time is counted in rendered
// frames, so a sequence rendered offline keeps exact time. Any thread may call it.
class MidiPlayer : public AudioSource {
public:
    MidiPlayer();
    ~MidiPlayer() override;
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    // Makes the synthesiser for the mixer and joins it. See MidiPlayerResult.
    int Open(const std::shared_ptr<AudioMixer>& mixer);
    void Close();
    int Load(const uint8_t* data, uint64_t size);

    // From a time clamped to the sequence; a looping play starts again at 0 after the end.
    int Play(uint32_t fromMs, bool loop);
    // Silences at once and keeps the position.
    void Stop();
    // Moves to a time clamped to the sequence; a playing sequence goes on from there.
    int Seek(uint32_t ms);
    bool IsPlaying();
    uint32_t GetPositionMs();
    uint32_t GetLengthMs();
    void SetGain(float gain);
    // Called on the render thread when a play that does not loop reaches the end; it must not
    // call into the mixer or this player.
    void SetEndHandler(std::function<void()> handler);

    void Mix(float* stereo, uint32_t frames, uint32_t rate) override;

private:
    void SendEvent(const MidiSequence::Event& event);
    void ResetChannels();
    void SilenceAll();
    uint64_t MsToFrames(double ms) const;
    // Moves to a time clamped to the sequence: resets the channels and replays the controller
    // and program events before it, silently.
    void ChaseTo(uint32_t ms);

    std::mutex m_lock;
    std::shared_ptr<AudioMixer> m_mixer;
    void* m_settings = nullptr;
    void* m_synth = nullptr;
    MidiSequence m_sequence;
    bool m_loaded = false;
    bool m_playing = false;
    bool m_loop = false;
    uint64_t m_frame = 0;
    size_t m_next = 0;
    uint32_t m_rate = 44100;
    uint32_t m_tailFrames = 0;
    float m_gain = 1.0f;
    std::function<void()> m_endHandler;
    std::vector<float> m_left;
    std::vector<float> m_right;
};

}  // namespace platform
