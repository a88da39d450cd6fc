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

// What one sequence may ask of the synthesiser, so that its cost per second of audio has a
// bound whatever its events: about what a MIDI cable carries (31,250 baud: some 1,000 messages a
// second), after a start of kMidiBurstMessages; a message past them waits, and the sequence's
// time with it (it plays slower; nothing is dropped). A reset of its channels (a play, a seek, a
// loop's restart), the letting go of its notes at a play's end and a silencing of them (a stop,
// the end of a release) count as the messages they send. A play or a seek that a player asks
// for starts as a first play does, with the start at least whatever the plays before it sent:
// it owes nothing for plays that are over, so an effect played again at every key is heard at
// each; a loop's restart is charged as the sequence's own messages are. That keeps a bound too:
// what players ask for is taken up at the start of a render block, a slot's last call only (a
// play replaces the one before it), and a play's credit is kMidiBurstMessages at most, so beyond
// its share a slot sends at most that and a release (48) a render block: with a play at every
// block of the sound output (1,024 frames, 43 a second), some 14,600 messages a second. Voices
// are kMidiVoices at most, for all sequences together; a note past them takes the place of the
// quietest.
constexpr uint32_t kMidiMessagesPerSecond = 1500;
constexpr uint32_t kMidiBurstMessages = 256;
constexpr int kMidiVoices = 64;

// The synthesiser of a mixer, its soundfont read once, shared by up to kSlots sequences: each
// on a slot of 16 channels of its own (slot k's channel j is the synthesiser's j * kSlots + k,
// so that its voices sound in output group k, which has the slot's gain). It works on the
// mixer's render thread without the mixer's lock. The calls of its players post what they want
// under a lock of its own that the work never holds, so none of them waits for the work; the
// render takes it up at its next block. Each slot sounds as a synthesiser of its own would: at
// a play's end the notes it still holds are let go as their note-offs would let them go (the
// pedals up first), its release sounds on for a second at most, then its channels are silenced,
// so that nothing of it sounds in a later play's time and the silence cuts nothing audible. A
// play's messages wait for the library to take its reset up: a block of 64 frames (1.5 ms).
class MidiSynth final : public AudioSource {
public:
    // 15, not 16: the library marks a voice without a channel with channel 255, so a message to
    // the 256th channel reaches voices that were never started (and crashed it).
    static constexpr int kSlots = 15;

    // A slot of the mixer's synthesiser for the current soundfont: of one with a slot free, or
    // of a new one, which reads the soundfont (on this thread) and joins the mixer. Null, with
    // a MidiPlayerResult in *result, when none can be made.
    static std::shared_ptr<MidiSynth> Join(const std::shared_ptr<AudioMixer>& mixer, int* slot,
                                           int* result);
    // Gives the slot back and silences it; the last slot given back takes the synthesiser out
    // of its mixer. After it returns, the slot's end handler is not running and never runs.
    void Leave(int slot);

    ~MidiSynth() override;
    MidiSynth(const MidiSynth&) = delete;
    MidiSynth& operator=(const MidiSynth&) = delete;

    // A new sequence, stopped at 0.
    void Load(int slot, std::shared_ptr<const MidiSequence> sequence);
    // From a time clamped to the sequence: its channels reset and the controller and program
    // messages before that time sent again first. Its credit is the start's at least (see
    // kMidiBurstMessages).
    void Play(int slot, uint32_t fromMs, bool loop);
    // Silences the slot, a play's release after its end too, and keeps its position.
    void Stop(int slot);
    // As Play, keeping whether it plays.
    void Seek(int slot, uint32_t ms);
    bool IsPlaying(int slot);
    bool IsLoaded(int slot);
    uint32_t GetPositionMs(int slot);
    uint32_t GetLengthMs(int slot);
    void SetGain(int slot, float gain);
    // Called on the render thread, no lock of the synthesiser held, when a play that does not
    // loop reaches the end.
    void SetEndHandler(int slot, std::function<void()> handler);

    bool Mix(float* stereo, uint32_t frames, uint32_t rate) override;

private:
    struct Wanted;
    struct Running;
    MidiSynth(const std::shared_ptr<AudioMixer>& mixer, const std::string& soundFont);
    // Reads the soundfont: a MidiPlayerResult.
    int Start();
    // A play starts: the mixer leaves its rest.
    void WakeMixer();
    uint64_t MsToFrames(double ms) const;

    // On the render thread.
    void TakeWanted();
    void Publish();
    void TellEnds();
    void Send(int slot, const MidiSequence::Event& event);
    // Both charge the slot's credit with what they send and end its release.
    void ResetChannels(Running& running, int slot);
    void SilenceChannels(Running& running, int slot);
    // Lets go of the notes still held, as their note-offs would, charged to the slot's credit.
    void ReleaseChannels(Running& running, int slot);
    void FreshChannels(int slot);
    void Restart(Running& running, int slot);
    // Sends what is due at the slot's time as its credit allows, once the library has taken its
    // reset up: false while a message waits for credit.
    bool Advance(Running& running, int slot);
    // Frames until the slot has something to send or to wait for.
    uint64_t FramesToNext(const Running& running) const;
    // Counts messages given to the library.
    void Count(uint64_t messages);
    void CountVoices();

    std::weak_ptr<AudioMixer> m_mixer;
    const std::string m_soundFont;
    uint32_t m_rate;
    void* m_settings = nullptr;
    void* m_synth = nullptr;

    // What the players want, and what they read back: guarded by m_lock, held only to copy.
    std::mutex m_lock;
    std::vector<Wanted> m_wanted;
    // What the render works with: its thread's alone.
    std::vector<Running> m_running;
    // Frames to render after a silence, so that the library takes it up.
    uint64_t m_settleFrames = 0;
    std::vector<float> m_groups;
    std::vector<float*> m_groupOutputs;
    std::vector<std::pair<int, uint64_t>> m_ended;
    // Held while an end handler runs, so that Leave can wait for it.
    std::mutex m_endLock;
};

}  // namespace platform
