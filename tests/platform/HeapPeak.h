#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

// The sanitizers' allocator calls these on every malloc and free (new and the C libraries'
// allocations alike). Weak, so that a build without a sanitizer still links; there
// HeapPeak::Available() is false.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*))
    __attribute__((weak));
size_t __sanitizer_get_allocated_size(const volatile void* p) __attribute__((weak));
}

// The most heap held at once while the object lives, beyond what was held when it was made:
// what a call costs at its worst, whatever library took it. Freed memory counts as given
// back at once (the sanitizer's quarantine, which keeps it from the process, does not count).
class HeapPeak {
public:
    HeapPeak() {
        Install();
        s_base = s_held.load();
        s_peak = s_base.load();
    }
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    static bool Available() { return Install(); }
    int64_t Bytes() const { return s_peak.load() - s_base.load(); }

private:
    static bool Install() {
        static const bool installed = __sanitizer_install_malloc_and_free_hooks != nullptr &&
                                      __sanitizer_get_allocated_size != nullptr &&
                                      __sanitizer_install_malloc_and_free_hooks(Took, Gave) != 0;
        return installed;
    }
    static void Took(const volatile void*, size_t size) {
        const int64_t held =
            s_held.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
        int64_t peak = s_peak.load();
        while (held > peak && !s_peak.compare_exchange_weak(peak, held)) {
        }
    }
    static void Gave(const volatile void* p) {
        if (p != nullptr) s_held.fetch_sub(static_cast<int64_t>(__sanitizer_get_allocated_size(p)));
    }

    static inline std::atomic<int64_t> s_held{0};
    static inline std::atomic<int64_t> s_peak{0};
    static inline std::atomic<int64_t> s_base{0};
};
