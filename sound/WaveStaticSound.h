#pragma once

#include <cstdint>
#include <string>

#include "engine/OwningPtr.h"
#include "sound/Sound.h"
#include "sound/SoundBuffer.h"

class CWaveOutput;

// What CWaveStaticSound::CheckData finds in a sound file's bytes.
enum SoundDataCheck {
    SOUND_DATA_PLAYABLE = 0,
    SOUND_DATA_UNREADABLE = 1,  // no reader takes them, or their format cannot be played
    SOUND_DATA_SILENT = 2,      // they decode to no sample
    SOUND_DATA_TOO_LARGE = 3,   // a file larger than its reader takes
};

// A wave sound decoded whole into one buffer when it is opened.
class CWaveStaticSound : public CBufferedSound {
public:
    // The most decoded samples one sound holds, some 95 seconds of CD sound: a sound that
    // decodes to more is cut there. Loading holds the samples twice at most (the pieces they
    // are decoded into, then the buffer), so one sound costs at most this beyond its samples.
    static constexpr uint32_t kMaxBytes = 16u << 20;

    // Whether the bytes of the sound file `fileName` (as an archive entry holds them) give a
    // static sound something to play: read as Load reads that file, by the reader its name
    // chooses, up to the first block of samples. See SoundDataCheck.
    static int CheckData(const std::string& fileName, const uint8_t* data, uint32_t size);

    explicit CWaveStaticSound(CWaveOutput* output);
    ~CWaveStaticSound() override;

    int Open(const std::string& fileName) override { return Load(fileName); }
    // Decodes the whole stream, and then makes a buffer of what it decoded to (cut at
    // kMaxBytes), whatever length the stream claims. 0 (also for an empty name or a file no
    // reader takes); 1 buffer not made (nothing decoded, the output's room for the samples of
    // its static sounds passed or gone, when the file is not even opened, or the run asked to
    // end meanwhile); 2 lock; 3 read; 4 unlock.
    int Load(const std::string& fileName);
    // Takes the samples `source` holds without decoding them again, under `fileName`: a sound
    // of its own (position, volume, pan, loop) over the same memory, which the source's room in
    // the output's bound stands for. 0; 1 the source holds no samples.
    int LoadShared(const std::string& fileName, CWaveStaticSound& source);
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
    // The room this sound's buffer takes of the output's bound.
    uint32_t m_heldBytes = 0;
    CWaveOutput* m_output;
};
