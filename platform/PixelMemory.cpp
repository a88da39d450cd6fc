#include "platform/PixelMemory.h"

#include <sys/mman.h>

#include <cstdlib>

namespace platform {

namespace {

// Below this a buffer comes from the heap, whose pages are mostly mapped already.
constexpr size_t kMappedFrom = size_t{1} << 20;

}  // namespace

uint8_t* AllocatePixelMemory(size_t bytes) {
    if (bytes < kMappedFrom) return static_cast<uint8_t*>(std::calloc(bytes == 0 ? 1 : bytes, 1));
    void* memory = mmap(nullptr, bytes, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    return memory == MAP_FAILED ? nullptr : static_cast<uint8_t*>(memory);
}

void FreePixelMemory(uint8_t* memory, size_t bytes) {
    if (memory == nullptr) return;
    if (bytes < kMappedFrom) {
        std::free(memory);
    } else {
        munmap(memory, bytes);
    }
}

}  // namespace platform
