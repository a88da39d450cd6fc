// The whole program run through the harness: start-up, the boot and title frames, the ways
// a run ends, crash reports and the links of "config.ini".
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <stdexcept>

#include "AppHarness.h"
#include "app/ImageManager.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/ScreenRegistry.h"
#include "app/ShellGlobals.h"
#include "data/PlayStats.h"
#include "engine/Exception.h"
#include "online/Http.h"
#include "online/SocketConnection.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/video/KeyCodes.h"
#include "platform/video/MessageBox.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"

namespace {

const char kBrokenCaption[] = "実行できません";
const char kBrokenText[] =
    "Tobi-Rekゾルフェン 無料版フォルダが壊れています。\nTobi-Rekゾルフェン "
    "無料版をインストールしなおして下さい。";

// Puts a screen maker in place for one test.
class ScopedScreen {
public:
    ScopedScreen(ScreenKind kind, ScreenMaker maker) : m_kind(kind) { RegisterScreen(kind, maker); }
    ~ScopedScreen() { RegisterScreen(m_kind, nullptr); }

private:
    ScreenKind m_kind;
};

TEST(StartupTest, BootShowsTheTitleOnItsFifthFrameAndLoadsTheImageSetOnce) {
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunFrames(5));
    // clang-format off
    struct Row { int32_t scene; int32_t mode; };
    const Row expected[] = {
        {0, WINDOW_ROUNDED},      // 1: the manager is made; Step asks for the boot scene
        {BOOT, WINDOW_BOOT},      // 2: boot opens
        {BOOT, WINDOW_BOOT},      // 3: its second update makes the display set-up
        {BOOT, WINDOW_BOOT},      // 4
        {BOOT, WINDOW_BOOT},      // 5: its fourth update asks for the title
        {TITLE, WINDOW_ROUNDED},  // 6: the title, the first scene with a visible window
    };
    // clang-format on
    ASSERT_EQ(app.Frames().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(app.Frames()[i].scene, expected[i].scene) << "frame " << i + 1;
        EXPECT_EQ(app.Frames()[i].mode, expected[i].mode) << "frame " << i + 1;
        EXPECT_FALSE(app.Frames()[i].captionBar);
    }
    CImageManager& images = app.App().GetImageManager();
    EXPECT_EQ(images.loaded, 1);
    EXPECT_EQ(images.GetCount(), 353u);
    EXPECT_EQ(app.App().GetSpriteRenderer().GetWidth(), 1024);
    const platform::WindowRegion& region = app.App().GetWindowHandle()->GetRegion();
    EXPECT_EQ(region.kind, platform::WindowRegion::ROUNDED);
    EXPECT_EQ(region.left, 120);
    EXPECT_EQ(region.bottom, 648);
    app.DumpFrame("startup_title.png");
    // The title was asked for once: the queue is empty and the title stays.
    ASSERT_TRUE(app.RunFrames(3));
    EXPECT_TRUE(app.App().GetGameData()->ScreenRequestQueue.empty());
    EXPECT_EQ(app.Scene(), TITLE);
    EXPECT_EQ(app.Finish(), EXIT_NORMAL);
    EXPECT_TRUE(app.Boxes().empty());
}

TEST(StartupTest, MissingDataFileShowsTheBrokenFolderBoxAndOpensNoWindow) {
    for (const char* missing : REQUIRED_DATA_FILES) {
        AppHarness::Options options;
        options.missingFiles = {missing};
        AppHarness app(options);
        app.Start();
        EXPECT_EQ(app.WaitForExit(), EXIT_DATA_MISSING) << missing;
        EXPECT_TRUE(app.Frames().empty()) << missing;
        const std::vector<AppHarness::Box> boxes = app.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << missing;
        EXPECT_EQ(boxes[0].caption, kBrokenCaption);
        EXPECT_EQ(boxes[0].text, kBrokenText);
        EXPECT_EQ(boxes[0].icon, platform::MESSAGE_BOX_ERROR);
    }
}

TEST(StartupTest, ExitShutsTheSocketAndInternetClientsDown) {
    for (const bool dataMissing : {false, true}) {
        // What a run that went online leaves: a named HTTP client with the open session, and
        // the socket connection with its queue.
        CHttp::InitWinInet();
        CHttp::Instance("exit.example");
        EnsureServerSession("127.0.0.1");
        ASSERT_EQ(CHttp::InstanceCount(), 1u);
        ASSERT_TRUE(CHttp::IsSessionOpen());
        ASSERT_NE(SharedSocketConnection(), nullptr);
        AppHarness::Options options;
        if (dataMissing) options.missingFiles = {"qzs.dat"};
        AppHarness app(options);
        app.Start();
        if (dataMissing) {
            EXPECT_EQ(app.WaitForExit(), EXIT_DATA_MISSING);
        } else {
            ASSERT_TRUE(app.RunFrames(1));
            EXPECT_EQ(CHttp::InstanceCount(), 1u);
            EXPECT_EQ(app.Finish(), EXIT_NORMAL);
        }
        EXPECT_EQ(CHttp::InstanceCount(), 0u) << dataMissing;
        EXPECT_FALSE(CHttp::IsSessionOpen()) << dataMissing;
        EXPECT_EQ(SharedSocketConnection(), nullptr) << dataMissing;
        EXPECT_EQ(SharedMessageQueue(), nullptr) << dataMissing;
    }
}

TEST(StartupTest, AProblemFileWithoutASecondPoolIsRefused) {
    // clang-format off
    struct Row { int records; int exitCode; };
    const Row rows[] = {{0, EXIT_DATA_BROKEN}, {49554, EXIT_DATA_BROKEN}, {49555, EXIT_NORMAL}};
    // clang-format on
    for (const Row& row : rows) {
        AppHarness::Options options;
        options.missingFiles = {"qzs.dat"};
        AppHarness app(options);
        // A short tail beyond the last whole record does not count.
        app.Folder().Put("qzs.dat", std::vector<uint8_t>(48 * row.records + 47, 0xFF));
        app.Start();
        if (row.exitCode == EXIT_NORMAL) {
            EXPECT_EQ(app.Finish(), EXIT_NORMAL);
            EXPECT_TRUE(app.Boxes().empty());
            continue;
        }
        EXPECT_EQ(app.WaitForExit(), row.exitCode) << row.records;
        EXPECT_TRUE(app.Frames().empty()) << row.records;
        const std::vector<AppHarness::Box> boxes = app.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << row.records;
        EXPECT_EQ(boxes[0].caption, kBrokenCaption);
        EXPECT_EQ(boxes[0].text, "問題ファイル qzs.dat が壊れています（" +
                                     std::to_string(row.records) +
                                     " 問。49555 問以上が必要です）。\n" + kBrokenText);
    }
}

std::vector<uint8_t> BuiltDataFile(const std::string& name) {
    const std::string folder = platform::ToNativePath(platform::ExecutableFolder());
    std::ifstream in(folder + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

TEST(StartupTest, ADamagedArchiveIsNamedInABoxAndEndsTheStartWithThree) {
    using Bytes = std::vector<uint8_t>;
    struct Row {
        const char* name;
        const char* file;
        std::function<Bytes(Bytes)> damage;
        const char* what;
    };
    // clang-format off
    const Row rows[] = {
        // A fixed bug: with image.qzd cut to half the program started without a word, and
        // later screens had no backgrounds.
        {"image.qzd cut to half",   "image.qzd", [](Bytes b) { b.resize(b.size() / 2); return b; }, "途中で切れています"},
        {"audio.qzd cut to half",   "audio.qzd", [](Bytes b) { b.resize(b.size() / 2); return b; }, "途中で切れています"},
        {"param.qzd one byte short", "param.qzd", [](Bytes b) { b.pop_back(); return b; },           "途中で切れています"},
        {"image.qzd cut in its tables", "image.qzd", [](Bytes b) { b.resize(40); return b; },        "中身の目録が読めません"},
        {"image.qzd of zeros",      "image.qzd", [](Bytes b) { return Bytes(b.size(), 0); },          "中身の目録が読めません"},
        {"image.qzd empty",         "image.qzd", [](Bytes) { return Bytes(); },                       "中身の目録が読めません"},
    };
    // clang-format on
    for (const Row& row : rows) {
        AppHarness::Options options;
        options.missingFiles = {row.file};
        AppHarness app(options);
        app.Folder().Put(row.file, row.damage(BuiltDataFile(row.file)));
        app.Start();
        EXPECT_EQ(app.WaitForExit(), EXIT_DATA_BROKEN) << row.name;
        EXPECT_TRUE(app.Frames().empty()) << row.name;
        const std::vector<AppHarness::Box> boxes = app.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << row.name;
        EXPECT_EQ(boxes[0].caption, kBrokenCaption);
        const std::string path = (app.Folder().Native() / row.file).string();
        EXPECT_EQ(boxes[0].text, "データファイル " + std::string(row.file) + " が壊れています（" +
                                     row.what + "）。\n" + path + "\n" + kBrokenText)
            << row.name;
    }
}

TEST(StartupTest, ARefusedStatisticsFileIsToldInABoxAndKeptAside) {
    AppHarness app;
    const std::vector<uint8_t> damaged(150, 0x5A);
    app.Folder().Put(kPlayStatsFileName, damaged);
    app.Start();
    ASSERT_TRUE(app.RunFrames(5));
    EXPECT_EQ(app.Scene(), TITLE) << "the program goes on with empty statistics";
    const std::vector<AppHarness::Box> boxes = app.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "成績ファイル");
    EXPECT_EQ(boxes[0].icon, platform::MESSAGE_BOX_WARNING);
    const std::string path = (app.Folder().Native() / kPlayStatsFileName).string();
    EXPECT_EQ(boxes[0].text, "成績ファイルを読み込めませんでした。\n" + path +
                                 "\n大きさが 150 バイトで、成績の記録（192 バイト）ではありません。"
                                 "\n元のファイルは次の名前で残しました。\n" +
                                 path + ".bad1\n成績はこれから新しく記録します。");
    EXPECT_EQ(app.Folder().Get(std::string(kPlayStatsFileName) + ".bad1"), damaged);
    EXPECT_EQ(app.Finish(), EXIT_NORMAL);
}

TEST(StartupTest, SecondStartExitsWithOneWhileTheFirstRunsOn) {
    AppHarness first;
    first.Start();
    ASSERT_TRUE(first.RunFrames(1));
    TrainerSettings second;
    second.programFolder = first.Folder().Program();
    second.instanceName = AppHarness::Options().instanceName;
    second.crashGuard = false;
    EXPECT_EQ(RunTrainer(second), EXIT_ALREADY_RUNNING);
    EXPECT_TRUE(first.Boxes().empty());
    EXPECT_TRUE(first.RunFrames(2));
    EXPECT_EQ(first.Finish(), EXIT_NORMAL);
}

TEST(StartupTest, AStartThatCannotShowItsWindowSaysWhyAndEnds) {
    struct Row {
        const char* name;
        const char* display;  // DISPLAY
        const char* driver;   // SDL_VIDEODRIVER
        bool otherHoldsLock;  // another trainer runs, with no window to bring forward
        int exitCode;
        const char* text;  // of the one box; null: no box
    };
    const char* noDisplay =
        "ウィンドウを表示する画面がありません（DISPLAY も WAYLAND_DISPLAY "
        "も設定されていません）。\n画面なしで動かすときは SDL_VIDEODRIVER=dummy を指定して下さい。";
    const char* noWindow =
        "Tobi-Rekゾルフェン 無料版はすでに起動していますが、その画面を前に出せませんでした。\n"
        "表示中のメッセージを閉じるか、起動中のほうを終了してから、もう一度起動して下さい。";
    // clang-format off
    const Row rows[] = {
        // A fixed bug: without a display the trainer ran on an in-memory one nobody sees and
        // held the lock for ever.
        {"no display, none asked for", nullptr, nullptr, false, EXIT_NO_DISPLAY,      noDisplay},
        {"no display, driver empty",   nullptr, "",      false, EXIT_NO_DISPLAY,      noDisplay},
        // A fixed bug: a trainer that showed a box had no window to bring forward, and the
        // later start ended without a word.
        {"another shows a box",        ":0",    "dummy", true,  EXIT_ALREADY_RUNNING, noWindow},
        {"another, headless asked",    nullptr, "dummy", true,  EXIT_ALREADY_RUNNING, noWindow},
    };
    // clang-format on
    const char kName[] = "SCOREDRILL_TEST_NO_WINDOW";
    for (const Row& row : rows) {
        const ScratchFolder runtime;
        const ScopedEnvironment runtimeFolder("XDG_RUNTIME_DIR", runtime.Native().c_str());
        const ScopedEnvironment display("DISPLAY", row.display);
        const ScopedEnvironment wayland("WAYLAND_DISPLAY", nullptr);
        const ScopedEnvironment driver("SDL_VIDEODRIVER", row.driver);
        platform::InstanceLock other;
        if (row.otherHoldsLock) {
            ASSERT_EQ(other.Acquire(kName), platform::InstanceLock::ACQUIRED) << row.name;
        }
        std::vector<std::string> boxes;
        platform::SetMessageBoxHandler([&boxes](const std::string& caption, const std::string& text,
                                                platform::MessageBoxIcon) {
            boxes.push_back(caption + "|" + text);
            return 0;
        });
        TrainerSettings settings;
        settings.programFolder = runtime.Program();
        settings.instanceName = kName;
        settings.crashGuard = false;
        EXPECT_EQ(RunTrainer(settings), row.exitCode) << row.name;
        platform::SetMessageBoxHandler(nullptr);
        ASSERT_EQ(boxes.size(), 1u) << row.name;
        EXPECT_EQ(boxes[0], std::string(kBrokenCaption) + "|" + row.text) << row.name;
        // A start refused for want of a display never touched the lock.
        EXPECT_EQ(runtime.Exists(std::string(kName) + ".lock"), row.otherHoldsLock) << row.name;
    }
}

TEST(StartupTest, AltF4AsksForTheQuitSceneWhichClosesTheWindow) {
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunFrames(5));
    app.KeyDown(DIK_LMENU);
    ASSERT_TRUE(app.RunFrames(1));
    app.KeyDown(DIK_F4);
    ASSERT_TRUE(app.RunFrames(1));
    EXPECT_EQ(app.App().GetGameData()->ScreenRequestQueue.front(), QUIT);
    // The next frame kills the title, the one after opens 29 and closes the window.
    EXPECT_FALSE(app.RunFrames(3));
    EXPECT_EQ(app.WaitForExit(), EXIT_NORMAL);
    EXPECT_EQ(app.Frames().back().scene, QUIT);
}

TEST(StartupTest, EndOfSessionClosesTheProgramThroughTheQuitScene) {
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunFrames(6));
    app.EndSession();
    EXPECT_FALSE(app.RunFrames(5));
    EXPECT_EQ(app.WaitForExit(), EXIT_NORMAL);
    EXPECT_EQ(app.Frames().back().scene, QUIT);
}

TEST(StartupTest, PlayClockDoesNotCountTimeTheLoopWasBlocked) {
    AppHarness app;
    app.Start();
    ASSERT_TRUE(app.RunFrames(7));
    const uint32_t before = app.Frames().back().clockMs;
    // A modal box or a stopped process: a minute passes between two frames.
    app.Clock().Advance(60000);
    ASSERT_TRUE(app.RunFrames(1));
    const uint32_t blocked = app.Frames().back().clockMs - before;
    EXPECT_LE(blocked, CGameApp::kMaxPlayStepMs);
    EXPECT_GE(blocked, 33u);
    // The late frame did not sleep; from the next one on, thirty frames are one second.
    ASSERT_TRUE(app.RunFrames(1));
    const uint32_t mark = app.Frames().back().clockMs;
    ASSERT_TRUE(app.RunFrames(30));
    EXPECT_EQ(app.Frames().back().clockMs - mark, 1000u);
    app.Finish();
}

// Screens that fail in their first update.
class ThrowingScreen : public CTaskObject {
public:
    enum Kind { OUT_OF_MEMORY, ENGINE_FAULT, LANGUAGE_FAULT };
    explicit ThrowingScreen(Kind kind) : m_kind(kind) {}
    void Update() override {
        if (m_kind == OUT_OF_MEMORY) throw std::bad_alloc();
        if (m_kind == ENGINE_FAULT) throw CNullPointerException();
        throw std::runtime_error("broken screen");
    }

private:
    Kind m_kind;
};

TEST(StartupTest, ExceptionInTheLoopWritesTheReportShowsTheBoxAndEndsWithoutTheLink) {
    // clang-format off
    struct Row { ScreenMaker maker; const char* kind; const char* boxStart; const char* code; };
    const Row rows[] = {
        {[](int) -> CTaskObject* { return new ThrowingScreen(ThrowingScreen::OUT_OF_MEMORY); },
         "例外を検出しました（管理系）", "管理用メモリが不足しているため、", "例外コード：std::bad_alloc\n"},
        {[](int) -> CTaskObject* { return new ThrowingScreen(ThrowingScreen::ENGINE_FAULT); },
         "例外を検出しました（描画系）", "描画用メモリが不足しているため、", "例外コード："},
        {[](int) -> CTaskObject* { return new ThrowingScreen(ThrowingScreen::LANGUAGE_FAULT); },
         "例外を検出しました（描画系）", "描画用メモリが不足しているため、", "例外コード：broken screen\n"},
    };
    // clang-format on
    for (const Row& row : rows) {
        ScopedScreen screen(SCREEN_TITLE, row.maker);
        AppHarness app;
        app.Start();
        EXPECT_FALSE(app.RunFrames(10)) << row.kind;
        EXPECT_EQ(app.WaitForExit(), EXIT_NORMAL) << row.kind;
        const std::vector<AppHarness::Box> boxes = app.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << row.kind;
        EXPECT_EQ(boxes[0].caption, "続行不能");
        EXPECT_EQ(boxes[0].text.rfind(row.boxStart, 0), 0u) << boxes[0].text;
        const std::vector<uint8_t> bytes = app.Folder().Get("state/scoredrill/exception.txt");
        const std::string report(bytes.begin(), bytes.end());
        EXPECT_NE(report.find(row.kind), std::string::npos) << report;
        EXPECT_NE(report.find(row.code), std::string::npos) << report;
        EXPECT_EQ(Shell().exitPageFlag, 1) << "no link is opened after a crash report";
    }
}

TEST(StartupTest, LinksAreTheSiteAddressFollowedByTheCampaignKeysCutTo255) {
    {
        AppHarness app;
        app.Start();
        EXPECT_EQ(Shell().cpLink, PRODUCT_SITE);
        EXPECT_EQ(Shell().thanksLink, PRODUCT_SITE);
        app.Finish();
        EXPECT_EQ(Shell().exitPageFlag, 0) << "a normal exit opens the thanks link";
    }
    {
        AppHarness::Options options;
        options.configIni = "[OTHER]\r\nCP_URL=x\r\n[CAMPAIGN]\r\nCP_URL=cp/index.html\r\n";
        AppHarness app(options);
        app.Start();
        EXPECT_EQ(Shell().cpLink, std::string(PRODUCT_SITE) + "cp/index.html");
        EXPECT_EQ(Shell().thanksLink, PRODUCT_SITE);
        app.Finish();
    }
    {
        AppHarness::Options options;
        options.configIni = "[CAMPAIGN]\r\nTHANKS_URL=" + std::string(300, 't') + "\r\n";
        AppHarness app(options);
        app.Start();
        EXPECT_EQ(Shell().thanksLink.size(), 255u);
        EXPECT_EQ(Shell().thanksLink,
                  (std::string(PRODUCT_SITE) + std::string(300, 't')).substr(0, 255));
        app.Finish();
    }
}

}  // namespace
