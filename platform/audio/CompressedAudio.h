#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio/AudioMixer.h"

namespace platform {

enum CompressedAudioResult {
    COMPRESSED_OK = 0,
    COMPRESSED_UNREADABLE = 1,  // no decoder accepts the data, or its codec is not taken
    COMPRESSED_NOT_OPEN = 2,
    COMPRESSED_SEEK_FAILED = 3,
};

// Decodes a compressed sound file held in memory (WAV codecs such as MS and IMA ADPCM, MP3)
// to 16-bit PCM of the file's channels and rate. Only codecs that decode cheaply for their
// samples are taken: PCM, float, mu-law, A-law, IMA and MS ADPCM, GSM 6.10, MPEG layers I to
// III.
class CompressedAudio {
public:
    CompressedAudio() = default;
    ~CompressedAudio() { Close(); }
    CompressedAudio(const CompressedAudio&) = delete;
    CompressedAudio& operator=(const CompressedAudio&) = delete;

    // The memory must outlive the decoder.
    int Open(const uint8_t* data, uint64_t size);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    const PcmFormat& Format() const { return m_format; }
    // Frames of PCM as the file's header claims them (an MP3 information frame, a frame count
    // of the WAVE file), or as the decoder guesses them from the size; 0 when it cannot tell.
    // Only a claim: the data may decode to far fewer, so nothing is sized by it.
    uint64_t ClaimedFrames() const { return m_frames; }

    // Up to `bytes` bytes of PCM; fewer, and finally 0, only at the real end of the stream.
    uint64_t Read(void* destination, uint64_t bytes);
    int SeekFrame(uint64_t frame);

    // The virtual file the decoder reads; public for the callbacks.
    struct Source {
        const uint8_t* data = nullptr;
        int64_t size = 0;
        int64_t position = 0;
    };

private:
    void* m_file = nullptr;
    Source m_source;
    PcmFormat m_format;
    uint64_t m_frames = 0;
    // Bytes of a frame that did not fit the last read.
    std::vector<uint8_t> m_pending;
    size_t m_pendingOffset = 0;
};

}  // namespace platform
