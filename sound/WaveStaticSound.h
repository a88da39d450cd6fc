#pragma once

#include <cstdint>
#include <string>

#include "engine/OwningPtr.h"
#include "sound/Sound.h"
#include "sound/SoundBuffer.h"

class CWaveOutput;

// A wave sound decoded whole into one buffer when it is opened.
class CWaveStaticSound : public CBufferedSound {
public:
    explicit CWaveStaticSound(CWaveOutput* output);
    ~CWaveStaticSound() override;

    int Open(const std::string& fileName) override { return Load(fileName); }
    // 0 (also for an empty name or a file no reader takes); 1 buffer not made; 2 lock;
    // 3 read; 4 unlock.
    int Load(const std::string& fileName);
    int Close() override;
    int Play() override;
    int Pause() override;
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
    int GetLength() override { return m_length; }
    int SetVolume(int volume) override { return m_buffer->SetVolume(volume); }
    int GetVolume() override;
    int SetPan(int pan) override { return m_buffer->SetPan(pan); }
    int GetPan() override;
    int GetType() override { return SOUND_WAVE_STATIC; }
    std::string GetFileName() override { return m_fileName; }
    int Restore() override;

    CSoundBuffer* GetBuffer() { return m_buffer.Get(); }
    int GetPauseCount() const { return m_pauseCount; }

private:
    COwningPtr<CSoundBuffer> m_buffer;
    std::string m_fileName;
    int m_pauseCount = 0;
    bool m_loop = false;
    uint32_t m_bytesPerSecond = 0;
    int m_length = 0;
    CWaveOutput* m_output;
};
