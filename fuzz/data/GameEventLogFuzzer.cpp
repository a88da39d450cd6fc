// Game event logs from outside, as bytes (first byte even) or in their text form (odd): the
// reader takes only what it is given, and what the writer makes of the events read comes back
// unchanged through the reader and the text form.
#include <cstdint>
#include <cstring>
#include <string>

#include "data/GameEventText.h"
#include "mahjong/GameEventLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    GameEventLog log;
    if ((bytes[0] & 1) == 0) {
        const int count = static_cast<int>(
            size - 1 < GameEventLog::MAX_READ_BYTES ? size - 1 : GameEventLog::MAX_READ_BYTES);
        log.FromBytes(bytes + 1, count);
    } else {
        const std::string text(reinterpret_cast<const char*>(bytes + 1), size - 1);
        const int used = DecodeGameEventLog(log, text.c_str(), static_cast<int>(text.size()));
        if (used < 0 || static_cast<std::size_t>(used) > text.size()) {
            __builtin_trap();
        }
    }
    // A bare event carries no seat in the byte form: the writer's bytes, not the events read,
    // are what must come back unchanged through the reader, the writer and the text form.
    std::uint8_t first[GameEventLog::BUFFER_SIZE];
    const int firstCount = log.ToBytes(first, GameEventLog::BUFFER_SIZE);
    GameEventLog again;
    again.FromBytes(first, firstCount);
    std::uint8_t second[GameEventLog::BUFFER_SIZE];
    const int secondCount = again.ToBytes(second, GameEventLog::BUFFER_SIZE);
    if (secondCount != firstCount || std::memcmp(first, second, firstCount) != 0) {
        __builtin_trap();
    }
    GameEventLog written = again;
    const std::string text = EncodeGameEventLog(written);
    GameEventLog fromText;
    const int used = DecodeGameEventLog(fromText, text.c_str(), static_cast<int>(text.size()));
    if (used != static_cast<int>(text.size()) || !(fromText == again)) {
        __builtin_trap();
    }
    return 0;
}
