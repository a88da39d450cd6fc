#include "bench/sound/SoundBodies.h"

#include <algorithm>
#include <cstring>

#include "bench/sound/MemorySoundFile.h"
#include "tests/sound/WaveBytes.h"

namespace soundbodies {

namespace {

// `seconds` of noise at the rate, one channel, encoded in the format; empty when libsndfile
// cannot write it.
Bytes EncodedNoise(int format, int rate, int seconds, bool highestBitRate) {
    MemorySoundFile file;
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = 1;
    info.format = format;
    // A format libsndfile cannot write gives a null handle here, and the caller an empty body.
    SNDFILE* sound = OpenMemorySoundFile(file, SFM_WRITE, info);
    if (sound == nullptr) return {};
    if (highestBitRate) {
        int mode = SF_BITRATE_MODE_CONSTANT;
        double level = 0.0;
        // Constant bit rate at compression level 0.0 asks the encoder for its highest bit rate.
        sf_command(sound, SFC_SET_BITRATE_MODE, &mode, sizeof mode);
        sf_command(sound, SFC_SET_COMPRESSION_LEVEL, &level, sizeof level);
    }
    std::vector<short> noise(static_cast<std::size_t>(rate) * seconds);
    std::uint32_t state = 1;
    for (short& sample : noise) {
        state = state * 1664525u + 1013904223u;
        // Only the top 16 bits of each state are kept, because the low bits of such a generator
        // are the least random.
        sample = static_cast<short>(state >> 16);
    }
    const auto frames = static_cast<sf_count_t>(noise.size());
    const bool written = sf_writef_short(sound, noise.data(), frames) == frames;
    sf_close(sound);
    // Closing flushes the encoder's last frames and header into file.bytes; a short write discards
    // everything.
    return written ? file.bytes : Bytes();
}

std::uint32_t Little(const Bytes& bytes, std::size_t at, int count) {
    std::uint32_t value = 0;
    // Reads count bytes at `at` as a little-endian number, so 0x10 0x27 gives 10000. Callers keep
    // at + count within the vector.
    for (int i = 0; i < count; ++i) value |= std::uint32_t{bytes[at + i]} << (8 * i);
    return value;
}

// The MPEG-1 layer III frame at `at`: its length, 0 where no such frame starts.
std::size_t LayerIIIFrameBytes(const Bytes& stream, std::size_t at) {
    static const std::uint32_t kKilobits[15] = {0,   32,  40,  48,  56,  64,  80, 96,
                                                112, 128, 160, 192, 224, 256, 320};
    static const std::uint32_t kRates[3] = {44100, 48000, 32000};
    // A frame starts with 0xFF, then 0xFA or 0xFB: the rest of the sync, MPEG-1 and layer III,
    // with the protection bit masked out.
    if (at + 4 > stream.size() || stream[at] != 0xFF || (stream[at + 1] & 0xFE) != 0xFA) return 0;
    // Byte 2 holds the bit-rate index in its top four bits, the rate index in the next two and the
    // padding bit after them.
    const std::uint32_t bitRate = stream[at + 2] >> 4;
    const std::uint32_t rate = (stream[at + 2] >> 2) & 3;
    if (bitRate == 0 || bitRate == 15 || rate == 3) return 0;
    // A layer III frame of 1152 samples takes 144 times the bit rate over the sample rate in
    // bytes, plus one padding byte. At 320 kbit/s and 48 kHz that is 144000 * 320 / 48000 = 960
    // bytes.
    return 144000 * kKilobits[bitRate] / kRates[rate] + ((stream[at + 2] >> 1) & 1);
}

}  // namespace

Bytes LayerINoise(std::uint64_t bytes, std::uint32_t seed) {
    // The division rounds down, and the added one carries the stream past `bytes` rather than
    // short of it.
    return wavebytes::LayerIStream(
        static_cast<std::uint32_t>(bytes / wavebytes::kLayerISampleBytes + 1), seed);
}

Bytes LayerIIINoise(std::uint64_t bytes) {
    const Bytes encoded = EncodedNoise(SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 48000, 4, true);
    // The frames of the encoding, less the information frame that claims its length.
    Bytes frames;
    std::uint64_t framesHeld = 0;
    // Walks frame by frame from the start and stops at the first spot that does not begin a whole
    // frame, such as trailing tags or a frame cut short.
    for (std::size_t at = 0, length;
         (length = LayerIIIFrameBytes(encoded, at)) != 0 && at + length <= encoded.size();
         at += length) {
        const auto begin = encoded.begin() + static_cast<std::ptrdiff_t>(at);
        const auto end = begin + static_cast<std::ptrdiff_t>(length);
        const char* tags[] = {"Info", "Xing"};
        // std::search looks for the four bytes anywhere in the frame. An audio frame whose bytes
        // happen to spell a tag is skipped too.
        if (std::any_of(std::begin(tags), std::end(tags), [&](const char* tag) {
                return std::search(begin, end, tag, tag + 4) != end;
            })) {
            continue;
        }
        frames.insert(frames.end(), begin, end);
        ++framesHeld;
    }
    // No whole frame parsed, as when the encoder is absent, so the body is empty.
    if (framesHeld == 0) return {};
    constexpr std::uint64_t kFrameSampleBytes = 1152 * 2;
    // Each frame decodes to 1152 two-byte samples on one channel, and the copies round up past
    // `bytes`. For example, 100 frames hold 230400 bytes, so 16777216 bytes asked take 72 + 1 = 73
    // copies.
    const std::uint64_t copies = bytes / (framesHeld * kFrameSampleBytes) + 1;
    Bytes stream;
    stream.reserve(frames.size() * copies);
    for (std::uint64_t i = 0; i < copies; ++i)
        stream.insert(stream.end(), frames.begin(), frames.end());
    return stream;
}

Bytes ImaAdpcmNoise(std::uint16_t blockBytes, std::uint64_t bytes, std::uint32_t seed,
                    std::uint32_t emptyChunks) {
    using wavebytes::PutLittle;
    constexpr std::uint32_t kRate = 48000;
    // Each data byte carries two 4-bit samples and the 4-byte header one more. A 256-byte block
    // holds (256 - 4) * 2 + 1 = 505 samples; a 4-byte block holds just 1.
    const std::uint32_t samplesPerBlock = (blockBytes - 4u) * 2u + 1u;
    Bytes format;
    PutLittle(format, 0x11, 2);  // IMA ADPCM
    PutLittle(format, 1, 2);
    PutLittle(format, kRate, 4);
    // Average bytes a second, truncated: 48000 * 256 / 505 = 24332 for 256-byte blocks.
    PutLittle(format, kRate * blockBytes / samplesPerBlock, 4);
    PutLittle(format, blockBytes, 2);
    // 4 bits a sample, then an extra size of 2 for the samples-per-block field that follows.
    PutLittle(format, 4, 2);
    PutLittle(format, 2, 2);
    PutLittle(format, samplesPerBlock, 2);
    // Enough blocks of 16-bit output to pass `bytes`. One byte asked with 256-byte blocks gives 1
    // / 1010 + 1 = 1 block.
    const std::uint64_t blocks = bytes / (2 * samplesPerBlock) + 1;
    Bytes data;
    data.reserve(blocks * blockBytes);
    std::uint32_t noise = seed;
    for (std::uint64_t block = 0; block < blocks; ++block) {
        noise = noise * 1664525u + 1013904223u;
        // The header: the first sample, the step index (at most 88), a byte of no use.
        PutLittle(data, noise >> 16, 2);
        data.push_back(static_cast<std::uint8_t>((noise >> 8) % 89));
        data.push_back(0);
        for (std::uint32_t i = 4; i < blockBytes; ++i) {
            noise = noise * 1664525u + 1013904223u;
            data.push_back(static_cast<std::uint8_t>(noise >> 24));
        }
    }
    Bytes file = wavebytes::RiffWave(format, data);
    Bytes chunks;
    for (std::uint32_t i = 0; i < emptyChunks; ++i) {
        // Each empty chunk is an id and a zero size, eight bytes in all, which a reader steps over
        // one by one.
        chunks.insert(chunks.end(), {'J', 'U', 'N', 'K', 0, 0, 0, 0});
    }
    // After "RIFF", its size, "WAVE" and the fmt chunk.
    file.insert(file.begin() + static_cast<std::ptrdiff_t>(20 + format.size()), chunks.begin(),
                chunks.end());
    // The RIFF size counts everything after its first 8 bytes, and the inserted chunks made it
    // stale.
    const auto riff = static_cast<std::uint32_t>(file.size() - 8);
    for (int i = 0; i < 4; ++i) file[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return file;
}

Bytes Gsm610Noise(std::uint64_t bytes) {
    const Bytes encoded = EncodedNoise(SF_FORMAT_WAV | SF_FORMAT_GSM610, 8000, 10, false);
    Bytes format;
    Bytes data;
    // Walks the RIFF chunks after the 12-byte header and stops at one that runs past the end. An
    // odd-sized chunk is followed by a padding byte.
    for (std::size_t at = 12; at + 8 <= encoded.size();) {
        const std::uint32_t size = Little(encoded, at + 4, 4);
        if (at + 8 + size > encoded.size()) break;
        const auto begin = encoded.begin() + static_cast<std::ptrdiff_t>(at + 8);
        const Bytes contents(begin, begin + size);
        if (std::memcmp(&encoded[at], "fmt ", 4) == 0) format = contents;
        if (std::memcmp(&encoded[at], "data", 4) == 0) data = contents;
        at += 8 + size + (size & 1);
    }
    // At least 20 bytes are needed to reach the samples-per-block field at offset 18 of the format
    // chunk.
    if (format.size() < 20 || data.empty()) return {};
    const std::uint32_t blockBytes = Little(format, 12, 2);
    const std::uint32_t samplesPerBlock = Little(format, 18, 2);
    if (blockBytes == 0 || samplesPerBlock == 0) return {};
    // Only whole blocks are repeated, so a partial last block of the encoding never lands
    // mid-stream.
    data.resize(data.size() - data.size() % blockBytes);
    const std::uint64_t blocks = bytes / (2 * samplesPerBlock) + 1;
    Bytes samples;
    samples.reserve(blocks * blockBytes);
    // The encoded blocks are laid end to end, the last copy cut short, until the samples reach
    // blocks * blockBytes. Both sizes are whole blocks, so every cut falls on a block boundary.
    while (samples.size() < blocks * blockBytes) {
        const std::size_t take =
            std::min<std::size_t>(data.size(), blocks * blockBytes - samples.size());
        samples.insert(samples.end(), data.begin(),
                       data.begin() + static_cast<std::ptrdiff_t>(take));
    }
    return wavebytes::RiffWave(format, samples);
}

Bytes HeldNotesTune(std::uint32_t largestBytes, std::uint8_t variant) {
    // Velocities run from 100 to 126, so up to 27 variants differ in their bytes.
    const auto velocity = static_cast<std::uint8_t>(100 + variant % 27);
    constexpr std::uint8_t kChurchOrgan = 19;
    // One track at 96 ticks a quarter, every delta below 128: one byte. The file's headers
    // take 22 bytes, the end of the track 4.
    constexpr std::size_t kHeaders = 22;
    const Bytes end = {0, 0xFF, 0x2F, 0};
    Bytes track;
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        // A program change on each channel. Only channel 0's delta is 96, one quarter note, so
        // every later event comes at least a beat in.
        track.insert(track.end(), {static_cast<std::uint8_t>(channel == 0 ? 96 : 0),
                                   static_cast<std::uint8_t>(0xC0 | channel), kChurchOrgan});
    }
    for (std::uint8_t channel = 0; channel < 16; ++channel) {
        // The first note-on of each channel carries its status byte, and keys 1 to 127 reuse it by
        // running status. Every key thus sounds on all 16 channels.
        track.insert(track.end(), {0, static_cast<std::uint8_t>(0x90 | channel), 0, velocity});
        for (std::uint8_t key = 1; key < 128; ++key) track.insert(track.end(), {0, key, velocity});
    }
    // Running status: three bytes a note.
    for (std::uint32_t note = 0; kHeaders + track.size() + 3 + end.size() <= largestBytes; ++note) {
        // Notes one tick apart cycle through the keys under the last channel's running status.
        // They are added while the file, end of track included, stays within largestBytes.
        track.insert(track.end(), {1, static_cast<std::uint8_t>(note % 128), velocity});
    }
    track.insert(track.end(), end.begin(), end.end());
    Bytes file;
    file.reserve(kHeaders + track.size());
    // Format 0, one track, 96 ticks a quarter.
    const Bytes header = {0, 0, 0, 1, 0, 96};
    // Header, then track, each as an id, a 32-bit big-endian size and its contents. The 14 bytes
    // of MThd plus the 8 of MTrk's id and size make the 22 counted above.
    for (const Bytes* chunk : {&header, static_cast<const Bytes*>(&track)}) {
        const char* id = chunk == &header ? "MThd" : "MTrk";
        file.insert(file.end(), id, id + 4);
        for (int shift = 24; shift >= 0; shift -= 8) {
            file.push_back(static_cast<std::uint8_t>(chunk->size() >> shift));
        }
        file.insert(file.end(), chunk->begin(), chunk->end());
    }
    return file;
}

}  // namespace soundbodies
