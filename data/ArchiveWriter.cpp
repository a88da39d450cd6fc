/*
 * Builds an archive image in memory in the layout ReadArchiveIndex and ReadArchiveEntry read back.
 * Inputs are sorted and checked by name, ".txt" contents are replaced by compressed buffers where
 * the packing or their first byte calls for it, and then the name table, the index rows of offsets
 * and sizes, and the keyed header are built in that order. Tables are scrambled whole and each
 * entry only in its head before all of it is appended to `image`.
 */
#include "data/ArchiveWriter.h"

#include <zlib.h>

#include <algorithm>
#include <memory>

#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"
#include "data/CompressedBuffer.h"
#include "data/LittleEndian.h"

namespace af = archive_format;

namespace {

// Rejects names the reader could not give back: one holding kNameEnd would split in two, one
// holding kTableEnd could end the table early, and one over kLongestName fails ReadArchiveIndex.
bool IsValidName(const std::string& name) {
    return !name.empty() && name.size() <= af::kLongestName &&
           name.find(af::kNameEnd) == std::string::npos &&
           name.find(af::kTableEnd) == std::string::npos;
}

}  // namespace

BuildResult BuildArchive(std::vector<ArchiveInput> inputs, TextPacking packing,
                         std::vector<std::uint8_t>& image, std::string& failedName) {
    // Sorting puts equal names next to each other for the duplicate check below and lays the
    // entries out in name order.
    std::sort(inputs.begin(), inputs.end(),
              [](const ArchiveInput& a, const ArchiveInput& b) { return a.name < b.name; });
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (!IsValidName(inputs[i].name) || (i > 0 && inputs[i].name == inputs[i - 1].name)) {
            failedName = inputs[i].name;
            return BUILD_BAD_NAME;
        }
    }
    for (ArchiveInput& input : inputs) {
        if (!IsCompressibleEntryName(input.name)) {
            continue;
        }
        const bool looksCompressed =
            !input.content.empty() && input.content[0] == kCompressedBufferFlag;
        if (packing != TextPacking::COMPRESSED && !looksCompressed) {
            continue;
        }
        if (input.content.size() > UINT32_MAX) {
            return BUILD_TOO_LARGE;
        }
        std::uint32_t length = 0;
        std::unique_ptr<std::uint8_t[]> packed(CompressBuffer(
            input.content.data(), static_cast<std::uint32_t>(input.content.size()), length));
        if (!packed) {
            failedName = input.name;
            return BUILD_ZLIB_FAILED;
        }
        input.content.assign(packed.get(), packed.get() + length);
    }

    // Each name followed by kNameEnd, then one kTableEnd: names 'a' and 'bc' give 6 bytes.
    std::vector<std::uint8_t> names;
    for (const ArchiveInput& input : inputs) {
        names.insert(names.end(), input.name.begin(), input.name.end());
        names.push_back(af::kNameEnd);
    }
    names.push_back(af::kTableEnd);

    const std::uint64_t namesOffset = af::kHeaderSize;
    const std::uint64_t rowsOffset = namesOffset + names.size();
    const std::uint64_t rowsSize = std::uint64_t{af::kIndexRowSize} * inputs.size();
    std::uint64_t end = rowsOffset + rowsSize;
    std::vector<std::uint8_t> rows(rowsSize);
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::uint64_t size = inputs[i].content.size();
        // end is tested first so UINT32_MAX - end cannot wrap; both the entry's offset and its
        // offset plus size must fit the 32-bit row cells, read at +0 and +4.
        if (end > UINT32_MAX || size > UINT32_MAX - end) {
            return BUILD_TOO_LARGE;
        }
        WriteLittle32(rows.data() + i * af::kIndexRowSize, static_cast<std::uint32_t>(end));
        WriteLittle32(rows.data() + i * af::kIndexRowSize + 4, static_cast<std::uint32_t>(size));
        end += size;
    }

    std::uint8_t header[af::kHeaderSize] = {};
    std::copy(std::begin(af::kArchiveMark), std::end(af::kArchiveMark), header);
    WriteLittle32(header + 4, static_cast<std::uint32_t>(inputs.size()));
    // The seed only has to vary between archives; a checksum of the names keeps the output
    // the same for the same input.
    WriteLittle32(header + af::kSeedOffset, static_cast<std::uint32_t>(crc32(
                                                0, names.data(), static_cast<uInt>(names.size()))));
    WriteLittle32(header + af::kNameTableOffset, static_cast<std::uint32_t>(namesOffset));
    WriteLittle32(header + af::kNameTableSize, static_cast<std::uint32_t>(names.size()));
    WriteLittle32(header + af::kIndexTableOffset, static_cast<std::uint32_t>(rowsOffset));
    WriteLittle32(header + af::kIndexTableSize, static_cast<std::uint32_t>(rowsSize));
    WriteLittle32(header + 28, af::kArchiveVersion);
    af::ApplyHeaderKey(header);

    // The names are scrambled only after the checksum above was taken, so the seed depends on the
    // plain names.
    af::ScrambleRunning(names.data(), static_cast<std::uint32_t>(names.size()),
                        static_cast<std::uint32_t>(names.size()));
    af::ScrambleRunning(rows.data(), static_cast<std::uint32_t>(rows.size()),
                        static_cast<std::uint32_t>(rows.size()));

    // image is touched only from here on, so on every failure return above it keeps what it held.
    image.clear();
    image.reserve(static_cast<std::size_t>(end));
    image.insert(image.end(), header, header + af::kHeaderSize);
    image.insert(image.end(), names.begin(), names.end());
    image.insert(image.end(), rows.begin(), rows.end());
    // inputs is a by-value copy, so scrambling contents in place leaves the caller's vectors as
    // they were; the head scrambled is min(size, kScrambledHead) bytes, the same span
    // ReadArchiveEntry unscrambles.
    for (ArchiveInput& input : inputs) {
        const std::uint32_t size = static_cast<std::uint32_t>(input.content.size());
        af::ScrambleRunning(input.content.data(), std::min(size, af::kScrambledHead), size);
        image.insert(image.end(), input.content.begin(), input.content.end());
    }
    return BUILD_OK;
}
