// Synthesises every sound effect of the sound table as 16-bit mono WAV files.
//   soundgen TABLE OUT_DIR
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/soundgen/Recipes.h"
#include "tools/soundgen/WaveFile.h"

// Returns 2 on wrong usage, 1 when the table cannot be read or any sound fails, and 0 otherwise. A
// failing recipe is reported and skipped, so the remaining sounds are still written.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: soundgen TABLE OUT_DIR\n");
        return 2;
    }
    std::vector<CSoundRecipe> recipes;
    std::string error;
    if (ReadSoundTable(argv[1], recipes, error) != 0) {
        std::fprintf(stderr, "soundgen: %s\n", error.c_str());
        return 1;
    }
    const std::filesystem::path out = argv[2];
    std::filesystem::create_directories(out);
    // Every recipe gets the same scratch path inside the output directory, and it is deleted after
    // the loop.
    const std::string scratch = (out / "speech.tmp.wav").string();
    int failures = 0;
    for (const auto& recipe : recipes) {
        CSignal signal;
        if (MakeSound(recipe, scratch, signal, error) != 0) {
            std::fprintf(stderr, "soundgen: %d %s: %s\n", recipe.number, recipe.file.c_str(),
                         error.c_str());
            ++failures;
            continue;
        }
        // The recipe's name is taken as UTF-8 and may hold subdirectories, which are created
        // before writing.
        const std::filesystem::path file = out / std::filesystem::u8path(recipe.file);
        std::filesystem::create_directories(file.parent_path());
        if (WriteWave(file.string(), signal) != 0) {
            std::fprintf(stderr, "soundgen: cannot write %s\n", file.string().c_str());
            ++failures;
        }
    }
    // If no recipe created the scratch file, remove simply returns false.
    std::filesystem::remove(scratch);
    return failures == 0 ? 0 : 1;
}
