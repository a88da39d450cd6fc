/*
 * Decodes flat PSD files into an RGBA buffer for the tests, apart from the writer. ReadPsd checks
 * the 26-byte header and skips the three length-prefixed sections before the image data. It then
 * reads each channel plane row by row, either raw or through UnpackBits with a table of per-row
 * byte counts. Each failure returns a short message and may leave picture partly filled; success
 * returns an empty string.
 */
#include "tests/tools/art/PsdCheck.h"

#include <fstream>
#include <iterator>

namespace {

// Big-endian readers with no bounds check, so callers confirm the bytes exist first; the top byte
// is cast so the shift by 24 stays unsigned.
std::uint32_t Big32(const std::vector<std::uint8_t>& f, std::size_t at) {
    return (static_cast<std::uint32_t>(f[at]) << 24) | (f[at + 1] << 16) | (f[at + 2] << 8) |
           f[at + 3];
}

unsigned Big16(const std::vector<std::uint8_t>& f, std::size_t at) {
    return (f[at] << 8) | f[at + 1];
}

}  // namespace

bool UnpackBits(const std::uint8_t* data, std::size_t size, std::uint8_t* out,
                std::size_t outSize) {
    std::size_t in = 0;
    std::size_t written = 0;
    while (in < size) {
        // Headers 0 to 127 start a literal of header + 1 bytes; the others repeat the next byte
        // 257 - header times, e.g. 254 gives 3 copies.
        const unsigned header = data[in++];
        if (header < 128) {
            const std::size_t count = header + 1;
            // Both limits are checked before copying, so a packet never reads past size or writes
            // past outSize.
            if (in + count > size || written + count > outSize) return false;
            for (std::size_t i = 0; i < count; ++i) out[written++] = data[in++];
        } else {
            const std::size_t count = 257 - header;
            if (in >= size || written + count > outSize) return false;
            for (std::size_t i = 0; i < count; ++i) out[written++] = data[in];
            ++in;
        }
    }
    // A row that decodes short of outSize fails just as one that would overflow it.
    return written == outSize;
}

std::string ReadPsd(const std::vector<std::uint8_t>& f, CPsdPicture& picture) {
    // The 26 bytes hold the signature, the version at 4, channels at 12, height at 14, width at
    // 18, depth at 22 and colour mode at 24.
    if (f.size() < 26) return "shorter than the header";
    if (f[0] != '8' || f[1] != 'B' || f[2] != 'P' || f[3] != 'S') return "no 8BPS signature";
    if (Big16(f, 4) != 1) return "version is not 1";
    picture.channels = static_cast<int>(Big16(f, 12));
    picture.height = static_cast<int>(Big32(f, 14));
    picture.width = static_cast<int>(Big32(f, 18));
    if (picture.channels != 3 && picture.channels != 4) return "channel count is not 3 or 4";
    if (Big16(f, 22) != 8) return "depth is not 8";
    if (Big16(f, 24) != 3) return "colour mode is not RGB";
    if (picture.width <= 0 || picture.height <= 0 || picture.width > 4096 || picture.height > 4096)
        return "bad size";
    std::size_t at = 26;
    // Skips the colour mode data, image resources and layer and mask sections, each a 4-byte
    // length followed by that many bytes.
    for (int section = 0; section < 3; ++section) {
        if (at + 4 > f.size()) return "truncated section length";
        at += 4 + Big32(f, at);
    }
    if (at + 2 > f.size()) return "no compression field";
    const unsigned compression = Big16(f, at);
    at += 2;
    const std::size_t w = static_cast<std::size_t>(picture.width);
    const std::size_t h = static_cast<std::size_t>(picture.height);
    // Channel data is planar, all rows of channel 0 and then those of channel 1 and so on, so
    // there are height * channels rows.
    const std::size_t rows = h * static_cast<std::size_t>(picture.channels);
    // Filling with 255 leaves a 3-channel picture fully opaque, since no plane overwrites alpha.
    picture.rgba.assign(w * h * 4, 255);
    std::vector<std::uint8_t> row(w);
    if (compression == 0) {
        // Raw data must be present in full before reading; for packed data only the 2-byte
        // row-count table is checked here, and each packed row is range-checked as it is read.
        if (at + rows * w > f.size()) return "raw data truncated";
    } else if (compression == 1) {
        if (at + rows * 2 > f.size()) return "row counts truncated";
    } else {
        return "unknown compression";
    }
    std::size_t data = compression == 1 ? at + rows * 2 : at;
    for (std::size_t r = 0; r < rows; ++r) {
        // Example: with height 11, r = 25 gives channel 2 and y = 3.
        const std::size_t channel = r / h;
        const std::size_t y = r % h;
        if (compression == 0) {
            std::copy(f.begin() + static_cast<long>(data), f.begin() + static_cast<long>(data + w),
                      row.begin());
            data += w;
        } else {
            const std::size_t count = Big16(f, at + r * 2);
            if (data + count > f.size()) return "packed row past the end of the file";
            if (!UnpackBits(f.data() + data, count, row.data(), w))
                return "packed row does not decode to the width";
            data += count;
        }
        for (std::size_t x = 0; x < w; ++x) picture.rgba[(y * w + x) * 4 + channel] = row[x];
    }
    return "";
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
}
