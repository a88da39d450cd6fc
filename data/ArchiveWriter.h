#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One file to pack: its entry name (Shift-JIS, '\' between folders, relative to the
// archive's folder) and its bytes.
struct ArchiveInput {
    std::string name;
    std::vector<std::uint8_t> content;
};

enum class TextPacking { STORED, COMPRESSED };

// Results of BuildArchive.
enum BuildResult {
    BUILD_OK = 0,
    BUILD_BAD_NAME = 1,   // empty, duplicated, longer than 1023 bytes, or holds TAB / LF
    BUILD_TOO_LARGE = 2,  // offsets or sizes beyond 32 bits
    BUILD_ZLIB_FAILED = 3,
};

// Builds the image of a ".qzd" archive that CDataFile reads: header, name table, index table
// (both scrambled), then the entries in name order with their heads scrambled. With
// TextPacking::COMPRESSED every ".txt" entry is stored as a compressed buffer. A ".txt" file
// whose first byte is 1 is compressed in any case, since the reader would take it for one.
// `failedName` receives the offending name on BUILD_BAD_NAME and BUILD_ZLIB_FAILED.
BuildResult BuildArchive(std::vector<ArchiveInput> inputs, TextPacking packing,
                         std::vector<std::uint8_t>& image, std::string& failedName);
