#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

#include "tests/platform/HeapPeak.h"

namespace {

// The compiler may drop an allocation nothing looks at: this one is looked at.
void* Kept(void* p) {
    asm volatile("" : : "g"(p) : "memory");
    return p;
}

// The counter the memory bounds of the picture and image-store suites stand on: a fixed bug
// made it count only under a sanitizer, so those suites failed in every other build.
TEST(HeapPeakTest, CountsEveryWayOfTakingTheHeapInAnyBuild) {
    ASSERT_TRUE(HeapPeak::Available());
    constexpr std::size_t kBlock = std::size_t{48} << 20;
    // clang-format off
    const struct { const char* name; std::function<void()> take; } rows[] = {
        {"malloc",         [] { std::free(Kept(std::malloc(kBlock))); }},
        {"calloc",         [] { std::free(Kept(std::calloc(kBlock / 8, 8))); }},
        {"realloc growth", [] { std::free(Kept(std::realloc(Kept(std::malloc(16)), kBlock))); }},
        {"aligned_alloc",  [] { std::free(Kept(std::aligned_alloc(4096, kBlock))); }},
        {"new[]",          [] { std::unique_ptr<char[]> p(new char[kBlock]); Kept(p.get()); }},
        {"a vector",       [] { std::vector<char> v(kBlock); Kept(v.data()); }},
    };
    // clang-format on
    for (const auto& row : rows) {
        HeapPeak peak;
        row.take();
        // Given back in between: held once at a time, not twice.
        row.take();
        EXPECT_GE(peak.Bytes(), static_cast<int64_t>(kBlock)) << row.name;
        EXPECT_LT(peak.Bytes(), static_cast<int64_t>(2 * kBlock)) << row.name;
    }
    HeapPeak small;
    std::unique_ptr<char[]> few(new char[1000]);
    Kept(few.get());
    EXPECT_GE(small.Bytes(), 1000);
    EXPECT_LT(small.Bytes(), 1 << 20);
}

}  // namespace
