#pragma once

#include <cstdint>

// The most heap held at once while the object lives, beyond what was held when it was made:
// what a call costs at its worst, whatever library took it (new and the C libraries'
// allocations alike). Freed memory counts as given back at once (a sanitizer's quarantine,
// which keeps it from the process, does not count). One at a time.
//
// Under a sanitizer its allocator reports every malloc and free through its hooks; in any other
// build the test program's own malloc family (HeapPeak.cpp) counts them on its way to the C
// library's, so the figure is there in every build.
class HeapPeak {
public:
    HeapPeak();
    HeapPeak(const HeapPeak&) = delete;
    HeapPeak& operator=(const HeapPeak&) = delete;

    // False only where neither way of counting works (the sanitizer refused its hooks).
    static bool Available();
    int64_t Bytes() const;
    // What is held now beyond what was held when the object was made.
    int64_t Held() const;

private:
    int64_t m_base;
};
