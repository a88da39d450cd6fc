// Loose files from outside, plain or "KPK1"-scrambled: the file object holds exactly the
// file's content (unscrambled after the tag), and every line reader stays inside it.
#include <cstdint>
#include <cstring>
#include <vector>

#include "data/ArchiveFormat.h"
#include "data/DataFile.h"
#include "fuzz/FuzzFiles.h"

namespace af = archive_format;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    SilenceErrorOutput();
    const std::string name = PutFuzzFile("loose.bin", bytes, size);
    CDataFile file;
    if (file.Read(name) != READ_OK) {
        __builtin_trap();
    }
    const bool tagged = size >= sizeof(af::LOOSE_TAG) &&
                        std::memcmp(bytes, af::LOOSE_TAG, sizeof(af::LOOSE_TAG)) == 0;
    const std::size_t skip = tagged ? sizeof(af::LOOSE_TAG) : 0;
    if (file.GetSize() != size - skip) {
        __builtin_trap();
    }
    for (std::size_t i = skip; i < size; ++i) {
        const std::uint8_t expected = tagged ? af::TransformLooseByte(bytes[i]) : bytes[i];
        if (file.GetData()[i - skip] != expected) {
            __builtin_trap();
        }
    }
    std::string line;
    while (file.ReadLine(line) == 0) {
    }
    file.Rewind();
    std::vector<char> buffer(256);
    while (file.ReadQuotedString(buffer.data(), static_cast<std::uint32_t>(buffer.size())) == 0) {
    }
    file.Rewind();
    std::uint8_t block[7];
    while (file.ReadBlock(block, sizeof(block)) == 0) {
    }
    // The stored form again: the tag and the transformed content.
    file.Rewind();
    if (file.Scramble() == 0 && !tagged &&
        (file.GetSize() != size + sizeof(af::LOOSE_TAG) ||
         std::memcmp(file.GetData(), af::LOOSE_TAG, sizeof(af::LOOSE_TAG)) != 0)) {
        __builtin_trap();
    }
    return 0;
}
