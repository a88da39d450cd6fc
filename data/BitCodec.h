/*
 * Reads and writes the values of key/value messages as text. A writer appends values to one string
 * through the Put calls. A reader walks the same string with the matching Get calls in the same
 * order, passing each returned position into the next call. The class has no fields and every
 * member is static, so no state is shared between calls and separate texts can be built or read
 * side by side. Containers and nested records use the same position-passing contract as single
 * values.
 */
#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "data/MessageRecord.h"

// The value codec of key/value messages: integers as bit pairs packed six bits to a
// character of the standard Base64 alphabet, strings as a length and their raw bytes.
// Every Put appends to the text and returns the number of characters appended; every Get
// reads from a position and returns the position after what it read, never past the end.
class BitCodec {
public:
    // The call picks the type, and a Get is told only a position, so the reader must call the Get
    // that matches each Put in the same order. That holds even where two Puts take the same C++
    // type, as PutInt and PutInt32 do.
    static size_t PutInt(std::string& text, int32_t value);
    static size_t PutInt8(std::string& text, int8_t value);
    static size_t PutInt16(std::string& text, int16_t value);
    static size_t PutInt32(std::string& text, int32_t value);
    // The return values can be summed to learn how long the appended part is. For example, three
    // Puts returning 2, 3 and 4 added 9 characters to `text`.
    static size_t PutUInt(std::string& text, uint32_t value);
    static size_t PutUInt8(std::string& text, uint8_t value);
    static size_t PutUInt16(std::string& text, uint16_t value);
    static size_t PutUInt32(std::string& text, uint32_t value);
    static size_t PutBool(std::string& text, bool value);
    // The string is taken by reference. Its bytes are appended after a length, so it may hold any
    // byte, zero included.
    static size_t PutString(std::string& text, const std::string& value);

    // To chain reads, keep the returned position: `p = GetInt(text, p, a); p = GetInt(text, p,
    // b);` reads a then b. Passing the old position again re-reads the same value.
    static size_t GetInt(const std::string& text, size_t position, int32_t& value);
    static size_t GetInt8(const std::string& text, size_t position, int8_t& value);
    static size_t GetInt16(const std::string& text, size_t position, int16_t& value);
    static size_t GetInt32(const std::string& text, size_t position, int32_t& value);
    static size_t GetUInt(const std::string& text, size_t position, uint32_t& value);
    static size_t GetUInt8(const std::string& text, size_t position, uint8_t& value);
    static size_t GetUInt16(const std::string& text, size_t position, uint16_t& value);
    static size_t GetUInt32(const std::string& text, size_t position, uint32_t& value);
    static size_t GetBool(const std::string& text, size_t position, bool& value);
    // `value` is the receiving string. Whether it is replaced or appended to is up to this call,
    // so a caller that reuses one string across reads should clear it when unsure.
    static size_t GetString(const std::string& text, size_t position, std::string& value);

    // Fixed arrays: the caller gives the element count; no count is written.
    static size_t PutIntArray(std::string& text, const int32_t* values, size_t count);
    // `values` must point at `count` readable elements. With `count` of zero, only the returned
    // count of zero tells the caller nothing was appended.
    static size_t PutUIntArray(std::string& text, const uint32_t* values, size_t count);
    static size_t PutInt8Array(std::string& text, const int8_t* values, size_t count);
    static size_t PutInt16Array(std::string& text, const int16_t* values, size_t count);
    static size_t PutInt32Array(std::string& text, const int32_t* values, size_t count);
    static size_t PutUInt8Array(std::string& text, const uint8_t* values, size_t count);
    static size_t PutUInt16Array(std::string& text, const uint16_t* values, size_t count);
    static size_t PutUInt32Array(std::string& text, const uint32_t* values, size_t count);
    static size_t PutBoolArray(std::string& text, const bool* values, size_t count);
    // `values` must point at room for `count` elements, and `count` must equal the one used when
    // the array was written. No length is stored, so a different count reads into the neighbouring
    // values.
    static size_t GetIntArray(const std::string& text, size_t position, int32_t* values,
                              size_t count);
    static size_t GetUIntArray(const std::string& text, size_t position, uint32_t* values,
                               size_t count);
    static size_t GetInt8Array(const std::string& text, size_t position, int8_t* values,
                               size_t count);
    static size_t GetInt16Array(const std::string& text, size_t position, int16_t* values,
                                size_t count);
    static size_t GetInt32Array(const std::string& text, size_t position, int32_t* values,
                                size_t count);
    static size_t GetUInt8Array(const std::string& text, size_t position, uint8_t* values,
                                size_t count);
    static size_t GetUInt16Array(const std::string& text, size_t position, uint16_t* values,
                                 size_t count);
    static size_t GetUInt32Array(const std::string& text, size_t position, uint32_t* values,
                                 size_t count);
    // Shares the fixed-array contract above: the caller supplies both the room and the count.
    static size_t GetBoolArray(const std::string& text, size_t position, bool* values,
                               size_t count);

    // Containers: a count, then the elements in iteration order. Readers add to what the
    // container holds; a count larger than the characters left is cut to them.
    static size_t PutIntVector(std::string& text, const std::vector<int32_t>& values);
    // Because readers add to the container, a vector that already holds {7} and reads the elements
    // {1, 2} ends as {7, 1, 2}. Clear it first to get only the decoded elements.
    static size_t GetIntVector(const std::string& text, size_t position,
                               std::vector<int32_t>& values);
    static size_t PutIntSet(std::string& text, const std::set<int32_t>& values);
    // Adding to a std::set keeps one copy of each key. A read into a set that already holds 5
    // leaves a single 5 even if the text holds another.
    static size_t GetIntSet(const std::string& text, size_t position, std::set<int32_t>& values);
    static size_t PutIntMultiset(std::string& text, const std::multiset<int32_t>& values);
    // A std::multiset keeps duplicates, so each decoded element adds a copy, even of a key already
    // present.
    static size_t GetIntMultiset(const std::string& text, size_t position,
                                 std::multiset<int32_t>& values);
    static size_t PutIntPair(std::string& text, const std::pair<int32_t, int32_t>& value);
    static size_t GetIntPair(const std::string& text, size_t position,
                             std::pair<int32_t, int32_t>& value);
    static size_t PutIntMap(std::string& text, const std::map<int32_t, int32_t>& values);
    // Elements are added to whatever the map already holds, as for the other readers.
    static size_t GetIntMap(const std::string& text, size_t position,
                            std::map<int32_t, int32_t>& values);
    static size_t PutIntMultimap(std::string& text, const std::multimap<int32_t, int32_t>& values);
    static size_t GetIntMultimap(const std::string& text, size_t position,
                                 std::multimap<int32_t, int32_t>& values);
    // Each element carries its own length, so elements may hold any bytes.
    static size_t PutStringVector(std::string& text, const std::vector<std::string>& values);
    static size_t GetStringVector(const std::string& text, size_t position,
                                  std::vector<std::string>& values);
    static size_t PutStringSet(std::string& text, const std::set<std::string>& values);
    static size_t GetStringSet(const std::string& text, size_t position,
                               std::set<std::string>& values);
    static size_t PutStringMultiset(std::string& text, const std::multiset<std::string>& values);
    static size_t GetStringMultiset(const std::string& text, size_t position,
                                    std::multiset<std::string>& values);
    static size_t PutIntStringPair(std::string& text, const std::pair<int32_t, std::string>& value);
    static size_t GetIntStringPair(const std::string& text, size_t position,
                                   std::pair<int32_t, std::string>& value);
    static size_t PutIntStringMap(std::string& text, const std::map<int32_t, std::string>& values);
    static size_t GetIntStringMap(const std::string& text, size_t position,
                                  std::map<int32_t, std::string>& values);
    static size_t PutIntStringMultimap(std::string& text,
                                       const std::multimap<int32_t, std::string>& values);
    static size_t GetIntStringMultimap(const std::string& text, size_t position,
                                       std::multimap<int32_t, std::string>& values);
    static size_t PutStringIntPair(std::string& text, const std::pair<std::string, int32_t>& value);
    static size_t GetStringIntPair(const std::string& text, size_t position,
                                   std::pair<std::string, int32_t>& value);
    static size_t PutStringIntMap(std::string& text, const std::map<std::string, int32_t>& values);
    static size_t GetStringIntMap(const std::string& text, size_t position,
                                  std::map<std::string, int32_t>& values);
    static size_t PutStringIntMultimap(std::string& text,
                                       const std::multimap<std::string, int32_t>& values);
    static size_t GetStringIntMultimap(const std::string& text, size_t position,
                                       std::multimap<std::string, int32_t>& values);
    static size_t PutStringPair(std::string& text,
                                const std::pair<std::string, std::string>& value);
    static size_t GetStringPair(const std::string& text, size_t position,
                                std::pair<std::string, std::string>& value);
    static size_t PutStringMap(std::string& text, const MessageDict& values);
    // MessageDict is the container that nested records travel in. Its layout follows the
    // MessageDict type.
    static size_t GetStringMap(const std::string& text, size_t position, MessageDict& values);
    static size_t PutStringMultimap(std::string& text,
                                    const std::multimap<std::string, std::string>& values);
    static size_t GetStringMultimap(const std::string& text, size_t position,
                                    std::multimap<std::string, std::string>& values);
    static size_t PutBitset4(std::string& text, const std::bitset<4>& value);
    // Takes a std::bitset, whose size is fixed by the type. Reader and writer therefore agree on
    // the bit count without it being written.
    static size_t GetBitset4(const std::string& text, size_t position, std::bitset<4>& value);
    static size_t PutTileBitset(std::string& text, const std::bitset<34>& value);
    // As with the four-bit form, the bit count is part of the type, here 34.
    static size_t GetTileBitset(const std::string& text, size_t position, std::bitset<34>& value);

    // Nested records travel as a MessageDict written with PutStringMap.
    static size_t PutRecord(std::string& text, const CMessageRecord& record);
    // The record is read from the same nested form that PutRecord writes, so it must be read at
    // the position where PutRecord started writing.
    static size_t GetRecord(const std::string& text, size_t position, CMessageRecord& record);
};

// printf into a string of any length.
std::string FormatString(const char* format, ...) __attribute__((format(printf, 1, 2)));

// The decimal text of a value, with a minus sign when negative.
std::string FormatInt(int value);
