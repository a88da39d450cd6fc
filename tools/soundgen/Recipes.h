#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/soundgen/Synth.h"

// One line of the sound table: list number, file, level and the recipe with its arguments.
struct CSoundRecipe {
    int number = 0;
    std::string file;
    double levelDb = -1;
    std::string recipe;
    std::vector<std::string> args;
};

// Reads "number,file,level_dB,recipe[,arg...]" lines; '#' starts a comment.
// 0 on success, 1 unreadable, 2 malformed (the message names the line).
int ReadSoundTable(const std::string& file, std::vector<CSoundRecipe>& recipes, std::string& error);

// Makes the finished effect. 0 on success, else nonzero with a message.
int MakeSound(const CSoundRecipe& recipe, const std::string& scratchFile, CSignal& signal,
              std::string& error);
