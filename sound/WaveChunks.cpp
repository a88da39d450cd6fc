/*
 * Walks a RIFF WAVE file into its fmt chunk, then back out and into data, logging and returning a
 * failure at the step that fails.
 */
#include "sound/WaveChunks.h"

#include <algorithm>

#include "engine/ErrorOutput.h"

int DescendWaveFormat(platform::RiffReader& riff, const char* reader, WaveChunks& chunks,
                      WAVEFORMATEX& format) {
    if (riff.DescendRiff(kWaveId, chunks.wave) != platform::RIFF_OK) {
        ErrorOut("%s Waveファイルでない", reader);
        return 2;
    }
    // Under 16 bytes the record cannot hold the fields up to wBitsPerSample.
    if (riff.DescendChunk(kFmtId, chunks.wave, chunks.format) != platform::RIFF_OK ||
        chunks.format.size < 16) {
        ErrorOut("%s fmtチャンクが指定できない", reader);
        return 3;
    }
    // A copy: the file's memory is never written.
    format = WAVEFORMATEX{};
    // Reads min(size, 18) bytes: a 16-byte chunk leaves the zeroed cbSize at 0, and a longer
    // chunk's extra bytes are not read.
    riff.Read(&format, std::min<uint32_t>(chunks.format.size, sizeof(format)));
    return 0;
}

bool DescendWaveData(platform::RiffReader& riff, const char* reader, WaveChunks& chunks) {
    if (riff.Ascend(chunks.format) != platform::RIFF_OK ||
        riff.DescendChunk(kDataId, chunks.wave, chunks.data) != platform::RIFF_OK) {
        ErrorOut("%s データチャンクに行けない", reader);
        return false;
    }
    return true;
}
