// The fu and score calculator driven by mouse clicks in the running program (what it appends
// to "out.csv" and what it refuses), and the erasing of the statistics file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/SjisText.h"
#include "data/PlayStats.h"
#include "mahjong/HandEvaluation.h"
#include "platform/Files.h"
#include "screens/drill/DrillButton.h"
#include "screens/drill/DrillScreens.h"
#include "screens/drill/FuCalculatorScreen.h"
#include "screens/drill/OptionScene.h"
#include "tests/app/AppHarness.h"
#include "tests/platform/FileLockHolder.h"
#include "tests/platform/FileSizeLimit.h"
#include "tests/platform/ScratchFolder.h"

namespace {

using Screen = CFuCalculatorScreen;

// One step of a click script: a palette kind (0..33), or a button of a group.
struct Step {
    int group;  // -1 the palette
    int index;
};
constexpr int kPalette = -1;

Step Tile(int kind) {
    return {kPalette, kind};
}
Step Edit(int button) {
    return {Screen::EDIT, button};
}
Step Output(int button) {
    return {Screen::OUTPUT, button};
}
Step Seat(int wind) {
    return {Screen::SEAT_WIND, wind};
}

std::vector<Step> Tiles(std::initializer_list<int> kinds) {
    std::vector<Step> steps;
    for (int kind : kinds) steps.push_back(Tile(kind));
    return steps;
}

std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterDrillScreens();
        app.Start();
        ASSERT_TRUE(app.RunUntil([&] { return app.Scene() == TITLE; }, 300));
        // By way of the menu, as the hidden menu entry goes: the calculator keeps the
        // captioned window the menu opened.
        RequestScene(&app.App(), MENU);
        ASSERT_TRUE(app.RunUntil([&] { return app.Scene() == MENU; }, 300));
        RequestScene(&app.App(), FU_CALCULATOR);
        ASSERT_TRUE(app.RunUntil([&] { return Calculator() != nullptr; }, 100));
        app.RunFrames(2);
    }

    Screen* Calculator() { return dynamic_cast<Screen*>(app.Manager()->GetSceneTask()); }

    void Run(const std::vector<Step>& steps) {
        for (const Step& step : steps) {
            Screen* screen = Calculator();
            if (step.group == kPalette) {
                const CTileButton* tile = screen->palette[static_cast<size_t>(step.index)];
                app.Click(tile->x + tile->width / 2, tile->y + tile->height / 2);
            } else {
                const auto& buttons = screen->groups[static_cast<size_t>(step.group)].buttons;
                app.ClickButton(*buttons[static_cast<size_t>(step.index)]);
            }
        }
    }
    std::string OutCsv() {
        const std::vector<uint8_t> bytes = app.Folder().Get(CALCULATOR_EXPORT_FILE);
        return std::string(bytes.begin(), bytes.end());
    }

    AppHarness app;
};

TEST_F(CalculatorTest, ExportsAppendOneShiftJisLinePerHand) {
    // A closed nine gates won on the 9m, then an open hand with a pon of 白, a closed kan of
    // 東, an open kan of 5p, 2-3-4m and a 9s pair won on the second 9s (16 tiles for two kans).
    const std::vector<Step> nineGates = Tiles({0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8});
    const std::vector<Step> melds =
        Tiles({KIND_WHITE, KIND_WHITE}) + std::vector<Step>{Edit(Screen::EDIT_PON)} +
        Tiles({KIND_WHITE, KIND_EAST, KIND_EAST, KIND_EAST}) +
        std::vector<Step>{Edit(Screen::EDIT_CLOSED_KAN)} + Tiles({KIND_EAST, 13, 13, 13}) +
        std::vector<Step>{Edit(Screen::EDIT_OPEN_KAN)} + Tiles({13, 1, 2, 3, 26, 26});
    Run(nineGates + std::vector<Step>{Edit(Screen::EDIT_CALCULATE)});
    ASSERT_EQ(Calculator()->phase, Screen::PHASE_RESULT);
    Run({Output(Screen::OUT_FU)});
    EXPECT_EQ(Calculator()->phase, Screen::PHASE_FU);
    Run({Output(Screen::OUT_EXPORT)});
    EXPECT_EQ(Calculator()->phase, Screen::PHASE_COMPOSE);
    Run({Edit(Screen::EDIT_CLEAR)});
    EXPECT_EQ(Calculator()->Placed(), 0);
    Run(melds);
    EXPECT_EQ(Calculator()->Required(), 16);
    EXPECT_EQ(Calculator()->Placed(), 16);
    Run({Edit(Screen::EDIT_CALCULATE)});
    ASSERT_EQ(Calculator()->phase, Screen::PHASE_RESULT);
    // Two seconds for the page's lines to come in before the picture is kept.
    app.RunFrames(60);
    app.DumpFrame("calculator_result.png");
    Run({Output(Screen::OUT_EXPORT)});
    EXPECT_EQ(OutCsv(), SjisText("一一一二三四五六七八九九九九,,,,\r\n"
                                 "二三四９９,東東東東,⑤⑤⑤⑤,,白白白\r\n"));
}

TEST_F(CalculatorTest, RefusesAFifthCopyAFullHandAndHandsThatDoNotScore) {
    Run(Tiles({0, 0, 0, 0, 0}));
    EXPECT_EQ(Calculator()->handCount, 4);
    Run(Tiles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Calculator()->handCount, 14);
    // Four 1m, 2m to 9m, 1p and 2p: no winning shape, so 計算 shows nothing.
    Run({Edit(Screen::EDIT_CALCULATE)});
    EXPECT_EQ(Calculator()->phase, Screen::PHASE_COMPOSE);
    // Incomplete: thirteen tiles.
    Run({Edit(Screen::EDIT_CLEAR)});
    Run(Tiles({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}));
    Run({Edit(Screen::EDIT_CALCULATE)});
    EXPECT_EQ(Calculator()->phase, Screen::PHASE_COMPOSE);
    // Pon mode with no pair in the hand offers no tile.
    Run({Edit(Screen::EDIT_PON)});
    for (const CTileButton* tile : Calculator()->palette) EXPECT_FALSE(tile->IsAlive());
    Run({Edit(Screen::EDIT_PON)});
    // An open hand without a yaku: a pon of 2m, 3-4-5p, 6-7-8s, 2-3-4s and a 9m pair.
    Run({Edit(Screen::EDIT_CLEAR), Seat(1)});
    Run(Tiles({1, 1}) + std::vector<Step>{Edit(Screen::EDIT_PON)} +
        Tiles({1, 11, 12, 13, 23, 24, 25, 19, 20, 21, 8, 8, Screen::kPaletteSize - 1}));
    EXPECT_EQ(Calculator()->Placed(), 14);
    Run({Edit(Screen::EDIT_CALCULATE)});
    EXPECT_EQ(Calculator()->phase, Screen::PHASE_COMPOSE);
    EXPECT_FALSE(app.Folder().Exists(CALCULATOR_EXPORT_FILE));
}

TEST_F(CalculatorTest, OnlyAClosedHandIsEvaluatedWithRiichi) {
    Screen* screen = Calculator();
    Run(Tiles({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 13}));
    std::set<int> closedKinds;
    for (int i = 0; i < 40; ++i) {
        screen->Evaluate();
        closedKinds.insert(screen->questionHand.situation.riichiKind);
    }
    EXPECT_EQ(closedKinds, (std::set<int>{RIICHI_NONE, RIICHI_SINGLE, RIICHI_DOUBLE}));
    Run({Edit(Screen::EDIT_CLEAR)});
    Run(Tiles({KIND_WHITE, KIND_WHITE}) + std::vector<Step>{Edit(Screen::EDIT_PON)} +
        Tiles({KIND_WHITE, 0, 1, 2, 3, 4, 5, 6, 7, 8, 13, 13}));
    ASSERT_EQ(screen->Placed(), 14);
    for (int i = 0; i < 40; ++i) {
        screen->Evaluate();
        EXPECT_EQ(screen->questionHand.situation.riichiKind, RIICHI_NONE) << i;
    }
}

TEST(EraseStatistics, SaysWhetherTheFileIsGone) {
    ScratchFolder folder;
    const std::string path = folder.Program() + "stats.dat";
    // clang-format off
    struct Row { const char* what; std::string path; bool file; bool erased; };
    const Row rows[] = {
        {"a file", path, true, true},
        {"no file", path, false, true},
        // A file that no one may delete.
        {"a file that stays", "Z:\\proc\\version", false, false},
    };
    // clang-format on
    for (const Row& row : rows) {
        if (row.file) folder.Put("stats.dat", std::string(PlayStatsRecord::kSize, '\0'));
        CPlayStats stats(row.path);
        EXPECT_EQ(EraseStatistics(stats), row.erased) << row.what;
        EXPECT_EQ(platform::FileExists(row.path), !row.erased) << row.what;
    }
}

TEST_F(CalculatorTest, AnExportThatCannotBeWrittenIsToldAndLeavesNoTornLine) {
    namespace fs = std::filesystem;
    const fs::path csv = app.Folder().Native() / CALCULATOR_EXPORT_FILE;
    const fs::path other = app.Folder().Native() / "private.txt";
    const std::string line = SjisText("一一一二三四五六七八九九九九,,,,\r\n");
    Run(Tiles({0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 8, 8}));
    const auto exportHand = [&] {
        Run({Edit(Screen::EDIT_CALCULATE)});
        ASSERT_EQ(Calculator()->phase, Screen::PHASE_RESULT);
        Run({Output(Screen::OUT_EXPORT)});
    };
    std::unique_ptr<FileLockHolder> reader;
    struct Row {
        const char* name;
        std::function<void()> prepare;
        std::size_t room;  // bytes the disk takes beyond what out.csv holds; 0: no limit
        int error;
    };
    // clang-format off
    const Row rows[] = {
        // Fixed bugs: each of these failed without a word, and the full disk left 6 bytes, a
        // torn line; the link was written through.
        {"a full disk",               [] {},                                       6, ENOSPC},
        {"a link planted at out.csv", [&] { fs::remove(csv); fs::create_symlink(other, csv); },     0, ELOOP},
        {"a folder where it goes",    [&] { fs::remove(csv); fs::create_directory(csv); },       0, EISDIR},
        {"a folder without writing",  [&] { fs::permissions(app.Folder().Native(), fs::perms(0500)); }, 0, EACCES},
        // A fixed bug: another user reading out.csv (0644, as an older build made it) held
        // its lock, and the export waited as long as the reader wished.
        {"another reader holds out.csv", [&] { fs::permissions(csv, fs::perms(0644));
                                               reader = std::make_unique<FileLockHolder>(csv.string(), std::chrono::seconds(5)); }, 0, EWOULDBLOCK},
    };
    // clang-format on
    for (const Row& row : rows) {
        // Only a plain user is kept out of a folder by its permissions.
        if (row.error == EACCES && geteuid() == 0) continue;
        fs::remove_all(csv);
        app.Folder().Put("private.txt", std::string("the user's own"));
        exportHand();
        ASSERT_EQ(OutCsv(), line) << row.name;
        fs::remove(csv);
        app.Folder().Put(CALCULATOR_EXPORT_FILE, line);
        row.prepare();
        const std::size_t boxes = app.Boxes().size();
        if (row.room > 0) {
            FileSizeLimit full(line.size() + row.room);
            exportHand();
        } else {
            exportHand();
        }
        fs::permissions(app.Folder().Native(), fs::perms::owner_all);
        if (reader != nullptr) {
            EXPECT_TRUE(reader->Held()) << row.name << ": the export gave up before the watchdog";
            reader.reset();
            // The export narrowed the file all the same: no new reader gets in.
            EXPECT_EQ(fs::status(csv).permissions(), fs::perms(0600)) << row.name;
        }
        const std::vector<AppHarness::Box> shown = app.Boxes();
        ASSERT_EQ(shown.size(), boxes + 1) << row.name;
        EXPECT_EQ(shown.back().caption, "問題出力") << row.name;
        EXPECT_NE(shown.back().text.find(csv.string()), std::string::npos) << shown.back().text;
        EXPECT_NE(shown.back().text.find(platform::FileErrorText(row.error)), std::string::npos)
            << shown.back().text;
        EXPECT_EQ(shown.back().icon, platform::MESSAGE_BOX_WARNING) << row.name;
        if (fs::is_regular_file(fs::symlink_status(csv))) {
            EXPECT_EQ(OutCsv(), line) << row.name << ": nothing of the new line landed";
        }
        const std::vector<uint8_t> kept = app.Folder().Get("private.txt");
        EXPECT_EQ(std::string(kept.begin(), kept.end()), "the user's own") << row.name;
    }
}

}  // namespace
