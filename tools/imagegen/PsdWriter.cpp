/*
 * Builds a PSD file in memory from an RGBA image and writes it out. EncodePsd writes the fixed
 * header, then compresses each channel plane row by row with PackBitsRow and stores all row byte
 * counts ahead of all row data.
 */
#include "tools/imagegen/PsdWriter.h"

#include <cstdio>

namespace {

void Put16(std::vector<std::uint8_t>& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

void Put32(std::vector<std::uint8_t>& out, std::uint32_t value) {
    Put16(out, value >> 16);
    Put16(out, value & 0xFFFF);
}

}  // namespace

std::vector<std::uint8_t> PackBitsRow(const std::uint8_t* row, int length) {
    std::vector<std::uint8_t> out;
    // Length of the run of equal bytes starting at i, at most 128.
    auto runAt = [&](int i) {
        int run = 1;
        while (i + run < length && run < 128 && row[i + run] == row[i]) ++run;
        return run;
    };
    int i = 0;
    while (i < length) {
        const int run = runAt(i);
        if (run >= 3) {
            // 257 - run is the signed count 1 - run: a run of 4 gives 253, read as -3.
            out.push_back(static_cast<std::uint8_t>(257 - run));
            out.push_back(row[i]);
            i += run;
            continue;
        }
        // A literal group: two equal bytes cost no more inside it than as a repeat,
        // so it only ends where three or more equal bytes begin.
        const int start = i;
        while (i < length && i - start < 128 && (i == start || runAt(i) < 3)) ++i;
        // For 5,5,5,5,7,8 the repeat emits 253,5 and this group then emits 1,7,8: its header is
        // its length minus one.
        out.push_back(static_cast<std::uint8_t>(i - start - 1));
        out.insert(out.end(), row + start, row + i);
    }
    return out;
}

std::vector<std::uint8_t> EncodePsd(const CRgbaImage& image) {
    const int channels = 4;
    // Signature, version 1, six reserved zero bytes, then channel count, height, width, depth 8
    // and colour mode 3, which the format defines as RGB.
    std::vector<std::uint8_t> out{'8', 'B', 'P', 'S'};
    Put16(out, 1);
    out.insert(out.end(), 6, 0);
    Put16(out, channels);
    Put32(out, static_cast<std::uint32_t>(image.height));
    Put32(out, static_cast<std::uint32_t>(image.width));
    Put16(out, 8);
    Put16(out, 3);
    Put32(out, 0);  // colour-mode data
    Put32(out, 0);  // image resources
    Put32(out, 0);  // layers and masks
    Put16(out, 1);  // PackBits

    std::vector<std::vector<std::uint8_t>> rows;
    rows.reserve(static_cast<std::size_t>(channels * image.height));
    std::vector<std::uint8_t> plane(static_cast<std::size_t>(image.width));
    // Channel-major: all R rows, then G, B and alpha, each row copied out of the interleaved
    // pixels into plane.
    for (int c = 0; c < channels; ++c) {
        for (int y = 0; y < image.height; ++y) {
            const std::uint8_t* src =
                image.pixels.data() + static_cast<std::size_t>(y) * image.width * 4;
            for (int x = 0; x < image.width; ++x)
                plane[static_cast<std::size_t>(x)] = src[x * 4 + c];
            rows.push_back(PackBitsRow(plane.data(), image.width));
        }
    }
    // Every compressed row length comes before any row data, in the same order.
    for (const auto& row : rows) Put16(out, static_cast<unsigned>(row.size()));
    for (const auto& row : rows) out.insert(out.end(), row.begin(), row.end());
    return out;
}

int WritePsd(const std::string& path, const CRgbaImage& image) {
    const std::vector<std::uint8_t> bytes = EncodePsd(image);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return 1;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // A failed close also counts as failure, since buffered bytes may not have reached the file.
    return (std::fclose(file) == 0 && written) ? 0 : 1;
}
