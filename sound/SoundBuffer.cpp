/*
 * Wraps platform::AudioBuffer objects in the CSoundBuffer interface, turning platform results into
 * its small result codes. A secondary buffer is made by Create from a checked PCM format, and
 * Duplicate can copy it over the same data. The primary buffer only records whether the device
 * works and a format to report back. Pan and frequency calls pass only when the settings gave
 * those controls at Create. PauseBuffer and ResumeBuffer keep a count per buffer, so nested pauses
 * stop and restart it once.
 */
#include "sound/SoundBuffer.h"

#include <cstring>

#include "platform/audio/AudioMixer.h"
#include "sound/DirectSound.h"
#include "sound/SoundSettings.h"

COwningPtr<CSoundBuffer> CNullSoundBuffer::Duplicate() {
    return COwningPtr<CSoundBuffer>(new CNullSoundBuffer);
}

int CDirectSoundBuffer::GetStatus() {
    if (!m_buffer) {
        return BUFFER_NONE;
    }
    // Loss is checked before playing state, so a lost buffer reports BUFFER_LOST whether or not it
    // was playing.
    if (m_buffer->IsLost()) {
        return BUFFER_LOST;
    }
    return m_buffer->IsPlaying() ? BUFFER_PLAYING : BUFFER_STOPPED;
}

int CDirectSoundBuffer::SetFormat(const WAVEFORMATEX*) {
    // A secondary buffer's format is fixed when it is made.
    return m_buffer ? 2 : 1;
}

int CDirectSoundBuffer::GetFormat(WAVEFORMATEX* format) {
    if (!m_buffer) {
        return 1;
    }
    if (!format) {
        return 2;
    }
    *format = FromPcmFormat(m_buffer->Format());
    return 0;
}

int CDirectSoundBuffer::SetCurrentPosition(uint32_t offset) {
    if (!m_buffer) {
        return 1;
    }
    return m_buffer->SetCurrentPosition(offset) == platform::AUDIO_OK ? 0 : 2;
}

int CDirectSoundBuffer::GetCurrentPosition(uint32_t* play, uint32_t* write) {
    if (!m_buffer) {
        return 1;
    }
    m_buffer->GetCurrentPosition(play, write);
    return 0;
}

int CDirectSoundBuffer::SetVolume(int32_t volume) {
    if (!m_buffer) {
        return 1;
    }
    return m_buffer->SetVolume(volume) == platform::AUDIO_OK ? 0 : 2;
}

int CDirectSoundBuffer::GetVolume(int32_t* volume) {
    if (!m_buffer) {
        return 1;
    }
    if (!volume) {
        return 2;
    }
    *volume = m_buffer->GetVolume();
    return 0;
}

int CDirectSoundBuffer::SetPan(int32_t pan) {
    if (!m_buffer) {
        return 1;
    }
    // Pan needs the control Create took from the settings; without it the call answers 2, as for a
    // device refusal.
    if (!m_panControl) {
        return 2;
    }
    return m_buffer->SetPan(pan) == platform::AUDIO_OK ? 0 : 2;
}

int CDirectSoundBuffer::GetPan(int32_t* pan) {
    if (!m_buffer) {
        return 1;
    }
    if (!m_panControl || !pan) {
        return 2;
    }
    *pan = m_buffer->GetPan();
    return 0;
}

int CDirectSoundBuffer::SetFrequency(uint32_t hz) {
    if (!m_buffer) {
        return 1;
    }
    if (!m_frequencyControl) {
        return 2;
    }
    return m_buffer->SetFrequency(hz) == platform::AUDIO_OK ? 0 : 2;
}

int CDirectSoundBuffer::GetFrequency(uint32_t* hz) {
    if (!m_buffer) {
        return 1;
    }
    if (!m_frequencyControl || !hz) {
        return 2;
    }
    *hz = m_buffer->GetFrequency();
    return 0;
}

int CDirectSoundBuffer::Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstSize,
                             void** second, uint32_t* secondSize) {
    if (!m_buffer) {
        return 1;
    }
    int result = m_buffer->Lock(offset, bytes, first, firstSize, second, secondSize);
    // One retry only: a lost buffer is restored and locked again, Restore's own result unchecked;
    // a second failure of any kind answers 2.
    if (result == platform::AUDIO_LOST) {
        m_buffer->Restore();
        result = m_buffer->Lock(offset, bytes, first, firstSize, second, secondSize);
    }
    return result == platform::AUDIO_OK ? 0 : 2;
}

int CDirectSoundBuffer::Unlock(void* first, uint32_t firstSize, void* second, uint32_t secondSize) {
    if (!m_buffer) {
        return 1;
    }
    return m_buffer->Unlock(first, firstSize, second, secondSize) == platform::AUDIO_OK ? 0 : 2;
}

int CDirectSoundBuffer::Play(bool loop) {
    if (!m_buffer) {
        return 1;
    }
    int result = m_buffer->Play(loop);
    if (result == platform::AUDIO_OK) {
        return 0;
    }
    return result == platform::AUDIO_LOST ? 2 : 3;
}

int CDirectSoundBuffer::Stop() {
    if (!m_buffer) {
        return 1;
    }
    return m_buffer->Stop() == platform::AUDIO_OK ? 0 : 2;
}

int CDirectSoundBuffer::Restore() {
    if (!m_buffer) {
        return 1;
    }
    return m_buffer->Restore() == platform::AUDIO_OK ? 0 : 2;
}

int CPrimarySoundBuffer::Create(const WAVEFORMATEX*, uint32_t, bool, CSoundSettings*) {
    // Format, size, clear flag and settings are unused; the device's status alone decides.
    m_created = m_device && m_device->GetStatus() == 0;
    return m_created ? 0 : 1;
}

int CPrimarySoundBuffer::SetFormat(const WAVEFORMATEX* format) {
    if (!m_created) {
        return 1;
    }
    if (!format) {
        return 2;
    }
    // The mixer's own output rate stays; the format is kept for those who ask.
    m_format = *format;
    return 0;
}

int CPrimarySoundBuffer::GetFormat(WAVEFORMATEX* format) {
    if (!m_created) {
        return 1;
    }
    if (!format) {
        return 2;
    }
    *format = m_format;
    return 0;
}

int CSecondarySoundBuffer::Create(const WAVEFORMATEX* format, uint32_t bytes, bool clear,
                                  CSoundSettings* settings) {
    // Any earlier buffer is dropped first, so a failed Create leaves none and later calls answer
    // 1.
    m_buffer.reset();
    if (!m_device || !m_device->GetInterface() || !format || !IsBufferFormat(*format)) {
        return 1;
    }
    platform::PcmFormat pcm = ToPcmFormat(*format);
    m_buffer = m_device->GetInterface()->CreateBuffer(pcm, bytes);
    if (!m_buffer) {
        return 1;
    }
    // Null settings give neither control.
    m_panControl = settings && settings->IsPanControl();
    m_frequencyControl = settings && settings->IsFrequencyControl();
    if (!clear) {
        return 0;
    }
    void* first = nullptr;
    uint32_t firstSize = 0;
    // The whole buffer is locked from 0 as one region, so no second pointer is asked for.
    if (m_buffer->Lock(0, bytes, &first, &firstSize, nullptr, nullptr) != platform::AUDIO_OK) {
        return 2;
    }
    // Silence of the format: 8-bit samples are unsigned and centre on 0x80.
    std::memset(first, platform::SilenceByte(pcm.bitsPerSample), firstSize);
    if (m_buffer->Unlock(first, firstSize, nullptr, 0) != platform::AUDIO_OK) {
        return 3;
    }
    return 0;
}

COwningPtr<CSoundBuffer> CSecondarySoundBuffer::Duplicate() {
    if (!m_buffer) {
        return COwningPtr<CSoundBuffer>(new CNullSoundBuffer);
    }
    // The copy shares the platform buffer's data through its Duplicate and keeps the same device
    // and controls.
    auto* copy = new CSecondarySoundBuffer(m_device);
    copy->m_buffer = m_buffer->Duplicate();
    copy->m_panControl = m_panControl;
    copy->m_frequencyControl = m_frequencyControl;
    return COwningPtr<CSoundBuffer>(copy);
}

bool IsBufferFormat(const WAVEFORMATEX& format) {
    const platform::PcmFormat pcm = ToPcmFormat(format);
    // A header whose nBlockAlign disagrees with its channels and bits is refused: 2 channels of 16
    // bits make 4, so a stated 2 fails.
    return format.wFormatTag == WAVE_FORMAT_PCM && pcm.IsSupported() &&
           pcm.BlockAlign() == format.nBlockAlign;
}

int PauseBuffer(CSoundBuffer& buffer, int& pauseCount) {
    // A count above 0 marks a buffer this helper stopped; each further pause adds one and leaves
    // it stopped.
    if (pauseCount > 0) {
        ++pauseCount;
    }
    if (buffer.GetStatus() != BUFFER_PLAYING) {
        return 0;
    }
    // Only a playing buffer is stopped and counted; pausing a stopped buffer at count 0 leaves 0,
    // and a later resume does nothing.
    pauseCount = 1;
    return buffer.Stop();
}

int ResumeBuffer(CSoundBuffer& buffer, int& pauseCount, bool loop) {
    if (pauseCount == 0) {
        return 0;
    }
    // Count 2 becomes 1 and nothing plays; the next resume reaches 0 and plays with the given loop
    // flag.
    if (--pauseCount > 0) {
        return 0;
    }
    return buffer.Play(loop);
}
