#pragma once

#include <cstdint>

// The packed form of a text: one flag byte 1, then one zlib stream (level 9). The expanded
// length is not stored; it travels beside the buffer.
inline constexpr std::uint8_t kCompressedBufferFlag = 1;

// Returns a new array (delete[]) holding the compressed buffer of `size` bytes at `data`,
// its length, flag byte included, in `compressedLength`; null after a zlib error, whose
// message goes to the standard error stream.
std::uint8_t* CompressBuffer(const void* data, std::uint32_t size, std::uint32_t& compressedLength);

// The longest text the program reads: the most a compressed text (an archive's text entry or a
// parameter file, the only kinds stored compressed) may expand to, and the most a text stored
// plain may hold. The largest text the program ships is under 4 KB; without a bound a small
// hostile entry could ask for gigabytes, and a plain one of an archive's size for seconds of
// parsing.
inline constexpr std::uint32_t kLongestExpandedText = 1u << 20;

// Expands the compressed buffer of `size` bytes at `data` (the flag byte is skipped, not
// checked) into a new array (delete[]) of `expandedLength` bytes; null, with the zlib message
// on the standard error stream, when the stream is damaged, truncated or empty, or when it
// expands to more than `longest` bytes (refused as soon as it does).
std::uint8_t* DecompressBuffer(std::uint32_t& expandedLength, const void* data, std::uint32_t size,
                               std::uint32_t longest);
