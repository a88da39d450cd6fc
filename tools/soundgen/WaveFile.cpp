/*
 * Converts between CSignal and 16-bit little-endian PCM WAV bytes. WriteWave builds a 44-byte
 * header plus the samples in one buffer and writes it in a single call. ReadWave loads the whole
 * file and walks its RIFF chunks. It remembers the format from the "fmt " chunk and converts the
 * first "data" chunk to kSampleRate by linear interpolation. The helpers in the anonymous
 * namespace pack and unpack the little-endian fields that both sides use.
 */
#include "tools/soundgen/WaveFile.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

// Low byte first, as RIFF fields are little-endian.
void Put16(std::vector<std::uint8_t>& out, unsigned v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

std::uint32_t Get32(const std::vector<std::uint8_t>& in, std::size_t at) {
    // The top byte is widened to uint32 before the 24-bit shift so the shift is not done in signed
    // int.
    return in[at] | (in[at + 1] << 8) | (in[at + 2] << 16) |
           (static_cast<std::uint32_t>(in[at + 3]) << 24);
}

unsigned Get16(const std::vector<std::uint8_t>& in, std::size_t at) {
    return in[at] | (in[at + 1] << 8);
}

}  // namespace

int WriteWave(const std::string& path, const CSignal& signal) {
    // Two bytes per mono 16-bit sample.
    const auto dataSize = static_cast<std::uint32_t>(signal.size() * 2);
    std::vector<std::uint8_t> out;
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    // The RIFF length counts everything after this field: 4 bytes of "WAVE", 24 of fmt chunk and 8
    // of data header, so 36 plus the sample bytes.
    Put32(out, 36 + dataSize);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    Put32(out, 16);
    Put16(out, 1);  // PCM
    Put16(out, 1);  // mono
    Put32(out, kSampleRate);
    // Byte rate is rate times 2 bytes per frame, followed by block align 2 and 16 bits per sample.
    Put32(out, kSampleRate * 2);
    Put16(out, 2);
    Put16(out, 16);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    Put32(out, dataSize);
    for (float v : signal) {
        // 1.0 maps to 32767 and -1.0 to -32767; the cast chain then stores negative values as
        // two's-complement bits.
        const long s = std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f);
        Put16(out, static_cast<unsigned>(static_cast<std::uint16_t>(static_cast<std::int16_t>(s))));
    }
    std::ofstream file(path, std::ios::binary);
    if (!file) return 1;
    file.write(reinterpret_cast<const char*>(out.data()), static_cast<std::streamsize>(out.size()));
    return file ? 0 : 1;
}

int ReadWave(const std::string& path, CSignal& signal) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return 1;
    const std::vector<std::uint8_t> in((std::istreambuf_iterator<char>(file)),
                                       std::istreambuf_iterator<char>());
    if (in.size() < 12 || std::string(in.begin(), in.begin() + 4) != "RIFF" ||
        std::string(in.begin() + 8, in.begin() + 12) != "WAVE") {
        return 2;
    }
    std::size_t at = 12;
    unsigned rate = 0;
    bool pcm16mono = false;
    // Each chunk starts with an 8-byte header of id and length; the loop stops once fewer than 8
    // bytes remain.
    while (at + 8 <= in.size()) {
        const std::string id(in.begin() + static_cast<long>(at),
                             in.begin() + static_cast<long>(at) + 4);
        std::size_t size = Get32(in, at + 4);
        const std::size_t body = at + 8;
        // A streaming writer may leave an oversized length; keep to the file.
        size = std::min(size, in.size() - body);
        // The fmt body holds the format tag at 0 (1 is PCM), channels at 2, rate at 4 and bits per
        // sample at 14.
        if (id == "fmt " && size >= 16) {
            pcm16mono =
                Get16(in, body) == 1 && Get16(in, body + 2) == 1 && Get16(in, body + 14) == 16;
            rate = Get32(in, body + 4);
        } else if (id == "data") {
            // A data chunk seen before a valid fmt chunk is rejected.
            if (!pcm16mono || rate == 0) return 2;
            const std::size_t count = size / 2;
            // Source samples advanced per output sample: a 44100 Hz file gives step 2 and keeps
            // every other sample, while 16000 Hz gives about 0.726 and interpolates.
            const double step = static_cast<double>(rate) / kSampleRate;
            signal.clear();
            // pos + 1 < count keeps i + 1 inside the chunk, so the last source sample is only
            // reached as an interpolation end.
            for (double pos = 0; pos + 1 < count; pos += step) {
                const auto i = static_cast<std::size_t>(pos);
                const double frac = pos - i;
                const auto a = static_cast<std::int16_t>(Get16(in, body + i * 2));
                const auto b = static_cast<std::int16_t>(Get16(in, body + (i + 1) * 2));
                // Dividing by 32768 maps -32768 to exactly -1.
                signal.push_back(static_cast<float>((a + (b - a) * frac) / 32768.0));
            }
            return 0;
        }
        // Chunk bodies are padded to an even length, so an odd size skips one pad byte.
        at = body + size + (size & 1);
    }
    return 2;
}
