#pragma once

#include "data/DataFile.h"
#include "engine/OwningPtr.h"
#include "platform/audio/RiffReader.h"
#include "sound/AudioStream.h"

// PCM RIFF WAVE files, read from the open file on disk or, for archive entries, from memory.
class CWaveStream : public CAudioStream {
public:
    CWaveStream();
    ~CWaveStream() override;
    // 0; 1 the file cannot be read; 2 not a PCM WAVE file (the step's message says why).
    int Open(const char* fileName) override;
    int Close() override;
    int GetLength() override;
    // 0; 1 nothing open; 2 negative or not below the length. Rounded down to whole blocks.
    int SetCurrentPos(int ms) override;
    int GetCurrentPos() override;
    int Read(void* destination, uint32_t bytes) override;
    const WAVEFORMATEX* GetFormat() override { return &m_format; }

    bool IsInMemory() const { return m_memory; }

private:
    // 0, or the failing step: 1 parser, 2 not WAVE, 3 no fmt chunk, 4 not PCM, 5 no data.
    int Initialize();

    COwningPtr<CDataFile> m_file;
    platform::RiffReader m_riff;
    bool m_memory = false;
    WAVEFORMATEX m_format{};
    uint32_t m_dataOffset = 0;
    uint32_t m_dataSize = 0;
    uint32_t m_position = 0;
};
