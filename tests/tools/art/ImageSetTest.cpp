/*
 * Checks the image set against three sources: the hand-written list of every entry the image store
 * loads, the size table the image generator draws from, and the archive beside the program. Each
 * picture is fetched with ReadDataFile and decoded by the independent ReadPsd. It is then checked
 * for size, coverage and the screen positions it is drawn at. Entries are named without the
 * "image\\" prefix, which Load adds back.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "tests/tools/art/ArtSources.h"
#include "tests/tools/art/PsdCheck.h"

namespace {

// Every file the image store loads, written out from its loading table, as
// entries of the image set (the "image\" folder prefix removed).
std::vector<std::string> LoadAllFiles() {
    // The order matters to no test; a name listed twice is caught by
    // SizeTableListsExactlyTheLoadedFiles, which compares the set size with the vector size.
    std::vector<std::string> files = {"title\\titleprototype.psd", "title\\logo.psd",
                                      "widget\\banner_tobi-rek_s.psd",
                                      "widget\\banner_tobi-rek_l.psd"};
    for (int n = 1; n <= 6; ++n) files.push_back("widget\\dan_" + std::to_string(n) + ".psd");
    files.insert(files.end(), {"widget\\sign_tobirek.psd", "misc\\taku.psd", "widget\\mw-big.psd",
                               "widget\\mw_result.psd"});
    // Each of the three tile folders receives the same 39 names: 27 numbered suit tiles and 12
    // named ones.
    for (const char* folder : {"smallpainew", "middlepainew", "middlepaidark"}) {
        for (const char* suit : {"wan", "pin", "sou"}) {
            // Digits 1 to 9 are written with a leading zero, e.g. "smallpainew\\03_pin.psd".
            for (int d = 1; d <= 9; ++d)
                files.push_back(std::string(folder) + "\\0" + std::to_string(d) + "_" + suit +
                                ".psd");
        }
        for (const char* name : {"ton", "nan", "sha", "pei", "haku", "hatsu", "chun", "05_wan_aka",
                                 "05_pin_aka", "05_sou_aka", "fuse_1bl", "fuse_1gr"}) {
            files.push_back(std::string(folder) + "\\" + name + ".psd");
        }
    }
    files.insert(files.end(), {"smallpainew\\tehai_1bl.psd", "smallpainew\\tehai_1gr.psd",
                               "smallpainew\\cast_shadow.psd"});
    // Gives ten entries, fuse3040_1bl to fuse3040_5gr, with the number before the colour.
    for (const char* colour : {"bl", "gr"}) {
        for (int n = 1; n <= 5; ++n)
            files.push_back("smallpainew\\fuse3040_" + std::to_string(n) + colour + ".psd");
    }
    files.push_back("miscnew\\smallpai_cover.psd");
    // These buttons have only base and hover states, so ButtonStatesShareTheBaseSize compares just
    // their hover picture with the base.
    for (const char* state : {"-base", "-hover"}) {
        for (const char* name :
             {"chi", "pon", "kan", "reach", "ron", "tsumo", "99", "cancel", "nakazu", "agarazu"}) {
            files.push_back(std::string("nakibutton\\nakibutton_") + name + state + ".psd");
        }
    }
    files.push_back("baloon\\bln_base_under.psd");
    for (int n = 0; n <= 2; ++n) files.push_back("misc\\naki" + std::to_string(n) + ".psd");
    files.push_back("misc\\dora.psd");
    for (int n = 2; n <= 5; ++n) files.push_back("misc\\dora" + std::to_string(n) + ".psd");
    files.insert(files.end(),
                 {"medalbelt\\medal_01.psd", "medalbelt\\medal_02.psd", "medalbelt\\chanp_belt.psd",
                  "misc\\chicha_mark_ton.psd", "misc\\chicha_mark_nan.psd",
                  "center\\center_plain.psd", "center\\center_normal.psd"});
    for (int n = 0; n <= 3; ++n)
        files.push_back("center\\center_light" + std::to_string(n) + ".psd");
    files.insert(files.end(), {"center\\center_kaze_tonnomi.psd", "center\\center_kaze.psd"});
    for (int n = 0; n <= 3; ++n)
        files.push_back("center\\center_kaze" + std::to_string(n) + ".psd");
    for (const char* name : {"dicemini", "dice"}) {
        for (const char* colour : {"white", "red"}) {
            for (int d = 1; d <= 6; ++d)
                files.push_back(std::string("misc\\") + name + colour + std::to_string(d) + ".psd");
        }
    }
    files.insert(files.end(),
                 {"misc\\desital_hyouji_tenbou.psd", "misc\\100_ten.psd", "misc\\1000_ten.psd",
                  "misc\\5000_ten.psd", "misc\\10000_ten.psd", "infoplate\\wantselect_sekigime.psd",
                  "infoplate\\wantselect_chicha.psd", "infoplate\\wantselect_wareme.psd",
                  "infoplate\\selectway_simple.psd", "infoplate\\selectway_h.psd",
                  "infoplate\\selectway_v.psd", "widget\\mw_v2.psd", "miscnew\\timer_normal.psd",
                  "miscnew\\timer_mochi.psd"});
    // 18 names in three states give 54 entries, and each hover and press picture is matched to its
    // base.
    for (const char* state : {"-base", "-hover", "-press"}) {
        for (const char* name :
             {"help", "rule", "control", "out", "finish", "auto_off", "auto_on", "naki", "naki_on",
              "naki_off", "ripai_off", "ripai_on", "nakiset_off", "nakiset_on", "corner_minimum",
              "corner_close", "btn_to_qzj", "btn_to_qz"}) {
            files.push_back(std::string("newbutton\\") + name + state + ".psd");
        }
    }
    for (const char* state : {"-base", "-hover", "-press"})
        files.push_back(std::string("resultbutton\\result_next") + state + ".psd");
    files.insert(
        files.end(),
        {"title\\userinfo.psd", "miscnew\\buttonenable_left.psd", "miscnew\\nextok.psd",
         "miscnew\\plate_tsumo.psd", "miscnew\\plate_ron.psd", "miscnew\\plate_furikomi.psd",
         "miscnew\\thinking.psd", "miscnew\\nakithrough.psd", "miscnew\\nakithrougharrow.psd",
         "miscnew\\hata_plus.psd", "miscnew\\hata_minus.psd"});
    for (int n = 0; n <= 5; ++n) files.push_back("miscnew\\hata" + std::to_string(n) + ".psd");
    files.push_back("widget\\infowindow.psd");
    // Each digit 0 to 9 gets a plain, _b and _c variant, 30 entries in all.
    for (int d = 0; d <= 9; ++d) {
        for (const char* suffix : {"", "_b", "_c"})
            files.push_back("qzs\\button_" + std::to_string(d) + suffix + ".psd");
    }
    for (const char* name : {"button_clear", "button_clear_b", "button_clear_c", "button_ok",
                             "button_ok_b", "button_ok_c_b", "plate", "あがり状況", "正解",
                             "不正解", "設問部分", "result_info", "time_plate"}) {
        files.push_back(std::string("qzs\\") + name + ".psd");
    }
    files.push_back("widget\\background_welcome.psd");
    return files;
}

// EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function returning a value;
// on a bad file the failure names the entry and the caller goes on with whatever ReadPsd had
// filled in.
CPsdPicture Load(const std::string& entry) {
    CPsdPicture picture;
    const std::string problem = ReadPsd(ReadDataFile("image\\" + entry), picture);
    EXPECT_EQ(problem, "") << entry;
    return picture;
}

// Alpha is every fourth byte from offset 3 of the RGBA buffer; a 3-channel file counts every
// pixel, since ReadPsd fills alpha with 255.
int VisibleCount(const CPsdPicture& picture) {
    int count = 0;
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) count += picture.rgba[i] != 0;
    return count;
}

int OpaqueCount(const CPsdPicture& picture) {
    int count = 0;
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4) count += picture.rgba[i] == 255;
    return count;
}

// Checks both directions: every loaded file has a size row, and every size row is loaded.
TEST(ImageSetTest, SizeTableListsExactlyTheLoadedFiles) {
    const auto table = ReadSizeTable();
    const std::vector<std::string> files = LoadAllFiles();
    std::set<std::string> loaded(files.begin(), files.end());
    EXPECT_EQ(loaded.size(), files.size()) << "a file is loaded twice";
    for (const auto& file : files) EXPECT_TRUE(table.count(file)) << file << " has no size";
    for (const auto& [entry, size] : table)
        EXPECT_TRUE(loaded.count(entry)) << entry << " is drawn but never loaded";
}

TEST(ImageSetTest, EveryLoadedFileIsAReadablePictureOfItsTableSize) {
    const auto table = ReadSizeTable();
    for (const auto& file : LoadAllFiles()) {
        SCOPED_TRACE(file);
        const CPsdPicture picture = Load(file);
        const auto size = table.find(file);
        // ASSERT ends the whole test at the first entry missing from the table, since size cannot
        // be dereferenced then.
        ASSERT_NE(size, table.end());
        EXPECT_EQ(picture.width, size->second.first);
        EXPECT_EQ(picture.height, size->second.second);
        // At least one pixel in a hundred must be visible: a 48 x 64 picture has 3072 pixels, so
        // it needs more than 30 with non-zero alpha.
        EXPECT_GT(VisibleCount(picture), picture.width * picture.height / 100) << "nothing drawn";
    }
}

TEST(ImageSetTest, ArchiveHoldsNothingUnused) {
    const std::vector<std::string> files = LoadAllFiles();
    const std::set<std::string> loaded(files.begin(), files.end());
    const std::vector<std::string> entries = ListArchive("image.qzd");
    // The count flags loaded files the archive lacks, and the loop flags archive entries that
    // nothing loads.
    EXPECT_EQ(entries.size(), loaded.size());
    for (const auto& entry : entries) EXPECT_TRUE(loaded.count(entry)) << entry;
}

TEST(ImageSetTest, BackgroundsCoverTheirWholeArea) {
    // These are copied into the renderer's background plane without blending.
    for (const char* file :
         {"misc\\taku.psd", "widget\\mw-big.psd", "widget\\mw_result.psd",
          "widget\\background_welcome.psd", "widget\\mw_v2.psd", "title\\titleprototype.psd"}) {
        const CPsdPicture picture = Load(file);
        // Every pixel must have alpha 255, not merely non-zero alpha.
        EXPECT_EQ(OpaqueCount(picture), picture.width * picture.height) << file;
    }
}

TEST(ImageSetTest, LayoutFitsTheScreens) {
    const auto size = [](const char* file) { return Load(file); };
    // The table and its right-hand panel fill the 1024 x 768 screen.
    const CPsdPicture taku = size("misc\\taku.psd");
    const CPsdPicture right = size("widget\\mw_v2.psd");
    // The table width may exceed 768; only its height is pinned, and the panel must then be 1024 -
    // 768 = 256 wide.
    EXPECT_GE(taku.width, 768);
    EXPECT_EQ(taku.height, 768);
    EXPECT_EQ(768 + right.width, 1024);
    // The centre plate drawn at (304, 304) is centred on the table centre (384, 384).
    for (const char* plate : {"center\\center_plain.psd", "center\\center_normal.psd",
                              "center\\center_light0.psd", "center\\center_kaze.psd"}) {
        const CPsdPicture p = size(plate);
        // Integer halving lets a plate be 160 or 161 wide: 304 + 160 / 2 and 304 + 161 / 2 are
        // both 384.
        EXPECT_EQ(304 + p.width / 2, 384) << plate;
        EXPECT_EQ(304 + p.height / 2, 384) << plate;
    }
    // The balloon builder puts the tail below and an empty band of the same height above
    // the plate; the smallest balloon is 128 x 64.
    const CPsdPicture tail = size("baloon\\bln_base_under.psd");
    EXPECT_LE(tail.width, 128);
    // The tail can be at most 27 high: 2 * 27 + 8 = 62 is under 64, while 28 gives 64.
    EXPECT_LT(2 * tail.height + 8, 64);
    // The title picture lies at (120, 120); its prompt row y = H - 40 must lie inside it.
    const CPsdPicture title = size("title\\titleprototype.psd");
    EXPECT_LE(120 + title.width, 1024);
    EXPECT_LE(120 + title.height, 768);
    // With the picture at y = 120, H - 40 > 120 means its height must exceed 160.
    EXPECT_GT(title.height - 40, 120);
    // The timer plate is drawn against the right edge; the keypad digits fit their rows.
    EXPECT_LE(size("qzs\\time_plate.psd").width, 1024 - 763);
    EXPECT_LE(size("qzs\\button_1.psd").height, 73);
    EXPECT_LE(size("qzs\\button_1.psd").width, 74);
}

TEST(ImageSetTest, TileSetsAreUniformAndFitTheirPitch) {
    struct TileSet {
        const char* folder;
        int pitch;  // horizontal step between neighbouring tiles
    };
    const auto files = LoadAllFiles();
    // The pitch doubles as the required tile width: 30 pixels for the small set and 48 for both
    // middle sets.
    for (const TileSet set : {TileSet{"smallpainew\\", 30}, TileSet{"middlepainew\\", 48},
                              TileSet{"middlepaidark\\", 48}}) {
        int width = -1;
        int height = -1;
        for (const auto& file : files) {
            // rfind at position 0 is a prefix test on the folder name.
            if (file.rfind(set.folder, 0) != 0) continue;
            const CPsdPicture p = Load(file);
            // The first tile found sets the size every other tile of its folder must match; if
            // none were found, width would stay -1 and the pitch check would fail.
            if (width < 0) {
                width = p.width;
                height = p.height;
            }
            EXPECT_EQ(p.width, width) << file;
            EXPECT_EQ(p.height, height) << file;
        }
        EXPECT_EQ(width, set.pitch) << set.folder;
        // Tiles stand upright: taller than wide.
        EXPECT_GT(height, width) << set.folder;
    }
}

TEST(ImageSetTest, ButtonStatesShareTheBaseSize) {
    const auto files = LoadAllFiles();
    for (const auto& file : files) {
        for (const char* state : {"-hover.psd", "-press.psd"}) {
            const std::size_t at = file.find(state);
            if (at == std::string::npos) continue;
            // Example: "newbutton\\help-press.psd" gives the base "newbutton\\help-base.psd"; the
            // base is decoded again for each of its states.
            const std::string base = file.substr(0, at) + "-base.psd";
            const CPsdPicture a = Load(base);
            const CPsdPicture b = Load(file);
            EXPECT_EQ(a.width, b.width) << file;
            EXPECT_EQ(a.height, b.height) << file;
        }
    }
}

}  // namespace
