// sounddemo [effect.wav [tune.mid]]
// Plays a wave effect, then a MIDI tune, through the system's sound output and reports what
// each did. Without arguments it writes a short chime and a small tune to a temporary folder.
// Headless: SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=out.raw writes the mix to a file.

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Files.h"
#include "sound/SoundProvider.h"

namespace {

// Little-endian: 0x1234 is written as 34 12.
void Put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

// The low half goes first, so 44100 (0xAC44) is written as 44 AC 00 00.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Half a second of a two-note chime, 16-bit mono at 22050 Hz.
std::vector<uint8_t> Chime() {
    const uint32_t rate = 22050;
    // 11025 frames of 2 bytes each, which is 22050 data bytes.
    const uint32_t frames = rate / 2;
    std::vector<uint8_t> file = {'R', 'I', 'F', 'F'};
    // The RIFF size counts everything after itself: "WAVE" (4), the fmt chunk (24) and the data
    // header (8) make 36. With the data, that is 22086.
    Put32(file, 36 + frames * 2);
    for (char c : std::string("WAVEfmt ")) {
        file.push_back(uint8_t(c));
    }
    // A 16-byte fmt chunk with format 1 (PCM), 1 channel, the rate, a byte rate of rate * 2 =
    // 44100, a block align of 2 and 16 bits per sample.
    Put32(file, 16);
    Put16(file, 1);
    Put16(file, 1);
    Put32(file, rate);
    Put32(file, rate * 2);
    Put16(file, 2);
    Put16(file, 16);
    for (char c : std::string("data")) {
        file.push_back(uint8_t(c));
    }
    Put32(file, frames * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        double t = double(i) / rate;
        // The first 5512 frames are at 880 Hz and the rest at 660 Hz.
        double pitch = i < frames / 2 ? 880.0 : 660.0;
        // The peak of 12000 decays by e^(-4t), to about 1624 at half a second, so it stays well
        // inside the 16-bit range.
        double value = 12000 * std::exp(-4 * t) * std::sin(2 * M_PI * pitch * t);
        // Going through int16 first keeps the two's-complement bits of negative samples.
        Put16(file, uint16_t(int16_t(std::lround(value))));
    }
    return file;
}

// An arpeggio at 120 beats a minute, then faster.
std::vector<uint8_t> Tune() {
    std::vector<uint8_t> track = {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xC0, 0x00};
    const uint8_t notes[] = {60, 64, 67, 72, 67, 64, 60};
    for (size_t i = 0; i < sizeof(notes); ++i) {
        // Another event goes in before the fifth of the seven notes.
        if (i == 4) {
            track.insert(track.end(), {0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90});
        }
        track.insert(track.end(), {0x00, 0x90, notes[i], 100, 0x60, 0x80, notes[i], 0});
    }
    track.insert(track.end(), {0x00, 0xFF, 0x2F, 0x00});
    std::vector<uint8_t> file = {'M', 'T', 'h', 'd', 0,  0,   0,   6,   0,
                                 0,   0,   1,   0,   96, 'M', 'T', 'r', 'k'};
    uint32_t size = uint32_t(track.size());
    // Chunk lengths here are big-endian, unlike the WAV fields. The track built above is 10 + 7 *
    // 8 + 7 + 4 = 77 bytes, written as 00 00 00 4D.
    file.insert(file.end(),
                {uint8_t(size >> 24), uint8_t(size >> 16), uint8_t(size >> 8), uint8_t(size)});
    file.insert(file.end(), track.begin(), track.end());
    return file;
}

std::string Write(const std::string& folder, const std::string& name,
                  const std::vector<uint8_t>& bytes) {
    std::string path = folder + "/" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The written path is returned in the form FromNativePath gives, the same form used for
    // command-line files.
    return platform::FromNativePath(path);
}

// Plays the sound to its end (at most ten seconds); true when it played and ended.
bool PlayThrough(CSound& sound, const char* what) {
    std::printf("%s: type %d, length %d ms\n", what, sound.GetType(), sound.GetLength());
    // A null sound type, or a non-zero result from Play, counts as not started.
    if (sound.GetType() == SOUND_NULL || sound.Play() != 0) {
        std::printf("%s: did not start\n", what);
        return false;
    }
    auto start = std::chrono::steady_clock::now();
    // Polls every 20 ms and gives up after 10 seconds.
    while (sound.IsPlaying() &&
           std::chrono::steady_clock::now() - start < std::chrono::seconds(10)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::steady_clock::now() - start)
                       .count());
    std::printf("%s: played for about %ld ms\n", what, ms);
    // True only when the sound has stopped. One still playing at the time limit counts as a
    // failure.
    return !sound.IsPlaying();
}

}  // namespace

int main(int argc, char** argv) {
    // mkdtemp rewrites the XXXXXX in place, so the template must be a writable array.
    char folder[] = "/tmp/sounddemoXXXXXX";
    if (!mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    // A file named on the command line is used as it is, and nothing is written to the temporary
    // folder for it.
    std::string effect =
        argc > 1 ? platform::FromNativePath(argv[1]) : Write(folder, "chime.wav", Chime());
    std::string tune =
        argc > 2 ? platform::FromNativePath(argv[2]) : Write(folder, "tune.mid", Tune());
    bool ok;
    {
        // The provider and both sounds live in this block, so they are destroyed before the files
        // are removed.
        CSoundProvider provider;
        COwningPtr<CSound> sound = provider.LoadSound(effect);
        ok = PlayThrough(*sound, "effect");
        COwningPtr<CSound> music = provider.LoadSound(tune);
        // The tune is played even when the effect failed, because PlayThrough is evaluated before
        // the && with the earlier result.
        ok = PlayThrough(*music, "tune") && ok;
    }
    // Only the files this program wrote are removed, and the folder must be empty before rmdir.
    if (argc <= 1) {
        std::remove((std::string(folder) + "/chime.wav").c_str());
    }
    if (argc <= 2) {
        std::remove((std::string(folder) + "/tune.mid").c_str());
    }
    rmdir(folder);
    return ok ? 0 : 1;
}
