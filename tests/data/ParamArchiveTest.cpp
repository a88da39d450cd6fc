// The "param.qzd" that the normal build packs beside the program holds every key the
// screens read, in Shift-JIS, and a score table that agrees with the scoring rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/DataFile.h"
#include "data/FilePath.h"
#include "data/ListLoader.h"
#include "data/ParamTable.h"
#include "tests/data/EncodingReference.h"
#include "tests/platform/SourceTree.h"

namespace {

class ParamArchiveTest : public testing::Test {
protected:
    void SetUp() override {
        SetBaseDirectoryToCurrent();  // the tests run beside the program
        ASSERT_TRUE(FileExists(ResolvePath("param.qzd")))
            << "param.qzd is built by the param_archive target";
        CParamTable::Unload();
    }
    void TearDown() override { CParamTable::Unload(); }
};

// Every text must be valid Shift-JIS.
void ExpectShiftJis(const std::string& text, const std::string& key) {
    EXPECT_NO_THROW(ToUtf8(text, "CP932")) << key;
}

TEST_F(ParamArchiveTest, ScreenTexts) {
    for (const char* key : {"SCORE_TITLE", "SCORE_RULE", "URL_S_HELP"}) {
        const std::string text = CParamTable::GetString(key);
        EXPECT_FALSE(text.empty()) << key;
        ExpectShiftJis(text, key);
    }
    // The rule text is shown as it is, with its line breaks.
    EXPECT_NE(CParamTable::GetString("SCORE_RULE").find('\n'), std::string::npos);
    EXPECT_EQ(CParamTable::GetString("SCORE_RULE").find('\r'), std::string::npos);

    EXPECT_EQ(CParamTable::GetStringIndexed("MANGAN_NAME", 0), "");
    const char* const classNames[] = {"満貫", "跳満", "倍満", "三倍満", "数え役満", "役満"};
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(CParamTable::GetStringIndexed("MANGAN_NAME", k), Sjis(classNames[k - 1])) << k;
    }
    EXPECT_EQ(CParamTable::GetStringIndexed("YAKUMAN_NAME", 1), Sjis("役満"));
    EXPECT_EQ(CParamTable::GetStringIndexed("YAKUMAN_NAME", 2), Sjis("ダブル役満"));
    for (int n = 1; n <= 8; ++n) {
        const std::string name = CParamTable::GetStringIndexed("YAKUMAN_NAME", n);
        EXPECT_NE(name.find(Sjis("役満")), std::string::npos) << n;
    }
    for (int n = 0; n <= 9; ++n) {
        const std::string phrase = CParamTable::GetStringIndexed("SERIF_STRING", n);
        EXPECT_FALSE(phrase.empty()) << n;
        ExpectShiftJis(phrase, "SERIF_STRING");
    }
    for (const char* key : {"DICE0X", "DICE0Y", "DICE1X", "DICE1Y", "DICEMINI0X", "DICEMINI0Y",
                            "DICEMINI1X", "DICEMINI1Y"}) {
        EXPECT_NE(CParamTable::GetInt(key), 0) << key;
    }
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

std::string Trimmed(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    return first == std::string::npos ? ""
                                      : text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The points of a hand from the basic points fu × 2^(han + 2), with 4 han 30 fu and 3 han
// 60 fu counted as mangan; self-draw totals are what the three payers pay together.
std::string ExpectedCell(int fu, int han, bool ron, bool dealer) {
    if (fu == 20 && (ron || han == 1)) {
        return Sjis("－");
    }
    const int base = fu << (han + 2);
    if (base >= 1920) {
        return Sjis("満貫");
    }
    auto up = [](int points) { return (points + 99) / 100 * 100; };
    int points;
    if (ron) {
        points = up(base * (dealer ? 6 : 4));
    } else if (dealer) {
        points = 3 * up(2 * base);
    } else {
        points = 2 * up(base) + up(2 * base);
    }
    return std::to_string(points);
}

TEST_F(ParamArchiveTest, ScoreTablesMatchTheScoringRules) {
    // 0 dealer ron, 1 non-dealer ron, 2 dealer self-draw, 3 non-dealer self-draw.
    const bool ron[4] = {true, true, false, false};
    const bool dealer[4] = {true, false, true, false};
    const int mangan[4] = {12000, 8000, 12000, 8000};
    for (int n = 0; n < 4; ++n) {
        SCOPED_TRACE(n);
        const std::vector<std::string> lines =
            Lines(CParamTable::GetStringIndexed("SCORE_TABLE", n));
        ASSERT_EQ(lines.size(), 12u);
        // Monospaced: one byte is one column, a Shift-JIS character two. The fu row of f
        // is line f / 10; the han column h starts at column 6 + 7 (h - 1).
        for (int fu = 20; fu <= 110; fu += 10) {
            const std::string& line = lines[static_cast<size_t>(fu / 10)];
            EXPECT_EQ(Trimmed(line.substr(0, 6)), std::to_string(fu) + Sjis("符"));
            for (int han = 1; han <= 4; ++han) {
                EXPECT_EQ(Trimmed(line.substr(static_cast<size_t>(6 + 7 * (han - 1)), 7)),
                          ExpectedCell(fu, han, ron[n], dealer[n]))
                    << fu << " fu " << han << " han";
            }
        }
        // The limit rows from column 39: mangan on line 2, ..., counted yakuman on line 6,
        // yakuman on line 8, each with its points.
        const int multiples[] = {2, 3, 4, 6, 8};  // in halves of a mangan
        const int lineOf[] = {2, 3, 4, 5, 6};
        for (int k = 0; k < 5; ++k) {
            const std::string& line = lines[static_cast<size_t>(lineOf[k])];
            ASSERT_GT(line.size(), 39u);
            const std::string expected = std::to_string(mangan[n] * multiples[k] / 2) + Sjis("点");
            EXPECT_EQ(line.substr(line.size() - expected.size()), expected) << "limit row " << k;
            EXPECT_EQ(line.substr(39, 2),
                      CParamTable::GetStringIndexed("MANGAN_NAME", k + 1).substr(0, 2));
        }
        const std::string yakuman = std::to_string(mangan[n] * 4) + Sjis("点");
        EXPECT_EQ(lines[8].substr(lines[8].size() - yakuman.size()), yakuman);
        EXPECT_EQ(lines[8].substr(39, 4), Sjis("役満"));
    }
}

// List number to file name (with '\\' between folders) of the sound generator's table.
std::map<int, std::string> SoundTable() {
    std::ifstream in(SourcePath("assets/sounds/sounds.csv"));
    EXPECT_TRUE(in.good()) << "assets/sounds/sounds.csv";
    std::map<int, std::string> table;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') {
            continue;
        }
        std::istringstream fields(line);
        std::string number, file;
        std::getline(fields, number, ',');
        std::getline(fields, file, ',');
        std::replace(file.begin(), file.end(), '/', '\\');
        table[std::stoi(number)] = file;
    }
    return table;
}

class CountingObject {
public:
    virtual ~CountingObject() = default;
    virtual int Load(const std::string&) { return 0; }
};

TEST_F(ParamArchiveTest, SoundListNamesEveryEffect) {
    CListLoaderCache<CountingObject, CountingObject> list;
    ASSERT_EQ(list.ReadList("param\\selist.txt", true), 0);
    // The list numbers that the sound-effect table asks for.
    std::vector<int> numbers = {126, 127, 510, 502, 506, 518, 522, 514, 508, 500, 504, 516,
                                520, 512, 302, 200, 203, 205, 201, 204, 206, 600, 601, 603,
                                605, 607, 608, 701, 703, 705, 706, 708, 712, 715, 716, 718,
                                720, 721, 723, 724, 729, 730, 731, 732, 800, 801};
    for (int n = 100; n <= 134; ++n) numbers.push_back(n);
    for (int n = 208; n <= 215; ++n) numbers.push_back(n);
    for (int n = 308; n <= 311; ++n) numbers.push_back(n);
    // Each names, inside audio.qzd, the file that the sound table of the sound generator
    // makes for that number.
    const std::map<int, std::string> sounds = SoundTable();
    for (const int number : numbers) {
        COwningPtr<CListLoaderEntry> entry;
        ASSERT_EQ(list.GetEntry(number, entry), 0) << number;
        ASSERT_EQ(sounds.count(number), 1u) << number;
        EXPECT_EQ(entry->fileName, "audio\\" + sounds.at(number)) << number;
        // The read road finds it in audio.qzd beside the program.
        CDataFile sound;
        ASSERT_EQ(sound.Read(entry->fileName), READ_OK) << entry->fileName;
        ASSERT_GE(sound.GetSize(), 4u);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound.GetData()), 4), "RIFF")
            << entry->fileName;
    }
}

}  // namespace
