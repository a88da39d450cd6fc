// qzdpack OUT.qzd FOLDER [--compress-txt] [--txt-to-sjis]
//     Packs every regular file below FOLDER. Entry names are the paths relative to FOLDER with
//     '\' between folders, spelled in Shift-JIS (file names on disk are UTF-8).
//     --compress-txt stores ".txt" entries as compressed buffers; --txt-to-sjis first turns
//     their text from UTF-8 into Shift-JIS with CR LF line ends, the form the program reads.
// qzdpack --kpk1 OUT IN
//     Writes IN as a scrambled loose file.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/DataFile.h"
#include "platform/Cp932.h"
#include "platform/Files.h"

namespace fs = std::filesystem;

namespace {

int Usage() {
    std::fprintf(stderr,
                 "usage: qzdpack OUT.qzd FOLDER [--compress-txt] [--txt-to-sjis]\n"
                 "       qzdpack --kpk1 OUT IN\n");
    return 2;
}

// The program's spelling of a path given on the command line.
std::string ProgramPath(const fs::path& native) {
    std::error_code error;
    fs::path absolute = fs::absolute(native, error);
    return platform::FromNativePath((error ? native : absolute).string());
}

bool ReadWhole(const fs::path& path, std::vector<std::uint8_t>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int WriteLoose(const char* out, const char* in) {
    CDataFile file;
    const int read = file.Read(ProgramPath(in));
    if (read != READ_OK) {
        std::fprintf(stderr, "qzdpack: cannot read %s (%d)\n", in, read);
        return 1;
    }
    if (file.Scramble() != 0) {
        std::fprintf(stderr, "qzdpack: %s is already a scrambled file\n", in);
        return 1;
    }
    // Data files are read by every user of an installed copy.
    const int saved = platform::ReplaceFile(ProgramPath(out), file.GetData(), file.GetSize(),
                                            nullptr, platform::READABLE_BY_ALL);
    if (saved != 0) {
        std::fprintf(stderr, "qzdpack: cannot write %s (%d)\n", out, saved);
        return 1;
    }
    return 0;
}

// UTF-8 text to Shift-JIS, every line ending in CR LF.
bool ToProgramText(std::vector<std::uint8_t>& content) {
    std::string lines;
    for (std::size_t i = 0; i < content.size(); ++i) {
        if (content[i] == '\n' && (i == 0 || content[i - 1] != '\r')) {
            lines += '\r';
        }
        lines += static_cast<char>(content[i]);
    }
    std::string converted;
    if (!platform::Utf8ToCp932(lines, converted)) {
        return false;
    }
    content.assign(converted.begin(), converted.end());
    return true;
}

struct Options {
    TextPacking packing = TextPacking::STORED;
    bool convertText = false;
};

int Pack(const char* out, const char* folder, const Options& options) {
    std::error_code error;
    const fs::path root(folder);
    if (!fs::is_directory(root, error)) {
        std::fprintf(stderr, "qzdpack: %s is not a folder\n", folder);
        return 1;
    }
    std::vector<ArchiveInput> inputs;
    for (fs::recursive_directory_iterator it(root, error), end; !error && it != end;
         it.increment(error)) {
        if (!it->is_regular_file(error)) {
            continue;
        }
        const std::string relative = fs::relative(it->path(), root, error).generic_string();
        ArchiveInput input;
        if (error || !platform::Utf8ToCp932(relative, input.name)) {
            std::fprintf(stderr, "qzdpack: %s has no Shift-JIS spelling\n", relative.c_str());
            return 1;
        }
        // '/' never occurs inside a Shift-JIS character.
        std::replace(input.name.begin(), input.name.end(), '/', '\\');
        if (!ReadWhole(it->path(), input.content)) {
            std::fprintf(stderr, "qzdpack: cannot read %s\n", it->path().c_str());
            return 1;
        }
        if (options.convertText && IsCompressibleEntryName(input.name) &&
            !ToProgramText(input.content)) {
            std::fprintf(stderr, "qzdpack: %s is not UTF-8 text with a Shift-JIS spelling\n",
                         it->path().c_str());
            return 1;
        }
        inputs.push_back(std::move(input));
    }
    if (error) {
        std::fprintf(stderr, "qzdpack: cannot list %s: %s\n", folder, error.message().c_str());
        return 1;
    }
    std::vector<std::uint8_t> image;
    std::string failedName;
    switch (BuildArchive(std::move(inputs), options.packing, image, failedName)) {
        case BUILD_OK:
            break;
        case BUILD_BAD_NAME:
            std::fprintf(stderr, "qzdpack: entry name not allowed: %s\n", failedName.c_str());
            return 1;
        case BUILD_TOO_LARGE:
            std::fprintf(stderr, "qzdpack: the archive would exceed 4 GB\n");
            return 1;
        case BUILD_ZLIB_FAILED:
            std::fprintf(stderr, "qzdpack: cannot compress %s\n", failedName.c_str());
            return 1;
    }
    if (platform::ReplaceFile(ProgramPath(out), image.data(), image.size(), nullptr,
                              platform::READABLE_BY_ALL) != platform::REPLACE_OK) {
        std::fprintf(stderr, "qzdpack: cannot write %s\n", out);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "--kpk1") == 0) {
        return WriteLoose(argv[2], argv[3]);
    }
    if (argc < 3 || argv[1][0] == '-') {
        return Usage();
    }
    Options options;
    for (int i = 3; i < argc; ++i) {
        if (std::strcmp(argv[i], "--compress-txt") == 0) {
            options.packing = TextPacking::COMPRESSED;
        } else if (std::strcmp(argv[i], "--txt-to-sjis") == 0) {
            options.convertText = true;
        } else {
            return Usage();
        }
    }
    return Pack(argv[1], argv[2], options);
}
