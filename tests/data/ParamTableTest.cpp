/*
 * Tests the CParamTable text pipeline and its file-backed lookups. CleanText turns raw bytes,
 * plain or compressed, into cleaned text, and ParseCleanedText splits that text into key/value
 * statements in a TextMap. The syntax table pins down quoting, blank removal, heredoc-style
 * blocks, comments and what happens to unterminated input. The fixture tests point the base
 * directory at a scratch folder. There they show three files merged with the later one winning,
 * loading done once, Clear emptying the tables and Unload forcing a fresh read.
 */
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "data/CompressedBuffer.h"
#include "data/FilePath.h"
#include "data/ParamTable.h"
#include "platform/Files.h"
#include "tests/platform/ScratchFolder.h"

namespace {

using Texts = CParamTable::TextMap;

// Runs the same two steps as loading, cleaning and then parsing, into an empty map.
Texts Parse(const std::string& raw) {
    Texts texts;
    CParamTable::ParseCleanedText(
        CParamTable::CleanText(reinterpret_cast<const uint8_t*>(raw.data()), raw.size()), texts);
    return texts;
}

struct ParseCase {
    const char* name;
    std::string text;
    Texts expected;
};

TEST(ParamTableTest, StatementSyntax) {
    const ParseCase cases[] = {
        {"later value wins", "A=1;A=2;", {{"A", "2"}}},
        {"quoted blank kept", "B=\"x y\";", {{"B", "x y"}}},
        {"unquoted blank dropped", "B=x y;", {{"B", "xy"}}},
        {"quotes inside a value", "Q=a\"b c\"d;", {{"Q", "ab cd"}}},
        {"quoted key", "\"K 1\"=v;", {{"K 1", "v"}}},
        {"line feeds between parts", "A\n=\n1\n;", {{"A", "1"}}},
        {"block value", "C=<<EOT\nline1\nline2\nEOT;", {{"C", "line1\nline2"}}},
        {"block skips empty lines after the tag", "C=<<T\n\n\nx\nT;", {{"C", "x"}}},
        {"block tag without its blanks", "C=<< E O T\nv\nEOT;", {{"C", "v"}}},
        {"block keeps quotes, comments and blank lines",
         "C=<<END\na \"b\" // c\n\nd\nEND;",
         {{"C", "a \"b\" // c\n\nd"}}},
        {"comment ends at the line feed", "D=5 // five\n;", {{"D", "5"}}},
        {"comment in an unquoted address", "U=http://x\n;", {{"U", "http:"}}},
        {"quoted address", "U=\"http://x\";", {{"U", "http://x"}}},
        {"semicolon again stores under the same key", "A=1;2;", {{"A", "2"}}},
        {"semicolon before any key", "x;", {{"", "x"}}},
        {"tabs and carriage returns removed", "A\t=\r1;\r\n", {{"A", "1"}}},
        {"control bytes removed", std::string("A=1\x01\x1F;"), {{"A", "1"}}},
        {"text ends at the first NUL", std::string("A=1;\0B=2;", 10), {{"A", "1"}}},
        {"token without semicolon dropped", "A=1;B=2", {{"A", "1"}}},
        {"unterminated quote runs to the end", "A=\"abc;\nB=1;", {}},
        {"unterminated block runs to the end", "C=<<EOT\nabc;\nEO", {}},
        {"empty tag ends at the next line feed", "C=<<\nx\n;", {{"C", "x"}}},
        {"lone less-than is text", "L=a<b;", {{"L", "a<b"}}},
        {"lone slash is text", "S=a/b;", {{"S", "a/b"}}},
        {"indexed keys are plain text", "SERIF_STRING[3]=hi;", {{"SERIF_STRING[3]", "hi"}}},
        // Shift-JIS whose second byte is '\' or a letter passes unchanged.
        {"Shift-JIS", "T=\x83\x5C\x95\x5C\x82\xA0;", {{"T", "\x83\x5C\x95\x5C\x82\xA0"}}},
        {"empty text", "", {}},
    };
    // Each row starts from an empty map, so an expected {} means the statement was dropped, not
    // merely left unchanged.
    for (const ParseCase& row : cases) {
        EXPECT_EQ(Parse(row.text), row.expected) << row.name;
    }
}

TEST(ParamTableTest, LongLinesAndValues) {
    const std::string value(200000, 'v');
    // The braced map is wrapped in parentheses because its commas would otherwise split the macro
    // arguments.
    EXPECT_EQ(Parse("K=" + value + ";"), (Texts{{"K", value}}));
    const std::string block(100000, 'b');
    EXPECT_EQ(Parse("K=<<E\n" + block + "\nE;"), (Texts{{"K", block}}));
}

TEST(ParamTableTest, CompressedBuffers) {
    const std::string text = "A=1;\r\nB=\"two words\";\r\n";
    uint32_t length = 0;
    std::unique_ptr<uint8_t[]> packed(
        CompressBuffer(text.data(), static_cast<uint32_t>(text.size()), length));
    ASSERT_NE(packed, nullptr);
    Texts texts;
    CParamTable::ParseCleanedText(CParamTable::CleanText(packed.get(), length), texts);
    EXPECT_EQ(texts, (Texts{{"A", "1"}, {"B", "two words"}}));

    // A damaged stream gives no text at all.
    for (const uint32_t cut : {1u, 2u, length / 2, length - 1}) {
        testing::internal::CaptureStderr();
        EXPECT_EQ(CParamTable::CleanText(packed.get(), cut), "") << cut;
        testing::internal::GetCapturedStderr();
    }
}

// A text stored plain is held to the bound of an expanded one: one of an archive's size cost
// seconds of parsing before the first frame.
TEST(ParamTableTest, APlainTextLongerThanTheLongestTextGivesNoText) {
    std::string text = "K=1;";
    // The trailing spaces are unquoted blanks and so vanish, so exactly kLongestExpandedText bytes
    // still yield K=1, while the next byte makes the whole text refused.
    text.resize(kLongestExpandedText, ' ');
    EXPECT_EQ(Parse(text), (Texts{{"K", "1"}}));
    text.push_back(' ');
    EXPECT_EQ(Parse(text), Texts{});
}

TEST(ParamTableTest, NumbersReadLikeAtoi) {
    // Parsing follows atoi, but out-of-range values saturate: 11 nines gives INT32_MAX and its
    // negative gives INT32_MIN.
    const struct {
        const char* value;
        int32_t number;
    } rows[] = {
        {"abc", 0},
        {"12abc", 12},
        {"0", 0},
        {"  -5", -5},
        {"+7", 7},
        {"", 0},
        {"99999999999", INT32_MAX},
        {"-99999999999", INT32_MIN},
        {"1 2", 1},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(CParamTable::ReadNumber(row.value), row.number) << row.value;
    }
}

class ParamTableFilesTest : public testing::Test {
protected:
    // Unload here makes the first lookup of each test read the scratch folder's files, not tables
    // left from an earlier test.
    void SetUp() override {
        SetBaseDirectory(m_folder.Program().c_str());
        CParamTable::Unload();
    }
    void TearDown() override {
        CParamTable::Unload();
        // Restores the base directory that other suites rely on.
        SetBaseDirectoryToCurrent();
    }
    ScratchFolder m_folder;
};

TEST_F(ParamTableFilesTest, ThreeFilesLaterWins) {
    // B=12abc and C=abc check GetInt's atoi-style reading on stored text.
    m_folder.Put("param/param.txt", "A=param;B=12abc;C=abc;Z=0;SERIF_STRING[-3]=neg;SUB[x]=7;");
    m_folder.Put("param/result.txt", "A=result;");
    // message.txt is missing: it adds nothing.
    EXPECT_EQ(CParamTable::GetString("A"), "result");
    EXPECT_EQ(CParamTable::GetInt("B"), 12);
    EXPECT_EQ(CParamTable::GetInt("C"), 0);
    EXPECT_EQ(CParamTable::GetInt("Z"), 0);
    EXPECT_EQ(CParamTable::GetString("missing"), "");
    EXPECT_EQ(CParamTable::GetInt("missing"), 0);
    // An index of -3 finds the literal key SERIF_STRING[-3], since indexed keys are stored as
    // plain text.
    EXPECT_EQ(CParamTable::GetStringIndexed("SERIF_STRING", -3), "neg");
    EXPECT_EQ(CParamTable::GetString("SUB", "x"), "7");
    EXPECT_EQ(CParamTable::GetInt("SUB", "x"), 7);
    // The two-argument form with "x" finds SUB[x], while index 0 looks for SUB[0], which is
    // absent, so it gives 0.
    EXPECT_EQ(CParamTable::GetIntIndexed("SUB", 0), 0);

    // Loaded once: a file changed later is not seen.
    m_folder.Put("param/message.txt", "A=message;");
    EXPECT_EQ(CParamTable::GetString("A"), "result");

    // The shutdown clearing empties the tables and they stay loaded: every key, the
    // changed file's too, gives "" and 0.
    CParamTable::Clear();
    EXPECT_EQ(CParamTable::GetString("A"), "");
    EXPECT_EQ(CParamTable::GetInt("B"), 0);
    EXPECT_EQ(CParamTable::GetStringIndexed("SERIF_STRING", -3), "");
    EXPECT_EQ(CParamTable::GetInt("SUB", "x"), 0);

    // Unloading (a program's start) reads the files again and sees the change.
    CParamTable::Unload();
    EXPECT_EQ(CParamTable::GetString("A"), "message");
    EXPECT_EQ(CParamTable::GetInt("B"), 12);
    // Each Unload rereads every file from scratch, so SUB, which is now absent from param.txt,
    // disappears from the table.
    m_folder.Put("param/param.txt", "B=3;");
    CParamTable::Unload();
    EXPECT_EQ(CParamTable::GetInt("B"), 3);
    EXPECT_EQ(CParamTable::GetString("SUB", "x"), "") << "a key gone from the files is gone";
}

TEST_F(ParamTableFilesTest, NoFilesGiveEmptyTables) {
    EXPECT_EQ(CParamTable::GetString("SCORE_TITLE"), "");
    // With no files, both lookups and LoadTextFile give "", and LoadTextFile takes a
    // backslash-separated path.
    EXPECT_EQ(CParamTable::LoadTextFile("param\\param.txt"), "");
}

}  // namespace
