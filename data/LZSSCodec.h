#pragma once

#include <cstdint>
#include <memory>

#include "data/Codec.h"

// LZSS over a 4096-byte ring: groups of one flag byte (bit 0 first, 1 = literal) and up to
// eight items, each a literal byte or a 2-byte reference (12-bit ring position, length 3..18).
// The ring starts zero-filled with the first write at position 4078.
class CLZSSCodec : public CCodec {
public:
    static constexpr int kRingSize = 4096;
    static constexpr int kLongestMatch = 18;
    static constexpr int THRESHOLD = 2;  // a match must be longer than this
    static constexpr int kFirstPosition = kRingSize - kLongestMatch;

    enum DecodeResult {
        DECODE_OK = 0,
        DECODE_EMPTY = 1,      // expanded length 0; nothing written
        DECODE_TRUNCATED = 2,  // the stream ends before the expanded length
        DECODE_TOO_LARGE = 3,  // more than an owning array can count
    };

    enum EncodeResult {
        ENCODE_OK = 0,
        ENCODE_NOT_SMALLER = 1,  // 16 bytes or fewer, or no gain of 8 bytes
    };

    CLZSSCodec();
    ~CLZSSCodec() override;
    CLZSSCodec(const CLZSSCodec&) = delete;
    CLZSSCodec& operator=(const CLZSSCodec&) = delete;

    int DecodeToArray(const std::uint8_t* source, std::uint32_t sourceLength,
                      COwningPtr<std::uint8_t>& array, std::uint32_t expandedLength) override;

    // Reads no byte at or beyond source + sourceLength; a stream that runs out gives
    // DECODE_TRUNCATED, and an array allocated for the call is freed again (output null).
    int Decode(const std::uint8_t* source, std::uint32_t sourceLength, std::uint8_t*& output,
               std::uint32_t expandedLength, bool allocate) override;

    int EncodeToArray(const std::uint8_t* source, COwningPtr<std::uint8_t>& array,
                      std::uint32_t sourceLength, std::uint32_t& compressedLength) override;

    // Succeeds only when the stream is shorter than sourceLength - 8 bytes; the allocated
    // array then has sourceLength - 8 bytes, of which compressedLength are used.
    int Encode(const std::uint8_t* source, std::uint8_t*& output, std::uint32_t sourceLength,
               std::uint32_t& compressedLength, bool allocate) override;

private:
    static constexpr int kNone = kRingSize;

    void ResetTrees();
    void InsertNode(int position);
    void DeleteNode(int position);

    struct State;
    std::unique_ptr<State> m_state;
};
