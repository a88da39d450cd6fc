#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

// Interleaved integer PCM: 8-bit unsigned, 16/24/32-bit signed little-endian, 1 or 2 channels.
struct PcmFormat {
    uint16_t channels = 0;
    uint32_t samplesPerSecond = 0;
    uint16_t bitsPerSample = 0;

    uint32_t BlockAlign() const { return channels * (bitsPerSample / 8u); }
    uint32_t AverageBytesPerSecond() const { return samplesPerSecond * BlockAlign(); }
    bool IsSupported() const;
};

enum AudioResult {
    AUDIO_OK = 0,
    AUDIO_LOST = 1,     // the buffer's memory was taken away; Restore it first
    AUDIO_INVALID = 2,  // bad argument or a lock still open
};

// Silence of that many bits: 8-bit samples are unsigned and centre on 0x80.
inline uint8_t SilenceByte(uint16_t bitsPerSample) {
    return bitsPerSample == 8 ? 0x80 : 0x00;
}

// Gain of an attenuation in hundredths of a decibel; -10000 and below are silent.
float GainFromHundredthsDb(int32_t value);

class AudioMixer;

// Something the mixer asks for samples while it renders (a synthesiser), on the render thread
// without the mixer's lock: however long it works, no buffer's call waits for it. It may call
// the mixer's Wake, nothing else of the mixer.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    // Adds `frames` stereo frames at `rate` into `stereo`; false when it had nothing to play,
    // so that the mixer may rest.
    virtual bool Mix(float* stereo, uint32_t frames, uint32_t rate) = 0;
};

// Told when the mixer starts and stops having anything to play, so that the output can rest
// meanwhile.
class AudioActivityListener {
public:
    virtual ~AudioActivityListener() = default;
    // Something started while the mixer was idle; on the thread that started it, the mixer's
    // lock not held. Nothing of the sound is lost meanwhile: a buffer moves only as the mixer
    // renders.
    virtual void OnMixerActive() = 0;
    // A render found nothing left to play; on the render thread, the mixer's lock held: it
    // must not call back into the mixer.
    virtual void OnMixerIdle() = 0;
};

// A sound buffer in the mixer: a ring of PCM bytes with a play cursor and a write cursor.
// Any thread may call it; the mixer's lock guards everything, and Lock hands out a copy that
// Unlock writes back and lets go of, so the render never sees a half-written block.
class AudioBuffer {
public:
    ~AudioBuffer();
    AudioBuffer(const AudioBuffer&) = delete;
    AudioBuffer& operator=(const AudioBuffer&) = delete;

    const PcmFormat& Format() const { return m_format; }
    uint32_t Size() const { return m_size; }

    // Up to two spans from offset (the second when the range wraps past the end).
    int Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstSize, void** second,
             uint32_t* secondSize);
    int Unlock(void* first, uint32_t firstSize, void* second, uint32_t secondSize);

    // From the current position; a buffer that is not looped stops at its end and goes back to 0.
    int Play(bool loop);
    // Stops where it is.
    int Stop();
    bool IsPlaying();
    bool IsLooping();
    bool IsLost();

    // Rounded down to the block alignment; beyond the end is refused.
    int SetCurrentPosition(uint32_t offset);
    // The write cursor runs 10 ms ahead of the play cursor: the part about to be mixed.
    void GetCurrentPosition(uint32_t* play, uint32_t* write);

    int SetVolume(int32_t hundredthsDb);  // -10000 .. 0
    int32_t GetVolume();
    int SetPan(int32_t hundredthsDb);  // -10000 left .. 10000 right
    int32_t GetPan();
    int SetFrequency(uint32_t hz);  // 0 puts back the format's rate
    uint32_t GetFrequency();

    // A second buffer over the same bytes with its own cursors, volume and state.
    std::shared_ptr<AudioBuffer> Duplicate();

    // As if the system took the buffer's memory: it stops, and Play and Lock answer
    // AUDIO_LOST until Restore, after which it is silent.
    void MarkLost();
    int Restore();

private:
    friend class AudioMixer;
    struct Storage {
        std::vector<uint8_t> bytes;
        bool lost = false;
    };
    AudioBuffer(std::shared_ptr<AudioMixer> mixer, const PcmFormat& format, uint32_t size,
                std::shared_ptr<Storage> storage);
    void UpdateGains();
    // The rate its frames are played at: the frequency set, else the format's.
    uint32_t PlayRate() const { return m_frequency ? m_frequency : m_format.samplesPerSecond; }
    bool IsAudible() const { return m_playing && !m_storage->lost; }
    // Mixes frames at its own play rate into the stereo accumulator; the mixer's lock is held.
    void MixInto(float* stereo, uint32_t frames, uint32_t outputRate);
    template <class Sample>
    void MixChannels(float* stereo, uint32_t frames, uint32_t outputRate);
    template <class Sample, bool STEREO>
    void MixSamples(float* stereo, uint32_t frames, uint32_t outputRate);

    std::shared_ptr<AudioMixer> m_mixer;
    PcmFormat m_format;
    uint32_t m_size;
    uint32_t m_frames;
    std::shared_ptr<Storage> m_storage;
    std::vector<uint8_t> m_staging;
    bool m_locked = false;
    uint32_t m_lockOffset = 0;
    uint32_t m_lockBytes = 0;

    bool m_playing = false;
    bool m_loop = false;
    uint64_t m_position = 0;  // frames, 32.32 fixed point
    int32_t m_volume = 0;
    int32_t m_pan = 0;
    uint32_t m_frequency = 0;
    float m_leftGain = 1.0f;
    float m_rightGain = 1.0f;
};

struct RateConverter;

// Sums the playing buffers and the sources into 16-bit stereo at one output rate. Buffers
// played at another rate are summed at that rate first, and each such sum is converted to the
// output rate by a band-limited resampler (libsamplerate), so a sound brings no mirror images
// above its own band, at the cost of one resampler per rate whatever the number of voices.
class AudioMixer : public std::enable_shared_from_this<AudioMixer> {
public:
    static std::shared_ptr<AudioMixer> Create(uint32_t outputRate);
    AudioMixer(const AudioMixer&) = delete;
    AudioMixer& operator=(const AudioMixer&) = delete;

    // Null when the format is not supported or the size is 0 or not a whole number of blocks.
    std::shared_ptr<AudioBuffer> CreateBuffer(const PcmFormat& format, uint32_t bytes);
    void AddSource(std::shared_ptr<AudioSource> source);
    // Returns at once: a render that is mixing the source holds it until its Mix returns.
    void RemoveSource(const AudioSource* source);
    // A source has something to play again: the mixer leaves its rest.
    void Wake();

    // Interleaved stereo frames, left first. One render at a time; the buffers are mixed under
    // the mixer's lock, the sources after it is let go.
    void Render(int16_t* out, uint32_t frames);
    uint32_t OutputRate() const { return m_outputRate; }
    // Every buffer of the mixer becomes lost, as after the system took the device away.
    void MarkAllLost();

    // Null stops the telling. The mixer starts idle.
    void SetActivityListener(AudioActivityListener* listener);
    // True from a render that found nothing to play until something starts.
    bool IsIdle();

    ~AudioMixer();

private:
    friend class AudioBuffer;
    explicit AudioMixer(uint32_t outputRate);
    // Leaves idle under the lock; true when the listener must be told (after unlocking).
    bool WakeLocked();
    void NotifyActive();
    // Mixes the buffers into `stereo` under the lock and takes the sources for the render;
    // true when a buffer plays. `wakes` gets the wakes so far.
    bool MixBuffers(float* stereo, uint32_t frames, uint64_t& wakes);
    // Adds `frames` output frames of the buffers played at `rate` into the accumulator.
    void MixConverted(RateConverter& converter, uint32_t rate, float* stereo, uint32_t frames);

    std::mutex m_lock;
    uint32_t m_outputRate;
    std::vector<AudioBuffer*> m_buffers;
    std::vector<std::shared_ptr<AudioSource>> m_sources;
    std::map<uint32_t, std::unique_ptr<RateConverter>> m_converters;  // by input rate
    AudioActivityListener* m_listener = nullptr;
    bool m_idle = true;
    // Raised by every wake, so that a render does not rest on what it saw before one.
    uint64_t m_wakes = 0;
    // The render's own, guarded by m_renderLock, which only Render takes.
    std::mutex m_renderLock;
    std::vector<float> m_accumulator;
    std::vector<std::shared_ptr<AudioSource>> m_rendering;
};

}  // namespace platform
