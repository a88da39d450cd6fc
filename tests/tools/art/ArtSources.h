#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

// Where the checks find the built data: the staged folders of the build and the
// tables in the source tree.
std::string SourceDir();
std::string ImageStage();
std::string SoundStage();

// Reads an entry of the image set ("title\\logo.psd"); empty when missing.
std::vector<std::uint8_t> ReadImageEntry(const std::string& entry);
// Reads a sound file named by the effect list ("se\\x.wav" inside the audio set); empty when missing.
std::vector<std::uint8_t> ReadSoundEntry(const std::string& entry);
// Every entry of the image or sound set, '\\' separated.
std::vector<std::string> ListImageEntries();
std::vector<std::string> ListSoundEntries();

// The effect list: list number -> sound entry inside the audio set.
std::map<int, std::string> ReadEffectList();

// The size table of the image generator: entry ('\\' separated) -> (width, height).
std::map<std::string, std::pair<int, int>> ReadSizeTable();
