// Runs the text-file parsing helpers over arbitrary bytes: every cursor must stay inside the
// text and every call must end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/TextHelpers.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    const char* begin = text.c_str();
    const char* end = begin + std::strlen(begin);

    for (bool fieldMode : {false, true}) {
        const char* cursor = begin;
        int value = 0;
        // Each call either consumes a character or reports the end or a non-number.
        while (ParseIntField(cursor, value, fieldMode) == 0) {
            if (cursor > end) std::abort();
        }
    }
    const char* cursor = begin;
    while (*cursor != '\0') {
        ReadToken(cursor);
        if (cursor > end) std::abort();
        if (*cursor != '\0') ++cursor;
    }
    cursor = begin;
    while (*cursor != '\0') {
        ReadField(cursor);
        if (*cursor != '\0') ++cursor;
    }
    int64_t wide = 0;
    ParseInt64(text, wide);

    size_t split = size / 2;
    std::string find = text.substr(0, split < 4 ? split : 4);
    std::string replaced = text.substr(split);
    ReplaceAll(replaced, find.c_str(), "xy", (size & 1) != 0);
    return 0;
}
