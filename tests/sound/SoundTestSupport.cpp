/*
 * Shared support for the sound tests. It selects the offline audio backend during static
 * initialisation, so test code renders the mixer itself. MakeWav writes RIFF WAVE bytes field by
 * field with little-endian helpers. PatternPcm supplies reproducible sample bytes, and
 * ExpectedStereo turns them into the stereo 16-bit samples the mixer should output.
 * DecodeWithLibsndfile gives a libsndfile reference decode. OfflineMixer holds the process mixer
 * while a test renders, and SoundFiles writes files into a scratch folder and names them as the
 * program spells paths.
 */
#include "tests/sound/SoundTestSupport.h"

#include <sndfile.h>

#include "platform/Files.h"
#include "platform/audio/AudioDevice.h"

namespace {

// Every test renders the mixer itself.
const bool g_offline = [] {
    // This runs while the file's statics are initialised, before any test body.
    platform::SelectAudioBackend(platform::AudioBackend::OFFLINE);
    return true;
}();

// Little-endian: the low byte goes first.
void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(uint8_t(value));
    out.push_back(uint8_t(value >> 8));
}

void Put32(std::vector<uint8_t>& out, uint32_t value) {
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

// Exactly four bytes are copied and no terminator is added. A three-letter literal therefore
// contributes its terminating zero.
void PutTag(std::vector<uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

// The RIFF size written at the end counts the body, including the WAVE tag but not the RIFF tag or
// the size field itself.
std::vector<uint8_t> MakeWav(const WavLayout& layout) {
    std::vector<uint8_t> body;
    PutTag(body, "WAVE");
    PutTag(body, "fmt ");
    Put32(body, layout.fmtSize);
    // For example, 2 channels of 16 bits give a block of 4, so at 44100 Hz the byte rate is
    // 176400.
    uint32_t block = layout.channels * layout.bits / 8;
    Put16(body, layout.formatTag);
    Put16(body, layout.channels);
    Put32(body, layout.rate);
    Put32(body, layout.rate * block);
    Put16(body, block);
    Put16(body, layout.bits);
    // Any fmt size above 16 is filled with zeros. With 18, the extra-size field becomes 0.
    for (uint32_t i = 16; i < layout.fmtSize; ++i) {
        body.push_back(0);
    }
    PutTag(body, "data");
    Put32(body, static_cast<uint32_t>(layout.data.size()));
    body.insert(body.end(), layout.data.begin(), layout.data.end());
    // The chunk size keeps the odd length, but a pad byte keeps the next chunk on an even offset
    // as RIFF requires.
    if (layout.data.size() % 2) {
        body.push_back(0);
    }
    if (layout.listAfterData) {
        PutTag(body, "LIST");
        // 16 = INFO tag (4) + ISFT tag (4) + its size field (4) + the 4 value bytes.
        Put32(body, 16);
        PutTag(body, "INFO");
        PutTag(body, "ISFT");
        Put32(body, 4);
        PutTag(body, "xyz");
        body.back() = 0x7F;  // bytes that would be heard as a click if read as samples
    }
    std::vector<uint8_t> file;
    PutTag(file, "RIFF");
    Put32(file, static_cast<uint32_t>(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

std::vector<uint8_t> PatternPcm(uint16_t channels, uint16_t bits, uint32_t frames, uint32_t seed) {
    // The length is frames * channels * bits / 8, so 441 mono 16-bit frames give 882 bytes.
    std::vector<uint8_t> pcm(size_t(frames) * channels * bits / 8);
    // The seed is scrambled first so nearby seeds start the generator far apart. Each byte is then
    // bits 16 to 23 of a linear congruential step.
    uint32_t x = seed * 2654435761u + 12345u;
    for (uint8_t& byte : pcm) {
        x = x * 1103515245u + 12345u;
        byte = uint8_t(x >> 16);
    }
    return pcm;
}

std::vector<int16_t> ExpectedStereo(const std::vector<uint8_t>& pcm, uint16_t channels,
                                    uint16_t bits) {
    std::vector<int16_t> out;
    size_t bytes = bits / 8;
    // The loop steps one whole frame at a time, so a trailing partial frame is dropped.
    for (size_t at = 0; at + channels * bytes <= pcm.size(); at += channels * bytes) {
        int16_t values[2] = {0, 0};
        for (int c = 0; c < channels; ++c) {
            const uint8_t* p = pcm.data() + at + c * bytes;
            // 8-bit samples are unsigned around 0x80: 0x80 becomes 0 and 0xFF becomes 127*256 =
            // 32512. 16-bit samples are read low byte first.
            values[c] = bits == 8 ? int16_t((int(p[0]) - 128) * 256) : int16_t(p[0] | (p[1] << 8));
        }
        out.push_back(values[0]);
        // Mono fills both channels with the same sample.
        out.push_back(channels == 2 ? values[1] : values[0]);
    }
    return out;
}

std::vector<int16_t> DecodeWithLibsndfile(const std::string& nativePath) {
    SF_INFO info{};
    SNDFILE* file = sf_open(nativePath.c_str(), SFM_READ, &info);
    std::vector<int16_t> samples;
    // A file libsndfile cannot open gives an empty vector.
    if (!file) {
        return samples;
    }
    std::vector<int16_t> block(4096 * static_cast<size_t>(info.channels));
    sf_count_t got;
    while ((got = sf_readf_short(file, block.data(), 4096)) > 0) {
        // got counts frames, so got * channels interleaved samples are copied from each block.
        samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
    }
    sf_close(file);
    return samples;
}

OfflineMixer::OfflineMixer() : m_mixer(platform::AcquireAudioMixer()) {
    // ADD_FAILURE marks the test failed but lets it continue.
    if (!m_mixer) {
        ADD_FAILURE() << "no offline mixer";
    }
}

OfflineMixer::~OfflineMixer() {
    // The shared pointer is dropped before the platform is told the mixer is released.
    m_mixer.reset();
    platform::ReleaseAudioMixer();
}

std::vector<int16_t> OfflineMixer::Render(uint32_t frames) {
    // Two interleaved int16 values per frame, left then right.
    std::vector<int16_t> out(size_t(frames) * 2);
    m_mixer->Render(out.data(), frames);
    return out;
}

// The bytes are written first, so the returned name refers to a file that exists.
std::string SoundFiles::Put(const std::string& name, const std::vector<uint8_t>& bytes) {
    m_folder.Put(name, bytes);
    return ProgramName(name);
}

std::string SoundFiles::ProgramName(const std::string& name) const {
    return platform::FromNativePath(NativePath(name));
}

std::string SoundFiles::NativePath(const std::string& name) const {
    return m_folder.Native().string() + "/" + name;
}
