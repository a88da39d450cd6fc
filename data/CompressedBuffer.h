#pragma once

#include <cstdint>

// The packed form of a text: one flag byte 1, then one zlib stream (level 9). The expanded
// length is not stored; it travels beside the buffer.
inline constexpr std::uint8_t kCompressedBufferFlag = 1;

// Returns a new array (delete[]) holding the compressed buffer of `size` bytes at `data`,
// its length, flag byte included, in `compressedLength`; null after a zlib error, whose
// message goes to the standard error stream.
std::uint8_t* CompressBuffer(const void* data, std::uint32_t size, std::uint32_t& compressedLength);

// Expands the compressed buffer of `size` bytes at `data` (the flag byte is skipped, not
// checked) into a new array (delete[]) of `expandedLength` bytes; null, with the zlib message
// on the standard error stream, when the stream is damaged, truncated or empty.
std::uint8_t* DecompressBuffer(std::uint32_t& expandedLength, const void* data, std::uint32_t size);
