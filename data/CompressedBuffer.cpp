/*
 * Packs a byte buffer into one flag byte followed by a zlib stream at the highest compression
 * level, and unpacks such a buffer. Both directions write into a heap array that starts at 1024
 * bytes and is doubled by Grow whenever zlib fills it, up to a cap. Unpacking uses a cap of one
 * byte more than the caller's limit, so an over-long stream is caught. Each error path ends the
 * zlib stream, frees the array and returns null, with the zlib message on standard error.
 */
#include "data/CompressedBuffer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <new>

namespace {

// Both directions start here and double. For example, an output of 3000 bytes needs 1024, then
// 2048, then 4096.
constexpr std::uint32_t INITIAL_SIZE = 1024;
// Doubling stops here, so a hostile stream cannot ask for more than 2 GB.
constexpr std::uint32_t LARGEST_SIZE = 0x80000000u;

// zlib leaves `msg` null for some failures, and it is null on a zeroed stream that was never
// initialised, so a placeholder is printed instead.
void ReportZlib(const char* step, const z_stream& stream) {
    std::fprintf(stderr, "%s: %s\n", step, stream.msg != nullptr ? stream.msg : "???");
}

// Replaces `array` by one of twice the size, at most `largest` bytes, holding the same first
// `used` bytes.
bool Grow(std::uint8_t*& array, std::uint32_t& size, std::uint32_t used,
          std::uint32_t largest = LARGEST_SIZE) {
    // A buffer already at the cap cannot grow. The caller treats false as a failed operation.
    if (size >= largest) {
        return false;
    }
    // The halved test keeps `size * 2` from passing the cap or overflowing. For example, with
    // largest 1048577, 1048576 becomes 1048577 rather than 2097152.
    const std::uint32_t grown = size > largest / 2 ? largest : size * 2;
    // The nothrow form makes a failed allocation return false. `array` and `size` are left
    // unchanged, and the caller still frees the array.
    auto* bigger = new (std::nothrow) std::uint8_t[grown];
    if (bigger == nullptr) {
        return false;
    }
    // Only the written bytes are copied. The new tail is filled by later zlib output.
    std::memcpy(bigger, array, used);
    delete[] array;
    array = bigger;
    size = grown;
    return true;
}

}  // namespace

std::uint8_t* CompressBuffer(const void* data, std::uint32_t size,
                             std::uint32_t& compressedLength) {
    // Zero initialisation leaves zalloc, zfree and opaque null, which tells zlib to use its
    // default allocator. These fields must be set before deflateInit.
    z_stream stream{};
    std::uint32_t arraySize = INITIAL_SIZE;
    auto* array = new std::uint8_t[arraySize];
    // Byte 0 is reserved for the flag, so zlib output starts one byte in and has one byte less
    // room.
    array[0] = COMPRESSED_BUFFER_FLAG;
    if (deflateInit(&stream, Z_BEST_COMPRESSION) != Z_OK) {
        ReportZlib("deflateInit", stream);
        delete[] array;
        return nullptr;
    }
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(data));
    stream.avail_in = size;
    stream.next_out = array + 1;
    stream.avail_out = arraySize - 1;
    // Input is fed with Z_NO_FLUSH until all of it is consumed. After that Z_FINISH is passed on
    // every call until Z_STREAM_END, as zlib requires once finishing has begun.
    int flush = Z_NO_FLUSH;
    for (;;) {
        if (stream.avail_out == 0) {
            const std::uint32_t used = arraySize;
            if (!Grow(array, arraySize, used)) {
                ReportZlib("deflate", stream);
                deflateEnd(&stream);
                delete[] array;
                return nullptr;
            }
            stream.next_out = array + used;
            stream.avail_out = arraySize - used;
        }
        if (stream.avail_in == 0) {
            flush = Z_FINISH;
        }
        const int result = deflate(&stream, flush);
        if (result == Z_STREAM_END) {
            break;
        }
        // Z_BUF_ERROR only means no progress was possible, for example with no output room. The
        // loop then grows the array and calls deflate again.
        if (result != Z_OK && result != Z_BUF_ERROR) {
            ReportZlib("deflate", stream);
            deflateEnd(&stream);
            delete[] array;
            return nullptr;
        }
    }
    // The count runs from the array start, so it includes the flag byte. For example, a 2048-byte
    // array with 100 bytes unused gives 1948.
    compressedLength = arraySize - stream.avail_out;
    if (deflateEnd(&stream) != Z_OK) {
        ReportZlib("deflateEnd", stream);
        delete[] array;
        return nullptr;
    }
    return array;
}

std::uint8_t* DecompressBuffer(std::uint32_t& expandedLength, const void* data, std::uint32_t size,
                               std::uint32_t longest) {
    // Room for one byte more than allowed: filling it shows the text is too long.
    const std::uint32_t largest = longest < LARGEST_SIZE ? longest + 1 : LARGEST_SIZE;
    z_stream stream{};
    // Without even the flag byte there is nothing to inflate. The stream is still zeroed, so the
    // placeholder message is printed.
    if (size < 1) {
        ReportZlib("inflate", stream);
        return nullptr;
    }
    if (inflateInit(&stream) != Z_OK) {
        ReportZlib("inflateInit", stream);
        return nullptr;
    }
    std::uint32_t arraySize = INITIAL_SIZE;
    auto* array = new std::uint8_t[arraySize];
    // Each failure after inflateInit goes through this lambda. It captures `array` by reference,
    // so it frees the array as currently grown.
    const auto fail = [&](bool tooLong) -> std::uint8_t* {
        if (tooLong) {
            std::fprintf(stderr, "inflate: longer than %u bytes\n", longest);
        } else {
            ReportZlib("inflate", stream);
        }
        inflateEnd(&stream);
        delete[] array;
        return nullptr;
    };
    // Skipping the first byte drops the flag without looking at it.
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(data)) + 1;
    stream.avail_in = size - 1;
    stream.next_out = array;
    stream.avail_out = arraySize;
    for (;;) {
        if (stream.avail_out == 0) {
            const std::uint32_t used = arraySize;
            // For example, with longest 1048576: a full 1048576-byte array may still grow to
            // 1048577. If that extra byte fills too, 1048577 > longest and the read is refused
            // before any further growth.
            if (used > longest) {
                return fail(true);
            }
            if (!Grow(array, arraySize, used, largest)) {
                return fail(false);
            }
            stream.next_out = array + used;
            stream.avail_out = arraySize - used;
        }
        const int result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_STREAM_END) {
            break;
        }
        // Z_BUF_ERROR with output room left means the input ran out mid-stream.
        if (result != Z_OK) {
            return fail(false);
        }
    }
    expandedLength = arraySize - stream.avail_out;
    // This catches a stream that ends exactly in the extra byte. For example, 1048577 bytes with
    // Z_STREAM_END gives an expandedLength above longest.
    if (expandedLength > longest) {
        return fail(true);
    }
    if (inflateEnd(&stream) != Z_OK) {
        ReportZlib("inflateEnd", stream);
        delete[] array;
        return nullptr;
    }
    return array;
}
