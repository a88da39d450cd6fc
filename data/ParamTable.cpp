/*
 * Serves text and number lookups from static maps that are filled from three parameter files on
 * the first lookup. Each file is read through CDataFile, expanded when its first byte is the
 * compressed-buffer flag, stripped of control bytes other than newline, and parsed into texts,
 * where a later assignment to a key overwrites the earlier one. Afterwards every value that reads
 * as a nonzero number is also copied into numbers. The loaded flag decides whether a lookup reads
 * the files: EnsureLoaded and Clear set it, and Unload resets it.
 */
#include "data/ParamTable.h"

#include <climits>
#include <cstdlib>

#include "data/CompressedBuffer.h"
#include "data/DataFile.h"
#include "engine/TextHelpers.h"

bool CParamTable::loaded = false;
CParamTable::TextMap CParamTable::texts;
CParamTable::NumberMap CParamTable::numbers;

namespace {

// Parsed in this order, which decides the winning value when files share a key.
constexpr const char* kParamFiles[] = {"param\\param.txt", "param\\result.txt",
                                       "param\\message.txt"};

// Blanks outside quotes and blocks are dropped, so a b = c d; stores key ab with value cd.
bool IsSkippedBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::string CParamTable::GetString(const std::string& key) {
    EnsureLoaded();
    const auto found = texts.find(key);
    return found != texts.end() ? found->second : std::string();
}

int CParamTable::GetInt(const std::string& key) {
    EnsureLoaded();
    const auto found = numbers.find(key);
    return found != numbers.end() ? found->second : 0;
}

std::string CParamTable::GetString(const std::string& key, const std::string& subKey) {
    return GetString(key + "[" + subKey + "]");
}

int CParamTable::GetInt(const std::string& key, const std::string& subKey) {
    return GetInt(key + "[" + subKey + "]");
}

std::string CParamTable::GetStringIndexed(const std::string& key, int n) {
    return GetString(key + "[" + std::to_string(n) + "]");
}

int CParamTable::GetIntIndexed(const std::string& key, int n) {
    return GetInt(key + "[" + std::to_string(n) + "]");
}

void CParamTable::EnsureLoaded() {
    if (loaded) {
        return;
    }
    // Set before reading, so unreadable files still count as loaded and are not retried until
    // Unload.
    loaded = true;
    for (const char* fileName : kParamFiles) {
        ParseParamText(fileName, texts);
    }
    for (const auto& [key, value] : texts) {
        const int32_t number = ReadNumber(value);
        // Zero is not stored, since a missing entry already gives 0.
        if (number != 0) {
            numbers[key] = number;
        }
    }
}

std::string CParamTable::LoadTextFile(const std::string& fileName) {
    CDataFile file;
    // A read error and an empty file both give an empty text, which parses to no entries.
    if (file.Read(fileName) != 0 || file.GetSize() == 0) {
        return std::string();
    }
    return CleanText(file.GetData(), file.GetSize());
}

void CParamTable::ParseParamText(const std::string& fileName, TextMap& into) {
    ParseCleanedText(LoadTextFile(fileName), into);
}

std::string CParamTable::CleanText(const uint8_t* data, size_t size) {
    std::string text;
    if (data == nullptr || size == 0) {
        return text;
    }
    const uint8_t* raw = data;
    size_t rawSize = size;
    uint8_t* expanded = nullptr;
    // A flagged buffer is expanded with kLongestExpandedText as its limit; a null result leaves
    // rawSize 0 and the text empty. An unflagged buffer over that limit is rejected whole.
    if (data[0] == kCompressedBufferFlag) {
        uint32_t expandedSize = 0;
        expanded =
            DecompressBuffer(expandedSize, data, static_cast<uint32_t>(size), kLongestExpandedText);
        raw = expanded;
        rawSize = expanded != nullptr ? expandedSize : 0;
    } else if (size > kLongestExpandedText) {
        return text;
    }
    text.reserve(rawSize);
    // Copying stops at the first zero byte. Tabs, carriage returns and other bytes below 0x20 are
    // dropped, so lines end in a bare newline.
    for (size_t i = 0; i < rawSize && raw[i] != 0; ++i) {
        const uint8_t c = raw[i];
        if (c >= 0x20 || c == '\n') {
            text.push_back(static_cast<char>(c));
        }
    }
    delete[] expanded;
    return text;
}

void CParamTable::ParseCleanedText(const std::string& text, TextMap& into) {
    // COMMENT skips to the end of the line, QUOTE collects everything including blanks up to the
    // next quote, and BLOCK collects raw text up to a line starting with the tag.
    enum Mode { NORMAL, COMMENT, QUOTE, BLOCK };
    Mode mode = NORMAL;
    std::string token;
    std::string lastKey;
    std::string tag;
    const size_t size = text.size();
    size_t i = 0;
    while (i < size) {
        const char c = text[i];
        switch (mode) {
            case COMMENT:
                if (c == '\n') {
                    mode = NORMAL;
                }
                ++i;
                break;
            case QUOTE:
                if (c == '"') {
                    mode = NORMAL;
                } else {
                    token.push_back(c);
                }
                ++i;
                break;
            case BLOCK:
                // The newline before the tag is left out of the value, and only the tag is
                // skipped, so the rest of that line is parsed normally. key=<<END, then lines a, b
                // and END; stores a, newline, b. An empty tag matches at the first newline.
                if (c == '\n' && text.compare(i + 1, tag.size(), tag) == 0) {
                    mode = NORMAL;
                    i += 1 + tag.size();
                } else {
                    token.push_back(c);
                    ++i;
                }
                break;
            case NORMAL:
                if (c == '<' && i + 1 < size && text[i + 1] == '<') {
                    // The tag is the rest of the line without its blanks; the empty lines
                    // after it are not part of the value.
                    tag.clear();
                    i += 2;
                    while (i < size && text[i] != '\n') {
                        if (text[i] != ' ' && text[i] != '\t') {
                            tag.push_back(text[i]);
                        }
                        ++i;
                    }
                    while (i < size && text[i] == '\n') {
                        ++i;
                    }
                    mode = BLOCK;
                } else if (c == '/' && i + 1 < size && text[i + 1] == '/') {
                    mode = COMMENT;
                    i += 2;
                } else {
                    // A quote only switches mode, and the quoted text joins the current token: "a"
                    // b"c" gives abc.
                    if (c == '"') {
                        mode = QUOTE;
                    } else if (c == ';') {
                        into[lastKey] = token;
                        token.clear();
                    } else if (c == '=') {
                        SwapStrings(lastKey, token);
                        token.clear();
                    } else if (!IsSkippedBlank(c)) {
                        token.push_back(c);
                    }
                    ++i;
                }
                break;
        }
    }
}

int32_t CParamTable::ReadNumber(const std::string& value) {
    const char* start = value.c_str();
    // Skips the same blanks as atoi; strtoll then stops at the first non-digit, so 12px gives 12
    // and abc gives 0.
    while (*start == ' ' || (*start >= '\t' && *start <= '\r')) {
        ++start;
    }
    const long long number = std::strtoll(start, nullptr, 10);
    // Clamps out-of-range values, so 9999999999 gives 2147483647.
    if (number > INT32_MAX) {
        return INT32_MAX;
    }
    if (number < INT32_MIN) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(number);
}

void CParamTable::Clear() {
    texts.clear();
    numbers.clear();
    loaded = true;
}

void CParamTable::Unload() {
    texts.clear();
    numbers.clear();
    loaded = false;
}
