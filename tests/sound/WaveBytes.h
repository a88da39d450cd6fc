#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

// Sound files written and changed field by field: the tests' own writer, independent of the
// readers. The MPEG-1 layer III frames are all 128 kbit/s, 44.1 kHz, joint stereo, without
// CRC: 417 bytes, 1152 samples a channel.
namespace wavebytes {

constexpr uint32_t kFrameBytes = 417;
constexpr uint32_t kSamplesPerFrame = 1152;

// A frame whose side information is all zero: both granules hold no bits and decode to
// silence.
inline std::vector<uint8_t> SilentMp3Frame() {
    std::vector<uint8_t> frame(kFrameBytes, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFB;  // sync, MPEG-1, layer III, no CRC
    frame[2] = 0x90;  // 128 kbit/s, 44.1 kHz, no padding
    frame[3] = 0x44;  // joint stereo, original
    return frame;
}

// The information frame an encoder puts first, saying how many frames the stream has: the
// decoder takes that claim for the stream's length and plays nothing of the frame itself.
inline std::vector<uint8_t> XingMp3Frame(uint32_t claimedFrames) {
    std::vector<uint8_t> frame = SilentMp3Frame();
    // After the four header bytes and the 32 bytes of stereo side information.
    const uint8_t tag[] = {'X', 'i', 'n', 'g', 0, 0, 0, 1};  // flags: the frame count is there
    std::copy(tag, tag + sizeof tag, frame.begin() + 36);
    for (int i = 0; i < 4; ++i) frame[44 + i] = uint8_t(claimedFrames >> (24 - 8 * i));
    return frame;
}

inline void PutLittle(std::vector<uint8_t>& bytes, uint32_t value, int count) {
    for (int i = 0; i < count; ++i) bytes.push_back(uint8_t(value >> (8 * i)));
}

// A RIFF WAVE file of a fmt chunk and a data chunk.
inline std::vector<uint8_t> RiffWave(const std::vector<uint8_t>& format,
                                     const std::vector<uint8_t>& data) {
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    PutLittle(file, uint32_t(4 + 8 + format.size() + 8 + data.size()), 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLittle(file, uint32_t(format.size()), 4);
    file.insert(file.end(), format.begin(), format.end());
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    PutLittle(file, uint32_t(data.size()), 4);
    file.insert(file.end(), data.begin(), data.end());
    return file;
}

// A RIFF WAVE file of one compressed format at 8000 Hz: fmt with its extra bytes, then
// `blocks` blocks of zeros.
inline std::vector<uint8_t> CompressedWave(uint16_t tag, uint16_t channels, uint16_t blockAlign,
                                           const std::vector<uint8_t>& extra, uint32_t blocks) {
    std::vector<uint8_t> format;
    PutLittle(format, tag, 2);
    PutLittle(format, channels, 2);
    PutLittle(format, 8000, 4);
    PutLittle(format, 8000u * blockAlign / 505, 4);
    PutLittle(format, blockAlign, 2);
    PutLittle(format, 4, 2);
    PutLittle(format, uint32_t(extra.size()), 2);
    format.insert(format.end(), extra.begin(), extra.end());
    return RiffWave(format, std::vector<uint8_t>(size_t{blocks} * blockAlign, 0));
}

// A RIFF WAVE file of format MPEG layer 3 (0x55) whose data are `frames`, with the 30-byte
// format record that names the frames' rate, bit rate and block size.
inline std::vector<uint8_t> Mp3Wave(const std::vector<uint8_t>& frames) {
    std::vector<uint8_t> format;
    PutLittle(format, 0x55, 2);         // WAVE_FORMAT_MPEGLAYER3
    PutLittle(format, 2, 2);            // channels
    PutLittle(format, 44100, 4);        // samples per second
    PutLittle(format, 128000 / 8, 4);   // average bytes per second
    PutLittle(format, 1, 2);            // block alignment
    PutLittle(format, 0, 2);            // bits per sample
    PutLittle(format, 12, 2);           // extra bytes
    PutLittle(format, 1, 2);            // MPEG
    PutLittle(format, 2, 4);            // padding off
    PutLittle(format, kFrameBytes, 2);  // block size
    PutLittle(format, 1, 2);            // frames per block
    PutLittle(format, 1393, 2);         // codec delay
    return RiffWave(format, frames);
}

// The 892-byte sound of two frames: the information frame claiming `claimedFrames` frames,
// then one silent frame, all the sound there is. With `silentFrame` false zeros stand in for
// the second frame, and nothing at all decodes.
inline std::vector<uint8_t> ClaimingMp3Wave(uint32_t claimedFrames, bool silentFrame = true) {
    std::vector<uint8_t> frames = XingMp3Frame(claimedFrames);
    const std::vector<uint8_t> second =
        silentFrame ? SilentMp3Frame() : std::vector<uint8_t>(kFrameBytes, 0);
    frames.insert(frames.end(), second.begin(), second.end());
    return Mp3Wave(frames);
}

// MPEG-1 layer I at its lowest bit rate, one channel: 32 kbit/s at 48 kHz, 32-byte frames of
// 384 samples, so that each byte decodes to 24 bytes of samples, the most any MPEG audio does.
constexpr uint32_t kLayerIFrameBytes = 32;
constexpr uint32_t kLayerISampleBytes = 384 * 2;

// `frames` layer I frames: with `seed` 0 their bit allocations are all zero and they decode to
// silence; otherwise the bytes after each header are noise from the seed, which the decoder
// takes for broken frames, the dearest samples to decode of any codec taken.
inline std::vector<uint8_t> LayerIStream(uint32_t frames, uint32_t seed = 0) {
    std::vector<uint8_t> stream;
    stream.reserve(size_t{frames} * kLayerIFrameBytes);
    uint32_t noise = seed;
    for (uint32_t i = 0; i < frames; ++i) {
        // Sync, MPEG-1, layer I, no CRC; 32 kbit/s, 48 kHz, no padding; one channel.
        stream.insert(stream.end(), {0xFF, 0xFF, 0x14, 0xC0});
        for (uint32_t b = 4; b < kLayerIFrameBytes; ++b) {
            noise = noise * 1664525u + 1013904223u;
            stream.push_back(seed == 0 ? 0 : uint8_t(noise >> 24));
        }
    }
    return stream;
}

// The file with its first chunk id `from` renamed `to`.
inline std::vector<uint8_t> RenameChunk(std::vector<uint8_t> file, const char* from,
                                        const char* to) {
    const auto at = std::search(file.begin(), file.end(), from, from + 4);
    if (at != file.end()) std::copy(to, to + 4, at);
    return file;
}

// The RIFF WAVE file with its data chunk, and all after it, cut to a chunk of no bytes.
inline std::vector<uint8_t> EmptiedWave(std::vector<uint8_t> file) {
    const char id[] = "data";
    const auto at = std::search(file.begin(), file.end(), id, id + 4);
    if (at == file.end()) return file;
    file.erase(at + 4, file.end());
    file.insert(file.end(), 4, 0);
    const uint32_t riff = uint32_t(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + i] = uint8_t(riff >> (8 * i));
    return file;
}

}  // namespace wavebytes
