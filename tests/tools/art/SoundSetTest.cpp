/*
 * Checks the sound set. EffectTableListNumbers gives the list numbers the effect table asks for,
 * and ReadEffectList maps them to file names. Each file is read with ReadDataFile and parsed by
 * ParseWave, a small RIFF chunk walker, to test format, length, loudness and fades. A second test
 * checks the reverse: every list number is asked for, and every file in the audio archive appears
 * in the list.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/art/ArtSources.h"

namespace {

// The list numbers the effect table of the sound-effect list asks for, group by group.
std::vector<int> EffectTableListNumbers() {
    // 93 numbers in all with two repeats, since 126 and 127 also fall in the range 100 to 134; the
    // set in AudioSetHoldsOnlyListedSounds folds them.
    std::vector<int> numbers = {126, 127, 510, 502, 506, 518, 522, 514, 508, 500, 504,
                                516, 520, 512, 302, 200, 203, 205, 201, 204, 206};
    for (int n = 100; n <= 134; ++n) numbers.push_back(n);
    for (int n = 208; n <= 215; ++n) numbers.push_back(n);
    for (int n = 308; n <= 311; ++n) numbers.push_back(n);
    for (int n : {600, 601, 603, 605, 607, 608, 701, 703, 705, 706, 708, 712, 715,
                  716, 718, 720, 721, 723, 724, 729, 730, 731, 732, 800, 801}) {
        numbers.push_back(n);
    }
    return numbers;
}

struct CWave {
    int channels = 0;
    int rate = 0;
    int bits = 0;
    std::vector<std::int16_t> samples;
};

std::uint32_t Little32(const std::vector<std::uint8_t>& f, std::size_t at) {
    // The top byte is cast before shifting by 24 so the shift stays in unsigned arithmetic.
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) |
           (static_cast<std::uint32_t>(f[at + 3]) << 24);
}

unsigned Little16(const std::vector<std::uint8_t>& f, std::size_t at) {
    return f[at] | (f[at + 1] << 8);
}

// "" when the file is a PCM WAV, else what is wrong.
std::string ParseWave(const std::vector<std::uint8_t>& f, CWave& wave) {
    if (f.size() < 12 || f[0] != 'R' || f[1] != 'I' || f[2] != 'F' || f[3] != 'F')
        return "no RIFF header";
    if (f[8] != 'W' || f[9] != 'A' || f[10] != 'V' || f[11] != 'E') return "not WAVE";
    // The RIFF size excludes the 8-byte header: a 44-byte file must store 36.
    if (Little32(f, 4) + 8 != f.size()) return "RIFF length does not match the file";
    bool format = false;
    std::size_t at = 12;
    while (at + 8 <= f.size()) {
        const std::string id(f.begin() + static_cast<long>(at),
                             f.begin() + static_cast<long>(at) + 4);
        const std::size_t size = Little32(f, at + 4);
        const std::size_t body = at + 8;
        if (body + size > f.size()) return "chunk " + id + " runs past the end";
        if (id == "fmt ") {
            // Fields sit at fixed offsets in the fmt body: format tag at 0 (1 is PCM), channels at
            // 2, rate at 4, block align at 12 and bits at 14.
            if (size < 16 || Little16(f, body) != 1) return "not PCM";
            wave.channels = static_cast<int>(Little16(f, body + 2));
            wave.rate = static_cast<int>(Little32(f, body + 4));
            wave.bits = static_cast<int>(Little16(f, body + 14));
            // Block align is bytes per frame: stereo 16-bit gives 2 * 16 / 8 = 4.
            if (static_cast<int>(Little16(f, body + 12)) != wave.channels * wave.bits / 8)
                return "block align does not match";
            format = true;
        } else if (id == "data") {
            // fmt must come first because its bit depth decides how data is read.
            if (!format) return "data before fmt";
            if (wave.bits != 16) return "not 16-bit";
            // Samples are read as little-endian 16-bit values; an odd final byte is dropped by the
            // i + 1 < size bound, and parsing ends at this first data chunk.
            for (std::size_t i = 0; i + 1 < size; i += 2) {
                wave.samples.push_back(static_cast<std::int16_t>(Little16(f, body + i)));
            }
            return "";
        }
        // Chunks are padded to an even length: a chunk of size 3 is followed by the next one at
        // body + 4.
        at = body + size + (size & 1);
    }
    return "no data chunk";
}

TEST(SoundSetTest, EveryListNumberOfTheEffectTableNamesAPlayableWave) {
    const auto list = ReadEffectList();
    for (int number : EffectTableListNumbers()) {
        SCOPED_TRACE(number);
        const auto entry = list.find(number);
        ASSERT_NE(entry, list.end()) << "missing from the effect list";
        CWave wave;
        ASSERT_EQ(ParseWave(ReadDataFile(entry->second), wave), "") << entry->second;
        EXPECT_TRUE(wave.rate == 22050 || wave.rate == 44100) << wave.rate;
        EXPECT_TRUE(wave.channels == 1 || wave.channels == 2);
        // Example: 11025 mono samples at 22050 Hz last 0.5 s.
        const double seconds = static_cast<double>(wave.samples.size()) / wave.channels / wave.rate;
        EXPECT_GT(seconds, 0.05);
        EXPECT_LT(seconds, 3.0) << "an effect should be short";
        int peak = 0;
        // abs is taken in int, so -32768 becomes 32768 and also fails the clip check.
        for (std::int16_t s : wave.samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        EXPECT_GT(peak, 4000) << "inaudible";
        EXPECT_LT(peak, 32767) << "clipped";
        // Faded in and out: no click where the sound starts or stops.
        EXPECT_LT(std::abs(wave.samples.front()), 300);
        EXPECT_LT(std::abs(wave.samples.back()), 300);
    }
}

TEST(SoundSetTest, AudioSetHoldsOnlyListedSounds) {
    const auto list = ReadEffectList();
    std::set<std::string> named;
    for (const auto& [number, file] : list) named.insert(file);
    const std::vector<int> wanted = EffectTableListNumbers();
    const std::set<int> asked(wanted.begin(), wanted.end());
    // Every list number must be asked for, so a listed sound that is never played fails.
    for (const auto& [number, file] : list)
        EXPECT_TRUE(asked.count(number)) << number << " is never played";
    for (const auto& entry : ListArchive("audio.qzd")) {
        // Archive entries are named without the folder, while the list names carry "audio\\" in
        // front, so the prefix is added before comparing.
        EXPECT_TRUE(named.count("audio\\" + entry)) << entry << " is not in the list";
    }
}

}  // namespace
