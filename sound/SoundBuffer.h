#pragma once

#include <cstdint>
#include <memory>

#include "engine/OwningPtr.h"
#include "sound/WaveFormat.h"

namespace platform {
class AudioBuffer;
}
class CDirectSound;
class CSoundSettings;

// Buffer status values.
enum SoundBufferStatus {
    BUFFER_NONE = 0,
    BUFFER_LOST = 1,
    BUFFER_STOPPED = 2,
    BUFFER_PLAYING = 3,
};

// A sound buffer of the device. Results: 0 success, 1 no device buffer, 2 the device refused;
// -1 from the null buffer.
class CSoundBuffer {
public:
    virtual ~CSoundBuffer() = default;
    virtual int IsAvailable() = 0;
    virtual int Create(const WAVEFORMATEX* format, uint32_t bytes, bool clear,
                       CSoundSettings* settings) = 0;
    virtual COwningPtr<CSoundBuffer> Duplicate() = 0;
    virtual int GetStatus() = 0;
    virtual int SetFormat(const WAVEFORMATEX* format) = 0;
    virtual int GetFormat(WAVEFORMATEX* format) = 0;
    virtual int SetCurrentPosition(uint32_t offset) = 0;
    virtual int GetCurrentPosition(uint32_t* play, uint32_t* write) = 0;
    virtual int SetVolume(int32_t volume) = 0;
    virtual int GetVolume(int32_t* volume) = 0;
    virtual int SetPan(int32_t pan) = 0;
    virtual int GetPan(int32_t* pan) = 0;
    virtual int SetFrequency(uint32_t hz) = 0;
    virtual int GetFrequency(uint32_t* hz) = 0;
    virtual int Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstSize,
                     void** second, uint32_t* secondSize) = 0;
    virtual int Unlock(void* first, uint32_t firstSize, void* second, uint32_t secondSize) = 0;
    // 0; 2 the buffer is lost; 3 any other failure.
    virtual int Play(bool loop) = 0;
    virtual int Stop() = 0;
    virtual int Restore() = 0;
};

// Whether the device's buffers take samples of this format (integer PCM the mixer plays, its
// block alignment what its channels and bits make).
bool IsBufferFormat(const WAVEFORMATEX& format);

// Nested pausing of a buffer: the first pause of a playing buffer stops it, every further
// pause needs one more resume, and the last resume plays the buffer again.
int PauseBuffer(CSoundBuffer& buffer, int& pauseCount);
int ResumeBuffer(CSoundBuffer& buffer, int& pauseCount, bool loop);

// No buffer: every operation -1.
class CNullSoundBuffer : public CSoundBuffer {
public:
    int IsAvailable() override { return 0; }
    int Create(const WAVEFORMATEX*, uint32_t, bool, CSoundSettings*) override { return -1; }
    COwningPtr<CSoundBuffer> Duplicate() override;
    int GetStatus() override { return -1; }
    int SetFormat(const WAVEFORMATEX*) override { return -1; }
    int GetFormat(WAVEFORMATEX*) override { return -1; }
    int SetCurrentPosition(uint32_t) override { return -1; }
    int GetCurrentPosition(uint32_t*, uint32_t*) override { return -1; }
    int SetVolume(int32_t) override { return -1; }
    int GetVolume(int32_t*) override { return -1; }
    int SetPan(int32_t) override { return -1; }
    int GetPan(int32_t*) override { return -1; }
    int SetFrequency(uint32_t) override { return -1; }
    int GetFrequency(uint32_t*) override { return -1; }
    int Lock(uint32_t, uint32_t, void**, uint32_t*, void**, uint32_t*) override { return -1; }
    int Unlock(void*, uint32_t, void*, uint32_t) override { return -1; }
    int Play(bool) override { return -1; }
    int Stop() override { return -1; }
    int Restore() override { return -1; }
};

// A buffer of the device's mixer.
class CDirectSoundBuffer : public CSoundBuffer {
public:
    explicit CDirectSoundBuffer(CDirectSound* device) : m_device(device) {}
    int IsAvailable() override { return 1; }
    int GetStatus() override;
    int SetFormat(const WAVEFORMATEX* format) override;
    int GetFormat(WAVEFORMATEX* format) override;
    int SetCurrentPosition(uint32_t offset) override;
    int GetCurrentPosition(uint32_t* play, uint32_t* write) override;
    int SetVolume(int32_t volume) override;
    int GetVolume(int32_t* volume) override;
    int SetPan(int32_t pan) override;
    int GetPan(int32_t* pan) override;
    int SetFrequency(uint32_t hz) override;
    int GetFrequency(uint32_t* hz) override;
    int Lock(uint32_t offset, uint32_t bytes, void** first, uint32_t* firstSize, void** second,
             uint32_t* secondSize) override;
    int Unlock(void* first, uint32_t firstSize, void* second, uint32_t secondSize) override;
    int Play(bool loop) override;
    int Stop() override;
    int Restore() override;

    // The mixer's buffer, for tests that need to raise the lost state.
    platform::AudioBuffer* GetPlatformBuffer() { return m_buffer.get(); }

protected:
    CDirectSound* m_device;
    std::shared_ptr<platform::AudioBuffer> m_buffer;
    bool m_panControl = false;
    bool m_frequencyControl = false;
};

// The device's output: its format can be asked for and set, nothing plays through it.
class CPrimarySoundBuffer : public CDirectSoundBuffer {
public:
    using CDirectSoundBuffer::CDirectSoundBuffer;
    // 0 when the device works, else 1.
    int Create(const WAVEFORMATEX* format, uint32_t bytes, bool clear,
               CSoundSettings* settings) override;
    COwningPtr<CSoundBuffer> Duplicate() override { return COwningPtr<CSoundBuffer>(); }
    int SetFormat(const WAVEFORMATEX* format) override;
    int GetFormat(WAVEFORMATEX* format) override;

private:
    bool m_created = false;
    WAVEFORMATEX m_format{};
};

class CSecondarySoundBuffer : public CDirectSoundBuffer {
public:
    using CDirectSoundBuffer::CDirectSoundBuffer;
    // 0; 1 the device made no buffer; with clear, 2 or 3 when the fill failed.
    int Create(const WAVEFORMATEX* format, uint32_t bytes, bool clear,
               CSoundSettings* settings) override;
    // Shares the sound data; a null buffer when that is not possible.
    COwningPtr<CSoundBuffer> Duplicate() override;
};
