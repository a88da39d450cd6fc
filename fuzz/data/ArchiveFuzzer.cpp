// Archive images from outside: the index reader and every entry read must stay inside the
// bytes given, whatever the header, tables and entries say, and an index lists no more entries
// than an archive may.
//
// The first byte picks the form of the rest: even, a stored archive image as it is; odd, an
// image whose header and tables are still plain, scrambled here first, so that the fuzzer can
// reach the table and entry checks without having to discover the keystream.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"
#include "data/LittleEndian.h"

namespace af = archive_format;

namespace {

void ScrambleTable(std::vector<std::uint8_t>& image, std::uint32_t offset, std::uint32_t size) {
    if (offset <= image.size() && size <= image.size() - offset) {
        af::ScrambleRunning(image.data() + offset, size, size);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    std::vector<std::uint8_t> image(bytes + 1, bytes + size);
    if ((bytes[0] & 1) != 0 && image.size() >= af::kHeaderSize) {
        ScrambleTable(image, ReadLittle32(image.data() + af::kNameTableOffset),
                      ReadLittle32(image.data() + af::kNameTableSize));
        ScrambleTable(image, ReadLittle32(image.data() + af::kIndexTableOffset),
                      ReadLittle32(image.data() + af::kIndexTableSize));
        af::ApplyHeaderKey(image.data());
    }
    // An exact-size copy, so that a read one byte too far is seen.
    std::vector<std::uint8_t> exact(image);
    exact.shrink_to_fit();
    CMemoryArchiveSource source(exact.data(), exact.size());
    ArchiveIndex index;
    if (!ReadArchiveIndex(source, index)) {
        return 0;
    }
    if (index.size() > kMostArchiveEntries) {
        __builtin_trap();
    }
    int left = 64;
    for (const auto& [name, entry] : index) {
        std::uint8_t* data = nullptr;
        std::uint32_t length = 0;
        if (ReadArchiveEntry(source, name, entry, data, length) == 0) {
            // Touch both ends of what the reader claims to have produced.
            volatile std::uint8_t last = data[length];
            (void)last;
            if (length > 0) {
                volatile std::uint8_t first = data[0];
                (void)first;
            }
        }
        std::free(data);
        if (--left == 0) {
            break;
        }
    }
    return 0;
}
