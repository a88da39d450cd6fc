#include <gtest/gtest.h>

#include "engine/app/InstanceActivation.h"

namespace {

TEST(InstanceActivationTest, SameFileNameFoldsOnlyAsciiLetters) {
    const struct {
        const char* what;
        std::string a;
        std::string b;
        bool same;
    } rows[] = {
        {"identical", "score.exe", "score.exe", true},
        {"ASCII case", "Score.EXE", "sCORE.exe", true},
        {"different length", "score.exe", "score.ex", false},
        {"different letter", "score.exe", "scope.exe", false},
        {"digits and marks are exact", "a-1.exe", "a_1.exe", false},
        // 0x83 0x61 and 0x83 0x41 differ only in the case a trail byte would have as ASCII.
        {"trail byte is exact", "\x83\x61.exe", "\x83\x41.exe", false},
        {"double-byte character equal", "\x83\x61x.exe", "\x83\x61X.EXE", true},
        {"lead byte is exact", "\xE0\x41", "\xE1\x41", false},
        {"single-byte kana is exact", "\xB1", "\xB2", false},
        {"empty", "", "", true},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(SameFileName(row.a, row.b), row.same) << row.what;
        EXPECT_EQ(SameFileName(row.b, row.a), row.same) << row.what << " (reversed)";
    }
}

TEST(InstanceActivationTest, NoRunningInstanceMeansNoActivation) {
    EXPECT_EQ(ActivateRunningInstance("NO_SUCH_INSTANCE_FOR_TESTS"), 0);
}

}  // namespace
