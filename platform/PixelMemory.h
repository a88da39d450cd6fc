#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// Zeroed memory for pixel buffers. A large one has all its pages mapped and zeroed in one call
// instead of taking a page fault for every 4 KiB at its first touch, which costs more than the
// zeroing itself. Null when the memory cannot be had; free it with FreePixelMemory and the
// same size.
uint8_t* AllocatePixelMemory(size_t bytes);
void FreePixelMemory(uint8_t* memory, size_t bytes);

}  // namespace platform
