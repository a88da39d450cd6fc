/*
 * Loads INI-style settings files into maps of sections and keys, caches each loaded object under
 * the exact name passed to Open, and writes objects back. Open reads the file whole, and Parse
 * splits it into lines and then into sections. Getters look values up through FindValue and return
 * the caller's default for a null object or a missing entry. Setters change only the in-memory
 * maps; nothing reaches disk until Write or Save renders the maps with Format. Pointers from Open
 * stay valid until CloseAll empties the cache.
 */
#include "data/IniFile.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "data/FilePath.h"
#include "data/ParamTable.h"
#include "platform/Files.h"

namespace {

// Files are named as the program names them and resolved against the base directory.
int ReadSettingsFile(const std::string& fileName, std::string& text) {
    std::FILE* file = platform::OpenStream(ResolvePath(fileName), "rb");
    if (file == nullptr) {
        return 1;
    }
    // The text is cleared only once the file has opened, so a failed read leaves it untouched.
    text.clear();
    char block[4096];
    size_t got;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) {
        text.append(block, got);
    }
    std::fclose(file);
    return 0;
}

int CreateSettingsFile(const std::string& fileName) {
    // Used only after a failed read; "wb" creates the file empty.
    std::FILE* file = platform::OpenStream(ResolvePath(fileName), "wb");
    if (file == nullptr) {
        return 1;
    }
    std::fclose(file);
    return 0;
}

int WriteSettingsFile(const std::string& fileName, const std::string& text) {
    return platform::ReplaceFile(ResolvePath(fileName), text.data(), text.size()) ==
                   platform::REPLACE_OK
               ? 0
               : 1;
}

using IniCache = std::map<std::string, std::unique_ptr<CIniFile>>;

// Keys are names as given, before resolution, so "a.ini" and ".\a.ini" are two cache entries
// holding separate objects.
IniCache& Cache() {
    static IniCache cache;
    return cache;
}

std::string TrimBlanks(const std::string& text) {
    // Only spaces are trimmed, because Parse has already removed tabs and carriage returns.
    const size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    const size_t last = text.find_last_not_of(' ');
    return text.substr(first, last - first + 1);
}

const std::string* FindValue(const CIniFile* ini, const std::string& section,
                             const std::string& key) {
    if (ini == nullptr) {
        return nullptr;
    }
    const auto sectionFound = ini->GetSections().find(section);
    if (sectionFound == ini->GetSections().end()) {
        return nullptr;
    }
    const auto keyFound = sectionFound->second.find(key);
    return keyFound != sectionFound->second.end() ? &keyFound->second : nullptr;
}

}  // namespace

CIniFile* CIniFile::Open(const std::string& fileName) {
    return Open(fileName, false);
}

CIniFile* CIniFile::Open(const std::string& fileName, bool create) {
    IniCache& cache = Cache();
    const auto found = cache.find(fileName);
    // A cached object is returned as it is, without rereading the file; Reload does the rereading.
    if (found != cache.end()) {
        return found->second.get();
    }
    std::string text;
    if (ReadSettingsFile(fileName, text) != 0) {
        if (!create || CreateSettingsFile(fileName) != 0) {
            return nullptr;
        }
        // A newly created file parses as no sections.
        text.clear();
    }
    auto ini = std::make_unique<CIniFile>();
    Parse(ini.get(), text);
    ini->name = fileName;
    CIniFile* result = ini.get();
    cache[fileName] = std::move(ini);
    return result;
}

std::string CIniFile::GetString(const std::string& section, const CIniFile* ini,
                                const std::string& key) {
    return GetString(section, ini, key, std::string());
}

std::string CIniFile::GetString(const std::string& section, const CIniFile* ini,
                                const std::string& key, const std::string& defaultValue) {
    const std::string* value = FindValue(ini, section, key);
    return value != nullptr ? *value : defaultValue;
}

int CIniFile::GetInt(const std::string& section, const CIniFile* ini, const std::string& key) {
    return GetInt(section, ini, key, 0);
}

int CIniFile::GetInt(const std::string& section, const CIniFile* ini, const std::string& key,
                     int defaultValue) {
    const std::string* value = FindValue(ini, section, key);
    return value != nullptr ? CParamTable::ReadNumber(*value) : defaultValue;
}

bool CIniFile::GetBool(const std::string& section, const CIniFile* ini, const std::string& key) {
    return GetBool(section, ini, key, false);
}

bool CIniFile::GetBool(const std::string& section, const CIniFile* ini, const std::string& key,
                       bool defaultValue) {
    const std::string* value = FindValue(ini, section, key);
    // An empty value counts as missing, so it gives the default rather than false.
    if (value == nullptr || value->empty()) {
        return defaultValue;
    }
    return CParamTable::ReadNumber(*value) != 0;
}

void CIniFile::SetString(CIniFile* ini, const std::string& section, const std::string& key,
                         const std::string& value) {
    if (ini != nullptr) {
        // Creates the section and the key as needed and changes memory only; Write or Save puts
        // the change on disk.
        ini->sections[section][key] = value;
    }
}

void CIniFile::SetInt(CIniFile* ini, const std::string& section, const std::string& key,
                      int value) {
    SetString(ini, section, key, std::to_string(value));
}

void CIniFile::SetBool(CIniFile* ini, const std::string& section, const std::string& key,
                       bool value) {
    SetString(ini, section, key, value ? "1" : "0");
}

std::vector<std::string> CIniFile::GetSectionNames(const CIniFile* ini) {
    std::vector<std::string> names;
    if (ini != nullptr) {
        for (const auto& entry : ini->sections) {
            names.push_back(entry.first);
        }
    }
    return names;
}

std::vector<std::string> CIniFile::GetKeyNames(const CIniFile* ini, const std::string& section) {
    std::vector<std::string> names;
    if (ini == nullptr) {
        return names;
    }
    const auto found = ini->sections.find(section);
    if (found != ini->sections.end()) {
        for (const auto& entry : found->second) {
            names.push_back(entry.first);
        }
    }
    return names;
}

bool CIniFile::Reload(CIniFile* ini) {
    std::string text;
    if (ini == nullptr || ReadSettingsFile(ini->name, text) != 0) {
        // On failure the sections stay as they were, since Parse is not reached.
        return true;
    }
    Parse(ini, text);
    return false;
}

int CIniFile::Write(const CIniFile* ini, const std::string& fileName) {
    if (ini == nullptr) {
        return 1;
    }
    return WriteSettingsFile(fileName, Format(ini)) != 0 ? 1 : 0;
}

int CIniFile::Save(const CIniFile* ini) {
    // The cache name is resolved again by Write, against whatever the base directory is now.
    for (const auto& entry : Cache()) {
        if (entry.second.get() == ini) {
            return Write(ini, entry.first);
        }
    }
    return 1;
}

void CIniFile::CloseAll() {
    // Destroys every cached object, so no pointer from Open may be used afterwards.
    Cache().clear();
}

void CIniFile::Parse(CIniFile* ini, const std::string& text) {
    ini->sections.clear();
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\0') {
            break;
        }
        if (c == '\n') {
            if (!line.empty()) {
                lines.push_back(line);
            }
            line.clear();
        } else if (c == ';') {
            while (i + 1 < text.size() && text[i + 1] != '\n') {
                ++i;
            }
        } else if (c != '\t' && c != '\r') {
            line.push_back(c);
        }
    }

    std::string sectionName;
    Section block;
    for (const std::string& current : lines) {
        const size_t open = current.find('[');
        const size_t close = current.find(']');
        // A line holding both '[' and ']' starts a section. The block gathered so far is stored
        // under the previous name even when empty, so a file that opens with a header also has an
        // empty unnamed section. emplace keeps the first block of a repeated name.
        if (open != std::string::npos && close != std::string::npos) {
            ini->sections.emplace(sectionName, std::move(block));
            block.clear();
            // A ']' before the '[' gives an empty name.
            sectionName = close > open ? current.substr(open + 1, close - open - 1) : std::string();
            continue;
        }
        const size_t equals = current.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        std::string key = current.substr(0, equals);
        // Every space in the key is removed: "Max Players = 4 " gives key MaxPlayers and value 4.
        // A repeated key keeps its first value.
        key.erase(std::remove(key.begin(), key.end(), ' '), key.end());
        block.emplace(key, TrimBlanks(current.substr(equals + 1)));
    }
    // The last block is stored only when it has keys, unlike the blocks closed by a header.
    if (!block.empty()) {
        ini->sections.emplace(sectionName, std::move(block));
    }
}

std::string CIniFile::Format(const CIniFile* ini) {
    std::string out;
    for (const auto& [sectionName, keys] : ini->sections) {
        // The unnamed section sorts first and is written without a header, so it reads back before
        // any header.
        if (!sectionName.empty()) {
            out += "[" + sectionName + "]\r\n";
        }
        size_t width = 0;
        for (const auto& entry : keys) {
            width = std::max(width, entry.first.size());
        }
        for (const auto& [key, value] : keys) {
            out += key;
            // Example: keys a and name give width 4, so a is written as "a    = 1".
            out.append(width - key.size(), ' ');
            out += " = " + value + "\r\n";
        }
        out += "\r\n";
    }
    return out;
}
