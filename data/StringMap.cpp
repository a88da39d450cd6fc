/*
 * Keeps every entry as text in one std::map. The typed setters and getters convert through the
 * text helpers on the way in and out, and Load, Save and Serialize turn the whole map into a '#key
 * value' line file or a stream and back. Load clears the map only after the file has been read.
 * The reading path of Serialize clears it before anything is read. ReplaceKeys applies the entries
 * to an outside text, one key after another.
 */
#include "data/StringMap.h"

#include "data/DataFile.h"
#include "engine/TextHelpers.h"

void CStringMap::SetInt64(const std::string& key, int64_t value) {
    std::string text;
    // The number is stored as text, so GetInt64 later reads it back through ParseInt64 like any
    // other value.
    Int64ToString(value, text);
    SetString(key, text);
}

void CStringMap::SetString(const std::string& key, const std::string& value) {
    m_map[key] = value;
}

void CStringMap::AppendString(const std::string& key, const std::string& text) {
    m_map[key] += text;
}

int CStringMap::GetInt64(const std::string& key, int64_t* value) const {
    const auto found = m_map.find(key);
    if (found == m_map.end()) {
        *value = 0;
        return -1;
    }
    return ParseInt64(found->second, *value);
}

int CStringMap::GetString(const std::string& key, std::string* value) const {
    const auto found = m_map.find(key);
    if (found == m_map.end()) {
        value->clear();
        return -1;
    }
    *value = found->second;
    return 0;
}

std::string CStringMap::GetString(const std::string& key, const std::string& defaultValue) const {
    const auto found = m_map.find(key);
    return found != m_map.end() ? found->second : defaultValue;
}

int32_t CStringMap::GetInt(const std::string& key, int32_t defaultValue) const {
    int64_t value = 0;
    // Any non-zero status, whether a missing key or text without digits, picks the default. The
    // double cast keeps the low 32 bits: a stored 4294967297 gives 1, and 4294967295 gives -1.
    return GetInt64(key, &value) == 0 ? static_cast<int32_t>(static_cast<uint32_t>(value))
                                      : defaultValue;
}

int64_t CStringMap::GetInt64(const std::string& key, int64_t defaultValue) const {
    int64_t value = 0;
    return GetInt64(key, &value) == 0 ? value : defaultValue;
}

bool CStringMap::Erase(const std::string& key) {
    // std::map::erase returns how many entries went, here only 0 or 1.
    return m_map.erase(key) != 0;
}

void CStringMap::Clear() {
    m_map.clear();
}

int CStringMap::Load(const std::string& fileName) {
    CDataFile file;
    const int result = file.Read(fileName);
    if (result != 0) {
        return result;
    }
    // The map is cleared only here, after Read has succeeded, so a failed load loses nothing.
    m_map.clear();
    std::string line;
    while (file.ReadLine(line) == 0) {
        // Only lines that start with '#' carry entries; empty lines and all other lines are passed
        // over.
        if (line.empty() || line[0] != '#') {
            continue;
        }
        // The cursor starts just after the '#', so the key is the first token behind it.
        const char* cursor = line.c_str() + 1;
        if (SkipBlanks(cursor)) {
            continue;
        }
        const std::string key = ReadToken(cursor);
        if (SkipBlanks(cursor)) {
            continue;
        }
        const std::string value = ReadToken(cursor);
        // A key without a value adds nothing. A key repeated in the file keeps its last value,
        // because SetString overwrites.
        if (!value.empty()) {
            SetString(key, value);
        }
    }
    return 0;
}

int CStringMap::Save(const std::string& fileName) {
    CDataFile file;
    // Binary mode with explicit CR LF: the readers split lines only there.
    if (file.Open(fileName, "wb") != 0) {
        // Every failure to open is reported as 1, whatever Open itself returned.
        return 1;
    }
    for (const auto& [key, value] : m_map) {
        // Entries come out in the map's sorted key order. For example, key "lv" with value "3"
        // gives the line "#lv 3\r\n".
        const std::string line = "#" + key + " " + value + "\r\n";
        file.WriteString(line.c_str());
    }
    file.Close();
    return 0;
}

void CStringMap::ReplaceKeys(std::string& text, bool caseSensitive) const {
    for (const auto& [key, value] : m_map) {
        // Each replacement works on the text left by the previous one. With {"A":"B","B":"C"}, the
        // text "A" first becomes "B" and then "C".
        ReplaceAll(text, key.c_str(), value.c_str(), caseSensitive);
    }
}

void CStringMap::Serialize(CSerialStream& stream) {
    if (stream.IsWriting()) {
        int32_t count = static_cast<int32_t>(m_map.size());
        stream.Transfer(count);
        for (const auto& [key, value] : m_map) {
            // Copies are handed to Transfer, the same call the reading path uses to fill its
            // strings.
            std::string k = key, v = value;
            stream.Transfer(k);
            stream.Transfer(v);
        }
        return;
    }
    m_map.clear();
    int32_t count = 0;
    stream.Transfer(count);
    // A count larger than the data stops at the end of the stream, and a negative count reads
    // nothing.
    for (int32_t i = 0; i < count && !stream.AtEnd(); ++i) {
        std::string key, value;
        stream.Transfer(key);
        stream.Transfer(value);
        m_map.emplace(std::move(key), std::move(value));
    }
}
