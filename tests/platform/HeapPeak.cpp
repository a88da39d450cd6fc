/*
 * Tracks how much heap the process holds and the most it has held, in two shared atomic counters
 * that Took raises and Gave lowers. Under a sanitizer, hooks installed with its allocator feed
 * every malloc and free into them. In other builds the malloc family is replaced: each block is
 * counted by its usable size and then handed on to the C library's own functions. Each HeapPeak
 * takes the current total as its base and resets the shared peak to it, so only one should be in
 * use at a time.
 */
#include "tests/platform/HeapPeak.h"

#include <atomic>
#include <cstddef>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define MJ_SANITIZER_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define MJ_SANITIZER_ALLOCATOR 1
#endif

namespace {

std::atomic<int64_t> g_held{0};
std::atomic<int64_t> g_peak{0};

void Took(std::size_t size) {
    // fetch_add returns the total before the add, so the size is added again: with 100 held,
    // taking 28 gives 128.
    const int64_t held = g_held.fetch_add(static_cast<int64_t>(size)) + static_cast<int64_t>(size);
    int64_t peak = g_peak.load();
    // This loop raises the peak only while the new total exceeds it. A failed exchange reloads
    // peak, so a larger value stored by another thread ends the loop, and a spurious failure
    // retries.
    while (held > peak && !g_peak.compare_exchange_weak(peak, held)) {
    }
}

void Gave(std::size_t size) {
    g_held.fetch_sub(static_cast<int64_t>(size));
}

}  // namespace

#ifdef MJ_SANITIZER_ALLOCATOR

// The sanitizers' allocator calls these hooks on every malloc and free.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*malloc_hook)(const volatile void*, size_t),
                                              void (*free_hook)(const volatile void*));
size_t __sanitizer_get_allocated_size(const volatile void* p);
}

namespace {

void TookHook(const volatile void*, size_t size) {
    Took(size);
}

void GaveHook(const volatile void* p) {
    // The free hook gets no size, so the sanitizer is asked how big the block was.
    if (p != nullptr) Gave(__sanitizer_get_allocated_size(p));
}

}  // namespace

bool HeapPeak::Available() {
    // The static makes this install the hooks once, on the first call.
    static const bool installed =
        __sanitizer_install_malloc_and_free_hooks(TookHook, GaveHook) != 0;
    return installed;
}

#else

#include <malloc.h>

#include <cerrno>

// The C library's own allocator under its other names. The functions below replace the public
// ones for the whole test program (the C library supports that, and its own calls go through
// them too), count each block by its usable size, and hand on.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void* __libc_valloc(size_t size);
void* __libc_pvalloc(size_t size);
void __libc_free(void* p);
}

namespace {

void* Counted(void* p) {
    // The usable size may exceed the request; free gives back the same measure, so the two cancel.
    if (p != nullptr) Took(malloc_usable_size(p));
    return p;
}

}  // namespace

extern "C" {

void* malloc(size_t size) noexcept {
    return Counted(__libc_malloc(size));
}

void* calloc(size_t count, size_t size) noexcept {
    return Counted(__libc_calloc(count, size));
}

void* realloc(void* p, size_t size) noexcept {
    // Read before the call, since p may be freed by it.
    const size_t old = p != nullptr ? malloc_usable_size(p) : 0;
    void* moved = __libc_realloc(p, size);
    // A failed growth keeps the old block; a size of 0 frees it.
    if (moved == nullptr && size != 0) return nullptr;
    // The new block is counted before the old one is given back, so the peak includes both, as it
    // does when realloc copies.
    Counted(moved);
    Gave(old);
    return moved;
}

void* reallocarray(void* p, size_t count, size_t size) noexcept {
    size_t total = 0;
    if (__builtin_mul_overflow(count, size, &total)) {
        errno = ENOMEM;
        return nullptr;
    }
    return realloc(p, total);
}

void free(void* p) noexcept {
    if (p == nullptr) return;
    Gave(malloc_usable_size(p));
    __libc_free(p);
}

void* memalign(size_t alignment, size_t size) noexcept {
    return Counted(__libc_memalign(alignment, size));
}

void* aligned_alloc(size_t alignment, size_t size) noexcept {
    return Counted(__libc_memalign(alignment, size));
}

int posix_memalign(void** out, size_t alignment, size_t size) noexcept {
    // The alignment must be a power of two and a multiple of the pointer size; 24, for example,
    // fails the power-of-two test.
    if (alignment == 0 || (alignment & (alignment - 1)) != 0 || alignment % sizeof(void*) != 0) {
        return EINVAL;
    }
    void* p = Counted(__libc_memalign(alignment, size));
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}

void* valloc(size_t size) noexcept {
    return Counted(__libc_valloc(size));
}

void* pvalloc(size_t size) noexcept {
    return Counted(__libc_pvalloc(size));
}

}  // extern "C"

bool HeapPeak::Available() {
    return true;
}

#endif

// The comma expression calls Available first, so the hooks are in place before the base is read.
HeapPeak::HeapPeak() : m_base((Available(), g_held.load())) {
    g_peak.store(m_base);
}

int64_t HeapPeak::Bytes() const {
    return g_peak.load() - m_base;
}

int64_t HeapPeak::Held() const {
    return g_held.load() - m_base;
}
