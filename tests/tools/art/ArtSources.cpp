/*
 * Gives the tests their inputs: files read through the program's own data-file object from the
 * output folder, archive listings, and two text tables, the effect list from the data and the
 * image size table from the source tree. Names go in and come out as UTF-8 and are converted to
 * and from CP932 at the data layer. Each reader returns an empty result when its source cannot be
 * read.
 */
#include "tests/tools/art/ArtSources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "data/ArchiveReader.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "platform/Cp932.h"
#include "tests/tools/art/PsdCheck.h"

namespace {

std::string SourceDir() {
    // The environment variable, when set, overrides the source root compiled into the test.
    const char* dir = std::getenv("MJ_SOURCE_DIR");
    return dir != nullptr ? dir : MJ_SOURCE_ROOT;
}

void UseProgramFolder() {
    // The static local runs SetBaseDirectory once per process, on the first read, so every later
    // CDataFile lookup resolves against the output folder.
    static const bool set = [] {
        SetBaseDirectory(MJ_OUTPUT_FOLDER);
        return true;
    }();
    (void)set;
}

}  // namespace

std::vector<std::uint8_t> ReadDataFile(const std::string& name) {
    UseProgramFolder();
    std::string sjis;
    // An empty vector stands for any failure, whether the name has no CP932 spelling or the file
    // cannot be read.
    if (!platform::Utf8ToCp932(name, sjis)) return {};
    CDataFile file;
    if (file.Read(sjis) != READ_OK) return {};
    return std::vector<std::uint8_t>(file.GetData(), file.GetData() + file.GetSize());
}

std::vector<std::string> ListArchive(const std::string& archive) {
    const std::vector<std::uint8_t> bytes =
        ReadWholeFile(std::string(MJ_OUTPUT_FOLDER) + "/" + archive);
    CMemoryArchiveSource source(bytes.data(), bytes.size());
    ArchiveIndex index;
    std::vector<std::string> names;
    if (!ReadArchiveIndex(source, index)) return names;
    for (const auto& [sjis, entry] : index) {
        std::string utf8;
        // A name that does not convert is kept as '?' plus its raw bytes, so it still shows in a
        // failure message and matches no expected name.
        names.push_back(platform::Cp932ToUtf8(sjis, utf8) ? utf8 : "?" + sjis);
    }
    return names;
}

std::map<int, std::string> ReadEffectList() {
    // The list file's own syntax: the name runs to the first ',' or '/', then blanks and
    // commas, then the number; "//" lines are comments.
    std::map<int, std::string> list;
    const std::vector<std::uint8_t> bytes = ReadDataFile("param\\selist.txt");
    std::string utf8;
    if (!platform::Cp932ToUtf8(std::string(bytes.begin(), bytes.end()), utf8)) return list;
    std::stringstream in(utf8);
    std::string line;
    while (std::getline(in, line)) {
        // Stripping a trailing '\r' lets CRLF files parse the same as LF ones.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        const std::size_t end = line.find_first_of(",/");
        if (end == std::string::npos) continue;
        const std::size_t digits = line.find_first_not_of(" \t,", end);
        if (digits == std::string::npos) continue;
        // Example: "audio\\x.wav, 126" gives end at the comma, digits at '1' and list[126] =
        // "audio\\x.wav"; a later line with the same number replaces the earlier one.
        list[std::atoi(line.c_str() + digits)] = line.substr(0, end);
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
        // Rows use '/' but entries elsewhere use '\\', so the path is rewritten to match
        // LoadAllFiles; a missing file leaves the table empty, and a non-numeric width or height
        // makes std::stoi throw.
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        table[path] = {std::stoi(width), std::stoi(height)};
    }
    return table;
}
