#pragma once

#include <malloc.h>

#include <cstddef>
#include <cstdint>

// Present in a sanitizer build only, whose allocator keeps its own count.
extern "C" size_t __sanitizer_get_current_allocated_bytes() __attribute__((weak));

// The heap bytes the program holds now: the sanitizer's count in a sanitizer build, else the
// C library's (blocks in use and large blocks mapped on their own).
inline int64_t HeapInUse() {
    if (__sanitizer_get_current_allocated_bytes != nullptr) {
        return static_cast<int64_t>(__sanitizer_get_current_allocated_bytes());
    }
    const struct mallinfo2 info = mallinfo2();
    return static_cast<int64_t>(info.uordblks + info.hblkhd);
}
