#pragma once

#include <map>
#include <string>

// A key/value message: short keys to coded value texts, iterated in byte order of the keys.
// Looking a key up with [] inserts it with an empty value, which reads as zeros.
using MessageDict = std::map<std::string, std::string>;

// The base of records that write themselves into a MessageDict and read themselves back.
// Header-only, so record types of any library can derive from it.
class CMessageRecord {
public:
    virtual void WriteMessage(MessageDict& dict) const = 0;
    virtual void ReadMessage(MessageDict& dict) = 0;
    // Run around the two operations when the record travels as a nested value.
    virtual void OnBeforeWrite() const {}
    virtual void OnAfterRead() {}
    virtual ~CMessageRecord() = default;
};
