/*
 * Turns a game event log into coded text and back through RecordCodec: a fixed-width coded count
 * followed by the event bytes, both bounded by GameEventLog::kMaxReadBytes.
 */
#include "data/GameEventText.h"

#include <cstdint>
#include <vector>

#include "data/RecordCodec.h"

namespace {

// Characters the single coded count takes; the event bytes start right after it.
constexpr int kCountChars = 6;

}  // namespace

std::string EncodeGameEventLog(GameEventLog& log) {
    uint8_t bytes[GameEventLog::kBufferSize];
    const int n = log.ToBytes(bytes, GameEventLog::kMaxReadBytes);
    std::vector<char> text(static_cast<size_t>(kCountChars + RecordCodec::BytesTextLength(n) + 1));
    const int32_t count = n;
    char* end = RecordCodec::EncodeInts(text.data(), 1, &count);
    end = RecordCodec::EncodeBytes(end, n, bytes);
    log.Clear();
    return std::string(text.data(), end);
}

int DecodeGameEventLog(GameEventLog& log, const char* text, int textLength) {
    log.Clear();
    if (textLength < kCountChars) return 0;
    int32_t count[2] = {0, 0};
    RecordCodec::DecodeInts(text, 1, count);
    int n = count[0];
    if (n < 0) n = 0;
    if (n > GameEventLog::kMaxReadBytes) n = GameEventLog::kMaxReadBytes;
    const int available = textLength - kCountChars;
    while (n > 0 && RecordCodec::BytesTextLength(n) > available) --n;
    uint8_t bytes[GameEventLog::kBufferSize];
    RecordCodec::DecodeBytes(text + kCountChars, n, bytes);
    log.FromBytes(bytes, n);
    return kCountChars + RecordCodec::BytesTextLength(n);
}
