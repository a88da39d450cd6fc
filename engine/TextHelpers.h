#pragma once

#include <cstdint>
#include <string>

// Small parsers and formatters shared by the engine's text-file readers. A cursor is a
// pointer into a NUL-terminated text, advanced in place.

// Skips tab, LF, CR and blank; true when the text ends there.
bool SkipBlanks(const char*& cursor);
// As SkipBlanks, and ',' too.
bool SkipBlanksAndCommas(const char*& cursor);

// Skips blanks, then an optional sign and decimal digits (32-bit, wrapping).
// 0 when a digit was read, 1 when none (value 0), -1 at the end of the text.
int ParseInt(const char*& cursor, int& value);

// fieldMode clear: blanks and commas are skipped before the number.
// fieldMode set: a tab, ',' or '/' at the cursor is an empty field (value 0); after a number
// one such separator is consumed. 0 ok, 1 end of text, 2 not a number.
int ParseIntField(const char*& cursor, int& value, bool fieldMode);

// An optional leading '-' and decimal digits, no blanks. 0 when a digit was read, else 1.
int ParseInt64(const std::string& text, int64_t& value);

// Up to a blank, tab, LF or the end (a CR is part of the token); the cursor stops there.
std::string ReadToken(const char*& cursor);
// Up to ',', '/' or the end; the separator stays at the cursor.
std::string ReadField(const char*& cursor);

void Int64ToString(int64_t value, std::string& text);

bool IsSjisLeadByte(unsigned char byte);

// Replaces every occurrence of find. Case-insensitive matching folds single-byte characters
// only: the trail byte of a Shift-JIS character must match exactly, and no match starts on a
// trail byte.
void ReplaceAll(std::string& text, const char* find, const char* replacement, bool caseSensitive);

void SwapStrings(std::string& a, std::string& b);

// The same helpers for a cursor into a writable buffer.
namespace text_helpers_detail {

template <class Helper>
auto AdvanceMutable(char*& cursor, Helper helper) {
    const char* readCursor = cursor;
    auto result = helper(readCursor);
    cursor += readCursor - cursor;
    return result;
}

}  // namespace text_helpers_detail

inline bool SkipBlanks(char*& cursor) {
    return text_helpers_detail::AdvanceMutable(cursor,
                                               [](const char*& c) { return SkipBlanks(c); });
}
inline bool SkipBlanksAndCommas(char*& cursor) {
    return text_helpers_detail::AdvanceMutable(
        cursor, [](const char*& c) { return SkipBlanksAndCommas(c); });
}
inline int ParseInt(char*& cursor, int& value) {
    return text_helpers_detail::AdvanceMutable(
        cursor, [&value](const char*& c) { return ParseInt(c, value); });
}
inline int ParseIntField(char*& cursor, int& value, bool fieldMode) {
    return text_helpers_detail::AdvanceMutable(
        cursor, [&](const char*& c) { return ParseIntField(c, value, fieldMode); });
}
inline std::string ReadToken(char*& cursor) {
    return text_helpers_detail::AdvanceMutable(cursor, [](const char*& c) { return ReadToken(c); });
}
inline std::string ReadField(char*& cursor) {
    return text_helpers_detail::AdvanceMutable(cursor, [](const char*& c) { return ReadField(c); });
}
