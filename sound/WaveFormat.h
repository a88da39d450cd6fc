#pragma once

#include <cstdint>

#include "platform/audio/AudioMixer.h"
#include "platform/audio/RiffReader.h"

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t WAVE_FORMAT_MPEGLAYER3 = 0x55;

// The form of a RIFF WAVE file and the chunks the readers look for in it.
constexpr uint32_t kWaveId = platform::MakeFourCC('W', 'A', 'V', 'E');
constexpr uint32_t kFmtId = platform::MakeFourCC('f', 'm', 't', ' ');
constexpr uint32_t kDataId = platform::MakeFourCC('d', 'a', 't', 'a');

// The 18-byte wave format record of RIFF files, in the file's field order.
#pragma pack(push, 1)
struct WAVEFORMATEX {
    uint16_t wFormatTag;
    uint16_t nChannels;
    uint32_t nSamplesPerSec;
    uint32_t nAvgBytesPerSec;
    uint16_t nBlockAlign;
    uint16_t wBitsPerSample;
    uint16_t cbSize;
};

// The MP3 format built from a frame header.
struct MPEGLAYER3WAVEFORMAT {
    WAVEFORMATEX wfx;
    uint16_t wID;
    uint32_t fdwFlags;
    uint16_t nBlockSize;
    uint16_t nFramesPerBlock;
    uint16_t nCodecDelay;
};
#pragma pack(pop)

static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(sizeof(MPEGLAYER3WAVEFORMAT) == 30);

// Milliseconds of PCM bytes at a byte rate; -1 when the rate is unknown (0).
inline int BytesToMs(uint64_t bytes, uint32_t bytesPerSecond) {
    return bytesPerSecond ? static_cast<int>(bytes * 1000 / bytesPerSecond) : -1;
}

inline platform::PcmFormat ToPcmFormat(const WAVEFORMATEX& format) {
    platform::PcmFormat pcm;
    pcm.channels = format.nChannels;
    pcm.samplesPerSecond = format.nSamplesPerSec;
    pcm.bitsPerSample = format.wBitsPerSample;
    return pcm;
}

inline WAVEFORMATEX FromPcmFormat(const platform::PcmFormat& pcm) {
    WAVEFORMATEX format{};
    format.wFormatTag = WAVE_FORMAT_PCM;
    format.nChannels = pcm.channels;
    format.nSamplesPerSec = pcm.samplesPerSecond;
    format.wBitsPerSample = pcm.bitsPerSample;
    format.nBlockAlign = static_cast<uint16_t>(pcm.BlockAlign());
    format.nAvgBytesPerSec = pcm.AverageBytesPerSecond();
    return format;
}
