// LZSS streams from outside: the decoder reads only the stream it is given and writes only
// the expanded length; whatever it expands, the encoder's output expands back to it.
#include <cstdint>
#include <cstring>
#include <memory>

#include "data/LZSSCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    // The first two bytes choose the expanded length (up to 64 KB).
    const std::uint32_t expanded = (bytes[0] | (bytes[1] << 8)) + 1u;
    const std::uint8_t* stream = bytes + 2;
    const std::uint32_t streamSize = static_cast<std::uint32_t>(size - 2);

    CLZSSCodec codec;
    std::uint8_t* output = nullptr;
    if (codec.Decode(stream, streamSize, output, expanded, true) != CLZSSCodec::DECODE_OK) {
        if (output != nullptr) {
            __builtin_trap();
        }
        return 0;
    }
    std::unique_ptr<std::uint8_t[]> plain(output);

    std::uint8_t* packed = nullptr;
    std::uint32_t packedSize = 0;
    if (codec.Encode(plain.get(), packed, expanded, packedSize, true) != CLZSSCodec::ENCODE_OK) {
        return 0;
    }
    std::unique_ptr<std::uint8_t[]> packedOwner(packed);
    auto again = std::make_unique<std::uint8_t[]>(expanded);
    std::uint8_t* target = again.get();
    if (codec.Decode(packed, packedSize, target, expanded, false) != CLZSSCodec::DECODE_OK ||
        std::memcmp(again.get(), plain.get(), expanded) != 0) {
        __builtin_trap();
    }
    return 0;
}
