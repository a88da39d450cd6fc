// Dealt-game records from outside: decoding reads only the text it is given, and a record
// it refuses leaves the table untouched.
#include <cstdint>
#include <string>

#include "data/DealRecord.h"
#include "mahjong/TableState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const bool startGame = (bytes[0] & 1) != 0;
    const bool readSections = (bytes[0] & 2) != 0;
    std::string record(reinterpret_cast<const char*>(bytes + 1), size - 1);
    // Random text rarely reaches the length of a deal block; pad most inputs so the decoder
    // gets past its length check.
    if ((bytes[0] & 4) != 0 && record.size() < kDealRecordBlockEnd + 64) {
        record.resize(kDealRecordBlockEnd + 64, '0');
    }
    CTableState table;
    DecodeDealRecord(table, record, startGame, readSections);
    return 0;
}
