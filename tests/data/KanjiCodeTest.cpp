/*
 * Checks the Japanese encoding conversions against reference bytes. FromUtf8 and Sjis turn UTF-8
 * literals into Shift_JIS, EUC-JP or ISO-2022-JP bytes, and Converted runs ConvertKanjiCode on a
 * copy and returns the result. The tests cover every pair of encodings, detection when the input
 * is KANJI_UNKNOWN, widening of half-width katakana with sound marks merged, JIS katakana shift
 * modes, dropped control and broken bytes, and random round trips.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "data/KanjiCode.h"
#include "tests/data/EncodingReference.h"

namespace {

// Encodes the UTF-8 literal as EUC-JP through the reference converter, giving the bytes each case
// is compared against.
std::string Euc(const std::string& utf8) {
    return FromUtf8(utf8, "EUC-JP");
}
// Gives ISO-2022-JP bytes, including the escape sequences that switch between kanji and ASCII
// modes.
std::string Jis(const std::string& utf8) {
    return FromUtf8(utf8, "ISO-2022-JP");
}

// Takes the text by value, so the in-place ConvertKanjiCode never touches the caller's string. The
// output encoding is passed before the input encoding.
std::string Converted(std::string text, int output, int input) {
    ConvertKanjiCode(text, output, input);
    return text;
}

// Kana, kanji of both levels (lead bytes below and above 0xA0, among them 0x8E), symbols
// and ASCII between them.
const char* const kMixedTexts[] = {
    "漢字abc",
    "点数計算 テスト: ひらがな、カタカナ。",
    "字は堯と蘂、鑒と黠",
    "（全角）「括弧」・ー？",
    "line1\r\nline2\tend",
};

// Every text goes through all six cross conversions plus Shift_JIS to itself, and each result is
// compared with the reference bytes for the same text.
TEST(KanjiCodeTest, MatchesIconvBetweenAllEncodings) {
    for (const char* text : kMixedTexts) {
        const std::string sjis = Sjis(text), euc = Euc(text), jis = Jis(text);
        SCOPED_TRACE(text);
        EXPECT_EQ(Converted(sjis, KANJI_EUC, KANJI_SJIS), euc);
        EXPECT_EQ(Converted(sjis, KANJI_JIS, KANJI_SJIS), jis);
        EXPECT_EQ(Converted(euc, KANJI_SJIS, KANJI_EUC), sjis);
        EXPECT_EQ(Converted(euc, KANJI_JIS, KANJI_EUC), jis);
        EXPECT_EQ(Converted(jis, KANJI_SJIS, KANJI_JIS), sjis);
        EXPECT_EQ(Converted(jis, KANJI_EUC, KANJI_JIS), euc);
        // A same-encoding conversion must leave text without half-width katakana unchanged.
        EXPECT_EQ(Converted(sjis, KANJI_SJIS, KANJI_SJIS), sjis);
    }
}

// With KANJI_UNKNOWN the converter has to pick the input encoding from the bytes alone.
TEST(KanjiCodeTest, DetectsTheInputEncoding) {
    for (const char* text : {"漢字abc", "点数計算 テスト", "堯と蘂"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Converted(Sjis(text), KANJI_EUC, KANJI_UNKNOWN), Euc(text));
        EXPECT_EQ(Converted(Jis(text), KANJI_SJIS, KANJI_UNKNOWN), Sjis(text));
    }
    // EUC text without any byte 0x81..0x9F is detected as EUC.
    EXPECT_EQ(Converted(Euc("漢字"), KANJI_SJIS, KANJI_UNKNOWN), Sjis("漢字"));
    // An escape sequence that opens kanji mode makes the text count as JIS.
    EXPECT_EQ(DetectKanjiCode("\x1B$B"
                              "4A"),
              KANJI_JIS);
    // A lone ESC at the end, after a Shift_JIS kanji, does not make the text JIS.
    EXPECT_EQ(DetectKanjiCode(Sjis("漢") + "\x1B"), KANJI_SJIS);
    EXPECT_EQ(DetectKanjiCode(Euc("漢字")), KANJI_EUC);
    // Only eight-bit bytes are weighed here, so ESC followed by ASCII gives KANJI_EUC when nothing
    // points to Shift_JIS.
    EXPECT_EQ(DetectEightBitCode(Sjis("漢")), KANJI_SJIS);
    EXPECT_EQ(DetectEightBitCode("\x1B"
                                 "abc"),
              KANJI_EUC);
}

// Each of the 63 half-width katakana bytes must come out as its full-width counterpart in all
// three output encodings, Shift_JIS included.
TEST(KanjiCodeTest, WidensEveryHalfWidthKatakana) {
    // Bytes 0xA1..0xDF in order; none of the letters before a mark takes it.
    const std::string half =
        Sjis("｡｢｣､･ｦｧｨｩｪｫｬｭｮｯｰｱｲｳｴｵｶｷｸｹｺｻｼｽｾｿﾀﾁﾂﾃﾄﾅﾆﾇﾈﾉﾊﾋﾌﾍﾎﾏﾐﾑﾒﾓﾔﾕﾖﾗﾘﾙﾚﾛﾜﾝﾞﾟ");
    // 0xDF - 0xA1 + 1 = 63, so each letter must have become exactly one byte.
    ASSERT_EQ(half.size(), 63u);
    const char* wide =
        "。「」、・ヲァィゥェォャュョッーアイウエオカキクケコサシスセソタチツテトナニヌネノハヒフヘ"
        "ホマミムメモヤユヨラリルレロワン゛゜";
    EXPECT_EQ(Converted(half, KANJI_EUC, KANJI_SJIS), Euc(wide));
    EXPECT_EQ(Converted(half, KANJI_SJIS, KANJI_SJIS), Sjis(wide));
    EXPECT_EQ(Converted(half, KANJI_JIS, KANJI_SJIS), Jis(wide));
}

// Pairs a half-width spelling with the full-width text it must turn into.
struct VoicingCase {
    const char* half;
    const char* wide;
};

const VoicingCase kVoicing[] = {
    {"ｶﾞ", "ガ"},
    {"ｷﾞ", "ギ"},
    {"ｸﾞ", "グ"},
    {"ｹﾞ", "ゲ"},
    {"ｺﾞ", "ゴ"},
    {"ｻﾞ", "ザ"},
    {"ｼﾞ", "ジ"},
    {"ｽﾞ", "ズ"},
    {"ｾﾞ", "ゼ"},
    {"ｿﾞ", "ゾ"},
    {"ﾀﾞ", "ダ"},
    {"ﾁﾞ", "ヂ"},
    {"ﾂﾞ", "ヅ"},
    {"ﾃﾞ", "デ"},
    {"ﾄﾞ", "ド"},
    {"ﾊﾞ", "バ"},
    {"ﾋﾞ", "ビ"},
    {"ﾌﾞ", "ブ"},
    {"ﾍﾞ", "ベ"},
    {"ﾎﾞ", "ボ"},
    {"ﾊﾟ", "パ"},
    {"ﾋﾟ", "ピ"},
    {"ﾌﾟ", "プ"},
    {"ﾍﾟ", "ペ"},
    {"ﾎﾟ", "ポ"},
    {"ｳﾞ", "ヴ"},
    // Letters that cannot take the mark keep it as a sign of its own.
    {"ｱﾞ", "ア゛"},
    {"ｶﾟ", "カ゜"},
    {"ﾏﾟ", "マ゜"},
    {"ﾝﾞ", "ン゛"},
    {"ﾞ", "゛"},
    // Only the letter written last takes the mark, and only once.
    {"ｶﾞﾞ", "ガ゛"},
    {"ｶaﾞ", "カa゛"},
    {"ﾊﾟﾟ", "パ゜"},
    {"ﾊﾞｶ", "バカ"},
};

// Each row is checked in all three output encodings, so the marks are merged whatever the target
// encoding is.
TEST(KanjiCodeTest, MergesSoundMarksIntoTheLetterBefore) {
    for (const VoicingCase& row : kVoicing) {
        SCOPED_TRACE(row.half);
        const std::string input = Sjis(row.half);
        EXPECT_EQ(Converted(input, KANJI_EUC, KANJI_SJIS), Euc(row.wide));
        EXPECT_EQ(Converted(input, KANJI_JIS, KANJI_SJIS), Jis(row.wide));
        EXPECT_EQ(Converted(input, KANJI_SJIS, KANJI_SJIS), Sjis(row.wide));
    }
}

TEST(KanjiCodeTest, ReadsJisKatakanaModes) {
    // ESC ( I and SO/SI carry half-width katakana as 7-bit bytes.
    EXPECT_EQ(Converted("\x1B(I"
                        "6^"
                        "\x1B(B"
                        "a",
                        KANJI_SJIS, KANJI_JIS),
              Sjis("ガa"));
    // SO and SI shift into and out of katakana without an escape sequence, and after SI the bytes
    // are read as ASCII again.
    EXPECT_EQ(Converted("\x0E"
                        "6\x0F"
                        "a",
                        KANJI_EUC, KANJI_JIS),
              Euc("カa"));
    // SO inside kanji mode returns to kanji mode at SI.
    EXPECT_EQ(Converted("\x1B$B"
                        "4A"
                        "\x0E"
                        "6\x0F"
                        ";z"
                        "\x1B(B",
                        KANJI_SJIS, KANJI_JIS),
              Sjis("漢カ字"));
}

// JIS output wraps each run of kanji in the kanji-mode escape and the return-to-ASCII escape, even
// when the text ends right after the kanji.
TEST(KanjiCodeTest, JisOutputOpensAndClosesKanjiMode) {
    const std::string sjis = Sjis("漢a");
    EXPECT_EQ(Converted(sjis, KANJI_JIS, KANJI_SJIS), std::string("\x1B$B"
                                                                  "4A"
                                                                  "\x1B(B"
                                                                  "a"));
    EXPECT_EQ(Converted(Sjis("漢"), KANJI_JIS, KANJI_SJIS), std::string("\x1B$B"
                                                                        "4A"
                                                                        "\x1B(B"));
    // Reading back in the other direction, the closing escape at the very end adds nothing to the
    // output.
    EXPECT_EQ(Converted("\x1B$B"
                        "4A"
                        "\x1B(B",
                        KANJI_SJIS, KANJI_JIS),
              Sjis("漢"));
}

struct SingleByteCase {
    const char* name;
    std::string input;
    std::string output;
};

TEST(KanjiCodeTest, SingleBytesAndBrokenInput) {
    // Tab, CR and LF pass through, while BEL and NUL are dropped and 0x80 and 0xA0 turn into a
    // space. An unknown escape is removed together with its bytes, and a character cut off at the
    // end yields nothing. Both outputs must give the same result.
    const SingleByteCase cases[] = {
        {"ascii", "plain text 123", "plain text 123"},
        {"line ends and tabs", "a\tb\r\nc\n", "a\tb\r\nc\n"},
        {"bell dropped",
         std::string("a\x07"
                     "b"),
         "ab"},
        {"NUL dropped", std::string("a\0b", 3), "ab"},
        {"0x80 and 0xA0 become blanks",
         std::string("a\x80"
                     "b\xA0"
                     "c"),
         "a b c"},
        {"lead byte at the end", std::string("ab\x88"), "ab"},
        {"ESC at the end", std::string("ab\x1B"), "ab"},
        {"ESC and one byte at the end", std::string("ab\x1B$"), "ab"},
        {"ESC then NUL", std::string("a\x1B\0b", 4), "ab"},
        {"unknown escape", std::string("a\x1B(Jb"), "ab"},
        {"odd kanji byte at the end",
         std::string("\x1B$B"
                     "4"),
         ""},
    };
    for (const SingleByteCase& row : cases) {
        for (const int output : {KANJI_SJIS, KANJI_EUC}) {
            EXPECT_EQ(Converted(row.input, output, KANJI_SJIS), row.output)
                << row.name << " to " << output;
        }
    }
}

// Builds random EUC text from two-byte characters and lowercase letters, then converts it EUC to
// Shift_JIS to JIS and back. Both the EUC and the Shift_JIS text must come back byte for byte.
TEST(KanjiCodeTest, RandomTextsRoundTripThroughEveryEncoding) {
    // A fixed seed makes a failing round reproducible.
    std::mt19937 random(109);  // seed 109
    for (int round = 0; round < 200; ++round) {
        // Rows 0x21..0x74, cells 0x21..0x7E, mixed with ASCII letters; row 0x25 is left
        // out so that no sound-mark rule applies.
        std::string euc;
        for (int i = 0; i < 20; ++i) {
            if (random() % 3 == 0) {
                euc.push_back(static_cast<char>('a' + random() % 26));
                continue;
            }
            // Rows run from 0x21 to 0x74, which is 0x74 - 0x21 + 1 = 84 choices.
            int row = 0x21 + static_cast<int>(random() % (0x74 - 0x21 + 1));
            // The row is replaced rather than drawn again, so each step of the loop still adds
            // exactly one character.
            if (row == 0x25) {
                row = 0x30;
            }
            const int cell = 0x21 + static_cast<int>(random() % 94);
            // Setting the high bit turns a JIS row and cell into EUC bytes. For example, row 0x30
            // becomes 0xB0.
            euc.push_back(static_cast<char>(row | 0x80));
            euc.push_back(static_cast<char>(cell | 0x80));
        }
        const std::string sjis = Converted(euc, KANJI_SJIS, KANJI_EUC);
        const std::string jis = Converted(sjis, KANJI_JIS, KANJI_SJIS);
        EXPECT_EQ(Converted(jis, KANJI_EUC, KANJI_JIS), euc) << "round " << round;
        EXPECT_EQ(Converted(jis, KANJI_SJIS, KANJI_JIS), sjis) << "round " << round;
    }
}

}  // namespace
