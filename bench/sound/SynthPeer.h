#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The MIDI peer of the sound list's benchmark: FluidSynth alone, set up as the program sets up
// its synthesiser (on one thread, without reverb or chorus), loading the soundfont once and
// playing each file through a player of its own into memory. A file is rendered for the
// frames asked, or, where 0 is asked, for the one block in which the player reads the file.
// The only file of the benchmarks that sees the library's header.
struct SynthWork {
    std::vector<std::vector<std::uint8_t>> files;
    std::vector<std::uint64_t> frames;  // for each file
    std::uint32_t rate = 44100;
};

// False, with `why` saying which step failed, when the synthesiser, the soundfont or a file
// does not load.
bool RenderWithSynth(const std::string& soundFont, const SynthWork& work, std::string& why);
