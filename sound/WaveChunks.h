#pragma once

#include "platform/audio/RiffReader.h"
#include "sound/WaveFormat.h"

// Where a RIFF WAVE file keeps its format record and its samples.
struct WaveChunks {
    platform::RiffChunk wave;
    platform::RiffChunk format;
    platform::RiffChunk data;
};

// The walk both wave readers make through an open RIFF WAVE file, in two steps so that a
// reader can judge the format before it looks for the data. A step that fails writes
// "<reader> <reason>" through ErrorOut, `reader` naming the calling function.

// Into the "WAVE" form and its "fmt " chunk, whose record is copied into `format` (at most
// its 18 bytes; a plain 16-byte chunk leaves cbSize 0). 0; 2 not a RIFF WAVE file; 3 no
// usable fmt chunk.
int DescendWaveFormat(platform::RiffReader& riff, const char* reader, WaveChunks& chunks,
                      WAVEFORMATEX& format);
// Then past the format to the "data" chunk; false when there is none.
bool DescendWaveData(platform::RiffReader& riff, const char* reader, WaveChunks& chunks);
