/*
 * Tests CIniFile: parsing text into sections and keys, the static typed getters and their
 * defaults, the cache kept by Open, Reload, and the layout Save writes. The getters are static and
 * take the file pointer, so a null pointer is accepted and gives the default. Open keeps files by
 * name until CloseAll, which is why the file fixture closes everything before and after each test
 * and points the base directory at a scratch folder.
 */
#include <gtest/gtest.h>

#include <string>

#include "data/FilePath.h"
#include "data/IniFile.h"
#include "tests/platform/ScratchFolder.h"

namespace {

// Parse fills an existing object and does not return a new one.
CIniFile Parsed(const std::string& text) {
    CIniFile ini;
    CIniFile::Parse(&ini, text);
    return ini;
}

struct LookupCase {
    const char* name;
    std::string text;
    const char* section;
    const char* key;
    const char* value;  // null: missing
};

TEST(IniFileTest, Lookups) {
    // Blanks and tabs are removed anywhere in a key, but a value is only trimmed at its ends. ';'
    // starts a comment. A repeated key keeps its first value, and a repeated section is dropped
    // whole. A last line without a line feed, and anything after a NUL, are ignored. Keys before
    // any header go into the section "".
    const LookupCase cases[] = {
        {"plain", "[CAMPAIGN]\nCP_URL = campaign/\n", "CAMPAIGN", "CP_URL", "campaign/"},
        {"CR LF ends", "[CAMPAIGN]\r\nTHANKS_URL=thanks.html\r\n", "CAMPAIGN", "THANKS_URL",
         "thanks.html"},
        {"inner key blanks removed", "[S]\nCP URL=x\n", "S", "CPURL", "x"},
        {"value trimmed, inner blanks kept", "[S]\nA =  two words  \n", "S", "A", "two words"},
        {"tabs removed", "[S]\n\tA\t=\tb c\t\n", "S", "A", "b c"},
        {"empty value", "[S]\nA =\n", "S", "A", ""},
        {"value holding '='", "[S]\nA = b=c\n", "S", "A", "b=c"},
        {"comment after a header", "[S] ; comment\nK=1\n", "S", "K", "1"},
        {"comment after a value", "[S]\nK=1 ; one\n", "S", "K", "1"},
        {"comment line", "[S]\n;K=1\n", "S", "K", nullptr},
        {"key before any header", "K=1\n[S]\nJ=2\n", "", "K", "1"},
        {"first of a repeated key wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
        {"a repeated section is dropped whole", "[S]\nK=1\n[S]\nK=2\nJ=3\n", "S", "J", nullptr},
        {"sections are case-sensitive", "[s]\nK=1\n", "S", "K", nullptr},
        {"last line without line feed ignored", "[S]\nA=0\nK=1", "S", "K", nullptr},
        {"the line before it kept", "[S]\nA=0\nK=1", "S", "A", "0"},
        {"line without '='", "[S]\nnothing here\n", "S", "nothinghere", nullptr},
        {"header name between the brackets", "x[NAME]y\nK=1\n", "NAME", "K", "1"},
        {"text ends at a NUL", std::string("[S]\nK=1\n\0J=2\n", 13), "S", "J", nullptr},
        {"Shift-JIS passes", "[S]\nT=\x95\x5C\x8E\xA6\n", "S", "T", "\x95\x5C\x8E\xA6"},
    };
    for (const LookupCase& row : cases) {
        const CIniFile ini = Parsed(row.text);
        // A missing key gives "" or the supplied default. A present key, even one with an empty
        // value, ignores the default.
        EXPECT_EQ(CIniFile::GetString(row.section, &ini, row.key), row.value ? row.value : "")
            << row.name;
        EXPECT_EQ(CIniFile::GetString(row.section, &ini, row.key, "default"),
                  row.value ? row.value : "default")
            << row.name;
    }
    // A null file pointer is treated as an empty file.
    EXPECT_EQ(CIniFile::GetString("S", nullptr, "K"), "");
}

TEST(IniFileTest, TypedGetters) {
    const CIniFile ini = Parsed("[S]\nN=12x\nZ=0\nE=\nW=word\n");
    // GetInt reads a leading number, so "12x" gives 12.
    EXPECT_EQ(CIniFile::GetInt("S", &ini, "N"), 12);
    EXPECT_EQ(CIniFile::GetInt("S", &ini, "W"), 0);
    EXPECT_EQ(CIniFile::GetInt("S", &ini, "missing"), 0);
    EXPECT_EQ(CIniFile::GetInt("S", &ini, "missing", 5), 5);
    EXPECT_TRUE(CIniFile::GetBool("S", &ini, "N"));
    EXPECT_FALSE(CIniFile::GetBool("S", &ini, "Z"));
    // An empty value counts as missing, so E follows the default. Z is present and reads as 0, so
    // it stays false even with a default of true.
    EXPECT_FALSE(CIniFile::GetBool("S", &ini, "E"));
    EXPECT_TRUE(CIniFile::GetBool("S", &ini, "E", true));
    EXPECT_FALSE(CIniFile::GetBool("S", &ini, "Z", true));
    // The "" section is listed even though no key comes before [S]; key names come back sorted,
    // not in file order.
    EXPECT_EQ(CIniFile::GetSectionNames(&ini), std::vector<std::string>({"", "S"}));
    EXPECT_EQ(CIniFile::GetKeyNames(&ini, "S"), std::vector<std::string>({"E", "N", "W", "Z"}));
    EXPECT_TRUE(CIniFile::GetKeyNames(&ini, "T").empty());
}

class IniFileFilesTest : public testing::Test {
protected:
    void SetUp() override {
        CIniFile::CloseAll();
        SetBaseDirectory(m_folder.Program().c_str());
    }
    void TearDown() override {
        CIniFile::CloseAll();
        SetBaseDirectoryToCurrent();
    }
    ScratchFolder m_folder;
};

TEST_F(IniFileFilesTest, OpenCachesByName) {
    m_folder.Put("config.ini", "[CAMPAIGN]\r\nCP_URL=campaign/\r\nTHANKS_URL=thanks/\r\n");
    CIniFile* ini = CIniFile::Open("config.ini");
    ASSERT_NE(ini, nullptr);
    EXPECT_EQ(ini->GetName(), "config.ini");
    EXPECT_EQ(CIniFile::GetString("CAMPAIGN", ini, "CP_URL"), "campaign/");
    EXPECT_EQ(CIniFile::GetString("CAMPAIGN", ini, "THANKS_URL"), "thanks/");
    // The second open returns the same object without reading the file again.
    m_folder.Put("config.ini", "[CAMPAIGN]\r\nCP_URL=changed\r\n");
    EXPECT_EQ(CIniFile::Open("config.ini"), ini);
    EXPECT_EQ(CIniFile::GetString("CAMPAIGN", ini, "CP_URL"), "campaign/");
    // Reload returns false (0) and picks up the text now on disk.
    EXPECT_FALSE(CIniFile::Reload(ini));
    EXPECT_EQ(CIniFile::GetString("CAMPAIGN", ini, "CP_URL"), "changed");
}

TEST_F(IniFileFilesTest, MissingFiles) {
    // A missing file gives null unless the second argument asks for it to be created.
    EXPECT_EQ(CIniFile::Open("config.ini"), nullptr);
    EXPECT_EQ(CIniFile::GetString("CAMPAIGN", CIniFile::Open("config.ini"), "CP_URL"), "");
    CIniFile* created = CIniFile::Open("new.ini", true);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(m_folder.Exists("new.ini"));
    EXPECT_TRUE(CIniFile::GetSectionNames(created).empty());
}

TEST_F(IniFileFilesTest, WriteAndReadBack) {
    CIniFile* ini = CIniFile::Open("out.ini", true);
    ASSERT_NE(ini, nullptr);
    CIniFile::SetString(ini, "S", "long_key", "v 1");
    CIniFile::SetInt(ini, "S", "n", -4);
    CIniFile::SetBool(ini, "T", "flag", true);
    CIniFile::SetString(ini, "", "top", "x");
    EXPECT_EQ(CIniFile::Save(ini), 0);
    const std::vector<uint8_t> bytes = m_folder.Get("out.ini");
    // Top-level keys come first with no header, lines end in CRLF, and each section is followed by
    // a blank line. Keys in a section are padded to the longest one: "n" becomes 8 characters to
    // match "long_key", and a bool is written as 1.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()),
              "top = x\r\n\r\n"
              "[S]\r\nlong_key = v 1\r\nn        = -4\r\n\r\n"
              "[T]\r\nflag = 1\r\n\r\n");

    // Closing everything forces the next Open to read the file again instead of returning the
    // cached object.
    CIniFile::CloseAll();
    CIniFile* back = CIniFile::Open("out.ini");
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(CIniFile::GetString("S", back, "long_key"), "v 1");
    EXPECT_EQ(CIniFile::GetInt("S", back, "n"), -4);
    EXPECT_TRUE(CIniFile::GetBool("T", back, "flag"));
    EXPECT_EQ(CIniFile::GetString("", back, "top"), "x");

    CIniFile loose;
    // A file that did not come from Open is not in the cache, so Save refuses it with 1.
    EXPECT_EQ(CIniFile::Save(&loose), 1);  // not cached
}

}  // namespace
