#include "platform/Random.h"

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

}  // namespace platform
