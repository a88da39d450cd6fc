/*
 * Holds the single shared state of the repeatable game generator, which Srand sets and Rand
 * advances through NextRand, and fills buffers from getrandom for values that must not be
 * guessable.
 */
#include "platform/Random.h"

#include <sys/random.h>

#include <cerrno>

namespace platform {

namespace {

// The runtime starts as if seeded with 1.
std::uint32_t g_randState = 1;

}  // namespace

void Srand(std::uint32_t seed) {
    g_randState = seed;
}

int Rand() {
    return NextRand(g_randState);
}

bool FillUnpredictable(void* bytes, std::size_t size) {
    auto* at = static_cast<unsigned char*>(bytes);
    while (size > 0) {
        // getrandom may return fewer bytes than asked, or fail with EINTR when a signal arrives;
        // the loop retries until every byte is filled.
        const ssize_t got = getrandom(at, size, 0);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace platform
