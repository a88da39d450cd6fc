#include "tests/tools/art/ArtSources.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tests/tools/art/PsdCheck.h"

namespace {

std::string ToSlash(std::string path) {
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  return path;
}

std::string ToBackslash(std::string path) {
  for (char& c : path) {
    if (c == '/') c = '\\';
  }
  return path;
}

std::vector<std::string> ListFolder(const std::string& root) {
  std::vector<std::string> entries;
  if (!std::filesystem::exists(root)) return entries;
  for (const auto& item : std::filesystem::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    entries.push_back(ToBackslash(std::filesystem::relative(item.path(), root).string()));
  }
  return entries;
}

}  // namespace

std::string SourceDir() {
  const char* dir = std::getenv("MJ_SOURCE_DIR");
  return dir != nullptr ? dir : MJ_SOURCE_ROOT;
}

std::string ImageStage() { return MJ_IMAGE_STAGE; }
std::string SoundStage() { return MJ_SOUND_STAGE; }

std::vector<std::uint8_t> ReadImageEntry(const std::string& entry) {
  return ReadWholeFile(ImageStage() + "/" + ToSlash(entry));
}

std::vector<std::uint8_t> ReadSoundEntry(const std::string& entry) {
  return ReadWholeFile(SoundStage() + "/" + ToSlash(entry));
}

std::vector<std::string> ListImageEntries() { return ListFolder(ImageStage()); }
std::vector<std::string> ListSoundEntries() { return ListFolder(SoundStage()); }

std::map<int, std::string> ReadEffectList() {
  // The sound table lists each list number with its file relative to the audio folder.
  std::map<int, std::string> list;
  std::ifstream in(SourceDir() + "/assets/sounds/sounds.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string number;
    std::string file;
    std::getline(fields, number, ',');
    std::getline(fields, file, ',');
    list[std::stoi(number)] = ToBackslash(file);
  }
  return list;
}

std::map<std::string, std::pair<int, int>> ReadSizeTable() {
  std::map<std::string, std::pair<int, int>> table;
  std::ifstream in(SourceDir() + "/assets/images/sizes.csv");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::stringstream fields(line);
    std::string path;
    std::string width;
    std::string height;
    std::getline(fields, path, ',');
    std::getline(fields, width, ',');
    std::getline(fields, height, ',');
    table[ToBackslash(path)] = {std::stoi(width), std::stoi(height)};
  }
  return table;
}
