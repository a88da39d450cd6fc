/*
 * Encodes values as text: each number becomes a variable run of characters from a 64-character
 * alphabet, six bits each, and a string becomes its length coded that way followed by its raw
 * bytes. BitWriter and BitReader do the bit packing, PutMagnitude and GetMagnitude define the
 * number format, and every other Put or Get, from narrow integers to containers, pairs, bitsets
 * and records, is built from those and the raw string copy. Each Put appends to `text` and returns
 * how many characters it wrote; each Get reads at `position` and returns the position after what
 * it read, so Gets must run in the order of the Puts. Reads past the end see 1 bits, which end any
 * number, so a cut text still ends every read.
 */
#include "data/BitCodec.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// Digit d is written as kAlphabet[d]; DigitOf maps a character back.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Characters outside the alphabet read as 63 and '=' as 62, so any byte decodes to some six bits.
int DigitOf(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    if (c == '=') return 62;
    return 63;
}

// Packs bits six to a character, first bit in the most significant place; the last
// character is filled with 1 bits.
class BitWriter {
public:
    explicit BitWriter(std::string& out) : m_text(out) {}
    void Put(unsigned bit) {
        m_digit = (m_digit << 1) | (bit & 1);
        if (++m_used == 6) {
            Flush();
        }
    }
    // Pads a partly filled character with 1 bits and returns the characters this writer emitted;
    // with nothing pending it adds nothing.
    size_t Finish() {
        if (m_used > 0) {
            while (m_used < 6) {
                m_digit = (m_digit << 1) | 1;
                ++m_used;
            }
            Flush();
        }
        return m_written;
    }

private:
    void Flush() {
        m_text.push_back(kAlphabet[m_digit & 63]);
        ++m_written;
        m_digit = 0;
        m_used = 0;
    }
    std::string& m_text;
    // Bits gathered for the character being built; m_used counts them and is 0 to 5 between calls.
    unsigned m_digit = 0;
    int m_used = 0;
    size_t m_written = 0;
};

// Reads bits from a position; past the end every bit is 1, as a terminating NUL reads.
class BitReader {
public:
    BitReader(const std::string& in, size_t position) : m_text(in), m_next(position) {}
    // Loads the next character's six bits once the last are used up; a position at or past the end
    // loads 63, all ones.
    unsigned Get() {
        if (m_left == 0) {
            m_digit =
                m_next < m_text.size() ? DigitOf(static_cast<unsigned char>(m_text[m_next])) : 63;
            ++m_next;
            m_left = 6;
        }
        --m_left;
        return (m_digit >> m_left) & 1;
    }
    // The index after the last character any bit was taken from, clamped to the text's size; bits
    // left in that character are dropped, which skips BitWriter's padding.
    size_t Position() const { return std::min(m_next, m_text.size()); }

private:
    const std::string& m_text;
    size_t m_next;
    int m_digit = 0;
    int m_left = 0;
};

// Writes the magnitude least significant bit first as pairs (0, bit), stopping after its highest 1
// bit, then the pair (1, sign). E.g. 5 gives 01 00 01 10: 'R' (010001) and 'v' (10 padded to
// 101111), 2 returned; 0 gives just 10, one 'v'; -5 ends with 11 and gives 'R' '/'. Each call uses
// a fresh writer, so a value fills whole characters and never shares one with the next.
size_t PutMagnitude(std::string& text, uint32_t magnitude, bool negative) {
    BitWriter writer(text);
    for (int bit = 0; bit < 32 && (magnitude >> bit) != 0; ++bit) {
        writer.Put(0);
        writer.Put((magnitude >> bit) & 1);
    }
    writer.Put(1);
    writer.Put(negative ? 1 : 0);
    return writer.Finish();
}

// Magnitude bits above 31 cannot be held and are skipped.
size_t GetMagnitude(const std::string& text, size_t position, uint32_t& magnitude, bool& negative) {
    magnitude = 0;
    negative = false;
    // At or past the end nothing is read: magnitude 0, not negative, position unchanged.
    if (position >= text.size()) {
        return position;
    }
    BitReader reader(text, position);
    // Reads pairs until one whose first bit is 1, its second bit being the sign. Past the end
    // every pair reads 1 1, so the loop always stops within one character of the end.
    for (unsigned bit = 0;; ++bit) {
        const unsigned marker = reader.Get();
        const unsigned value = reader.Get();
        if (marker) {
            negative = value != 0;
            break;
        }
        if (value && bit < 32) {
            magnitude |= 1u << bit;
        }
    }
    return reader.Position();
}

// Caps a stored count at the characters left after `position`: every element takes at least one
// character, so a larger count cannot be met. E.g. count 1000000 with 3 characters left reads at
// most 3 elements.
size_t RemainingCount(const std::string& text, size_t position, uint32_t count) {
    const size_t left = position < text.size() ? text.size() - position : 0;
    return std::min<size_t>(count, left);
}

// Writes `count` elements with no count in front; the reader has to ask for the same count.
template <class T, class PutOne>
size_t PutArray(std::string& text, const T* values, size_t count, PutOne put) {
    size_t written = 0;
    for (size_t i = 0; i < count; ++i) {
        written += put(text, values[i]);
    }
    return written;
}

template <class T, class GetOne>
size_t GetArray(const std::string& text, size_t position, T* values, size_t count, GetOne get) {
    // At the end the values are left untouched; otherwise all `count` are assigned, any that lie
    // past the end reading as 0.
    if (position >= text.size()) {
        return position;
    }
    for (size_t i = 0; i < count; ++i) {
        position = get(text, position, values[i]);
    }
    return position;
}

template <class Container, class PutOne>
size_t PutCounted(std::string& text, const Container& values, PutOne put) {
    // The size goes first as an unsigned number, then each element in the container's iteration
    // order.
    size_t written = BitCodec::PutUInt(text, static_cast<uint32_t>(values.size()));
    for (const auto& value : values) {
        written += put(text, value);
    }
    return written;
}

// Reads a count and then that many elements, handing each to add.
template <class Element, class GetOne, class Add>
size_t GetCounted(const std::string& text, size_t position, GetOne get, Add add) {
    if (position >= text.size()) {
        return position;
    }
    uint32_t count = 0;
    position = BitCodec::GetUInt(text, position, count);
    const size_t n = RemainingCount(text, position, count);
    for (size_t i = 0; i < n; ++i) {
        // Each element starts value-initialized, so a GetOne that reads nothing still hands `add`
        // a defined value.
        Element element{};
        position = get(text, position, element);
        add(std::move(element));
    }
    return position;
}

// The PutOne and GetOne overloads pick the int or string coding by type, so the pair and container
// templates serve both.
size_t PutOne(std::string& text, int32_t value) {
    return BitCodec::PutInt(text, value);
}
size_t PutOne(std::string& text, const std::string& value) {
    return BitCodec::PutString(text, value);
}
size_t GetOne(const std::string& text, size_t position, int32_t& value) {
    return BitCodec::GetInt(text, position, value);
}
size_t GetOne(const std::string& text, size_t position, std::string& value) {
    return BitCodec::GetString(text, position, value);
}

template <class First, class Second>
size_t PutAnyPair(std::string& text, const First& first, const Second& second) {
    // First then second, with nothing between them; the reader takes them back in the same order.
    const size_t written = PutOne(text, first);
    return written + PutOne(text, second);
}

template <class First, class Second>
size_t GetAnyPair(const std::string& text, size_t position, std::pair<First, Second>& value) {
    position = GetOne(text, position, value.first);
    return GetOne(text, position, value.second);
}

template <class Map>
size_t PutPairs(std::string& text, const Map& values) {
    return PutCounted(text, values, [](std::string& out, const auto& entry) {
        return PutAnyPair(out, entry.first, entry.second);
    });
}

template <class Map>
size_t GetPairs(const std::string& text, size_t position, Map& values) {
    using Pair = std::pair<typename Map::key_type, typename Map::mapped_type>;
    // Pairs go in through insert: a std::map keeps the value it already holds for a repeated key,
    // a multimap keeps both.
    return GetCounted<Pair>(
        text, position,
        [](const std::string& in, size_t at, Pair& pair) { return GetAnyPair(in, at, pair); },
        [&values](Pair&& pair) { values.insert(std::move(pair)); });
}

template <class Values>
size_t PutElements(std::string& text, const Values& values) {
    return PutCounted(text, values,
                      [](std::string& out, const auto& value) { return PutOne(out, value); });
}

template <class Values, class Add>
size_t GetElements(const std::string& text, size_t position, Add add) {
    using Element = typename Values::value_type;
    return GetCounted<Element>(
        text, position,
        [](const std::string& in, size_t at, Element& element) { return GetOne(in, at, element); },
        add);
}

template <size_t N>
size_t PutBits(std::string& text, const std::bitset<N>& value) {
    size_t written = 0;
    // Bit 0 first, one PutBool each, so every bit costs one character: 0 writes 'v' and 1 writes
    // 'b' (0110 padded to 011011). A bitset<34> takes 34 characters.
    for (size_t i = 0; i < N; ++i) {
        written += BitCodec::PutBool(text, value[i]);
    }
    return written;
}

template <size_t N>
size_t GetBits(const std::string& text, size_t position, std::bitset<N>& value) {
    // At the end the bitset is left untouched; otherwise every bit is assigned.
    if (position >= text.size()) {
        return position;
    }
    for (size_t i = 0; i < N; ++i) {
        bool bit = false;
        position = BitCodec::GetBool(text, position, bit);
        value[i] = bit;
    }
    return position;
}

}  // namespace

size_t BitCodec::PutInt(std::string& text, int32_t value) {
    // Negating in unsigned arithmetic gives the magnitude without signed overflow, so INT32_MIN
    // writes magnitude 0x80000000 with the sign set.
    const uint32_t magnitude =
        value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    return PutMagnitude(text, magnitude, value < 0);
}
// The narrow Puts widen to 32 bits and write the same characters as PutInt, so a value can be read
// back at another width.
size_t BitCodec::PutInt8(std::string& text, int8_t value) {
    return PutInt(text, value);
}
size_t BitCodec::PutInt16(std::string& text, int16_t value) {
    return PutInt(text, value);
}
size_t BitCodec::PutInt32(std::string& text, int32_t value) {
    return PutInt(text, value);
}
size_t BitCodec::PutUInt(std::string& text, uint32_t value) {
    return PutMagnitude(text, value, false);
}
size_t BitCodec::PutUInt8(std::string& text, uint8_t value) {
    return PutUInt(text, value);
}
size_t BitCodec::PutUInt16(std::string& text, uint16_t value) {
    return PutUInt(text, value);
}
size_t BitCodec::PutUInt32(std::string& text, uint32_t value) {
    return PutUInt(text, value);
}
size_t BitCodec::PutBool(std::string& text, bool value) {
    // false writes 0 and true writes 1, one character each.
    return PutInt8(text, value ? 1 : 0);
}

size_t BitCodec::PutString(std::string& text, const std::string& value) {
    // The bytes follow the length raw, outside the alphabet, so the text may hold any byte; the
    // return counts both. E.g. "hi": length 2 is pairs 00 01 10, exactly six bits, 'G', so "Ghi"
    // is written and 3 returned.
    const size_t written = PutUInt(text, static_cast<uint32_t>(value.size()));
    text += value;
    return written + value.size();
}

size_t BitCodec::GetInt(const std::string& text, size_t position, int32_t& value) {
    uint32_t magnitude = 0;
    bool negative = false;
    position = GetMagnitude(text, position, magnitude, negative);
    // Negating in unsigned arithmetic before the cast: magnitude 0x80000000 with the sign gives
    // INT32_MIN, and a zero with the sign set reads as 0.
    value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
    return position;
}

size_t BitCodec::GetInt8(const std::string& text, size_t position, int8_t& value) {
    int32_t wide = 0;
    position = GetInt(text, position, wide);
    // Keeps the low 8 bits: 300 reads as 44, 200 as -56.
    value = static_cast<int8_t>(static_cast<uint8_t>(wide));
    return position;
}

size_t BitCodec::GetInt16(const std::string& text, size_t position, int16_t& value) {
    int32_t wide = 0;
    position = GetInt(text, position, wide);
    // Keeps the low 16 bits: 70000 reads as 4464.
    value = static_cast<int16_t>(static_cast<uint16_t>(wide));
    return position;
}

size_t BitCodec::GetInt32(const std::string& text, size_t position, int32_t& value) {
    return GetInt(text, position, value);
}

size_t BitCodec::GetUInt(const std::string& text, size_t position, uint32_t& value) {
    bool negative = false;
    // The sign is read and dropped, so a negative written with PutInt reads back as its magnitude.
    return GetMagnitude(text, position, value, negative);
}

size_t BitCodec::GetUInt8(const std::string& text, size_t position, uint8_t& value) {
    uint32_t wide = 0;
    position = GetUInt(text, position, wide);
    // Keeps the low 8 bits: 300 reads as 44.
    value = static_cast<uint8_t>(wide);
    return position;
}

size_t BitCodec::GetUInt16(const std::string& text, size_t position, uint16_t& value) {
    uint32_t wide = 0;
    position = GetUInt(text, position, wide);
    value = static_cast<uint16_t>(wide);
    return position;
}

size_t BitCodec::GetUInt32(const std::string& text, size_t position, uint32_t& value) {
    return GetUInt(text, position, value);
}

size_t BitCodec::GetBool(const std::string& text, size_t position, bool& value) {
    int8_t byte = 0;
    position = GetInt8(text, position, byte);
    // True when the low 8 bits are nonzero: 256 reads as false.
    value = byte != 0;
    return position;
}

size_t BitCodec::GetString(const std::string& text, size_t position, std::string& value) {
    value.clear();
    if (position >= text.size()) {
        return position;
    }
    uint32_t length = 0;
    position = GetUInt32(text, position, length);
    // A length beyond the text takes only what is left, and the return moves past exactly the
    // bytes taken.
    const size_t take = RemainingCount(text, position, length);
    value.assign(text, position, take);
    return position + take;
}

// Fixed-count arrays: no count is written, each element coded on its own.
size_t BitCodec::PutIntArray(std::string& text, const int32_t* values, size_t count) {
    return PutArray(text, values, count, PutInt);
}
size_t BitCodec::PutUIntArray(std::string& text, const uint32_t* values, size_t count) {
    return PutArray(text, values, count, PutUInt);
}
size_t BitCodec::PutInt8Array(std::string& text, const int8_t* values, size_t count) {
    return PutArray(text, values, count, PutInt8);
}
size_t BitCodec::PutInt16Array(std::string& text, const int16_t* values, size_t count) {
    return PutArray(text, values, count, PutInt16);
}
size_t BitCodec::PutInt32Array(std::string& text, const int32_t* values, size_t count) {
    return PutArray(text, values, count, PutInt32);
}
size_t BitCodec::PutUInt8Array(std::string& text, const uint8_t* values, size_t count) {
    return PutArray(text, values, count, PutUInt8);
}
size_t BitCodec::PutUInt16Array(std::string& text, const uint16_t* values, size_t count) {
    return PutArray(text, values, count, PutUInt16);
}
size_t BitCodec::PutUInt32Array(std::string& text, const uint32_t* values, size_t count) {
    return PutArray(text, values, count, PutUInt32);
}
size_t BitCodec::PutBoolArray(std::string& text, const bool* values, size_t count) {
    return PutArray(text, values, count, PutBool);
}
// The Get side of each array must ask for the count that was put.
size_t BitCodec::GetIntArray(const std::string& text, size_t position, int32_t* values,
                             size_t count) {
    return GetArray(text, position, values, count, GetInt);
}
size_t BitCodec::GetUIntArray(const std::string& text, size_t position, uint32_t* values,
                              size_t count) {
    return GetArray(text, position, values, count, GetUInt);
}
size_t BitCodec::GetInt8Array(const std::string& text, size_t position, int8_t* values,
                              size_t count) {
    return GetArray(text, position, values, count, GetInt8);
}
size_t BitCodec::GetInt16Array(const std::string& text, size_t position, int16_t* values,
                               size_t count) {
    return GetArray(text, position, values, count, GetInt16);
}
size_t BitCodec::GetInt32Array(const std::string& text, size_t position, int32_t* values,
                               size_t count) {
    return GetArray(text, position, values, count, GetInt32);
}
size_t BitCodec::GetUInt8Array(const std::string& text, size_t position, uint8_t* values,
                               size_t count) {
    return GetArray(text, position, values, count, GetUInt8);
}
size_t BitCodec::GetUInt16Array(const std::string& text, size_t position, uint16_t* values,
                                size_t count) {
    return GetArray(text, position, values, count, GetUInt16);
}
size_t BitCodec::GetUInt32Array(const std::string& text, size_t position, uint32_t* values,
                                size_t count) {
    return GetArray(text, position, values, count, GetUInt32);
}
size_t BitCodec::GetBoolArray(const std::string& text, size_t position, bool* values,
                              size_t count) {
    return GetArray(text, position, values, count, GetBool);
}

// Counted containers write their size first; their Gets add to what `values` already holds rather
// than clearing it.
size_t BitCodec::PutIntVector(std::string& text, const std::vector<int32_t>& values) {
    return PutElements(text, values);
}
size_t BitCodec::GetIntVector(const std::string& text, size_t position,
                              std::vector<int32_t>& values) {
    return GetElements<std::vector<int32_t>>(text, position,
                                             [&values](int32_t v) { values.push_back(v); });
}
size_t BitCodec::PutIntSet(std::string& text, const std::set<int32_t>& values) {
    return PutElements(text, values);
}
size_t BitCodec::GetIntSet(const std::string& text, size_t position, std::set<int32_t>& values) {
    return GetElements<std::set<int32_t>>(text, position,
                                          [&values](int32_t v) { values.insert(v); });
}
size_t BitCodec::PutIntMultiset(std::string& text, const std::multiset<int32_t>& values) {
    return PutElements(text, values);
}
size_t BitCodec::GetIntMultiset(const std::string& text, size_t position,
                                std::multiset<int32_t>& values) {
    return GetElements<std::multiset<int32_t>>(text, position,
                                               [&values](int32_t v) { values.insert(v); });
}
size_t BitCodec::PutIntPair(std::string& text, const std::pair<int32_t, int32_t>& value) {
    return PutAnyPair(text, value.first, value.second);
}
size_t BitCodec::GetIntPair(const std::string& text, size_t position,
                            std::pair<int32_t, int32_t>& value) {
    return GetAnyPair(text, position, value);
}
size_t BitCodec::PutIntMap(std::string& text, const std::map<int32_t, int32_t>& values) {
    return PutPairs(text, values);
}
// Read pairs are added to `values`; a key already present keeps its old value.
size_t BitCodec::GetIntMap(const std::string& text, size_t position,
                           std::map<int32_t, int32_t>& values) {
    return GetPairs(text, position, values);
}
size_t BitCodec::PutIntMultimap(std::string& text, const std::multimap<int32_t, int32_t>& values) {
    return PutPairs(text, values);
}
size_t BitCodec::GetIntMultimap(const std::string& text, size_t position,
                                std::multimap<int32_t, int32_t>& values) {
    return GetPairs(text, position, values);
}
size_t BitCodec::PutStringVector(std::string& text, const std::vector<std::string>& values) {
    return PutElements(text, values);
}
size_t BitCodec::GetStringVector(const std::string& text, size_t position,
                                 std::vector<std::string>& values) {
    return GetElements<std::vector<std::string>>(
        text, position, [&values](std::string&& v) { values.push_back(std::move(v)); });
}
size_t BitCodec::PutStringSet(std::string& text, const std::set<std::string>& values) {
    return PutElements(text, values);
}
size_t BitCodec::GetStringSet(const std::string& text, size_t position,
                              std::set<std::string>& values) {
    return GetElements<std::set<std::string>>(
        text, position, [&values](std::string&& v) { values.insert(std::move(v)); });
}
size_t BitCodec::PutStringMultiset(std::string& text, const std::multiset<std::string>& values) {
    return PutElements(text, values);
}
size_t BitCodec::GetStringMultiset(const std::string& text, size_t position,
                                   std::multiset<std::string>& values) {
    return GetElements<std::multiset<std::string>>(
        text, position, [&values](std::string&& v) { values.insert(std::move(v)); });
}
size_t BitCodec::PutIntStringPair(std::string& text, const std::pair<int32_t, std::string>& value) {
    return PutAnyPair(text, value.first, value.second);
}
size_t BitCodec::GetIntStringPair(const std::string& text, size_t position,
                                  std::pair<int32_t, std::string>& value) {
    return GetAnyPair(text, position, value);
}
size_t BitCodec::PutIntStringMap(std::string& text, const std::map<int32_t, std::string>& values) {
    return PutPairs(text, values);
}
size_t BitCodec::GetIntStringMap(const std::string& text, size_t position,
                                 std::map<int32_t, std::string>& values) {
    return GetPairs(text, position, values);
}
size_t BitCodec::PutIntStringMultimap(std::string& text,
                                      const std::multimap<int32_t, std::string>& values) {
    return PutPairs(text, values);
}
size_t BitCodec::GetIntStringMultimap(const std::string& text, size_t position,
                                      std::multimap<int32_t, std::string>& values) {
    return GetPairs(text, position, values);
}
size_t BitCodec::PutStringIntPair(std::string& text, const std::pair<std::string, int32_t>& value) {
    return PutAnyPair(text, value.first, value.second);
}
size_t BitCodec::GetStringIntPair(const std::string& text, size_t position,
                                  std::pair<std::string, int32_t>& value) {
    return GetAnyPair(text, position, value);
}
size_t BitCodec::PutStringIntMap(std::string& text, const std::map<std::string, int32_t>& values) {
    return PutPairs(text, values);
}
size_t BitCodec::GetStringIntMap(const std::string& text, size_t position,
                                 std::map<std::string, int32_t>& values) {
    return GetPairs(text, position, values);
}
size_t BitCodec::PutStringIntMultimap(std::string& text,
                                      const std::multimap<std::string, int32_t>& values) {
    return PutPairs(text, values);
}
size_t BitCodec::GetStringIntMultimap(const std::string& text, size_t position,
                                      std::multimap<std::string, int32_t>& values) {
    return GetPairs(text, position, values);
}
size_t BitCodec::PutStringPair(std::string& text,
                               const std::pair<std::string, std::string>& value) {
    return PutAnyPair(text, value.first, value.second);
}
size_t BitCodec::GetStringPair(const std::string& text, size_t position,
                               std::pair<std::string, std::string>& value) {
    return GetAnyPair(text, position, value);
}
size_t BitCodec::PutStringMap(std::string& text, const MessageDict& values) {
    return PutPairs(text, values);
}
size_t BitCodec::GetStringMap(const std::string& text, size_t position, MessageDict& values) {
    return GetPairs(text, position, values);
}
size_t BitCodec::PutStringMultimap(std::string& text,
                                   const std::multimap<std::string, std::string>& values) {
    return PutPairs(text, values);
}
size_t BitCodec::GetStringMultimap(const std::string& text, size_t position,
                                   std::multimap<std::string, std::string>& values) {
    return GetPairs(text, position, values);
}
// Four bits, four characters.
size_t BitCodec::PutBitset4(std::string& text, const std::bitset<4>& value) {
    return PutBits(text, value);
}
size_t BitCodec::GetBitset4(const std::string& text, size_t position, std::bitset<4>& value) {
    return GetBits(text, position, value);
}
size_t BitCodec::PutTileBitset(std::string& text, const std::bitset<34>& value) {
    return PutBits(text, value);
}
size_t BitCodec::GetTileBitset(const std::string& text, size_t position, std::bitset<34>& value) {
    return GetBits(text, position, value);
}

size_t BitCodec::PutRecord(std::string& text, const CMessageRecord& record) {
    // OnBeforeWrite runs before the record writes itself into a fresh dictionary, which is then
    // coded as a counted string map.
    MessageDict dict;
    record.OnBeforeWrite();
    record.WriteMessage(dict);
    return PutStringMap(text, dict);
}

size_t BitCodec::GetRecord(const std::string& text, size_t position, CMessageRecord& record) {
    // At the end the record is left alone and neither ReadMessage nor OnAfterRead runs; otherwise
    // it gets the whole decoded dictionary, then OnAfterRead.
    if (position >= text.size()) {
        return position;
    }
    MessageDict dict;
    position = GetStringMap(text, position, dict);
    record.ReadMessage(dict);
    record.OnAfterRead();
    return position;
}

std::string FormatString(const char* format, ...) {
    // glibc reports a negative result only for a bad conversion, which no retry mends.
    std::vector<char> buffer(256);
    // vsnprintf returns the length the full text needs; when that does not fit, the buffer grows
    // to it plus the terminator and the arguments are walked again from a fresh va_start, since
    // one pass spends a va_list. E.g. a 300-character result: the first try returns 300, not under
    // 256, the buffer becomes 301 and the second try fits.
    for (;;) {
        va_list args;
        va_start(args, format);
        const int result = std::vsnprintf(buffer.data(), buffer.size(), format, args);
        va_end(args);
        if (result < 0) {
            return std::string();
        }
        if (static_cast<size_t>(result) >= buffer.size()) {
            buffer.resize(static_cast<size_t>(result) + 1);
        } else {
            return std::string(buffer.data(), static_cast<size_t>(result));
        }
    }
}

std::string FormatInt(int value) {
    return std::to_string(value);
}
