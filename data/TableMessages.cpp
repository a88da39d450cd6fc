/*
 * Converts the wall position and the player profile to and from message dictionaries through
 * BitCodec, one short key per field. The profile's counters travel inside a nested dictionary
 * stored under "prof" and are driven by one table of key and member pairs, so the writing and
 * reading paths stay in step. The name and area pass through ConvertedKanjiCode on writing, and
 * back on reading with the two codes swapped.
 */
#include "data/TableMessages.h"

#include "data/BitCodec.h"
#include "data/KanjiCode.h"

void CWallPositionMessage::WriteMessage(MessageDict& dict) const {
    BitCodec::PutInt(dict["y"], position.y);
    BitCodec::PutInt(dict["t"], position.t);
    // The flag travels as a bool, so any non-zero u is sent as true.
    BitCodec::PutBool(dict["u"], position.u != 0);
}

void CWallPositionMessage::ReadMessage(MessageDict& dict) {
    int32_t y = 0;
    int32_t t = 0;
    bool u = false;
    BitCodec::GetInt(dict["y"], 0, y);
    BitCodec::GetInt(dict["t"], 0, t);
    BitCodec::GetBool(dict["u"], 0, u);
    // A place outside the wall is refused: the position keeps its value.
    if (y < 0 || y > kLastWallSide || t < 0 || t > kLastWallStack) {
        return;
    }
    // All three values are applied together, and only once both y and t have passed the bounds
    // check.
    position = CWallPosition(y, t, u);
}

namespace {

// The counters of the nested "prof" message, in key order.
struct CounterKey {
    const char* key;
    int CPlayerProfile::*member;
};

// Both WriteMessage and ReadMessage walk this table, so a counter added here is written and read
// under the same key. The text field "cp" is handled outside the table.
const CounterKey kCounters[] = {
    {"lv", &CPlayerProfile::lv}, {"ex", &CPlayerProfile::ex}, {"w", &CPlayerProfile::w},
    {"w2", &CPlayerProfile::w2}, {"sc", &CPlayerProfile::sc}, {"ht", &CPlayerProfile::ht},
    {"md", &CPlayerProfile::md}, {"bl", &CPlayerProfile::bl}, {"mf", &CPlayerProfile::mf},
};

}  // namespace

void CPlayerProfile::WriteMessage(MessageDict& dict) const {
    BitCodec::PutUInt(dict["no"], no);
    BitCodec::PutString(dict["nm"], ConvertedKanjiCode(nm, KANJI_EUC, KANJI_SJIS));
    BitCodec::PutString(dict["ar"], ConvertedKanjiCode(ar, KANJI_EUC, KANJI_SJIS));
    MessageDict profile;
    for (const CounterKey& counter : kCounters)
        BitCodec::PutInt(profile[counter.key], this->*counter.member);
    BitCodec::PutString(profile["cp"], cp);
    // The nested dictionary is packed into the single "prof" entry of the outer one.
    BitCodec::PutStringMap(dict["prof"], profile);
}

void CPlayerProfile::ReadMessage(MessageDict& dict) {
    BitCodec::GetUInt(dict["no"], 0, no);
    std::string text;
    BitCodec::GetString(dict["nm"], 0, text);
    nm = ConvertedKanjiCode(text, KANJI_SJIS, KANJI_EUC);
    // Emptied so that the area read starts from empty text, not from the name read above.
    text.clear();
    BitCodec::GetString(dict["ar"], 0, text);
    ar = ConvertedKanjiCode(text, KANJI_SJIS, KANJI_EUC);
    MessageDict profile;
    BitCodec::GetStringMap(dict["prof"], 0, profile);
    for (const CounterKey& counter : kCounters) {
        int32_t value = 0;
        BitCodec::GetInt(profile[counter.key], 0, value);
        // Every counter is assigned on each read from a local that starts at 0.
        this->*counter.member = value;
    }
    // cp is emptied before the read, in the same way as the counters.
    cp.clear();
    BitCodec::GetString(profile["cp"], 0, cp);
}
