#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "data/SerialStream.h"

// The operations of the string map, in their fixed order.
class CStringMapInterface {
public:
    virtual void SetInt64(const std::string& key, int64_t value) = 0;
    virtual void SetString(const std::string& key, const std::string& value) = 0;
    virtual void AppendString(const std::string& key, const std::string& text) = 0;
    virtual int GetInt64(const std::string& key, int64_t* value) const = 0;
    virtual int GetString(const std::string& key, std::string* value) const = 0;
    virtual std::string GetString(const std::string& key,
                                  const std::string& defaultValue) const = 0;
    virtual int32_t GetInt(const std::string& key, int32_t defaultValue) const = 0;
    virtual int64_t GetInt64(const std::string& key, int64_t defaultValue) const = 0;
    virtual bool Erase(const std::string& key) = 0;
    virtual void Clear() = 0;
    virtual int Load(const std::string& fileName) = 0;
    virtual int Save(const std::string& fileName) = 0;
    virtual void ReplaceKeys(std::string& text, bool caseSensitive) const = 0;
    virtual const std::map<std::string, std::string>& GetMap() const = 0;
    virtual ~CStringMapInterface() = default;
};

// An ordered map of text keys to text values with typed access, a line file form
// ('#key value' lines, written with CR LF) and a serialised form.
class CStringMap : public CStringMapInterface, public CSerializable {
public:
    // Stores the value in decimal.
    void SetInt64(const std::string& key, int64_t value) override;
    // Inserts the pair, or replaces the value of an existing key.
    void SetString(const std::string& key, const std::string& value) override;
    // Appends to the value of an existing key, else inserts the pair.
    void AppendString(const std::string& key, const std::string& text) override;
    // 0 and the value read as a signed decimal number; -1 and 0 for a missing key;
    // 1 for a value without digits.
    int GetInt64(const std::string& key, int64_t* value) const override;
    // 0 and the value, or -1 and an empty text for a missing key.
    int GetString(const std::string& key, std::string* value) const override;
    std::string GetString(const std::string& key, const std::string& defaultValue) const override;
    // The low 32 bits of GetInt64, or the default when that fails.
    int32_t GetInt(const std::string& key, int32_t defaultValue) const override;
    int64_t GetInt64(const std::string& key, int64_t defaultValue) const override;
    bool Erase(const std::string& key) override;
    void Clear() override;
    // Replaces the map with the '#key value' lines of the file; on a read failure the map
    // stays as it was and the read result is returned.
    int Load(const std::string& fileName) override;
    // Writes every entry as '#key value' and CR LF: 0, or 1 when the file cannot be opened.
    int Save(const std::string& fileName) override;
    // In key order, replaces every occurrence of each key in the text by its value.
    void ReplaceKeys(std::string& text, bool caseSensitive) const override;
    const std::map<std::string, std::string>& GetMap() const override { return m_map; }

    // The entry count, then key and value of each entry; reading empties the map first and
    // keeps the first value of a repeated key.
    void Serialize(CSerialStream& stream) override;

private:
    std::map<std::string, std::string> m_map;
};
