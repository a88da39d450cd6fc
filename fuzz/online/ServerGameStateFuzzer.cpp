// Reads outside bytes as the server's game-state message, twice into one table (meld lists
// grow from one message to the next), and once through the shared text buffer.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "mahjong/TableState.h"
#include "online/ServerGameState.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CTableState table;
    int seat = 0;
    for (int pass = 0; pass < 2; ++pass) {
        if (ReadServerGameStateText(text, table, seat) == STATE_READ) {
            if (seat < 0 || seat > 3 || table.controllers[seat] == nullptr) {
                __builtin_trap();
            }
        }
        for (const CSeatMeldLog& log : table.melds) {
            if (log.meldList.size() > static_cast<size_t>(2 * kMaxMeldsPerSeat)) {
                __builtin_trap();
            }
        }
    }
    const size_t copied = std::min(size, kSharedMessageTextBytes);
    std::memcpy(SharedMessageText, data, copied);
    if (copied < kSharedMessageTextBytes) {
        SharedMessageText[copied] = '\0';
    }
    ReadServerGameState(table, seat);
    return 0;
}
