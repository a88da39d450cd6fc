/*
 * Checks how a CHandResult maps to and from a MessageDict: CMentsuMessage and CHandResultMessage
 * write each field under a fixed key with values encoded by BitCodec, and ReadMessage fills a
 * result back from such a dictionary. Every test starts from SampleResult, and the round trip also
 * passes the dictionary through BitCodec's string-map text. The tests pin down how ReadMessage
 * treats missing keys for each kind of field, and that it appends to the tile list instead of
 * replacing it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "data/BitCodec.h"
#include "data/HandMessage.h"

namespace {

// The expected key lists are sorted, so this collects the keys in the dictionary's iteration
// order.
std::vector<std::string> Keys(const MessageDict& dict) {
    std::vector<std::string> keys;
    for (const auto& entry : dict) {
        keys.push_back(entry.first);
    }
    return keys;
}

// A hand with a called triplet of East, a concealed quad with the red five, two
// sequences and a pair, riichi, dora and a few yaku bits across the 32-bit border.
CHandResult SampleResult() {
    CHandResult result;
    result.mentsu[0].Set(27, 91, 155, 255, 2);
    result.mentsu[1].Set(68, 132, 196, 4, 0);
    result.mentsu[2].Set(13, 14, 15, 255, 0);
    result.mentsu[3].Set(18, 19, 20, 255, 3);
    result.mentsu[4].Set(33, 97, 255, 255, 0);
    result.head = 33;
    result.yaku =
        (uint64_t{1} << 0) | (uint64_t{1} << 31) | (uint64_t{1} << 32) | (uint64_t{1} << 55);
    result.dora = 2;
    result.ura = 1;
    result.aka = 1;
    result.sp_type = SHAPE_REGULAR;
    result.i_chi = 0;
    result.i_kui = 1;
    result.i_mzr = 0;
    result.i_tsm = 1;
    result.i_fnh = 1;
    result.i_oya = 1;
    result.i_mzn = 0;
    result.i_ykm = 0;
    result.i_rch = 1;
    result.machi = 3;
    result.fu = 52;
    result.han = 7;
    result.scalias = 18;
    result.c_pai = {13, 14, 15, 18, 19, 20, 33, 97};
    return result;
}

TEST(HandMessageTest, MeldKeys) {
    MessageDict dict;
    CMentsuMessage(SampleResult().mentsu[0]).WriteMessage(dict);
    EXPECT_EQ(Keys(dict), (std::vector<std::string>{"ctt", "frm", "fu", "ivt", "max", "min", "red",
                                                    "tgt", "typ"}));
    EXPECT_EQ(dict["ivt"], "v");  // a called meld: the flag 0
    std::string three;
    // frm is compared with BitCodec's own encoding of 2, not with a literal.
    BitCodec::PutInt(three, 2);
    EXPECT_EQ(dict["frm"], three);
}

TEST(HandMessageTest, HandResultKeys) {
    MessageDict dict;
    CHandResultMessage(SampleResult()).WriteMessage(dict);
    EXPECT_EQ(Keys(dict),
              (std::vector<std::string>{"aka",     "c_pai",   "dora",    "fu",      "han",
                                        "head",    "i_chi",   "i_fnh",   "i_kui",   "i_mzn",
                                        "i_mzr",   "i_oya",   "i_rch",   "i_tsm",   "i_ykm",
                                        "machi",   "mentsu0", "mentsu1", "mentsu2", "mentsu3",
                                        "mentsu4", "scalias", "sp_type", "ura",     "yaku"}));
}

TEST(HandMessageTest, ResultRoundTripsThroughATextMessage) {
    const CHandResult sample = SampleResult();
    MessageDict dict;
    CHandResultMessage(sample).WriteMessage(dict);
    // Through the serialised form of the whole dictionary, as a message would travel.
    std::string text;
    BitCodec::PutStringMap(text, dict);
    MessageDict received;
    // Decodes the string map from offset 0 of the text.
    BitCodec::GetStringMap(text, 0, received);

    CHandResultMessage read;
    read.ReadMessage(received);
    EXPECT_EQ(read.result, sample);
}

TEST(HandMessageTest, ReadingTwiceDoublesTheTileList) {
    MessageDict dict;
    CHandResultMessage(SampleResult()).WriteMessage(dict);
    CHandResultMessage read;
    read.ReadMessage(dict);
    // c_pai is appended to on each read, so two reads double it, while every other field is just
    // overwritten with the same value.
    read.ReadMessage(dict);
    CHandResult expected = SampleResult();
    const std::vector<int> tiles = expected.c_pai;
    expected.c_pai.insert(expected.c_pai.end(), tiles.begin(), tiles.end());
    EXPECT_EQ(read.result, expected);
}

TEST(HandMessageTest, MissingKeys) {
    MessageDict dict;
    CHandResultMessage(SampleResult()).WriteMessage(dict);
    dict.erase("mentsu2");
    dict.erase("fu");
    dict.erase("i_rch");
    CHandResultMessage read;
    // A distinctive meld in slot 2 shows that a missing meld key leaves the slot untouched, while
    // a missing fu or i_rch becomes 0.
    read.result.mentsu[2].Set(5, 5 + 64, 5 + 128, 255, 1);
    const CMentsu kept = read.result.mentsu[2];
    read.ReadMessage(dict);
    EXPECT_EQ(read.result.mentsu[2], kept);
    EXPECT_EQ(read.result.mentsu[1], SampleResult().mentsu[1]);
    EXPECT_EQ(read.result.fu, 0);
    EXPECT_EQ(read.result.i_rch, 0);

    // An empty dictionary: scalars 0, melds untouched, tiles untouched, no yaku.
    CHandResultMessage empty;
    empty.result = SampleResult();
    MessageDict nothing;
    empty.ReadMessage(nothing);
    EXPECT_EQ(empty.result.head, 0);
    EXPECT_EQ(empty.result.machi, 0);
    EXPECT_EQ(empty.result.yaku, 0u);
    EXPECT_EQ(empty.result.mentsu[0], SampleResult().mentsu[0]);
    EXPECT_EQ(empty.result.c_pai, SampleResult().c_pai);
}

TEST(HandMessageTest, YakuNumbers) {
    struct Row {
        std::set<int32_t> numbers;
        uint64_t bits;
    };
    const Row rows[] = {
        {{0, 31, 32, 55},
         (uint64_t{1} << 0) | (uint64_t{1} << 31) | (uint64_t{1} << 32) | (uint64_t{1} << 55)},
        {{}, 0},
        // Numbers that name no yaku are skipped.
        {{3, 56, 63, -1, 1000}, uint64_t{1} << 3},
    };
    for (const Row& row : rows) {
        MessageDict dict;
        BitCodec::PutIntSet(dict["yaku"], row.numbers);
        CHandResultMessage read;
        // Presetting every bit proves that ReadMessage replaces yaku and does not OR into the old
        // value.
        read.result.yaku = ~uint64_t{0};
        read.ReadMessage(dict);
        EXPECT_EQ(read.result.yaku, row.bits);
    }
}

}  // namespace
