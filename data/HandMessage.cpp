/*
 * Converts melds and hand results to and from key/value message dictionaries through BitCodec.
 * Scalar fields are read through ReadInt or ReadFlag, whose values start at zero, so a key that
 * BitCodec does not fill reads as 0. A hand result nests each meld as its own CMentsuMessage
 * record, and its yaku bitmask travels as the set of its bit numbers.
 */
#include "data/HandMessage.h"

#include <set>
#include <vector>

#include "data/BitCodec.h"

namespace {

// Only bits 0 to 55 of the yaku mask are written, so any higher bit is neither written nor read
// back.
constexpr int kYakuBitCount = 56;

// Indexed by meld position, so a hand result can hold at most five melds.
const char* const kMeldKeys[5] = {"mentsu0", "mentsu1", "mentsu2", "mentsu3", "mentsu4"};

int ReadInt(MessageDict& dict, const char* key) {
    int32_t value = 0;
    BitCodec::GetInt(dict[key], 0, value);
    return value;
}

uint8_t ReadFlag(MessageDict& dict, const char* key) {
    bool value = false;
    BitCodec::GetBool(dict[key], 0, value);
    return value ? 1 : 0;
}

}  // namespace

void CMentsuMessage::WriteMessage(MessageDict& dict) const {
    BitCodec::PutIntArray(dict["ctt"], meld.ctt.data(), meld.ctt.size());
    BitCodec::PutInt(dict["min"], meld.min);
    BitCodec::PutInt(dict["max"], meld.max);
    BitCodec::PutInt(dict["tgt"], meld.tgt);
    BitCodec::PutInt(dict["typ"], meld.typ);
    BitCodec::PutInt32(dict["frm"], meld.frm);
    BitCodec::PutInt32(dict["red"], meld.red);
    BitCodec::PutInt32(dict["fu"], meld.fu);
    BitCodec::PutBool(dict["ivt"], meld.ivt != 0);
}

void CMentsuMessage::ReadMessage(MessageDict& dict) {
    // Reads exactly as many tiles as ctt already holds.
    BitCodec::GetIntArray(dict["ctt"], 0, meld.ctt.data(), meld.ctt.size());
    meld.min = ReadInt(dict, "min");
    meld.max = ReadInt(dict, "max");
    meld.tgt = ReadInt(dict, "tgt");
    meld.typ = static_cast<MeldKind>(ReadInt(dict, "typ"));
    meld.frm = ReadInt(dict, "frm");
    meld.red = ReadInt(dict, "red");
    meld.fu = ReadInt(dict, "fu");
    meld.ivt = ReadFlag(dict, "ivt");
}

void CHandResultMessage::WriteMessage(MessageDict& dict) const {
    for (size_t i = 0; i < result.mentsu.size(); ++i) {
        BitCodec::PutRecord(dict[kMeldKeys[i]], CMentsuMessage(result.mentsu[i]));
    }
    BitCodec::PutInt(dict["head"], result.head);
    BitCodec::PutInt32(dict["dora"], result.dora);
    BitCodec::PutInt32(dict["ura"], result.ura);
    BitCodec::PutInt32(dict["aka"], result.aka);
    BitCodec::PutInt(dict["sp_type"], result.sp_type);
    // Flags are stored as bools, and ReadFlag turns them back into 1 or 0.
    BitCodec::PutBool(dict["i_chi"], result.i_chi != 0);
    BitCodec::PutBool(dict["i_kui"], result.i_kui != 0);
    BitCodec::PutBool(dict["i_mzr"], result.i_mzr != 0);
    BitCodec::PutBool(dict["i_tsm"], result.i_tsm != 0);
    BitCodec::PutBool(dict["i_fnh"], result.i_fnh != 0);
    BitCodec::PutBool(dict["i_oya"], result.i_oya != 0);
    BitCodec::PutBool(dict["i_mzn"], result.i_mzn != 0);
    BitCodec::PutBool(dict["i_ykm"], result.i_ykm != 0);
    BitCodec::PutBool(dict["i_rch"], result.i_rch != 0);
    BitCodec::PutInt(dict["machi"], result.machi);
    BitCodec::PutInt32(dict["fu"], result.fu);
    BitCodec::PutInt32(dict["han"], result.han);
    BitCodec::PutInt32(dict["scalias"], result.scalias);
    // The tiles are copied into an int32 vector, the element type that PutIntVector takes.
    const std::vector<int32_t> tiles(result.c_pai.begin(), result.c_pai.end());
    BitCodec::PutIntVector(dict["c_pai"], tiles);
    std::set<int32_t> yaku;
    // Example: a mask of 9 has bits 0 and 3 set and is written as the set {0, 3}.
    for (int bit = 0; bit < kYakuBitCount; ++bit) {
        if ((result.yaku >> bit) & 1) {
            yaku.insert(bit);
        }
    }
    BitCodec::PutIntSet(dict["yaku"], yaku);
}

void CHandResultMessage::ReadMessage(MessageDict& dict) {
    for (size_t i = 0; i < result.mentsu.size(); ++i) {
        // Starting the record from the current meld is what leaves that meld unchanged when its
        // key is absent.
        CMentsuMessage meld(result.mentsu[i]);
        BitCodec::GetRecord(dict[kMeldKeys[i]], 0, meld);
        result.mentsu[i] = meld.meld;
    }
    result.head = ReadInt(dict, "head");
    result.dora = ReadInt(dict, "dora");
    result.ura = ReadInt(dict, "ura");
    result.aka = ReadInt(dict, "aka");
    result.sp_type = ReadInt(dict, "sp_type");
    result.i_chi = ReadFlag(dict, "i_chi");
    result.i_kui = ReadFlag(dict, "i_kui");
    result.i_mzr = ReadFlag(dict, "i_mzr");
    result.i_tsm = ReadFlag(dict, "i_tsm");
    result.i_fnh = ReadFlag(dict, "i_fnh");
    result.i_oya = ReadFlag(dict, "i_oya");
    result.i_mzn = ReadFlag(dict, "i_mzn");
    result.i_ykm = ReadFlag(dict, "i_ykm");
    result.i_rch = ReadFlag(dict, "i_rch");
    result.machi = ReadInt(dict, "machi");
    result.fu = ReadInt(dict, "fu");
    result.han = ReadInt(dict, "han");
    result.scalias = ReadInt(dict, "scalias");
    std::vector<int32_t> tiles;
    BitCodec::GetIntVector(dict["c_pai"], 0, tiles);
    result.c_pai.insert(result.c_pai.end(), tiles.begin(), tiles.end());
    std::set<int32_t> yaku;
    BitCodec::GetIntSet(dict["yaku"], 0, yaku);
    // The mask is cleared before the set is applied, so reading {0, 3} gives 9 whatever the mask
    // held before.
    result.yaku = 0;
    for (const int32_t bit : yaku) {
        if (bit >= 0 && bit < kYakuBitCount) {
            result.yaku |= uint64_t{1} << bit;
        }
    }
}
