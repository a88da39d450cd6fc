/*
 * Mixes PCM buffers and added sources into interleaved 16-bit stereo at one output rate. Each
 * buffer registers a raw pointer in the mixer's m_buffers and removes it in its destructor; all
 * buffer state is guarded by the mixer's m_lock. Render, serialized by m_renderLock, adds buffers
 * at the output rate directly and sends the others through one libsamplerate RateConverter per
 * input rate. It then mixes sources outside m_lock, and clamps and rounds the float sums. Play and
 * Wake count wakes and flag a return from idle; Render sets idle when nothing played and nothing
 * woke meanwhile, and notifies the listener.
 */
#include "platform/audio/AudioMixer.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

namespace {

// -10000 hundredths of a dB (-100 dB) counts as silence; it also bounds volume and pan.
constexpr int32_t kSilentHundredthsDb = -10000;
// Output frames a converter keeps running after its last voice stopped, so the resampler's
// delay line plays out; far more than its filter is long.
constexpr uint32_t kConverterTail = 4096;
// Input frames mixed beyond the estimate of what a render needs, and the most mixes one render
// makes (the filter takes a few hundred frames in before its first output).
constexpr uint32_t kFeedSlack = 16;
constexpr int kMostFeeds = 32;

// Each reader gives the sample at p on the 16-bit scale.
struct SampleU8 {
    static constexpr uint32_t kBytes = 1;
    // Unsigned 8-bit samples are centred on 128: 255 gives 32512 and 0 gives -32768.
    static float Read(const uint8_t* p) { return static_cast<float>((int(p[0]) - 128) * 256); }
};
struct SampleS16 {
    static constexpr uint32_t kBytes = 2;
    static float Read(const uint8_t* p) {
        return static_cast<float>(static_cast<int16_t>(uint16_t(p[0] | (p[1] << 8))));
    }
};
struct SampleS24 {
    static constexpr uint32_t kBytes = 3;
    static float Read(const uint8_t* p) {
        // The three bytes go into the top of a 32-bit word so the sign lands in bit 31; dividing
        // by 65536 brings it to the 16-bit scale. For example 00 00 80 gives 0x80000000, which
        // becomes -32768.
        int32_t value =
            static_cast<int32_t>(uint32_t(p[0] << 8) | uint32_t(p[1] << 16) | uint32_t(p[2]) << 24);
        return static_cast<float>(value) * (1.0f / 65536.0f);
    }
};
struct SampleS32 {
    static constexpr uint32_t kBytes = 4;
    static float Read(const uint8_t* p) {
        int32_t value = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 |
                                             uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
        // A full-scale 32-bit value, 0x7FFFFFFF, comes out near 32768.
        return static_cast<float>(value) * (1.0f / 65536.0f);
    }
};

}  // namespace

// The sum of the buffers played at one rate, on its way to the output rate through
// libsamplerate's fastest band-limited (sinc) converter.
struct RateConverter {
    // The ratio is output over input, for example 2.0 for 22050 to 44100. If src_new fails, state
    // is null and MixBuffers drops the converter on its next pass.
    RateConverter(uint32_t from, uint32_t to) : ratio(static_cast<double>(to) / from) {
        int error = 0;
        state = src_new(SRC_SINC_FASTEST, 2, &error);
    }
    ~RateConverter() {
        if (state != nullptr) src_delete(state);
    }
    RateConverter(const RateConverter&) = delete;
    RateConverter& operator=(const RateConverter&) = delete;

    SRC_STATE* state;
    double ratio;
    std::vector<float> input;  // mixed frames at the input rate; the converter has taken
    size_t inputFrames = 0;    // `inputUsed` of the `inputFrames`
    size_t inputUsed = 0;
    std::vector<float> output;
    uint32_t quietFrames = 0;  // output frames made since its last voice stopped
    bool voiced = false;       // a buffer plays at its rate in this render
};

// These limits match the ones SetFrequency accepts for a playback rate.
bool PcmFormat::IsSupported() const {
    bool bitsOk =
        bitsPerSample == 8 || bitsPerSample == 16 || bitsPerSample == 24 || bitsPerSample == 32;
    return bitsOk && (channels == 1 || channels == 2) && samplesPerSecond >= 100 &&
           samplesPerSecond <= 384000;
}

float GainFromHundredthsDb(int32_t value) {
    if (value <= kSilentHundredthsDb) {
        return 0.0f;
    }
    if (value >= 0) {
        return 1.0f;
    }
    // Amplitude gain is 10^(dB/20) and the value is in hundredths of a dB, so the divisor is 2000:
    // -600 gives 10^-0.3, about 0.501.
    return static_cast<float>(std::pow(10.0, value / 2000.0));
}

AudioBuffer::AudioBuffer(std::shared_ptr<AudioMixer> mixer, const PcmFormat& format, uint32_t size,
                         std::shared_ptr<Storage> storage)
    : m_mixer(std::move(mixer)),
      m_format(format),
      m_size(size),
      m_frames(size / format.BlockAlign()),
      m_storage(std::move(storage)) {}

AudioBuffer::~AudioBuffer() {
    // Removing itself under the mixer's lock means a render never walks a freed buffer.
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    auto& list = m_mixer->m_buffers;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

int AudioBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstSize,
                      void** second, uint32_t* secondSize) {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    if (m_storage->lost) {
        return AUDIO_LOST;
    }
    if (m_locked || offset >= m_size || bytes == 0 || bytes > m_size || !first || !firstSize) {
        return AUDIO_INVALID;
    }
    // The region wraps: with m_size 1000, offset 900 and bytes 300, the head is 100 bytes from 900
    // and the tail is 200 bytes from 0.
    uint32_t head = std::min(bytes, m_size - offset);
    uint32_t tail = bytes - head;
    if (tail > 0 && (!second || !secondSize)) {
        return AUDIO_INVALID;
    }
    // The caller writes into this staging copy, not the storage, so renders keep playing the old
    // bytes until Unlock copies them back.
    m_staging.resize(bytes);
    std::memcpy(m_staging.data(), m_storage->bytes.data() + offset, head);
    if (tail > 0) {
        std::memcpy(m_staging.data() + head, m_storage->bytes.data(), tail);
    }
    *first = m_staging.data();
    *firstSize = head;
    if (second) {
        *second = tail > 0 ? m_staging.data() + head : nullptr;
    }
    if (secondSize) {
        *secondSize = tail;
    }
    m_locked = true;
    m_lockOffset = offset;
    m_lockBytes = bytes;
    return AUDIO_OK;
}

int AudioBuffer::Unlock(void* first, uint32_t firstSize, void* second, uint32_t secondSize) {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    // first must be the pointer Lock returned, which is the start of the staging copy.
    if (!m_locked || first != m_staging.data()) {
        return AUDIO_INVALID;
    }
    m_locked = false;
    // The copy goes with the lock: a buffer filled once would otherwise keep a second copy of
    // its bytes for its whole life.
    const std::vector<uint8_t> staging = std::move(m_staging);
    uint32_t head = std::min(m_lockBytes, m_size - m_lockOffset);
    uint32_t tail = m_lockBytes - head;
    // The lock has already ended here, so a rejected call still needs a new Lock. Sizes may be
    // smaller than the locked region but not larger, and second must point at the staging split.
    if (firstSize > head || (second && (second != staging.data() + head || secondSize > tail))) {
        return AUDIO_INVALID;
    }
    if (m_storage->lost) {
        return AUDIO_LOST;
    }
    // Only the sizes given are written back; the rest of the locked region keeps its old bytes.
    std::memcpy(m_storage->bytes.data() + m_lockOffset, staging.data(), firstSize);
    if (second && secondSize > 0) {
        std::memcpy(m_storage->bytes.data(), staging.data() + head, secondSize);
    }
    return AUDIO_OK;
}

int AudioBuffer::Play(bool loop) {
    bool woke = false;
    {
        std::lock_guard<std::mutex> guard(m_mixer->m_lock);
        if (m_storage->lost) {
            return AUDIO_LOST;
        }
        // The position is not reset, so playback resumes where it stopped or was last set.
        m_playing = true;
        m_loop = loop;
        woke = m_mixer->WakeLocked();
    }
    // The listener is called only after m_lock is released: OnMixerActive takes other locks, and
    // the device keeper calls IsIdle while holding one of them.
    if (woke) {
        m_mixer->NotifyActive();
    }
    return AUDIO_OK;
}

int AudioBuffer::Stop() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_playing = false;
    return AUDIO_OK;
}

bool AudioBuffer::IsPlaying() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    return m_playing;
}

bool AudioBuffer::IsLooping() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    return m_playing && m_loop;
}

bool AudioBuffer::IsLost() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    return m_storage->lost;
}

int AudioBuffer::SetCurrentPosition(uint32_t offset) {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    if (offset > m_size) {
        return AUDIO_INVALID;
    }
    uint32_t frame = offset / m_format.BlockAlign();
    // m_position is a 32.32 fixed-point frame index; an offset at the very end (offset == m_size)
    // wraps to frame 0.
    m_position = static_cast<uint64_t>(frame >= m_frames ? 0 : frame) << 32;
    return AUDIO_OK;
}

void AudioBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    uint32_t block = m_format.BlockAlign();
    uint32_t frame = static_cast<uint32_t>(m_position >> 32) % m_frames;
    if (play) {
        *play = frame * block;
    }
    if (write) {
        // The write cursor is 10 ms of frames ahead of the play cursor, at least one frame: 441
        // frames at 44100 Hz, wrapped around the buffer.
        uint32_t ahead = std::max(1u, m_format.samplesPerSecond / 100);
        *write = static_cast<uint32_t>((uint64_t(frame) + ahead) % m_frames) * block;
    }
}

int AudioBuffer::SetVolume(int32_t hundredthsDb) {
    if (hundredthsDb < kSilentHundredthsDb || hundredthsDb > 0) {
        return AUDIO_INVALID;
    }
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_volume = hundredthsDb;
    UpdateGains();
    return AUDIO_OK;
}

int32_t AudioBuffer::GetVolume() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    return m_volume;
}

int AudioBuffer::SetPan(int32_t hundredthsDb) {
    if (hundredthsDb < kSilentHundredthsDb || hundredthsDb > -kSilentHundredthsDb) {
        return AUDIO_INVALID;
    }
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_pan = hundredthsDb;
    UpdateGains();
    return AUDIO_OK;
}

int32_t AudioBuffer::GetPan() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    return m_pan;
}

int AudioBuffer::SetFrequency(uint32_t hz) {
    // 0 means play at the format's own rate.
    if (hz != 0 && (hz < 100 || hz > 384000)) {
        return AUDIO_INVALID;
    }
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_frequency = hz;
    return AUDIO_OK;
}

uint32_t AudioBuffer::GetFrequency() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    return m_frequency ? m_frequency : m_format.samplesPerSecond;
}

std::shared_ptr<AudioBuffer> AudioBuffer::Duplicate() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    // The copy shares the storage, so it has the same bytes and the same lost flag, but has its
    // own position and play state. It starts stopped.
    std::shared_ptr<AudioBuffer> copy(new AudioBuffer(m_mixer, m_format, m_size, m_storage));
    copy->m_volume = m_volume;
    copy->m_pan = m_pan;
    copy->m_frequency = m_frequency;
    copy->UpdateGains();
    m_mixer->m_buffers.push_back(copy.get());
    return copy;
}

void AudioBuffer::MarkLost() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    m_storage->lost = true;
    m_playing = false;
}

int AudioBuffer::Restore() {
    std::lock_guard<std::mutex> guard(m_mixer->m_lock);
    if (m_storage->lost) {
        // The contents are gone, so they become silence; the caller has to fill them again.
        std::fill(m_storage->bytes.begin(), m_storage->bytes.end(),
                  SilenceByte(m_format.bitsPerSample));
        m_storage->lost = false;
    }
    return AUDIO_OK;
}

void AudioBuffer::UpdateGains() {
    float gain = GainFromHundredthsDb(m_volume);
    // Pan lowers only the opposite side: pan +600 multiplies the left gain by about 0.501 and
    // leaves the right at full volume.
    m_leftGain = gain * (m_pan > 0 ? GainFromHundredthsDb(-m_pan) : 1.0f);
    m_rightGain = gain * (m_pan < 0 ? GainFromHundredthsDb(m_pan) : 1.0f);
}

template <class Sample, bool STEREO>
void AudioBuffer::MixSamples(float* stereo, uint32_t frames, uint32_t outputRate) {
    const uint8_t* data = m_storage->bytes.data();
    const uint32_t block = m_format.BlockAlign();
    const uint32_t rate = m_frequency ? m_frequency : m_format.samplesPerSecond;
    // The 32.32 step in input frames per output frame: 22050 into 44100 gives 0x80000000, half a
    // frame.
    const uint64_t step = (static_cast<uint64_t>(rate) << 32) / outputRate;
    const uint64_t end = static_cast<uint64_t>(m_frames) << 32;
    const float left = m_leftGain;
    const float right = m_rightGain;
    uint64_t position = m_position;
    uint32_t i = 0;
    while (i < frames) {
        // The position is below the end here; this many steps reach it, so the run between
        // needs no end test.
        const uint64_t toEnd = (end - position - 1) / step + 1;
        const uint32_t stop = toEnd < frames - i ? i + static_cast<uint32_t>(toEnd) : frames;
        for (; i < stop; ++i) {
            const uint8_t* p = data + static_cast<size_t>(position >> 32) * block;
            float l = Sample::Read(p);
            float r = STEREO ? Sample::Read(p + Sample::kBytes) : l;
            stereo[2 * i] += l * left;
            stereo[2 * i + 1] += r * right;
            position += step;
        }
        if (position >= end) {
            if (!m_loop) {
                m_playing = false;
                // A one-shot buffer stops and rewinds, so the next Play starts from its beginning.
                position = 0;
                break;
            }
            // The remainder keeps the fractional part, so a loop neither gains nor loses time at
            // its seam.
            position %= end;
        }
    }
    m_position = position;
}

template <class Sample>
void AudioBuffer::MixChannels(float* stereo, uint32_t frames, uint32_t outputRate) {
    if (m_format.channels == 2) {
        MixSamples<Sample, true>(stereo, frames, outputRate);
    } else {
        MixSamples<Sample, false>(stereo, frames, outputRate);
    }
}

void AudioBuffer::MixInto(float* stereo, uint32_t frames, uint32_t outputRate) {
    if (!m_playing || m_storage->lost) {
        return;
    }
    switch (m_format.bitsPerSample) {
        case 8:
            MixChannels<SampleU8>(stereo, frames, outputRate);
            break;
        case 16:
            MixChannels<SampleS16>(stereo, frames, outputRate);
            break;
        case 24:
            MixChannels<SampleS24>(stereo, frames, outputRate);
            break;
        // 32 bits, since CreateBuffer accepts only formats that pass IsSupported.
        default:
            MixChannels<SampleS32>(stereo, frames, outputRate);
            break;
    }
}

AudioMixer::AudioMixer(uint32_t outputRate) : m_outputRate(outputRate) {}

AudioMixer::~AudioMixer() = default;

std::shared_ptr<AudioMixer> AudioMixer::Create(uint32_t outputRate) {
    // A rate of 0 falls back to 44100.
    return std::shared_ptr<AudioMixer>(new AudioMixer(outputRate ? outputRate : 44100));
}

std::shared_ptr<AudioBuffer> AudioMixer::CreateBuffer(const PcmFormat& format, uint32_t bytes) {
    // The size must be whole frames, so every frame read stays inside the storage.
    if (!format.IsSupported() || bytes == 0 || bytes % format.BlockAlign() != 0) {
        return nullptr;
    }
    auto storage = std::make_shared<AudioBuffer::Storage>();
    storage->bytes.assign(bytes, SilenceByte(format.bitsPerSample));
    std::shared_ptr<AudioBuffer> buffer(
        new AudioBuffer(shared_from_this(), format, bytes, std::move(storage)));
    std::lock_guard<std::mutex> guard(m_lock);
    m_buffers.push_back(buffer.get());
    return buffer;
}

void AudioMixer::AddSource(std::shared_ptr<AudioSource> source) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_sources.push_back(std::move(source));
}

void AudioMixer::Wake() {
    bool woke = false;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        woke = WakeLocked();
    }
    if (woke) {
        NotifyActive();
    }
}

bool AudioMixer::WakeLocked() {
    // Counted on every wake, even when not idle, so Render can tell that something started during
    // its mix.
    ++m_wakes;
    if (!m_idle) {
        return false;
    }
    m_idle = false;
    // True only when a listener has to be told that the mixer left idle.
    return m_listener != nullptr;
}

void AudioMixer::NotifyActive() {
    // The listener is read again: whoever removes it does so under the lock, before it goes.
    AudioActivityListener* listener = nullptr;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        listener = m_listener;
    }
    if (listener != nullptr) {
        listener->OnMixerActive();
    }
}

void AudioMixer::SetActivityListener(AudioActivityListener* listener) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_listener = listener;
}

bool AudioMixer::IsIdle() {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_idle;
}

void AudioMixer::RemoveSource(const AudioSource* source) {
    std::shared_ptr<AudioSource> removed;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        const auto found =
            std::find_if(m_sources.begin(), m_sources.end(),
                         [source](const auto& listed) { return listed.get() == source; });
        if (found == m_sources.end()) {
            return;
        }
        removed = std::move(*found);
        m_sources.erase(found);
    }
    // The last reference may go here, outside the lock.
}

void AudioMixer::Render(int16_t* out, uint32_t frames) {
    std::lock_guard<std::mutex> rendering(m_renderLock);
    m_accumulator.assign(static_cast<size_t>(frames) * 2, 0.0f);
    float* stereo = m_accumulator.data();
    uint64_t wakes = 0;
    bool playing = MixBuffers(stereo, frames, wakes);
    // The sources work without the lock, so that no buffer's call waits for them; each is held
    // here until its Mix returns, removed or not.
    for (const std::shared_ptr<AudioSource>& source : m_rendering) {
        playing = source->Mix(stereo, frames, m_outputRate) || playing;
    }
    // Dropping the copies here releases the render's hold on any source removed meanwhile.
    m_rendering.clear();
    for (size_t i = 0; i < m_accumulator.size(); ++i) {
        // For example 40000 becomes 32767, and -1.5 rounds to -2 under the default rounding mode.
        float value = std::clamp(m_accumulator[i], -32768.0f, 32767.0f);
        out[i] = static_cast<int16_t>(std::lrint(value));
    }
    std::lock_guard<std::mutex> guard(m_lock);
    // A buffer or a source that started meanwhile woke the mixer: it does not rest on this.
    if (!playing && m_converters.empty() && m_wakes == wakes && !m_idle) {
        m_idle = true;
        if (m_listener != nullptr) {
            // The listener runs with m_lock held, so it must not call mixer methods that take that
            // lock.
            m_listener->OnMixerIdle();
        }
    }
}

bool AudioMixer::MixBuffers(float* stereo, uint32_t frames, uint64_t& wakes) {
    std::lock_guard<std::mutex> guard(m_lock);
    wakes = m_wakes;
    // A snapshot taken under the lock, so AddSource and RemoveSource can run while the sources
    // mix.
    m_rendering = m_sources;
    for (auto& [rate, converter] : m_converters) {
        converter->voiced = false;
    }
    bool playing = false;
    for (AudioBuffer* buffer : m_buffers) {
        if (!buffer->IsAudible()) {
            continue;
        }
        playing = true;
        const uint32_t rate = buffer->PlayRate();
        // Buffers already at the output rate need no converter and are added straight in.
        if (rate == m_outputRate) {
            buffer->MixInto(stereo, frames, rate);
            continue;
        }
        std::unique_ptr<RateConverter>& converter = m_converters[rate];
        if (!converter) {
            converter = std::make_unique<RateConverter>(rate, m_outputRate);
        }
        converter->voiced = true;
    }
    for (auto it = m_converters.begin(); it != m_converters.end();) {
        RateConverter& converter = *it->second;
        if (converter.state != nullptr) {
            MixConverted(converter, it->first, stereo, frames);
        }
        // With 1024-frame renders, a converter is erased on the fourth render after its last
        // voice, once 4096 quiet frames are reached.
        converter.quietFrames = converter.voiced ? 0 : converter.quietFrames + frames;
        if (converter.state == nullptr || converter.quietFrames >= kConverterTail) {
            it = m_converters.erase(it);
        } else {
            ++it;
        }
    }
    return playing;
}

void AudioMixer::MixConverted(RateConverter& converter, uint32_t rate, float* stereo,
                              uint32_t frames) {
    converter.output.resize(static_cast<size_t>(frames) * 2);
    long made = 0;
    // kMostFeeds bounds the loop if the converter keeps taking input without producing output.
    for (int feeds = 0; made < static_cast<long>(frames) && feeds < kMostFeeds; ++feeds) {
        if (converter.inputUsed == converter.inputFrames) {
            const uint64_t missing = frames - static_cast<uint64_t>(made);
            // For example, 1024 missing frames at 22050 into 44100 need 512 input frames, plus 16
            // slack, for 528.
            const size_t chunk = static_cast<size_t>(missing * rate / m_outputRate) + kFeedSlack;
            // When no buffer is voiced, the zeroed input feeds silence that drains the resampler's
            // delay line.
            converter.input.assign(chunk * 2, 0.0f);
            converter.inputFrames = chunk;
            converter.inputUsed = 0;
            if (converter.voiced) {
                for (AudioBuffer* buffer : m_buffers) {
                    if (buffer->IsAudible() && buffer->PlayRate() == rate) {
                        buffer->MixInto(converter.input.data(), static_cast<uint32_t>(chunk), rate);
                    }
                }
            }
        }
        SRC_DATA data{};
        data.data_in = converter.input.data() + converter.inputUsed * 2;
        data.input_frames = static_cast<long>(converter.inputFrames - converter.inputUsed);
        data.data_out = converter.output.data() + made * 2;
        data.output_frames = static_cast<long>(frames) - made;
        data.src_ratio = converter.ratio;
        if (src_process(converter.state, &data) != 0) {
            // On a converter error, only the frames already made are added.
            break;
        }
        converter.inputUsed += static_cast<size_t>(data.input_frames_used);
        made += data.output_frames_gen;
    }
    // Only the frames made are added; if fewer than `frames` came out, the end of the render gets
    // nothing from this rate.
    for (size_t i = 0; i < static_cast<size_t>(made) * 2; ++i) {
        stereo[i] += converter.output[i];
    }
}

void AudioMixer::MarkAllLost() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (AudioBuffer* buffer : m_buffers) {
        // Writes the flags directly, since m_lock is already held here and the buffer's own
        // MarkLost would lock it again.
        buffer->m_storage->lost = true;
        buffer->m_playing = false;
    }
}

}  // namespace platform
