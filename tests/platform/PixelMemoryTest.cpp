/*
 * Checks that platform::AllocatePixelMemory returns zeroed, writable memory for sizes from 0 to 12
 * MiB. From 1 MiB up, every page of the buffer must already be resident when the call returns,
 * which ResidentPages measures with mincore. Each buffer is given back through FreePixelMemory
 * with its size.
 */
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/PixelMemory.h"

namespace {

// Pages of the range that are in memory now.
size_t ResidentPages(const uint8_t* memory, size_t bytes) {
    const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // The start is rounded down to a page, as mincore needs, and the span grows by that offset:
    // with 4096-byte pages, a 4096-byte buffer starting 100 bytes into a page spans 4196 bytes,
    // which is two flags.
    const auto start = reinterpret_cast<uintptr_t>(memory) / page * page;
    const size_t span = reinterpret_cast<uintptr_t>(memory) + bytes - start;
    std::vector<unsigned char> flags((span + page - 1) / page);
    // A failed mincore reports no pages, so a row that expects resident pages then fails.
    if (mincore(reinterpret_cast<void*>(start), span, flags.data()) != 0) return 0;
    return static_cast<size_t>(
        std::count_if(flags.begin(), flags.end(), [](unsigned char f) { return (f & 1) != 0; }));
}

TEST(PixelMemoryTest, BuffersComeZeroedAndALargeOneHasItsPagesInMemoryAtOnce) {
    // A large text's work surface used to take a page fault for every 4 KiB as it was drawn.
    // clang-format off
    struct Row { size_t bytes; bool mapped; };
    const Row rows[] = {{0, false}, {100, false}, {(1u << 20) - 1, false}, {1u << 20, true},
                        {12u << 20, true}};
    // clang-format on
    for (const Row& row : rows) {
        SCOPED_TRACE(row.bytes);
        uint8_t* memory = platform::AllocatePixelMemory(row.bytes);
        ASSERT_NE(memory, nullptr);
        if (row.mapped) {
            const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
            EXPECT_EQ(ResidentPages(memory, row.bytes), (row.bytes + page - 1) / page);
        }
        EXPECT_TRUE(std::all_of(memory, memory + row.bytes, [](uint8_t b) { return b == 0; }));
        if (row.bytes > 0) {
            memory[0] = 1;
            memory[row.bytes - 1] = 2;
            EXPECT_EQ(memory[row.bytes - 1], 2);
        }
        platform::FreePixelMemory(memory, row.bytes);
    }
    platform::FreePixelMemory(nullptr, 0);
}

}  // namespace
