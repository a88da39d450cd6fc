// Feeds outside bytes to the readers of the program's text files: the parameter tables
// (plain and compressed), the INI settings, the string map and the list file, and the start
// check's look at the list's line ends.
#include <cstddef>
#include <cstdint>
#include <string>

#include "data/DataFile.h"
#include "data/IniFile.h"
#include "data/ListLoader.h"
#include "data/ParamTable.h"
#include "data/StringMap.h"

namespace {

class Object {
public:
    virtual ~Object() = default;
    virtual int Load(const std::string&) { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CParamTable::TextMap texts;
    CParamTable::ParseCleanedText(CParamTable::CleanText(data, size), texts);
    for (const auto& entry : texts) {
        CParamTable::ReadNumber(entry.second);
    }

    const std::string text(reinterpret_cast<const char*>(data), size);
    CIniFile ini;
    CIniFile::Parse(&ini, text);
    CIniFile::Format(&ini);

    const std::string memory = CDataFile::MemoryBlockName(data, static_cast<uint32_t>(size));
    CStringMap map;
    map.Load(memory);
    CListLoaderCache<Object, Object> list;
    list.ReadList(memory, (size & 1) != 0);
    ListLineEndsMisread(data, static_cast<uint32_t>(size), (size & 1) != 0);
    return 0;
}
