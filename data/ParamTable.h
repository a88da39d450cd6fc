#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

// The game's texts, score tables and layout numbers, read from "param\param.txt",
// "param\result.txt" and "param\message.txt" on the first lookup (a key of a later file
// replaces the earlier value). A missing key gives "" and 0, never an error.
class CParamTable {
public:
    using TextMap = std::map<std::string, std::string>;
    using NumberMap = std::map<std::string, int32_t>;

    static std::string GetString(const std::string& key);
    static int GetInt(const std::string& key);
    // key + "[" + subKey + "]"
    static std::string GetString(const std::string& key, const std::string& subKey);
    static int GetInt(const std::string& key, const std::string& subKey);
    // key + "[" + n + "]"
    static std::string GetStringIndexed(const std::string& key, int n);
    static int GetIntIndexed(const std::string& key, int n);

    static void EnsureLoaded();
    // The cleaned text of a file, empty when it cannot be read.
    static std::string LoadTextFile(const std::string& fileName);
    static void ParseParamText(const std::string& fileName, TextMap& texts);

    // The steps of the two above on a buffer: cleaning (expanding a compressed buffer
    // first) and parsing the cleaned text into the map.
    static std::string CleanText(const uint8_t* data, size_t size);
    static void ParseCleanedText(const std::string& text, TextMap& texts);
    // atoi of the C runtime: blanks, an optional sign, decimal digits; clamped to 32 bits.
    static int32_t ReadNumber(const std::string& value);

    // Empties both maps and keeps them marked loaded, so every later lookup gives "" and 0
    // (the shutdown step).
    static void Clear();
    // Empties both maps and forgets that they were loaded, so the next lookup reads the files
    // again: a program's start (a program started again in the same process finds its texts),
    // and tests that change the base directory.
    static void Unload();

private:
    static bool loaded;
    static TextMap texts;
    static NumberMap numbers;
};
