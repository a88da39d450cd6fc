/*
 * Checks CStringMap, a string-to-string map stored as "#key value" lines ending in CR LF. It has
 * typed getters and setters, key replacement inside text, and serialization through a
 * CSerialStream. The fixture sets the base directory to a scratch folder before each test and back
 * to the current one after. Relative names such as "map.txt" therefore land in the scratch folder.
 * Loaded feeds text from memory through CDataFile::MemoryBlockName. MemoryStream keeps integers
 * and strings in separate lists so the serialized order can be checked exactly.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/DataFile.h"
#include "data/FilePath.h"
#include "data/StringMap.h"
#include "tests/platform/ScratchFolder.h"

namespace {

class StringMapTest : public testing::Test {
protected:
    void SetUp() override { SetBaseDirectory(m_folder.Program().c_str()); }
    void TearDown() override { SetBaseDirectoryToCurrent(); }

    // Loads the text through the file object from memory.
    CStringMap Loaded(const std::string& text) {
        CStringMap map;
        EXPECT_EQ(
            map.Load(CDataFile::MemoryBlockName(text.data(), static_cast<uint32_t>(text.size()))),
            0);
        return map;
    }
    ScratchFolder m_folder;
};

using Entries = std::map<std::string, std::string>;

// Only lines starting with '#' count: the first word is the key, the second the value, and any
// further words are dropped. Lines split only at CR LF. In "#a 1\n#b 2" the LF ends the value "1",
// and "#b 2" is dropped as trailing words.
TEST_F(StringMapTest, FileLines) {
    const struct {
        const char* name;
        std::string text;
        Entries expected;
    } cases[] = {
        {"one entry among others",
         "#mp3 decoder.dll\r\n// comment\r\n#wav\r\nx y\r\n",
         {{"mp3", "decoder.dll"}}},
        {"blanks around and after", "#  key   value  trailing\r\n", {{"key", "value"}}},
        {"tabs between", "#\tkey\tvalue\r\n", {{"key", "value"}}},
        {"later value wins", "#k 1\r\n#k 2\r\n", {{"k", "2"}}},
        {"last line without CR LF", "#a 1\r\n#b 2", {{"a", "1"}, {"b", "2"}}},
        {"a lone LF stays inside the line", "#a 1\n#b 2\r\n", {{"a", "1"}}},
        {"hash alone", "#\r\n#   \r\n", {}},
        {"empty", "", {}},
    };
    for (const auto& row : cases) {
        EXPECT_EQ(Loaded(row.text).GetMap(), row.expected) << row.name;
    }
}

// Load returns 1 for a missing file and leaves the existing entries in place.
TEST_F(StringMapTest, MissingFileKeepsTheMap) {
    CStringMap map;
    map.SetString("keep", "me");
    EXPECT_EQ(map.Load("no\\such.txt"), 1);
    EXPECT_EQ(map.GetMap(), (Entries{{"keep", "me"}}));
}

// Save writes entries in key order, "a" before "b" although "b" was set first. It returns 0 on
// success and 1 when the folder does not exist.
TEST_F(StringMapTest, SaveWritesCrLfLinesThatLoadBack) {
    CStringMap map;
    map.SetString("b", "2");
    map.SetString("a", "1");
    EXPECT_EQ(map.Save("map.txt"), 0);
    const std::vector<uint8_t> bytes = m_folder.Get("map.txt");
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "#a 1\r\n#b 2\r\n");
    CStringMap back;
    EXPECT_EQ(back.Load("map.txt"), 0);
    EXPECT_EQ(back.GetMap(), map.GetMap());
    EXPECT_EQ(map.Save("no\\such\\m_folder\\map.txt"), 1);
}

// GetInt reads a leading number ("12x" gives 12) and returns the default when there is none. For
// -9000000000 it keeps the low 32 bits, -410065408. The pointer forms return -1 for a missing key
// and clear the output, nonzero for a non-number, and 0 on success.
TEST_F(StringMapTest, TypedAccess) {
    CStringMap map;
    map.SetInt64("neg", -5);
    map.SetInt64("big", -9000000000LL);
    map.SetInt64("zero", 0);
    map.SetString("mixed", "12x");
    map.SetString("word", "x");
    map.AppendString("new", "ab");
    map.AppendString("new", "cd");
    EXPECT_EQ(map.GetString("neg", ""), "-5");
    EXPECT_EQ(map.GetString("big", ""), "-9000000000");
    EXPECT_EQ(map.GetString("zero", ""), "0");
    EXPECT_EQ(map.GetString("new", ""), "abcd");
    EXPECT_EQ(map.GetInt("mixed", 7), 12);
    EXPECT_EQ(map.GetInt("word", 7), 7);
    EXPECT_EQ(map.GetInt("missing", 7), 7);
    EXPECT_EQ(map.GetInt("big", 0),
              static_cast<int32_t>(static_cast<uint32_t>(-9000000000LL & 0xFFFFFFFF)));
    EXPECT_EQ(map.GetInt64("big", int64_t{0}), -9000000000LL);
    int64_t value = 99;
    EXPECT_EQ(map.GetInt64("missing", &value), -1);
    EXPECT_EQ(value, 0);
    EXPECT_NE(map.GetInt64("word", &value), 0);
    std::string text = "stale";
    EXPECT_EQ(map.GetString("missing", &text), -1);
    EXPECT_EQ(text, "");
    EXPECT_EQ(map.GetString("neg", &text), 0);
    EXPECT_EQ(text, "-5");
    EXPECT_TRUE(map.Erase("neg"));
    EXPECT_FALSE(map.Erase("neg"));
    map.Clear();
    EXPECT_TRUE(map.GetMap().empty());
}

// With false the key matches regardless of case; with true "%ITEM%" does not match "%item%". Keys
// are applied in order: "ab" becomes "bb" under a, then "cc" under b.
TEST_F(StringMapTest, ReplaceKeys) {
    CStringMap map;
    map.SetString("%ITEM%", "tile");
    std::string text = "one %item%";
    map.ReplaceKeys(text, false);
    EXPECT_EQ(text, "one tile");
    text = "one %item%";
    map.ReplaceKeys(text, true);
    EXPECT_EQ(text, "one %item%");
    // A later key may match text an earlier value brought in; a value is not searched again
    // for its own key.
    CStringMap chain;
    chain.SetString("a", "b");
    chain.SetString("b", "c");
    text = "ab";
    chain.ReplaceKeys(text, true);
    EXPECT_EQ(text, "cc");
}

// A stream over a vector of integers and strings, in the order they pass.
class MemoryStream : public CSerialStream {
public:
    explicit MemoryStream(bool writing) : m_writing(writing) {}
    bool IsWriting() const override { return m_writing; }
    void Transfer(int32_t& value) override {
        if (m_writing) {
            ints.push_back(value);
        } else {
            value = nextInt < ints.size() ? ints[nextInt++] : 0;
        }
    }
    void Transfer(std::string& value) override {
        if (m_writing) {
            strings.push_back(value);
        } else {
            value = nextString < strings.size() ? strings[nextString++] : std::string();
        }
    }
    bool AtEnd() const override { return !m_writing && nextString >= strings.size(); }

    std::vector<int32_t> ints;
    std::vector<std::string> strings;
    size_t nextInt = 0;
    size_t nextString = 0;

private:
    bool m_writing;
};

// Serialize writes the count, then each key and value in key order. Reading clears the old
// entries, and a repeated key keeps its first value. An oversized count stops once the strings run
// out.
TEST_F(StringMapTest, SerializedForm) {
    CStringMap map;
    map.SetString("b", "2");
    map.SetString("a", "1");
    MemoryStream out(true);
    map.Serialize(out);
    EXPECT_EQ(out.ints, std::vector<int32_t>{2});
    EXPECT_EQ(out.strings, (std::vector<std::string>{"a", "1", "b", "2"}));

    MemoryStream in(false);
    in.ints = {3};
    in.strings = {"k", "first", "k", "second", "z", "9"};
    CStringMap back;
    back.SetString("old", "gone");
    back.Serialize(in);
    EXPECT_EQ(back.GetMap(), (Entries{{"k", "first"}, {"z", "9"}}));

    // A count that claims more than the stream holds stops at its end.
    MemoryStream short_(false);
    short_.ints = {2000000000};
    short_.strings = {"a", "1"};
    back.Serialize(short_);
    EXPECT_EQ(back.GetMap(), (Entries{{"a", "1"}}));
}

}  // namespace
