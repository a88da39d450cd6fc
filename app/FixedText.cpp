/*
 * Each piece is written through Add(char), which stops at the capacity and writes a zero after
 * every character, so the buffer is a terminated string after any call. Numbers are first split
 * into digits, lowest first, in a local array, then added highest first.
 */
#include "app/FixedText.h"

namespace {

// Room for the digits of any 64-bit number.
constexpr int kMostDigits = 24;

}  // namespace

FixedText::FixedText(char* buffer, std::size_t size)
    : m_buffer(buffer), m_capacity(size > 0 ? size - 1 : 0) {
    if (size > 0) m_buffer[0] = '\0';
}

FixedText& FixedText::Add(char c) {
    if (m_size < m_capacity) {
        m_buffer[m_size++] = c;
        m_buffer[m_size] = '\0';
    }
    return *this;
}

FixedText& FixedText::Add(const char* text) {
    for (; *text != '\0' && m_size < m_capacity; ++text) Add(*text);
    return *this;
}

FixedText& FixedText::AddDecimal(long long value, int width, char pad) {
    // Digits of the magnitude, lowest first, without negating the most negative value.
    char digits[kMostDigits];
    int count = 0;
    // Subtracting in unsigned arithmetic turns the most negative value into 2^63 with no signed
    // overflow.
    unsigned long long magnitude = value < 0 ? 0ull - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    const int length = count + (value < 0 ? 1 : 0);
    // With zero padding the sign goes before the pad: -5, width 4, pad '0' gives "-005"; pad ' '
    // gives "  -5".
    if (value < 0 && pad == '0') Add('-');
    for (int i = length; i < width; ++i) Add(pad);
    if (value < 0 && pad != '0') Add('-');
    while (count > 0) Add(digits[--count]);
    return *this;
}

FixedText& FixedText::AddHex(unsigned long long value, int digits) {
    char found[kMostDigits];
    int count = 0;
    do {
        found[count++] = "0123456789abcdef"[value % 16];
        value /= 16;
    } while (value != 0);
    // For example, 255 with 4 digits gives "00ff".
    for (int i = count; i < digits; ++i) Add('0');
    while (count > 0) Add(found[--count]);
    return *this;
}
