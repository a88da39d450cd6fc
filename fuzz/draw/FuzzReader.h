#pragma once

#include <cstddef>
#include <cstdint>

// The fuzzer's bytes read as values, zeros once they run out.
class FuzzReader {
public:
    FuzzReader(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    uint32_t Next32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) {
            v = v << 8 | Next8();
        }
        return v;
    }
    uint8_t Next8() { return m_at < m_size ? m_data[m_at++] : 0; }

    // A coordinate: small (-20 .. 59) three times in four, anything in the int32 range else.
    int32_t Coordinate() {
        const uint32_t v = Next32();
        if ((v & 3) == 0) {
            return static_cast<int32_t>(v);
        }
        return static_cast<int32_t>((v >> 2) % 80) - 20;
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_at = 0;
};
