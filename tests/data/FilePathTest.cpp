/*
 * Table-driven checks of the path helpers: ResolvePath against a base directory, ParentDirectory,
 * GetFileName and GetExtension, LowerCasePath, SetBaseDirectory, PathParts and IsContainedName.
 * Paths use '\' as the separator and also accept '/'. In every helper, the second byte of a
 * Shift-JIS double-byte character stays part of that character and never acts as a separator, dot
 * or letter. The base directory is process-wide state read by ResolvePath and GetBaseDirectory, so
 * each test that depends on it sets it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/FilePath.h"
#include "engine/CallbackLists.h"
#include "platform/Files.h"

namespace {

struct PathCase {
    const char* name;
    std::string input;
    std::string expected;
};

// gtest prints parameters through PrintTo; printing only the name keeps failure messages readable.
void PrintTo(const PathCase& c, std::ostream* os) {
    *os << c.name;
}

// The case name becomes the test-name suffix, and gtest allows only letters, digits and
// underscores in it.
std::string CaseName(const testing::TestParamInfo<PathCase>& info) {
    return info.param.name;
}

class ResolvePathCases : public testing::TestWithParam<PathCase> {};

TEST_P(ResolvePathCases, AgainstTheBaseDirectory) {
    // The base is set in every case because other tests in this file change it.
    SetBaseDirectory("C:\\game\\");
    EXPECT_EQ(ResolvePath(GetParam().input), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, ResolvePathCases,
    testing::Values(
        PathCase{"Relative", "param\\x.txt", "C:\\game\\param\\x.txt"},
        PathCase{"DotSlash", ".\\param\\x.txt", "C:\\game\\param\\x.txt"},
        PathCase{"LeadingSeparatorMeansBase", "\\param\\x.txt", "C:\\game\\param\\x.txt"},
        PathCase{"ForwardSlashes", "param/x.txt", "C:\\game\\param\\x.txt"},
        PathCase{"MixedPrefixes", "./..\\/x.txt", "C:\\x.txt"},
        PathCase{"Parent", "..\\x.txt", "C:\\x.txt"},
        PathCase{"ParentBeyondRootStops", "..\\..\\..\\x.txt", "C:\\x.txt"},
        PathCase{"DriveIsAbsolute", "D:\\y.txt", "D:\\y.txt"},
        PathCase{"ColonAnywhereIsAbsolute", "a:b/c", "a:b\\c"},
        PathCase{"UncIsAbsolute", "\\\\srv\\s\\y.txt", "\\\\srv\\s\\y.txt"},
        PathCase{"OnlyPrefixes", ".\\", "C:\\game\\"}, PathCase{"Empty", "", "C:\\game\\"},
        // 0x83 0x5C is one character whose second byte is '\'; the '/' after it still turns.
        PathCase{"ShiftJisTrailBackslash", "\x83\x5C/a.txt", "C:\\game\\\x83\x5C\\a.txt"},
        PathCase{"ShiftJisTrailNotAPrefix", "\x83\x5C.\\a", "C:\\game\\\x83\x5C.\\a"}),
    CaseName);

class ParentDirectoryCases : public testing::TestWithParam<PathCase> {};

// An expected text equal to the input means "no parent": result 1.
TEST_P(ParentDirectoryCases, CutsToTheParentOrRefuses) {
    std::string path = GetParam().input;
    // Returns 0 after cutting and 1 when there is no parent, leaving the path unchanged.
    const int result = ParentDirectory(path);
    EXPECT_EQ(path, GetParam().expected);
    EXPECT_EQ(result, GetParam().input == GetParam().expected ? 1 : 0);
}

// The path is cut after the separator in front of the last name; a trailing separator belongs to
// that name, so "C:\a\" becomes "C:\". Drive roots, share roots and "\\" alone cannot climb. "abc"
// gets a '\' appended and still returns 0.
INSTANTIATE_TEST_SUITE_P(
    Paths, ParentDirectoryCases,
    testing::Values(PathCase{"File", "C:\\a\\b.txt", "C:\\a\\"},
                    PathCase{"Folder", "C:\\a\\", "C:\\"}, PathCase{"DriveRoot", "C:\\", "C:\\"},
                    PathCase{"NoSeparator", "abc", "abc\\"}, PathCase{"Empty", "", ""},
                    PathCase{"ShareFolder", "\\\\srv\\share\\dir\\", "\\\\srv\\share\\"},
                    PathCase{"ShareRoot", "\\\\srv\\share\\", "\\\\srv\\share\\"},
                    PathCase{"ServerOnly", "\\\\", "\\\\"},
                    PathCase{"ForwardSlashes", "Z:/a/b/", "Z:/a/"},
                    PathCase{"ShiftJisTrailIsNoSeparator", "C:\\a\\\x83\x5C", "C:\\a\\"},
                    PathCase{"ShiftJisTrailAtFolderEnd", "C:\\\x83\x5C\\b\\", "C:\\\x83\x5C\\"}),
    CaseName);

struct PartsCase {
    const char* name;
    std::string path;
    std::string fileName;
    std::string extension;
};

void PrintTo(const PartsCase& c, std::ostream* os) {
    *os << c.name;
}

class PathPartCases : public testing::TestWithParam<PartsCase> {};

// The extension is returned without its dot and is looked for only in the last name.
TEST_P(PathPartCases, FileNameAndExtension) {
    EXPECT_EQ(GetFileName(GetParam().path), GetParam().fileName);
    EXPECT_EQ(GetExtension(GetParam().path), GetParam().extension);
}

INSTANTIATE_TEST_SUITE_P(
    Paths, PathPartCases,
    testing::Values(PartsCase{"Plain", "C:\\d\\a.WAV", "a.WAV", "WAV"},
                    PartsCase{"DotInFolderOnly", "C:\\dir.v2\\file", "file", ""},
                    PartsCase{"NoSeparator", "a.b.c", "a.b.c", "c"},
                    PartsCase{"SlashSeparator", "x/y.mid", "y.mid", "mid"},
                    PartsCase{"Empty", "", "", ""},
                    PartsCase{"TrailingSeparator", "C:\\d\\", "", ""},
                    PartsCase{"ShiftJisTrailBackslash", "d\\\x95\x5C.txt", "\x95\x5C.txt", "txt"},
                    // 0x82 0x2E would be no character; 0x81 0x2E neither: a trail byte is
                    // 0x40 or more, so a lead byte before '.' swallows it.
                    PartsCase{"LeadByteSwallowsDot", "a\x81.b", "a\x81.b", ""}),
    [](const testing::TestParamInfo<PartsCase>& info) { return info.param.name; });

TEST(Paths, LowerCaseLeavesDoubleByteCharactersAlone) {
    // 0x83 0x41 is a katakana whose second byte is 'A'.
    std::string path = "C:\\DIR\\\x83\x41X.WAV";
    // Only single-byte letters are lowered; the 0x41 trail byte stays as it is.
    LowerCasePath(path);
    EXPECT_EQ(path, "c:\\dir\\\x83\x41x.wav");
}

class BaseDirectoryCases : public testing::TestWithParam<PathCase> {};

TEST_P(BaseDirectoryCases, EndsWithOneSeparator) {
    SetBaseDirectory(GetParam().input.c_str());
    EXPECT_EQ(GetBaseDirectory(), GetParam().expected);
}

// A missing final separator is added as '\', an existing '/' is kept, and a quoted program path is
// cut to its folder without the quotes.
INSTANTIATE_TEST_SUITE_P(
    Paths, BaseDirectoryCases,
    testing::Values(PathCase{"NoSeparator", "C:\\game", "C:\\game\\"},
                    PathCase{"Separator", "C:\\game\\", "C:\\game\\"},
                    PathCase{"SlashKept", "C:\\game/", "C:\\game/"},
                    PathCase{"QuotedProgram", "\"C:\\game\\prog.exe\"", "C:\\game\\"},
                    PathCase{"ShiftJisTrailBackslash", "C:\\\x83\x5C", "C:\\\x83\x5C\\"}),
    CaseName);

TEST(Paths, UnsetBaseDirectoryIsTheCurrentOne) {
    SetBaseDirectory("");
    const std::string current = platform::CurrentDirectory();
    ASSERT_FALSE(current.empty());
    const std::string base = GetBaseDirectory();
    // rfind with start position 0 checks that the base begins with the current directory.
    EXPECT_EQ(base.rfind(current, 0), 0u) << base;
    EXPECT_EQ(base.back(), '\\');
    EXPECT_EQ(ResolvePath("x.txt"), base + "x.txt");
}

TEST(Paths, StartUpSetsTheBaseDirectoryToTheCurrentOne) {
    SetBaseDirectory("C:\\elsewhere");
    // Running the startup callbacks overrides the base set just before with the current directory.
    CCallbackLists::Instance()->RunStartup();
    EXPECT_EQ(GetBaseDirectory(), platform::CurrentDirectory() + "\\");
}

TEST(Paths, PartsLeaveOutEmptyPartsAndDotsButKeepParents) {
    struct Row {
        std::string path;
        std::vector<std::string> parts;
    };
    // clang-format off
    const Row rows[] = {
        {"a\\b/c.txt", {"a", "b", "c.txt"}},
        {"\\.\\a\\\\b\\.", {"a", "b"}},
        {"a\\..\\..\\b", {"a", "..", "..", "b"}},
        {"\x83\x5C\\x", {"\x83\x5C", "x"}},  // the trail byte 0x5C is no separator
        {"...", {"..."}},
        {"", {}},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Empty parts and '.' are dropped, while '..' is kept unresolved for the caller to judge.
        EXPECT_EQ(PathParts(row.path), row.parts) << row.path;
    }
}

struct ContainedCase {
    const char* name;
    std::string input;
    bool contained;
};

void PrintTo(const ContainedCase& c, std::ostream* os) {
    *os << c.name;
}

class ContainedNames : public testing::TestWithParam<ContainedCase> {};

TEST_P(ContainedNames, StayBelowTheBase) {
    // A name is refused if it climbs above its start at any point, is absolute, begins with '!',
    // or is empty. ClimbsLater goes down one level, back up, and then above the start.
    EXPECT_EQ(IsContainedName(GetParam().input), GetParam().contained);
}

INSTANTIATE_TEST_SUITE_P(Paths, ContainedNames,
                         testing::Values(ContainedCase{"Plain", "image\\a.kga", true},
                                         ContainedCase{"LeadingSeparator", "\\image\\a.kga", true},
                                         ContainedCase{"DownThenUp", "a\\..\\b.txt", true},
                                         ContainedCase{"DotFolders", ".\\a\\.\\b", true},
                                         ContainedCase{"ShiftJisTrailDots", "\x83\x5C..\\x", true},
                                         ContainedCase{"Parent", "..\\x.txt", false},
                                         ContainedCase{"ParentSlash", "../x.txt", false},
                                         ContainedCase{"ClimbsLater", "a\\..\\..\\x", false},
                                         ContainedCase{"ParentAlone", "..", false},
                                         ContainedCase{"Drive", "C:\\x", false},
                                         ContainedCase{"Unc", "\\\\srv\\x", false},
                                         ContainedCase{"DoubleSlash", "//srv/x", false},
                                         ContainedCase{"MemoryBlock", "!8000,100", false},
                                         ContainedCase{"Empty", "", false}),
                         [](const testing::TestParamInfo<ContainedCase>& info) {
                             return info.param.name;
                         });

}  // namespace
