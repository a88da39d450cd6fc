#pragma once

#include <cstdint>

#include "sound/WaveFormat.h"

// A source of PCM: opened by file name, with its format, length and a seekable position.
class CAudioStream {
public:
    virtual ~CAudioStream() = default;
    // 0 on success.
    virtual int Open(const char* fileName) = 0;
    virtual int Close() = 0;
    // Milliseconds, -1 where the reader cannot tell. A compressed stream's length is what its
    // header claims, which its data may not back: Read tells where the sound really ends.
    virtual int GetLength() = 0;
    virtual int SetCurrentPos(int ms) = 0;
    virtual int GetCurrentPos() = 0;
    // Bytes delivered (0 at the end); -1 when nothing is open.
    virtual int Read(void* destination, uint32_t bytes) = 0;
    // The format of the delivered PCM; null from the null stream.
    virtual const WAVEFORMATEX* GetFormat() = 0;
};

// What the factory gives when no reader opens the file.
class CNullWaveStream : public CAudioStream {
public:
    int Open(const char*) override { return -1; }
    int Close() override { return -1; }
    int GetLength() override { return -1; }
    int SetCurrentPos(int) override { return -1; }
    int GetCurrentPos() override { return -1; }
    int Read(void*, uint32_t) override { return 0; }
    const WAVEFORMATEX* GetFormat() override { return nullptr; }
};
