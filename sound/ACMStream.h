#pragma once

#include <cstdint>

#include "data/DataFile.h"
#include "engine/OwningPtr.h"
#include "platform/audio/CompressedAudio.h"
#include "sound/AudioStream.h"

// What the first frame header of an MP3 file says.
struct MP3HeaderInfo {
    uint32_t start = 0;  // where the audio starts, after an ID3v2 tag
    uint32_t kilobitsPerSecond = 0;
    MPEGLAYER3WAVEFORMAT format{};
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;
    uint32_t lengthMs = 0;
};

// Compressed RIFF WAVE files and MP3 files, decoded to 16-bit PCM; the whole file is held in
// memory while open.
class CACMStream : public CAudioStream {
public:
    CACMStream();
    ~CACMStream() override;
    // 0; 1 the file cannot be read; 2 neither a compressed WAVE file nor an MP3 file; 4 no
    // decoder takes the data.
    int Open(const char* fileName) override;
    int Close() override;
    int GetLength() override { return m_length; }
    // 0; 1 nothing open; 2 negative or not below the length; 3 the decoder cannot seek.
    int SetCurrentPos(int ms) override;
    int GetCurrentPos() override;
    int Read(void* destination, uint32_t bytes) override;
    const WAVEFORMATEX* GetFormat() override { return &m_destinationFormat; }

    // Reads the MP3 frame header at the start of the file (after an ID3v2 tag): 0, or 1 with
    // the reason written through ErrorOut.
    static int ParseMP3Header(const uint8_t* data, uint32_t size, MP3HeaderInfo& info);

private:
    // 0; 1 parser; 2 not a RIFF WAVE file; 3 no fmt chunk; 4 plain PCM or no data chunk.
    int InitializeNormal();
    int InitializeMP3();

    COwningPtr<CDataFile> m_file;
    platform::CompressedAudio m_decoder;
    WAVEFORMATEX m_destinationFormat{};
    WAVEFORMATEX m_sourceFormat{};
    MPEGLAYER3WAVEFORMAT m_mp3Format{};
    uint32_t m_dataSize = 0;
    uint32_t m_dataOffset = 0;
    uint32_t m_sourcePosition = 0;
    int m_length = 0;
    uint32_t m_pcmPosition = 0;
    uint32_t m_sourceBlockSize = 0;
    uint32_t m_destinationBlockSize = 0;
};
