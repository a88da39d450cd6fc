/*
 * Checks the markup text CPlayerCard::ComposeText builds and the render-once rule of SetText.
 * ComposeText joins titles, name, streak counts, region, sex and the two trailing numbers into
 * tagged lines. The first test compares a whole card. The table test compares only the card's
 * tail, because Compose fixes everything ahead of the title and streak lines. The last test
 * watches the changed counter across repeated SetText calls.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/SjisText.h"
#include "screens/table/PlayerCard.h"

namespace {

// Only the titles, the two streak counts and the sex vary here; the name, the region and the
// trailing numbers 3 and 12 stay fixed, so every card made here begins the same way.
std::string Compose(const std::string& titles, int eastOnly, int eastSouth, bool male = true) {
    return CPlayerCard::ComposeText(SjisText(titles), SjisText("名前"), eastOnly, eastSouth,
                                    SjisText("東京"), male, 3, 12);
}

TEST(PlayerCardTest, PlaceholderCardText) {
    const std::string text = CPlayerCard::ComposeText(SjisText("未設定"), SjisText("未設定"), 0, 0,
                                                      SjisText("不明"), true, 0, 0);
    // The name line is size 23 and underlined. The region and sex line carries the Lv. and 旗×
    // values (both 0 here). Three title lines at size 18 follow, of which only the first holds the
    // coloured placeholder. The last title line has no closing </s>.
    const std::string expected = SjisText(
        "<c><g><l0><s23><u>未設定</u></s>\n"
        "<c><g><l0><s16>(<#9999ff>不明</#>・<#ff6666>男</#>) </s><s20> Lv.0 旗×0</s>\n"
        "<l0><s18> <#66ffff>未設定</#></s>\n"
        "<l0><s18></s>\n"
        "<l0><s18>\n");
    EXPECT_EQ(text, expected);
}

TEST(PlayerCardTest, TitleLinesAndStreaks) {
    // A prefecture is coloured pink, a woman's mark blue.
    EXPECT_NE(Compose("", 0, 0, false).find(SjisText("(<#ff9999>東京</#>・<#6666ff>女</#>) ")),
              std::string::npos);
    // clang-format off
    struct Row { const char* titles; int eastOnly; int eastSouth; const char* tail; };
    // Each row gives titles split by '\n' into at most three lines, plus the two streak counts. A
    // count of 1 is left out of the streak line: the last row shows only the 東南戦 part.
    const Row rows[] = {
        // Short lines go without colour or blank; the beginner's title only on line 1.
        {"ab\ncd\nabcde", 0, 0, "<l0><s18>ab</s>\n<l0><s18>cd</s>\n<l0><s18>abcde\n"},
        {"初心者\n初心者", 0, 0,
         "<l0><s18> <#ffff66>初心者</#></s>\n<l0><s18> <#66ffff>初心者</#></s>\n<l0><s18>\n"},
        {"雀王\nx\n★名人", 0, 0,
         "<l0><s18> <#0099ff>雀王</#></s>\n<l0><s18>x</s>\n<l0><s18> <#66ff66>★名人</#>\n"},
        {"a\n\n大会優勝", 0, 0, "<l0><s18>a</s>\n<l0><s18></s>\n<l0><s18> <#0099ff>大会優勝</#>\n"},
        {"a\nb\nTEAM STAFF", 0, 0, "<l0><s18>a</s>\n<l0><s18>b</s>\n<l0><s18> <#66ff66>TEAM STAFF</#>\n"},
        // A streak line leaves out line 2 when line 3 is there.
        {"a\nb\n敢闘賞", 3, 2,
         "<c><l0><s16><g><#0099ff>東風戦 3連勝/東南戦 2連勝</#></s>\n<l0><s18>a</s>\n"
         "<l0><s18> <#0099ff>敢闘賞</#>\n"},
        {"a\nb", 1, 4,
         "<c><l0><s16><g><#0099ff>東南戦 4連勝</#></s>\n<l0><s18>a</s>\n<l0><s18>b</s>\n<l0><s18>\n"},
    };
    // clang-format on
    for (const Row& row : rows) {
        const std::string text = Compose(row.titles, row.eastOnly, row.eastSouth);
        const std::string tail = SjisText(row.tail);
        // Without this check, text.size() - tail.size() would wrap around as an unsigned value on
        // a short text, and substr would throw instead of failing the test.
        ASSERT_GE(text.size(), tail.size()) << row.titles;
        EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << row.titles;
    }
}

TEST(PlayerCardTest, TheSameTextRendersOnce) {
    // A card built with an empty text has no plane yet, and changed starts at 0.
    CPlayerCard card("");
    EXPECT_EQ(card.GetPlane(), nullptr);
    EXPECT_EQ(card.changed, 0u);
    card.SetText("<s16>a\n");
    const uint32_t once = card.changed;
    EXPECT_NE(once, 0u);
    // The same text a second time leaves changed as it was, so nothing is drawn again.
    card.SetText("<s16>a\n");
    EXPECT_EQ(card.changed, once);
    // A different text sets changed back to 0, which shows that changed is tied to one particular
    // text rather than counting renders.
    card.SetText("<s16>b\n");
    EXPECT_EQ(card.changed, 0u);
}

}  // namespace
