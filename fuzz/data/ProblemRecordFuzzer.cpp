// Problem records from outside: decoding reads only its 48 bytes, a record it accepts is a
// hand the evaluation takes without refusing it, and the survey's judgement of a record (which
// decodes nothing) is the decoder's.
#include <cstdint>
#include <cstring>

#include "data/QuestionHand.h"
#include "mahjong/HandResult.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
    std::uint8_t record[PROBLEM_RECORD_SIZE];
    std::memset(record, 0xFF, sizeof(record));
    std::memcpy(record, bytes, size < sizeof(record) ? size : sizeof(record));
    CQuestionHand hand;
    const int status = hand.LoadProblemRecord(record);
    if (IsUsableProblemRecord(record) != (status == PROBLEM_OK && hand.HasWallIndicators())) {
        __builtin_trap();
    }
    if (status != PROBLEM_OK) {
        if (!hand.concealedTiles.empty() || !hand.melds.empty()) {
            __builtin_trap();
        }
        return 0;
    }
    CHandResult result;
    if (hand.Evaluate(result) != 0 || result.scalias < 0 || result.scalias > 28) {
        __builtin_trap();
    }
    return 0;
}
