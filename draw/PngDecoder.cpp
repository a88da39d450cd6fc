#include "draw/PngDecoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstring>

#include "platform/EndSignals.h"

// libpng reports errors by longjmp back into the function that called it: these functions
// keep only plain C values in their frames, so nothing with a destructor is jumped over.

namespace {

constexpr size_t kSignatureBytes = 8;
// The largest ancillary chunk read into memory.
constexpr png_alloc_size_t kMaxChunkBytes = 8u << 20;
// Deflate expands at most 1032 times: a length of 258 and its distance take two bits at best.
constexpr uint64_t kDeflateMaxExpansion = 1032;
// The zlib header, the check value and the end of a block.
constexpr uint64_t kDeflateSlack = 64;
constexpr size_t kChunkHeaderBytes = 8;
constexpr size_t kChunkCrcBytes = 4;
constexpr uint8_t kDataChunk[4] = {'I', 'D', 'A', 'T'};
constexpr uint8_t kEndChunk[4] = {'I', 'E', 'N', 'D'};

// What the last row of a picture may read besides its own data packed as badly as deflate
// packs (an eighth more): two of libpng's 8 KiB reads and the framing of the chunks. libpng
// inflates what follows the last row until the stream ends, which, at 1032 bytes out for each
// in, could take seconds.
constexpr uint64_t kLastRowSlack = 16u << 10;

struct Reader {
    const uint8_t* data;
    size_t size;
    size_t at;
    // Where reading must stop, when less than size.
    size_t end = SIZE_MAX;
};

void ReadFromBuffer(png_structp png, png_bytep out, png_size_t count) {
    Reader* reader = static_cast<Reader*>(png_get_io_ptr(png));
    if (count > reader->size - reader->at) {
        png_error(png, "read past the end of the file");
    }
    if (count > reader->end - std::min(reader->at, reader->end)) {
        png_error(png, "pixel data goes on past the picture");
    }
    std::memcpy(out, reader->data + reader->at, count);
    reader->at += count;
}

void Silent(png_structp, png_const_charp) {}

void ErrorJump(png_structp png, png_const_charp) {
    png_longjmp(png, 1);
}

png_structp MakeReader(Reader* reader, int64_t maxSide) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, ErrorJump, Silent);
    if (png == nullptr) return nullptr;
    png_set_read_fn(png, reader, ReadFromBuffer);
    png_set_sig_bytes(png, static_cast<int>(kSignatureBytes));
    png_set_user_limits(png, static_cast<png_uint_32>(maxSide), static_cast<png_uint_32>(maxSide));
    png_set_chunk_malloc_max(png, kMaxChunkBytes);
    // Every chunk but the header, palette, transparency, data and end is skipped unread: a
    // text or palette-suggestion chunk could otherwise ask for 2 GiB, or a thousand compressed
    // texts be inflated and kept, before the picture's size is even known.
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, -1);
    return png;
}

// The bytes of pixel data present in the file: the IDAT chunks up to IEND, cut to the file.
uint64_t PixelDataBytes(const uint8_t* data, size_t size) {
    uint64_t total = 0;
    size_t at = kSignatureBytes;
    while (size - at >= kChunkHeaderBytes) {
        const uint64_t length = png_get_uint_32(data + at);
        const uint8_t* kind = data + at + 4;
        at += kChunkHeaderBytes;
        if (std::memcmp(kind, kEndChunk, 4) == 0) break;
        const uint64_t present = std::min<uint64_t>(length, size - at);
        if (std::memcmp(kind, kDataChunk, 4) == 0) total += present;
        if (size - at - present < kChunkCrcBytes) break;
        at += present + kChunkCrcBytes;
    }
    return total;
}

// The bytes of a row of the file's own pixels, without its filter byte.
uint64_t FileRowBytes(png_uint_32 width, int depth, int colourType) {
    int channels = 1;
    switch (colourType) {
        case PNG_COLOR_TYPE_RGB:
            channels = 3;
            break;
        case PNG_COLOR_TYPE_GRAY_ALPHA:
            channels = 2;
            break;
        case PNG_COLOR_TYPE_RGB_ALPHA:
            channels = 4;
            break;
        default:
            break;
    }
    return (uint64_t{width} * channels * depth + 7) / 8;
}

// False when the pixel data cannot inflate to the picture's rows, however well it packs.
bool PixelDataFits(const uint8_t* data, size_t size, png_uint_32 width, png_uint_32 height,
                   int depth, int colourType) {
    return FileRowBytes(width, depth, colourType) * height <=
           PixelDataBytes(data, size) * kDeflateMaxExpansion + kDeflateSlack;
}

}  // namespace

int ReadPngSize(const uint8_t* data, size_t size, const platform::PictureLimits& limits, int& width,
                int& height) {
    if (size < kSignatureBytes) return 1;
    Reader reader{data, size, kSignatureBytes};
    png_structp png = MakeReader(&reader, limits.maxSide);
    if (png == nullptr) return 1;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        return 1;
    }
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0;
    const png_uint_32 got =
        png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    if (got == 0 || !limits.Fits(w, h) || !PixelDataFits(data, size, w, h, depth, colourType)) {
        return 1;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return 0;
}

int DecodePngPixels(const uint8_t* data, size_t size, int width, int height, uint8_t* pixels) {
    if (size < kSignatureBytes || width <= 0 || height <= 0) return 1;
    Reader reader{data, size, kSignatureBytes};
    png_structp png = MakeReader(&reader, width > height ? width : height);
    if (png == nullptr) return 1;
    png_infop info = png_create_info_struct(png);
    // One row pointer per row, allocated before the jump point so the error path frees it.
    png_bytep* rows = static_cast<png_bytep*>(png_malloc_warn(png, sizeof(png_bytep) * height));
    // Set before a row gives up for it, read after the jump.
    volatile int failure = 1;
    if (info == nullptr || rows == nullptr || setjmp(png_jmpbuf(png))) {
        if (rows != nullptr) png_free(png, rows);
        png_destroy_read_struct(&png, info != nullptr ? &info : nullptr, nullptr);
        return failure;
    }
    png_read_info(png, info);
    png_uint_32 w = 0, h = 0;
    int depth = 0, colourType = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colourType, nullptr, nullptr, nullptr);
    if (w != static_cast<png_uint_32>(width) || h != static_cast<png_uint_32>(height)) {
        png_error(png, "size changed");
    }
    const bool grey = (colourType & PNG_COLOR_MASK_COLOR) == 0;
    if (colourType == PNG_COLOR_TYPE_PALETTE || (grey && depth < 8) ||
        png_get_valid(png, info, PNG_INFO_tRNS) != 0) {
        png_set_expand(png);
    }
    png_set_strip_16(png);
    if (grey) png_set_gray_to_rgb(png);
    if ((colourType & PNG_COLOR_MASK_ALPHA) == 0) png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    png_set_bgr(png);
    const int passes = png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 4) {
        png_error(png, "unexpected row size");
    }
    for (int y = 0; y < height; ++y) rows[y] = pixels + static_cast<size_t>(y) * width * 4;
    // As png_read_image reads, but the last row, after which the rest of the stream is inflated
    // to its end, may read only a little more than a row of the file.
    for (int pass = 0; pass < passes; ++pass) {
        for (int y = 0; y < height; ++y) {
            if (pass == passes - 1 && y == height - 1) {
                const uint64_t row = FileRowBytes(w, depth, colourType) + 1;
                const uint64_t most = row + row / 8 + kLastRowSlack;
                reader.end = reader.at + static_cast<size_t>(std::min<uint64_t>(most, size));
            }
            if (platform::IsWorkCalledOff()) {
                failure = PNG_CALLED_OFF;
                png_error(png, "called off");
            }
            png_read_row(png, rows[y], nullptr);
        }
    }
    // The stream has ended: what follows is only skipped.
    reader.end = SIZE_MAX;
    png_read_end(png, nullptr);
    png_free(png, rows);
    png_destroy_read_struct(&png, &info, nullptr);
    return 0;
}
