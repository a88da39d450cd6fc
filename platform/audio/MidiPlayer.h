#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/MidiSynth.h"

namespace platform {

// One sequence played into the mixer on a slot of the mixer's synthesiser (see MidiSynth).
// Time is counted in rendered frames, so a sequence rendered offline keeps exact time. Any
// thread may call it; no call waits for the synthesiser's work, which the render takes up at
// its next block.
class MidiPlayer {
public:
    MidiPlayer();
    ~MidiPlayer();
    MidiPlayer(const MidiPlayer&) = delete;
    MidiPlayer& operator=(const MidiPlayer&) = delete;

    // Takes a slot of the mixer's synthesiser, made (and its soundfont read) on the first
    // player. See MidiPlayerResult.
    int Open(const std::shared_ptr<AudioMixer>& mixer);
    void Close();
    // Reads the sequence on the calling thread: linear in its size.
    int Load(const uint8_t* data, uint64_t size);

    // From a time clamped to the sequence; a looping play starts again at 0 after the end, one
    // that does not loop stops there, lets go of the notes it still holds, and its release
    // sounds on for a second at most.
    int Play(uint32_t fromMs, bool loop);
    // Silences at once, whether it plays or its release sounds after the end, and keeps the
    // position.
    void Stop();
    // Moves to a time clamped to the sequence; a playing sequence goes on from there.
    int Seek(uint32_t ms);
    bool IsPlaying();
    uint32_t GetPositionMs();
    uint32_t GetLengthMs();
    void SetGain(float gain);
    // Called on the render thread when a play that does not loop reaches the end; it must not
    // call into the mixer or this player. Kept until Close.
    void SetEndHandler(std::function<void()> handler);

private:
    std::mutex m_lock;
    std::shared_ptr<AudioMixer> m_mixer;
    std::shared_ptr<MidiSynth> m_synth;
    int m_slot = -1;
};

}  // namespace platform
