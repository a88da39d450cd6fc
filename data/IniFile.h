#pragma once

#include <map>
#include <string>
#include <vector>

// An INI-style settings file read into sections of key/value texts. Every file read is
// kept in a process-wide cache by the name it was opened with, for the life of the process.
// Names resolve against the base directory.
class CIniFile {
public:
    using Section = std::map<std::string, std::string>;
    using SectionMap = std::map<std::string, Section>;

    // The cached object of the name, or the file read and cached; null when the file is not
    // cached and cannot be opened (with create set, a missing file is created empty).
    static CIniFile* Open(const std::string& fileName);
    static CIniFile* Open(const std::string& fileName, bool create);

    // The value, or "" when the section or the key is missing or ini is null.
    static std::string GetString(const std::string& section, const CIniFile* ini,
                                 const std::string& key);
    static std::string GetString(const std::string& section, const CIniFile* ini,
                                 const std::string& key, const std::string& defaultValue);
    static int GetInt(const std::string& section, const CIniFile* ini, const std::string& key);
    static int GetInt(const std::string& section, const CIniFile* ini, const std::string& key,
                      int defaultValue);
    static bool GetBool(const std::string& section, const CIniFile* ini, const std::string& key);
    static bool GetBool(const std::string& section, const CIniFile* ini, const std::string& key,
                        bool defaultValue);
    static void SetString(CIniFile* ini, const std::string& section, const std::string& key,
                          const std::string& value);
    static void SetInt(CIniFile* ini, const std::string& section, const std::string& key,
                       int value);
    static void SetBool(CIniFile* ini, const std::string& section, const std::string& key,
                        bool value);
    static std::vector<std::string> GetSectionNames(const CIniFile* ini);
    static std::vector<std::string> GetKeyNames(const CIniFile* ini, const std::string& section);

    // Reads the object's file again; true when it cannot be opened.
    static bool Reload(CIniFile* ini);
    // 0, or 1 when the file cannot be opened.
    static int Write(const CIniFile* ini, const std::string& fileName);
    // Writes the object back under its cached name; 1 when it is not cached.
    static int Save(const CIniFile* ini);
    static void CloseAll();

    // Replaces the sections with those of the text.
    static void Parse(CIniFile* ini, const std::string& text);
    // The written form: sections in name order, keys padded to the longest, CR LF ends.
    static std::string Format(const CIniFile* ini);

    const std::string& GetName() const { return name; }
    const SectionMap& GetSections() const { return sections; }

private:
    std::string name;
    SectionMap sections;
};
