#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "data/ArchiveFormat.h"
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/CompressedBuffer.h"
#include "data/LittleEndian.h"

// Archives made for the tests and benchmarks of the start-up check: the entries of an archive
// as it stores them, archives whose index rows share or overlap their data, and pictures of
// any size as the build packs them.

// The entries of an archive image, texts inflated; false when its tables or an entry do not
// read.
inline bool ReadArchiveImage(const std::vector<std::uint8_t>& image,
                             std::vector<ArchiveInput>& entries) {
    CMemoryArchiveSource source(image.data(), image.size());
    ArchiveIndex index;
    entries.clear();
    if (!ReadArchiveIndex(source, index)) return false;
    for (const auto& [name, entry] : index) {
        std::uint8_t* data = nullptr;
        std::uint32_t size = 0;
        if (ReadArchiveEntry(source, name, entry, data, size) != 0) return false;
        entries.push_back({name, std::vector<std::uint8_t>(data, data + size)});
        std::free(data);
    }
    return true;
}

// The entries of an archive image as it stores them: texts compressed again, as the packer
// does.
inline std::vector<ArchiveInput> StoredArchiveEntries(const std::vector<std::uint8_t>& image) {
    std::vector<ArchiveInput> entries;
    ReadArchiveImage(image, entries);
    for (ArchiveInput& entry : entries) {
        if (!IsCompressibleEntryName(entry.name)) continue;
        std::uint32_t length = 0;
        std::unique_ptr<std::uint8_t[]> packed(CompressBuffer(
            entry.content.data(), static_cast<std::uint32_t>(entry.content.size()), length));
        entry.content.assign(packed.get(), packed.get() + length);
    }
    return entries;
}

// The archive image with `change` made to its entries (texts inflated), packed again as the
// build packs it; empty when it does not read or pack.
inline std::vector<std::uint8_t> RepackedArchive(
    const std::vector<std::uint8_t>& image,
    const std::function<void(std::vector<ArchiveInput>&)>& change) {
    std::vector<ArchiveInput> entries;
    std::vector<std::uint8_t> packed;
    std::string failed;
    if (!ReadArchiveImage(image, entries)) return packed;
    change(entries);
    if (BuildArchive(entries, TextPacking::COMPRESSED, packed, failed) != BUILD_OK) packed.clear();
    return packed;
}

// A text's data as an archive stores it: compressed.
inline std::vector<std::uint8_t> CompressedText(const std::string& text) {
    std::uint32_t length = 0;
    std::unique_ptr<std::uint8_t[]> packed(
        CompressBuffer(text.data(), static_cast<std::uint32_t>(text.size()), length));
    return std::vector<std::uint8_t>(packed.get(), packed.get() + length);
}

// An index row naming the bytes of body `body` from `skip` on.
struct IndexRow {
    std::string name;
    std::size_t body;
    std::uint32_t skip;
};

// An archive holding `bodies` once each (their heads scrambled as whole entries), with index
// rows that may share or overlap them, as no archive the build packs does.
inline std::vector<std::uint8_t> PackRows(const std::vector<std::vector<std::uint8_t>>& bodies,
                                          const std::vector<IndexRow>& rows) {
    namespace af = archive_format;
    std::vector<std::uint8_t> image(af::kHeaderSize, 0);
    auto append = [&](std::vector<std::uint8_t> bytes, std::size_t scrambled) {
        const auto at = static_cast<std::uint32_t>(image.size());
        af::ScrambleRunning(bytes.data(), static_cast<std::uint32_t>(scrambled),
                            static_cast<std::uint32_t>(bytes.size()));
        image.insert(image.end(), bytes.begin(), bytes.end());
        return at;
    };
    std::vector<std::uint32_t> offsets;
    for (const std::vector<std::uint8_t>& body : bodies) {
        offsets.push_back(append(body, std::min<std::size_t>(body.size(), af::kScrambledHead)));
    }
    std::string names;
    std::vector<std::uint8_t> index(rows.size() * af::kIndexRowSize);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        names += rows[i].name + '\t';
        std::uint8_t* row = index.data() + i * af::kIndexRowSize;
        WriteLittle32(row, offsets[rows[i].body] + rows[i].skip);
        WriteLittle32(row + 4,
                      static_cast<std::uint32_t>(bodies[rows[i].body].size()) - rows[i].skip);
    }
    names += '\n';
    const std::uint32_t namesAt =
        append(std::vector<std::uint8_t>(names.begin(), names.end()), names.size());
    const std::uint32_t rowsAt = append(index, index.size());
    std::copy(std::begin(af::kArchiveMark), std::end(af::kArchiveMark), image.begin());
    WriteLittle32(image.data() + af::kSeedOffset, 0x5EED);
    WriteLittle32(image.data() + af::kNameTableOffset, namesAt);
    WriteLittle32(image.data() + af::kNameTableSize, static_cast<std::uint32_t>(names.size()));
    WriteLittle32(image.data() + af::kIndexTableOffset, rowsAt);
    WriteLittle32(image.data() + af::kIndexTableSize, static_cast<std::uint32_t>(index.size()));
    af::ApplyHeaderKey(image.data());
    return image;
}

// The archive image's entries as they are stored, each a body with one row, then the bodies
// and rows `more` adds, packed by PackRows.
inline std::vector<std::uint8_t> PackWithRows(
    const std::vector<std::uint8_t>& image,
    const std::function<void(std::vector<std::vector<std::uint8_t>>&, std::vector<IndexRow>&)>&
        more) {
    std::vector<std::vector<std::uint8_t>> bodies;
    std::vector<IndexRow> rows;
    for (const ArchiveInput& entry : StoredArchiveEntries(image)) {
        rows.push_back({entry.name, bodies.size(), 0});
        bodies.push_back(entry.content);
    }
    more(bodies, rows);
    return PackRows(bodies, rows);
}

// A picture of one colour as the build packs pictures: PSD, four channels, PackBits rows (or
// the rows stored plain, which makes the file as large as the picture).
inline std::vector<std::uint8_t> FlatPicture(std::uint32_t width, std::uint32_t height,
                                             bool packed = true) {
    std::vector<std::uint8_t> psd = {'8', 'B', 'P', 'S', 0, 1, 0, 0, 0, 0, 0, 0, 0, 4};
    for (std::uint32_t word : {height, width}) {
        for (int shift = 24; shift >= 0; shift -= 8) {
            psd.push_back(static_cast<std::uint8_t>(word >> shift));
        }
    }
    psd.insert(psd.end(), {0, 8, 0, 3});
    psd.insert(psd.end(), 12, 0);  // no colour data, resources or layers
    psd.insert(psd.end(), {0, static_cast<std::uint8_t>(packed ? 1 : 0)});
    const std::uint32_t rows = 4 * height;
    if (!packed) {
        psd.resize(psd.size() + std::size_t{rows} * width, 0x80);
        return psd;
    }
    std::vector<std::uint8_t> row;
    for (std::uint32_t left = width; left > 0; left -= std::min<std::uint32_t>(left, 128)) {
        row.push_back(static_cast<std::uint8_t>(257 - std::min<std::uint32_t>(left, 128)));
        row.push_back(0x80);
    }
    for (std::uint32_t i = 0; i < rows; ++i) {
        psd.insert(psd.end(), {static_cast<std::uint8_t>(row.size() >> 8),
                               static_cast<std::uint8_t>(row.size())});
    }
    for (std::uint32_t i = 0; i < rows; ++i) psd.insert(psd.end(), row.begin(), row.end());
    return psd;
}
