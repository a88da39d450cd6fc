#include <gtest/gtest.h>

#include "data/BitCodec.h"
#include "data/TableMessages.h"

namespace {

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
