/*
 * Parsing and string helpers that advance a char cursor passed by reference past what they read,
 * or work on a std::string, stepping over Shift_JIS double-byte characters. ParseIntField reads
 * either blank- and comma-separated numbers or tab, comma or slash fields where an empty field
 * counts as 0. ReplaceAll first collects all non-overlapping matches and then builds the result in
 * one pass.
 */
#include "engine/TextHelpers.h"

#include <cctype>
#include <cstring>
#include <utility>
#include <vector>

namespace {

bool IsBlank(char c) {
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool IsFieldSeparator(char c) {
    return c == '\t' || c == ',' || c == '/';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

unsigned char Upper(char c) {
    return static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(c)));
}

// The caller ensures position + findLength does not pass the end of text.
bool MatchesAt(const std::string& text, size_t position, const char* find, size_t findLength,
               bool caseSensitive) {
    if (caseSensitive) {
        return text.compare(position, findLength, find, findLength) == 0;
    }
    size_t i = 0;
    while (i < findLength) {
        char c = text[position + i];
        if (Upper(c) != Upper(find[i])) {
            return false;
        }
        ++i;
        // Only the first byte of a double-byte character is case-folded; its second byte must
        // match exactly.
        if (IsSjisLeadByte(static_cast<unsigned char>(c)) && i < findLength) {
            // The second byte of a double-byte character is no letter: compare it exactly.
            if (text[position + i] != find[i]) {
                return false;
            }
            ++i;
        }
    }
    return true;
}

}  // namespace

bool SkipBlanks(const char*& cursor) {
    while (IsBlank(*cursor)) {
        ++cursor;
    }
    // True when only blanks remained and the cursor now rests on the terminator.
    return *cursor == '\0';
}

bool SkipBlanksAndCommas(const char*& cursor) {
    while (IsBlank(*cursor) || *cursor == ',') {
        ++cursor;
    }
    return *cursor == '\0';
}

// Returns -1 when only blanks remain, 1 when no digit follows the optional sign (the sign is
// already consumed), 0 after reading; value is 0 unless a number was read.
int ParseInt(const char*& cursor, int& value) {
    if (SkipBlanks(cursor)) {
        return -1;
    }
    value = 0;
    bool negative = false;
    if (*cursor == '+' || *cursor == '-') {
        negative = *cursor == '-';
        ++cursor;
    }
    if (!IsDigit(*cursor)) {
        return 1;
    }
    uint32_t magnitude = 0;
    while (IsDigit(*cursor)) {
        magnitude = magnitude * 10u + static_cast<uint32_t>(*cursor - '0');
        ++cursor;
    }
    // The negation is done unsigned: "-5" gives 4294967291u, which converts to -5.
    value = static_cast<int>(negative ? 0u - magnitude : magnitude);
    return 0;
}

// Returns 0 after a value, 1 when the text is used up, 2 when no number stands at the cursor. In
// field mode "3,,7" reads 3, then 0 for the empty field, then 7.
int ParseIntField(const char*& cursor, int& value, bool fieldMode) {
    if (!fieldMode) {
        if (SkipBlanksAndCommas(cursor)) {
            return 1;
        }
        return ParseInt(cursor, value) == 0 ? 0 : 2;
    }
    if (IsFieldSeparator(*cursor)) {
        ++cursor;
        value = 0;
        return 0;
    }
    int result = ParseInt(cursor, value);
    if (result < 0) {
        return 1;
    }
    if (result > 0) {
        return 2;
    }
    // One separator after the number is consumed so the next call starts on the next field.
    if (IsFieldSeparator(*cursor)) {
        ++cursor;
    }
    return 0;
}

// No leading blanks or plus sign are accepted, and reading stops silently at the first non-digit;
// "-" alone returns 1 with value 0.
int ParseInt64(const std::string& text, int64_t& value) {
    value = 0;
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= text.size() || !IsDigit(text[i])) {
        return 1;
    }
    uint64_t magnitude = 0;
    for (; i < text.size() && IsDigit(text[i]); ++i) {
        magnitude = magnitude * 10u + static_cast<uint64_t>(text[i] - '0');
    }
    value = static_cast<int64_t>(negative ? 0u - magnitude : magnitude);
    return 0;
}

std::string ReadToken(const char*& cursor) {
    const char* start = cursor;
    // A carriage return does not end a token.
    while (*cursor != '\0' && *cursor != ' ' && *cursor != '\t' && *cursor != '\n') {
        ++cursor;
    }
    return std::string(start, cursor);
}

std::string ReadField(const char*& cursor) {
    const char* start = cursor;
    // Unlike IsFieldSeparator, a tab does not end the field; the cursor stays on the separator.
    while (*cursor != '\0' && *cursor != ',' && *cursor != '/') {
        ++cursor;
    }
    return std::string(start, cursor);
}

void Int64ToString(int64_t value, std::string& text) {
    // Negating in unsigned arithmetic also covers the most negative value, whose magnitude 2^63
    // has no int64_t form.
    uint64_t magnitude =
        value < 0 ? 0u - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
    char digits[24];
    size_t length = 0;
    // Digits come out lowest first, so -120 collects "021" and is written back reversed as "-120";
    // at most 20 digits fit the buffer.
    do {
        digits[length++] = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    text.clear();
    if (value < 0) {
        text.push_back('-');
    }
    while (length > 0) {
        text.push_back(digits[--length]);
    }
}

bool IsSjisLeadByte(unsigned char byte) {
    return (byte >= 0x81 && byte <= 0x9F) || (byte >= 0xE0 && byte <= 0xFC);
}

void ReplaceAll(std::string& text, const char* find, const char* replacement, bool caseSensitive) {
    size_t findLength = find ? std::strlen(find) : 0;
    // A null or empty search string leaves the text unchanged.
    if (text.empty() || findLength == 0) {
        return;
    }
    std::vector<size_t> matches;
    size_t position = 0;
    while (position < text.size()) {
        if (position + findLength <= text.size() &&
            MatchesAt(text, position, find, findLength, caseSensitive)) {
            matches.push_back(position);
            // Matches do not overlap: "aa" in "aaa" matches only at 0.
            position += findLength;
        } else {
            // Stepping over a whole double-byte character keeps matches on character starts, so a
            // second byte is never taken as the start of a match.
            position += IsSjisLeadByte(static_cast<unsigned char>(text[position])) ? 2 : 1;
        }
    }
    if (matches.empty()) {
        return;
    }
    size_t replacementLength = replacement ? std::strlen(replacement) : 0;
    std::string result;
    result.reserve(text.size() + matches.size() * replacementLength);
    size_t copied = 0;
    for (size_t match : matches) {
        result.append(text, copied, match - copied);
        // A null replacement deletes each match.
        result.append(replacement ? replacement : "", replacementLength);
        copied = match + findLength;
    }
    result.append(text, copied, std::string::npos);
    text = std::move(result);
}

void SwapStrings(std::string& a, std::string& b) {
    a.swap(b);
}
