// Feeds outside bytes to every decoder of messages and coded texts: the value codec with its
// containers and nested hand results, the keyed text codec's event messages and coded parts,
// and the kanji code conversion.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/BitCodec.h"
#include "data/HandMessage.h"
#include "data/KanjiCode.h"
#include "data/RecordCodec.h"

namespace {

// Reads one value of each kind in turn from the same text, each reader starting at the position
// the previous one returned, so an early short read shifts where every later reader begins.
void DecodeValues(const std::string& text) {
    size_t at = 0;
    int32_t number = 0;
    std::string string;
    std::vector<int32_t> ints;
    MessageDict dict;
    std::vector<std::string> strings;
    std::bitset<34> tiles;
    at = BitCodec::GetInt(text, at, number);
    at = BitCodec::GetString(text, at, string);
    at = BitCodec::GetIntVector(text, at, ints);
    at = BitCodec::GetStringMap(text, at, dict);
    at = BitCodec::GetStringVector(text, at, strings);
    BitCodec::GetTileBitset(text, at, tiles);

    // The hand result is decoded twice from the start of the text: once as a record, and once
    // through a string map read afresh from position 0.
    CHandResultMessage hand;
    BitCodec::GetRecord(text, 0, hand);
    MessageDict outer;
    BitCodec::GetStringMap(text, 0, outer);
    hand.ReadMessage(outer);
}

void DecodeEvents(const uint8_t* data, size_t size) {
    const std::string message(reinterpret_cast<const char*>(data), size);
    int kind = 0, valueA = 0, key = 0, valueC = 0, valueD = 0;
    // Static, so these buffers are made once for all runs; each is one element past the codec's
    // stated maximum.
    static std::vector<int32_t> ints(RecordCodec::kMaxInts + 1);
    static std::vector<uint8_t> bytes(RecordCodec::kMaxBytes + 1);
    static std::vector<char> text(RecordCodec::kMaxTextLength + 1);
    RecordCodec::DecodeEventHeader(message.data(), static_cast<unsigned>(size), &kind, &valueA,
                                   &key, &valueC, &valueD);
    RecordCodec::DecodeEventMessage(message.data(), static_cast<unsigned>(size), &kind, &valueA,
                                    &key, &valueC, &valueD, ints.data(), bytes.data(), text.data());
    // As a NUL-terminated chain of messages.
    for (const char* at = message.c_str(); at != nullptr;) {
        // The walk ends only when the next message comes back null.
        at = RecordCodec::NextEventMessage(at);
    }
    // A count of 0 to 63 taken from the input length; for example, 130 bytes give 2.
    const int count = static_cast<int>(size % 64);
    RecordCodec::DecodeBytes(message.c_str(), count, bytes.data());
    RecordCodec::DecodeInts(message.c_str(), count, ints.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    DecodeValues(text);
    DecodeEvents(data, size);
    for (const int input : {KANJI_UNKNOWN, KANJI_JIS, KANJI_SJIS, KANJI_EUC}) {
        // Each conversion gets its own copy, so all four input codes start from the raw bytes.
        std::string converted = text;
        // The output code is KANJI_JIS plus size % 3, so 5 bytes give KANJI_JIS + 2.
        ConvertKanjiCode(converted, KANJI_JIS + static_cast<int>(size % 3), input);
    }
    return 0;
}
