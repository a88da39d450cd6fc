#pragma once

#include <cstdint>
#include <memory>

#include "data/Codec.h"

// LZSS over a 4096-byte ring: groups of one flag byte (bit 0 first, 1 = literal) and up to
// eight items, each a literal byte or a 2-byte reference (12-bit ring position, length 3..18).
// The ring starts zero-filled with the first write at position 4078.
class CLZSSCodec : public CCodec {
public:
    static constexpr int RING_SIZE = 4096;
    static constexpr int LONGEST_MATCH = 18;
    static constexpr int THRESHOLD = 2;
    static constexpr int FIRST_POSITION = RING_SIZE - LONGEST_MATCH;

    // Decode results.
    static constexpr int DECODE_OK = 0;
    static constexpr int DECODE_EMPTY = 1;      // expanded length 0; nothing written
    static constexpr int DECODE_TRUNCATED = 2;  // the stream ends before the expanded length
    static constexpr int DECODE_TOO_LARGE = 3;  // more than an owning array can count

    // Encode results.
    static constexpr int ENCODE_OK = 0;
    static constexpr int ENCODE_NOT_SMALLER = 1;  // 16 bytes or fewer, or no gain of 8 bytes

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
    static constexpr int NONE = RING_SIZE;

    void ResetTrees();
    void InsertNode(int position);
    void DeleteNode(int position);

    struct State;
    std::unique_ptr<State> m_state;
};
