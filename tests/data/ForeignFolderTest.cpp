// A checkout and a home folder whose names have no Shift-JIS spelling: the data files, the
// statistics and the temporary files are found and written where the system keeps them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "data/ArchiveWriter.h"
#include "data/DataFile.h"
#include "data/FilePath.h"
#include "data/PlayStats.h"
#include "mahjong/HandResult.h"
#include "platform/Files.h"
#include "tests/data/TestBytes.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

struct FolderCase {
    const char* name;
    const char* folder;  // native bytes
};

void PrintTo(const FolderCase& c, std::ostream* os) {
    *os << c.name;
}

class ForeignFolders : public testing::TestWithParam<FolderCase> {
protected:
    void TearDown() override { SetBaseDirectoryToCurrent(); }

    ScratchFolder m_scratch;
    // Kept as it is now and put back after the test, which sets it.
    ScopedEnvironment m_temporary{"TMPDIR", std::getenv("TMPDIR")};
};

// A fixed bug: every path from the system went through Shift-JIS, so "josé" came back as
// "josﾃｩ", "🎲" as "軸" and a name that is no UTF-8 as nothing.
TEST_P(ForeignFolders, DataStatisticsAndTemporaryFilesStayInTheirFolders) {
    const fs::path checkout = m_scratch.Native() / GetParam().folder / "checkout";
    const fs::path home = m_scratch.Native() / GetParam().folder / "home";
    fs::create_directories(checkout / "param");
    fs::create_directories(home);
    m_scratch.Put(std::string(GetParam().folder) + "/checkout/param/loose.txt", "loose");
    Bytes image;
    std::string failed;
    ASSERT_EQ(BuildArchive({{"a.bin", ToBytes("packed")}}, TextPacking::STORED, image, failed),
              BUILD_OK);
    m_scratch.Put(std::string(GetParam().folder) + "/checkout/image.qzd", image);

    SetBaseDirectory(platform::FromNativePath(checkout.string()).c_str());
    CDataFile file;
    ASSERT_EQ(file.Read("param\\loose.txt"), READ_OK);
    EXPECT_EQ(std::string(file.GetData(), file.GetData() + file.GetSize()), "loose");
    ASSERT_EQ(file.Read("image\\a.bin"), READ_OK);
    EXPECT_EQ(std::string(file.GetData(), file.GetData() + file.GetSize()), "packed");
    ASSERT_EQ(file.Write("param\\written.txt", "w", 1), 0);
    EXPECT_TRUE(fs::exists(checkout / "param" / "written.txt"));

    CPlayStats stats;
    EXPECT_EQ(platform::ToNativePath(stats.FilePath()), (checkout / "qzs_play.dat").string());
    CHandResult result;
    result.fu = 30;
    stats.RecordAnswer(2000, result, true);
    ASSERT_EQ(stats.CommitSession(), 0);
    EXPECT_EQ(fs::file_size(checkout / "qzs_play.dat"), 192u);
    EXPECT_EQ(CPlayStats().PlayCount(), 1);

    setenv("TMPDIR", home.c_str(), 1);
    std::string temporary;
    ASSERT_EQ(MakeTempFileName(temporary), 0);
    EXPECT_EQ(fs::path(platform::ToNativePath(temporary)).parent_path(), home);
    EXPECT_TRUE(platform::RemoveFile(temporary));

    const fs::path before = fs::current_path();
    fs::current_path(checkout);
    SetBaseDirectoryToCurrent();
    fs::current_path(before);
    EXPECT_EQ(platform::ToNativePath(GetBaseDirectory()), checkout.string() + "/");
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Paths, ForeignFolders,
    testing::Values(FolderCase{"AccentedLetter", "jos\xC3\xA9"},
                    FolderCase{"Emoji", "\xF0\x9F\x8E\xB2"},
                    FolderCase{"NotUtf8", "\xFF\xFE-latin1-\xE9"}),
    [](const testing::TestParamInfo<FolderCase>& info) { return info.param.name; });
// clang-format on

}  // namespace
