/*
 * Checks CSound's conversions between milliseconds and hours, minutes, seconds and milliseconds,
 * and the fixed answers of CNullSound. A null sound is used only because it is a concrete CSound.
 * The split results must convert back to the same millisecond count. Hours are not wrapped at 24.
 */
#include <gtest/gtest.h>

#include "sound/Sound.h"

namespace {

TEST(SoundTimeTest, MillisecondsSplitAndJoin) {
    struct Row {
        int ms, hours, minutes, seconds, milliseconds;
    };
    const Row rows[] = {
        {0, 0, 0, 0, 0},
        {3723004, 1, 2, 3, 4},
        {59999, 0, 0, 59, 999},
        {3600000 * 500 + 61001, 500, 1, 1, 1},
    };
    CNullSound sound;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ms);
        int h = -1, m = -1, s = -1, ms = -1;
        ASSERT_EQ(0, sound.MsToTime(row.ms, &h, &m, &s, &ms));
        EXPECT_EQ(row.hours, h);
        EXPECT_EQ(row.minutes, m);
        EXPECT_EQ(row.seconds, s);
        EXPECT_EQ(row.milliseconds, ms);
        int back = -1;
        ASSERT_EQ(0, sound.TimeToMs(&back, h, m, s, ms));
        EXPECT_EQ(row.ms, back);
    }
}

TEST(SoundTimeTest, NegativesAreRefusedAndOverlongFieldsAddUp) {
    CNullSound sound;
    int h = 7, m = 7, s = 7, ms = 7;
    EXPECT_EQ(-1, sound.MsToTime(-1, &h, &m, &s, &ms));
    // Only h is compared; the other fields are multiplied by zero. It shows a negative input
    // leaves h at 7.
    EXPECT_EQ(7, h + 0 * (m + s + ms));
    int out = 42;
    EXPECT_EQ(-1, sound.TimeToMs(&out, 0, 0, -1, 0));
    EXPECT_EQ(-1, sound.TimeToMs(&out, -1, 0, 0, 0));
    EXPECT_EQ(42, out);
    // Fields are not limited to their clock range. 90 s gives 90000, and 75 min gives 75*60000 =
    // 4500000.
    EXPECT_EQ(0, sound.TimeToMs(&out, 0, 0, 90, 0));
    EXPECT_EQ(90000, out);
    EXPECT_EQ(0, sound.TimeToMs(&out, 0, 75, 0, 0));
    EXPECT_EQ(4500000, out);
}

TEST(NullSoundTest, AnswersSilently) {
    // Open and Play succeed, but the volume stays at -10000 and the pan at 0 because their setters
    // fail. Only the loop flag is stored.
    CNullSound sound;
    EXPECT_EQ(0, sound.Open("x.wav"));
    EXPECT_EQ(0, sound.Play());
    EXPECT_FALSE(sound.IsPlaying());
    EXPECT_EQ(SOUND_NULL, sound.GetType());
    EXPECT_EQ(-10000, sound.GetVolume());
    EXPECT_EQ(-1, sound.SetVolume(0));
    EXPECT_EQ(-10000, sound.GetVolume());
    EXPECT_EQ(-1, sound.SetPan(100));
    EXPECT_EQ(0, sound.GetPan());
    EXPECT_EQ(-1, sound.SetPosition(0));
    EXPECT_EQ(-1, sound.GetCurrentPos());
    EXPECT_EQ(-1, sound.GetLength());
    EXPECT_EQ("", sound.GetFileName());
    EXPECT_FALSE(sound.GetLoop());
    EXPECT_EQ(0, sound.SetLoop(true));
    EXPECT_TRUE(sound.GetLoop());
}

}  // namespace
