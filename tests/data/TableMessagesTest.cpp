/*
 * Checks table message objects that write their fields into a MessageDict through BitCodec and
 * read them back. A wall position travels as three entries, "y", "t" and "u". Reading a place
 * outside the wall keeps the position the object already had. A player profile writes four
 * entries, and its name is sent in a different encoding and comes back unchanged.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "data/BitCodec.h"
#include "data/TableMessages.h"

namespace {

// Each index must come back through FromIndex and Index(0). An empty dictionary yields position
// (0, 0, false).
TEST(TableMessages, WallPositionRoundTrip) {
    for (int index : {0, 1, 35, 135}) {
        MessageDict dict;
        CWallPositionMessage(CWallPosition::FromIndex(index)).WriteMessage(dict);
        EXPECT_EQ(dict.size(), 3u);
        CWallPositionMessage back;
        back.ReadMessage(dict);
        EXPECT_EQ(back.position.Index(0), index);
    }
    MessageDict empty;
    CWallPositionMessage missing;
    missing.ReadMessage(empty);
    EXPECT_EQ(missing.position, CWallPosition(0, 0, false));
}

// A fixed bug: any "y" and "t" were taken, and a side or stack near the ends of the integer
// range overflowed the wall index. A place outside the wall leaves the position as it was.
TEST(TableMessages, WallPositionOutsideTheWallIsRefused) {
    // The rows probe just past each bound, side 5 and -1 and stack 17 and -1, and the int32
    // extremes. The accepted rows must come back exactly as given.
    struct Row {
        const char* name;
        int32_t y;
        int32_t t;
        bool kept;
    };
    // clang-format off
    const Row rows[] = {
        {"first side", 0, 0, true},        {"side 4 names side 0", 4, 16, true},
        {"side 5", 5, 0, false},           {"side -1", -1, 0, false},
        {"stack 17", 1, 17, false},        {"stack -1", 1, -1, false},
        {"lowest side", INT32_MIN, 3, false}, {"highest stack", 2, INT32_MAX, false},
    };
    // clang-format on
    const CWallPosition before(3, 7, true);
    for (const Row& row : rows) {
        MessageDict dict;
        BitCodec::PutInt(dict["y"], row.y);
        BitCodec::PutInt(dict["t"], row.t);
        BitCodec::PutBool(dict["u"], false);
        CWallPositionMessage message(before);
        message.ReadMessage(dict);
        const CWallPosition expected = row.kept ? CWallPosition(row.y, row.t, false) : before;
        EXPECT_EQ(message.position, expected) << row.name;
    }
}

// no is above the int32 range and must come back unchanged. Seven fields are set but only four
// dictionary entries appear.
TEST(TableMessages, ProfileRoundTrip) {
    CPlayerProfile profile;
    profile.no = 4000000000u;
    profile.nm = "\x93\x8C\x8B\x9E";  // Shift-JIS
    profile.ar = "north";
    profile.lv = 12;
    profile.w2 = -3;
    profile.mf = 7;
    profile.cp = "card";
    MessageDict dict;
    profile.WriteMessage(dict);
    EXPECT_EQ(dict.size(), 4u);
    std::string sent;
    BitCodec::GetString(dict["nm"], 0, sent);
    EXPECT_EQ(sent, "\xC5\xEC\xB5\xFE") << "the name travels in EUC-JP";
    CPlayerProfile back;
    back.ReadMessage(dict);
    EXPECT_EQ(back.no, profile.no);
    EXPECT_EQ(back.nm, profile.nm);
    EXPECT_EQ(back.ar, profile.ar);
    EXPECT_EQ(back.lv, 12);
    EXPECT_EQ(back.w2, -3);
    EXPECT_EQ(back.mf, 7);
    EXPECT_EQ(back.cp, "card");
}

}  // namespace
