#pragma once

#include <cstddef>

// Text built by hand in a caller's buffer, cut at its size and always ended by a zero: no
// allocation, no locale and no lock, so that a handler of fatal signals can build its report.
class FixedText {
public:
    template <std::size_t N>
    explicit FixedText(char (&buffer)[N]) : FixedText(buffer, N) {}
    FixedText(char* buffer, std::size_t size);

    FixedText& Add(const char* text);
    FixedText& Add(char c);
    // At least `width` characters, `pad` before the digits (a minus sign goes first).
    FixedText& AddDecimal(long long value, int width = 0, char pad = ' ');
    // Lower-case hexadecimal, at least `digits` of them (zeros before).
    FixedText& AddHex(unsigned long long value, int digits = 0);

    // The characters written so far, the zero not counted.
    std::size_t Size() const { return m_size; }

private:
    char* m_buffer;
    std::size_t m_capacity;  // characters, the zero not counted
    std::size_t m_size = 0;
};
