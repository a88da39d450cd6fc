// The whole program run through the harness: start-up, the boot and title frames, the ways
// a run ends, crash reports and the links of "config.ini".
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>

#include "AppHarness.h"
#include "app/ImageManager.h"
#include "app/SceneId.h"
#include "app/SceneManager.h"
#include "app/ScreenRegistry.h"
#include "app/ShellGlobals.h"
#include "data/ArchiveReader.h"
#include "data/ArchiveWriter.h"
#include "data/CompressedBuffer.h"
#include "data/DataFile.h"
#include "data/PlayStats.h"
#include "engine/Exception.h"
#include "online/Http.h"
#include "online/SocketConnection.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "platform/InstanceLock.h"
#include "platform/video/DisplayLoss.h"
#include "platform/video/KeyCodes.h"
#include "platform/video/MessageBox.h"
#include "sound/SeList.h"
#include "tests/data/ArchiveImages.h"
#include "tests/platform/BytesRead.h"
#include "tests/platform/ChildWait.h"
#include "tests/platform/ScopedEnvironment.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/WaitUntil.h"
#include "tests/platform/audio/SmfBuilder.h"
#include "tests/platform/video/VirtualDisplay.h"
#include "tests/sound/WaveBytes.h"

namespace {

const char kBrokenCaption[] = "実行できません";
const char kBrokenText[] =
    "Tobi-Rekゾルフェン 無料版フォルダが壊れています。\nTobi-Rekゾルフェン "
    "無料版をインストールしなおして下さい。";

// The start ends with `exitCode` before any frame, under one box: `first` (what is wrong with
// which file), the file's path where given, then the reinstall text.
void ExpectOneRefusingBox(AppHarness& app, int exitCode, const std::string& first,
                          const std::string& path, const std::string& name) {
    EXPECT_EQ(app.WaitForExit(), exitCode) << name;
    EXPECT_TRUE(app.Frames().empty()) << name;
    const std::vector<AppHarness::Box> boxes = app.Boxes();
    ASSERT_EQ(boxes.size(), 1u) << name;
    EXPECT_EQ(boxes[0].caption, kBrokenCaption) << name;
    EXPECT_EQ(boxes[0].icon, platform::MESSAGE_BOX_ERROR) << name;
    EXPECT_EQ(boxes[0].text, first + "\n" + (path.empty() ? "" : path + "\n") + kBrokenText)
        << name;
}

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

TEST(StartupTest, AMissingOrUnreadableDataFileIsNamedWithItsCauseAndOpensNoWindow) {
    // A fixed bug: the box said the folder was broken, without the file or the cause.
    for (const bool folderInItsPlace : {false, true}) {
        for (const char* missing : REQUIRED_DATA_FILES) {
            AppHarness::Options options;
            options.missingFiles = {missing};
            AppHarness app(options);
            if (folderInItsPlace)
                std::filesystem::create_directory(app.Folder().Native() / missing);
            app.Start();
            ExpectOneRefusingBox(
                app, EXIT_DATA_MISSING,
                "データファイル " + std::string(missing) + " を読み出せません。" +
                    platform::FileReadErrorText(folderInItsPlace ? EISDIR : ENOENT),
                (app.Folder().Native() / missing).string(), missing);
        }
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

std::vector<uint8_t> BuiltDataFile(const std::string& name) {
    const std::string folder = platform::ToNativePath(platform::ExecutableFolder());
    std::ifstream in(folder + "/" + name, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

TEST(StartupTest, AProblemFileWithoutASecondPoolIsRefused) {
    // clang-format off
    struct Row { int records; int exitCode; const char* inBrackets; bool withPath; };
    const Row rows[] = {
        {0,     EXIT_DATA_BROKEN, "0 問。49555 問以上が必要です", false},
        {49554, EXIT_DATA_BROKEN, "49554 問。49555 問以上が必要です", false},
        // A second pool of one hand cannot give a test its five.
        {49555, EXIT_DATA_BROKEN, "49555 問のうち出題できる問題が前半 49554 問、後半 1 問。前半 10 問、後半 5 問以上が必要です", true},
        {49559, EXIT_NORMAL, "", false},
    };
    // clang-format on
    const std::vector<uint8_t> built = BuiltDataFile("qzs.dat");
    ASSERT_GE(built.size(), 48u * 49559 + 47);
    for (const Row& row : rows) {
        AppHarness::Options options;
        options.missingFiles = {"qzs.dat"};
        AppHarness app(options);
        // Records of the built file; a short tail beyond the last whole record does not count.
        app.Folder().Put(
            "qzs.dat", std::vector<uint8_t>(built.begin(), built.begin() + 48 * row.records + 47));
        app.Start();
        if (row.exitCode == EXIT_NORMAL) {
            EXPECT_EQ(app.Finish(), EXIT_NORMAL);
            EXPECT_TRUE(app.Boxes().empty());
            continue;
        }
        ExpectOneRefusingBox(
            app, row.exitCode,
            "問題ファイル qzs.dat が壊れています（" + std::string(row.inBrackets) + "）。",
            row.withPath ? (app.Folder().Native() / "qzs.dat").string() : std::string(),
            std::to_string(row.records));
    }
}

TEST(StartupTest, AProblemFileOfRefusedRecordsOrBeyondTheLargestIsRefused) {
    using Bytes = std::vector<uint8_t>;
    const Bytes built = BuiltDataFile("qzs.dat");
    ASSERT_GE(built.size(), 48u * 49560);
    struct Row {
        const char* name;
        std::function<Bytes()> bytes;
        std::string inBrackets;
        std::uintmax_t length = 0;  // the file made this long after it is written; 0: as written
    };
    // clang-format off
    const Row rows[] = {
        // Fixed bugs: 49,555 zero records started, and question 1 had no hand, judged 0 points;
        // a 100 GB sparse file started, and questions had no hand or repeated the one before.
        {"zero records", [&] { return Bytes(48 * 49555, 0); },
         "49555 問のうち出題できる問題が前半 0 問、後半 0 問。前半 10 問、後半 5 問以上が必要です"},
        {"second pool of four usable", [&] {
             Bytes b(built.begin(), built.begin() + 48 * 49558);
             b.resize(48 * 49600, 0);
             return b; },
         "49600 問のうち出題できる問題が前半 49554 問、後半 4 問。前半 10 問、後半 5 問以上が必要です"},
        // Records that decode but whose wall cannot show them were counted at start, and the
        // test found no hand in play.
        {"records without wall indicators", [&] {
             Bytes b(built.begin(), built.begin() + 48 * 49560);
             for (size_t at = 0; at < b.size(); at += 48) std::fill_n(b.begin() + at + 38, 10, 0xFF);
             return b; },
         "49560 問のうち出題できる問題が前半 0 問、後半 0 問。前半 10 問、後半 5 問以上が必要です"},
        {"100 GB sparse", [&] { return built; },
         "大きさが 100000000000 バイトで、問題ファイルの最大の 50331648 バイトを超えています",
         std::uintmax_t{100} * 1000 * 1000 * 1000},
    };
    // clang-format on
    for (const Row& row : rows) {
        AppHarness::Options options;
        options.missingFiles = {"qzs.dat"};
        AppHarness app(options);
        app.Folder().Put("qzs.dat", row.bytes());
        if (row.length != 0)
            std::filesystem::resize_file(app.Folder().Native() / "qzs.dat", row.length);
        app.Start();
        ExpectOneRefusingBox(app, EXIT_DATA_BROKEN,
                             "問題ファイル qzs.dat が壊れています（" + row.inBrackets + "）。",
                             (app.Folder().Native() / "qzs.dat").string(), row.name);
    }
}

// The entries of an archive image, texts inflated.
std::vector<ArchiveInput> ArchiveEntries(const std::vector<uint8_t>& image) {
    std::vector<ArchiveInput> entries;
    EXPECT_TRUE(ReadArchiveImage(image, entries));
    return entries;
}

// The built archive with `change` made to its entries, packed again as the build packs it.
std::vector<uint8_t> Repacked(const std::string& file,
                              const std::function<void(std::vector<ArchiveInput>&)>& change) {
    std::vector<uint8_t> image = RepackedArchive(BuiltDataFile(file), change);
    EXPECT_FALSE(image.empty()) << file << " packed again";
    return image;
}

ArchiveInput& EntryOf(std::vector<ArchiveInput>& entries, const std::string& ending) {
    for (ArchiveInput& entry : entries) {
        if (entry.name.size() >= ending.size() &&
            entry.name.compare(entry.name.size() - ending.size(), ending.size(), ending) == 0) {
            return entry;
        }
    }
    ADD_FAILURE() << "no entry ending in " << ending;
    return entries.front();
}

TEST(StartupTest, AnArchiveWholeInStructureWithContentThatCannotBeUsedIsNamedInABox) {
    using Entries = std::vector<ArchiveInput>;
    struct Row {
        const char* name;
        const char* file;
        std::function<void(Entries&)> damage;
        std::function<std::string()> what;
    };
    std::string picture;
    std::string sound;
    {
        Entries images = ArchiveEntries(BuiltDataFile("image.qzd"));
        picture = EntryOf(images, ".psd").name;
        Entries sounds = ArchiveEntries(BuiltDataFile("audio.qzd"));
        sound = EntryOf(sounds, ".wav").name;
    }
    // clang-format off
    const Row rows[] = {
        // A fixed bug: a param.txt that inflates past 1 MiB started without a word, and the
        // rules page was blank.
        {"param.txt past 1 MiB", "param.qzd",
         [](Entries& e) { EntryOf(e, "param.txt").content.assign(kLongestExpandedText + 1, ' '); },
         [] { return std::string("param.txt を展開できません"); }},
        {"param.txt of comments only", "param.qzd",
         [](Entries& e) { const std::string t = "// nothing\r\n"; EntryOf(e, "param.txt").content.assign(t.begin(), t.end()); },
         [] { return std::string("param.txt の設定がひとつもありません"); }},
        {"message.txt empty", "param.qzd",
         [](Entries& e) { EntryOf(e, "message.txt").content.clear(); },
         [] { return std::string("message.txt の文章がありません"); }},
        {"result.txt left out", "param.qzd",
         [](Entries& e) { e.erase(e.begin() + (&EntryOf(e, "result.txt") - e.data())); },
         [] { return std::string("result.txt がありません"); }},
        {"sound list left out", "param.qzd",
         [](Entries& e) { e.erase(e.begin() + (&EntryOf(e, "selist.txt") - e.data())); },
         [] { return std::string("selist.txt がありません"); }},
        {"picture header zeroed", "image.qzd",
         [&](Entries& e) { ArchiveInput& p = EntryOf(e, picture); std::fill_n(p.content.begin(), 64, 0); },
         [&] { return picture + " の画像の形式が読めません"; }},
        {"picture claiming more rows than it holds", "image.qzd",
         [&](Entries& e) { ArchiveInput& p = EntryOf(e, picture); p.content[14] = 0x7F; },
         [&] { return picture + " の画像の形式が読めません"; }},
        {"a sound of the sound list left out", "audio.qzd",
         [](Entries& e) { e.erase(e.begin() + (&EntryOf(e, "se\\tile_flip1.wav") - e.data())); },
         [] { return std::string("se\\tile_flip1.wav がありません"); }},
        {"a picture of the image set left out", "image.qzd",
         [](Entries& e) { e.erase(e.begin() + (&EntryOf(e, "title\\logo.psd") - e.data())); },
         [] { return std::string("title\\logo.psd がありません"); }},
        {"sound that is no wave", "audio.qzd",
         [&](Entries& e) { ArchiveInput& w = EntryOf(e, sound); std::fill_n(w.content.begin(), 12, 'x'); },
         [&] { return sound + " の音の形式が読めません"; }},
        {"sound with fmt but no data chunk", "audio.qzd",
         [&](Entries& e) { ArchiveInput& w = EntryOf(e, sound); w.content = wavebytes::RenameChunk(w.content, "data", "junk"); },
         [&] { return sound + " の音の形式が読めません"; }},
        {"sound of no samples", "audio.qzd",
         [&](Entries& e) { ArchiveInput& w = EntryOf(e, sound); w.content = wavebytes::EmptiedWave(w.content); },
         [&] { return sound + " の鳴らせる音がありません"; }},
        // An MP3 wave whose information frame claims 900,000 frames, with nothing after it
        // that decodes: it passed the check, and the effect was silent.
        {"click sound of a claim and no frame", "audio.qzd",
         [](Entries& e) { EntryOf(e, "se\\click.wav").content = wavebytes::ClaimingMp3Wave(900000, false); },
         [] { return std::string("se\\click.wav の音の形式が読めません"); }},
        // A G.721 wave of 16 MiB decoded costs 2 s of processor time to load; the sound list
        // loaded it for every row that named it before the first frame.
        {"click sound in G.721 ADPCM", "audio.qzd",
         [](Entries& e) { EntryOf(e, "se\\click.wav").content = wavebytes::CompressedWave(0x40, 1, 64, {0, 0}, 4); },
         [] { return std::string("se\\click.wav の音の形式が読めません"); }},
    };
    // clang-format on
    for (const Row& row : rows) {
        AppHarness::Options options;
        options.missingFiles = {row.file};
        AppHarness app(options);
        app.Folder().Put(row.file, Repacked(row.file, row.damage));
        app.Start();
        ExpectOneRefusingBox(
            app, EXIT_DATA_BROKEN,
            "データファイル " + std::string(row.file) + " が壊れています（" + row.what() + "）。",
            (app.Folder().Native() / row.file).string(), row.name);
    }
}

// A sound of the sound list is checked as the list loads it, by its name: a sound of no frame
// named click.bin started, and the trainer played nothing for it, while the same bytes named
// click.wav were refused. Fixed bug: a valid MIDI effect, and a GSM 6.10 one, refused the start,
// though the list plays them; a MIDI file larger than the list takes is refused by name.
TEST(StartupTest, ASoundOfTheListIsCheckedAsTheListLoadsItByItsName) {
    std::vector<uint8_t> pcm;
    {
        std::vector<ArchiveInput> sounds = ArchiveEntries(BuiltDataFile("audio.qzd"));
        pcm = EntryOf(sounds, "se\\click.wav").content;
    }
    const std::vector<uint8_t> tune = SmfBuilder(96).Event(0, {0x90, 60, 100}).End(96).File();
    const std::string tooLarge = "se\\click.mid のMIDIが効果音の最大の " +
                                 std::to_string(CSeList::kMaxMidiBytes) + " バイトを超えています";
    const std::string silent = "se\\click.mid の鳴らせる音がありません";
    struct Row {
        const char* name;
        const char* entry;
        std::vector<uint8_t> bytes;
        std::string what;  // empty: the start goes on
    };
    // clang-format off
    const Row rows[] = {
        {"a claim and no frame", "se\\click.bin", wavebytes::ClaimingMp3Wave(900000, false), "se\\click.bin の音の形式が読めません"},
        // Only a name ending in ".wav" reads plain PCM.
        {"a PCM wave",           "se\\click.bin", pcm,                                       "se\\click.bin の音の形式が読めません"},
        {"an MP3 wave",          "se\\click.bin", wavebytes::ClaimingMp3Wave(40000),         ""},
        {"a GSM 6.10 wave",      "se\\click.wav", wavebytes::CompressedWave(0x31, 1, 65, {0x40, 0x01}, 4), ""},
        {"a MIDI file",          "se\\click.mid", tune,                                      ""},
        {"a MIDI file past 64 KiB", "se\\click.mid", LongTune(CSeList::kMaxMidiBytes),       tooLarge},
        // Fixed bug: a MIDI file of one controller change, or of one note-off, started.
        {"a MIDI file of a controller", "se\\click.mid", SmfBuilder(96).Event(0, {0xB0, 7, 100}).End(0).File(), silent},
        {"a MIDI file of a note-off", "se\\click.mid", SmfBuilder(96).Event(0, {0x80, 60, 0}).End(0).File(), silent},
        {"a wave named as MIDI", "se\\click.mid", pcm,                                       "se\\click.mid の音の形式が読めません"},
    };
    // clang-format on
    const std::string listed = "audio\\se\\click.wav,";
    for (const Row& row : rows) {
        AppHarness::Options options;
        options.missingFiles = {"param.qzd", "audio.qzd"};
        AppHarness app(options);
        const std::string renamed = std::string("audio\\") + row.entry + ",";
        app.Folder().Put("param.qzd", Repacked("param.qzd", [&](std::vector<ArchiveInput>& e) {
                             std::vector<uint8_t>& list = EntryOf(e, "selist.txt").content;
                             const auto at = std::search(list.begin(), list.end(), listed.begin(),
                                                         listed.end());
                             ASSERT_NE(at, list.end());
                             ASSERT_EQ(renamed.size(), listed.size());
                             std::copy(renamed.begin(), renamed.end(), at);
                         }));
        app.Folder().Put("audio.qzd", Repacked("audio.qzd", [&](std::vector<ArchiveInput>& e) {
                             ArchiveInput& sound = EntryOf(e, "se\\click.wav");
                             sound.name = row.entry;
                             sound.content = row.bytes;
                         }));
        app.Start();
        if (row.what.empty()) {
            EXPECT_EQ(app.Finish(), EXIT_NORMAL) << row.name;
            EXPECT_TRUE(app.Boxes().empty()) << row.name;
            continue;
        }
        ExpectOneRefusingBox(app, EXIT_DATA_BROKEN,
                             "データファイル audio.qzd が壊れています（" + row.what + "）。",
                             (app.Folder().Native() / "audio.qzd").string(), row.name);
    }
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
        ExpectOneRefusingBox(
            app, EXIT_DATA_BROKEN,
            "データファイル " + std::string(row.file) + " が壊れています（" + row.what + "）。",
            (app.Folder().Native() / row.file).string(), row.name);
    }
}

// An entry name no program reads: "extra\\<i><extension>".
std::string Extra(uint32_t i, const char* extension) {
    std::string name = "extra\\";
    name += std::to_string(i);
    name += extension;
    return name;
}

// Every row whose name ends in `ending` repointed at body `body`, `step` bytes later than the
// one before.
void RowsAt(std::vector<std::vector<uint8_t>>& bodies, std::vector<IndexRow>& rows,
            const char* ending, std::vector<uint8_t> body, uint32_t step) {
    bodies.push_back(std::move(body));
    uint32_t skip = 0;
    for (IndexRow& row : rows) {
        if (!row.name.ends_with(ending)) continue;
        row = {row.name, bodies.size() - 1, skip};
        skip += step;
    }
}

TEST(StartupTest, TheStartChecksWhatTheProgramReadsEachDataOnceWithinTheLargestArchive) {
    using Bytes = std::vector<uint8_t>;
    struct Row {
        const char* name;
        const char* file;
        std::function<Bytes()> bytes;
        std::string what;           // empty: the start goes on
        std::uintmax_t length = 0;  // the file made this long after it is written; 0: as written
    };
    // The built archive's entries as bodies, one row each, and rows of its own.
    const auto withRows =
        [](const std::string& file,
           const std::function<void(std::vector<Bytes>&, std::vector<IndexRow>&)>& more) {
            return PackWithRows(BuiltDataFile(file), more);
        };
    // Every picture file at 4096 x 4096, and the built pictures (balloons and markers, whose
    // sizes ImageStoreTest checks).
    uint64_t hugeSet = 0;
    {
        CImageManager images;
        images.LoadAll();
        hugeSet = images.GetPendingPaths().size() * CImageManager::PictureBytes(4096, 4096) +
                  images.GetPendingBuiltBytes();
    }
    // clang-format off
    const Row rows[] = {
        // Fixed bugs: 10,000 text names that nothing reads, sharing one body of 1,052 bytes, kept
        // the check inflating for 398 s with no window; each would inflate past the bound here.
        {"10,000 texts nothing reads, one body", "param.qzd", [&] {
             return withRows("param.qzd", [&](auto& bodies, auto& rows) {
                 bodies.push_back(CompressedText(std::string(kLongestExpandedText + 1, ' ')));
                 for (int i = 0; i < 10000; ++i) rows.push_back({Extra(i, ".txt"), bodies.size() - 1, 0});
             }); }, ""},
        {"the image set sharing one small picture", "image.qzd", [&] {
             return withRows("image.qzd", [&](auto& bodies, auto& rows) { RowsAt(bodies, rows, ".psd", FlatPicture(64, 64), 0); }); }, ""},
        // Every picture a legal 4096 x 4096 file started, 155 of them were refused in play,
        // questions showed no tiles and the timer ran at half speed.
        {"the image set sharing one 4096 x 4096 picture", "image.qzd", [&] {
             return withRows("image.qzd", [&](auto& bodies, auto& rows) { RowsAt(bodies, rows, ".psd", FlatPicture(4096, 4096), 0); }); },
         "画像を合わせると " + std::to_string(hugeSet) + " バイトで、画像の置き場の最大の 268435456 バイトを超えます"},
        // Fixed bug: the 91 rows of the sound list on one G.721 body of 4 MB passed the check, and
        // the list decoded it for each row before the first frame: the title after 147 s.
        {"the sound list on one G.721 sound", "audio.qzd", [&] {
             return withRows("audio.qzd", [&](auto& bodies, auto& rows) { RowsAt(bodies, rows, ".wav", wavebytes::CompressedWave(0x40, 1, 64, {0, 0}, 4), 0); }); },
         "se\\discard2.wav の音の形式が読めません"},
        {"the sound list on one playable sound", "audio.qzd", [&] {
             return withRows("audio.qzd", [&](auto& bodies, auto& rows) { RowsAt(bodies, rows, ".wav", wavebytes::ClaimingMp3Wave(40000), 0); }); }, ""},
        {"pictures overlapping one another", "image.qzd", [&] {
             return withRows("image.qzd", [&](auto& bodies, auto& rows) { RowsAt(bodies, rows, ".psd", FlatPicture(1024, 1024), 1); }); },
         "中身が重なっています"},
        {"one byte past the largest archive", "image.qzd", [&] { return BuiltDataFile("image.qzd"); },
         "大きさが 67108865 バイトで、データファイルの最大の 67108864 バイトを超えています", 67108865},
        {"more entries than an archive may list", "param.qzd", [&] {
             return withRows("param.qzd", [&](auto& bodies, auto& rows) {
                 bodies.push_back(Bytes(8, 'x'));
                 for (uint32_t i = 0; rows.size() < 16385; ++i) rows.push_back({Extra(i, ".bin"), bodies.size() - 1, 0});
             }); }, "中身の目録が読めません"},
    };
    // clang-format on
    for (const Row& row : rows) {
        AppHarness::Options options;
        options.missingFiles = {row.file};
        AppHarness app(options);
        app.Folder().Put(row.file, row.bytes());
        if (row.length != 0)
            std::filesystem::resize_file(app.Folder().Native() / row.file, row.length);
        app.Start();
        if (row.what.empty()) {
            EXPECT_EQ(app.Finish(), EXIT_NORMAL) << row.name;
            EXPECT_TRUE(app.Boxes().empty()) << row.name;
            continue;
        }
        ExpectOneRefusingBox(
            app, EXIT_DATA_BROKEN,
            "データファイル " + std::string(row.file) + " が壊れています（" + row.what + "）。",
            (app.Folder().Native() / row.file).string(), row.name);
    }
}

// What the data files beside the program hold together: a start reads no more of them.
uint64_t BuiltDataBytes() {
    const std::filesystem::path folder = platform::ToNativePath(platform::ExecutableFolder());
    uint64_t bytes = 0;
    for (const char* name : REQUIRED_DATA_FILES) bytes += std::filesystem::file_size(folder / name);
    return bytes;
}

// Every picture of the image set on one body of 1 MiB (a small picture and the bytes after
// it): the check reads the body once, not once a row. Read once a row, 348 rows on a body of
// 60 MiB were 20 GB read before any window. The problem file is refused after the archives are
// checked, so that what the start reads is what the check read.
TEST(StartupTest, ABodySharedByTheRowsOfTheImageSetIsReadOnce) {
    using Bytes = std::vector<uint8_t>;
    Bytes body = FlatPicture(64, 64);
    body.resize(std::size_t{1} << 20, 0);
    const Bytes image = PackWithRows(BuiltDataFile("image.qzd"),
                                     [&](std::vector<Bytes>& bodies, std::vector<IndexRow>& rows) {
                                         RowsAt(bodies, rows, ".psd", body, 0);
                                     });
    AppHarness::Options options;
    options.missingFiles = {"image.qzd", "qzs.dat"};
    AppHarness app(options);
    app.Folder().Put("image.qzd", image);
    app.Folder().Put("qzs.dat", Bytes());
    // Each archive's size at most, and of the problem file what it holds.
    const uint64_t archives =
        image.size() + BuiltDataFile("audio.qzd").size() + BuiltDataFile("param.qzd").size();
    const int64_t before = ProcessBytesRead();
    app.Start();
    ExpectOneRefusingBox(app, EXIT_DATA_BROKEN,
                         "問題ファイル qzs.dat が壊れています（0 問。49555 問以上が必要です）。",
                         std::string(), "the image set on one body");
    EXPECT_LT(ProcessBytesRead() - before, static_cast<int64_t>(archives));
}

// Every effect of the sound list named to one loose sound of 1 MiB (the click, then a chunk the
// reader passes over): the check reads the file once, not once an effect. The problem file is
// refused after the data are checked, so that what the start reads is what the check read.
TEST(StartupTest, ALooseFileThatManyRowsNameIsReadOnce) {
    using Bytes = std::vector<uint8_t>;
    std::vector<ArchiveInput> texts = ArchiveEntries(BuiltDataFile("param.qzd"));
    const Bytes& listed = EntryOf(texts, "selist.txt").content;
    std::string list;
    int effects = 0;
    const std::string original(listed.begin(), listed.end());
    for (std::size_t at = 0; at < original.size();) {
        std::size_t end = original.find('\n', at);
        end = end == std::string::npos ? original.size() : end + 1;
        std::string line = original.substr(at, end - at);
        const std::size_t comma = line.find(',');
        if (line.rfind("audio\\", 0) == 0 && comma != std::string::npos) {
            line.replace(0, comma, "audio\\se\\click.wav");
            ++effects;
        }
        list += line;
        at = end;
    }
    ASSERT_GT(effects, 60);
    std::vector<ArchiveInput> sounds = ArchiveEntries(BuiltDataFile("audio.qzd"));
    Bytes click = EntryOf(sounds, "se\\click.wav").content;
    const uint32_t junk = (uint32_t{1} << 20) - static_cast<uint32_t>(click.size()) - 8;
    click.insert(click.end(), {'j', 'u', 'n', 'k'});
    for (int i = 0; i < 4; ++i) click.push_back(static_cast<uint8_t>(junk >> (8 * i)));
    click.resize(click.size() + junk, 0);
    const uint32_t riff = static_cast<uint32_t>(click.size() - 8);
    for (int i = 0; i < 4; ++i) click[4 + i] = static_cast<uint8_t>(riff >> (8 * i));

    AppHarness::Options options;
    options.missingFiles = {"qzs.dat"};
    AppHarness app(options);
    app.Folder().Put("param/selist.txt", list);
    app.Folder().Put("audio/se/click.wav", click);
    app.Folder().Put("qzs.dat", Bytes());
    const int64_t before = ProcessBytesRead();
    app.Start();
    ExpectOneRefusingBox(app, EXIT_DATA_BROKEN,
                         "問題ファイル qzs.dat が壊れています（0 問。49555 問以上が必要です）。",
                         std::string(), "every effect on one loose sound");
    EXPECT_LT(ProcessBytesRead() - before,
              static_cast<int64_t>(BuiltDataBytes() + 2 * click.size() + list.size()));
}

// Every CR LF of a text made `end`.
std::string WithLineEnds(const std::string& text, const std::string& end) {
    std::string made;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text.compare(at, 2, "\r\n") == 0) {
            made += end;
            ++at;
        } else {
            made += text[at];
        }
    }
    return made;
}

// The sound list reads lines ended by CR LF only. Fixed bug: a list beside the program whose
// lines ended in LF alone was read as one long line in 255-byte pieces: a long one was refused
// with a box naming a file that is not there (a row's number, a line feed and "audio.qzd") or a
// damaged param.qzd, a short one started with only its first row taken. The list's line ends
// are told now, naming the list where it lies; line ends that change nothing the sound list
// reads are taken. The empty problem file ends each start that gets past the data.
TEST(StartupTest, AListWhoseLinesDoNotEndInCrLfIsNamedWithItsLineEnds) {
    std::string shipped;
    {
        const std::vector<ArchiveInput> texts = ArchiveEntries(BuiltDataFile("param.qzd"));
        for (const ArchiveInput& entry : texts) {
            if (entry.name == "selist.txt")
                shipped.assign(entry.content.begin(), entry.content.end());
        }
    }
    ASSERT_TRUE(shipped.ends_with(",801\r\n"));
    std::string shortList;  // its first four rows, 112 bytes with LF
    for (std::size_t at = shipped.find("audio\\"); shortList.size() < 100;) {
        const std::size_t end = shipped.find("\r\n", at);
        shortList += shipped.substr(at, end - at) + "\n";
        at = end + 2;
    }
    // The CR of the first CR LF after `after` taken out, leaving its LF alone.
    const auto lfAloneAfter = [&](const std::string& after) {
        std::string list = shipped;
        list.erase(list.find("\r\n", list.find(after)), 1);
        return list;
    };
    const std::string firstRow = shipped.substr(shipped.find("audio\\"), 20);
    std::string lastWithoutEnd = shipped;
    lastWithoutEnd.resize(shipped.size() - 2);
    struct Row {
        const char* name;
        std::string list;
        bool inArchive;    // false: a loose file beside the program
        std::string what;  // empty: the list is taken
    };
    const std::string lineEnds = "効果音の一覧の行が CR LF で終わっていません";
    const std::string unreadable = "効果音の一覧が読めません";
    // clang-format off
    const Row rows[] = {
        {"the shipped list with LF",                  WithLineEnds(shipped, "\n"),   false, lineEnds},
        {"its first four rows with LF",               shortList,                     false, lineEnds},
        {"the shipped list with CR",                  WithLineEnds(shipped, "\r"),   false, lineEnds},
        {"one row ended by LF alone",                 lfAloneAfter(firstRow),        false, lineEnds},
        {"a comment before a row ended by LF alone",  lfAloneAfter("\r\naudio\\"),   false, lineEnds},
        {"the shipped list with LF in the archive",   WithLineEnds(shipped, "\n"),   true,  lineEnds},
        // Fixed bug: the box named param.qzd, not the list beside the program.
        {"a row without a number",                    shipped + "audio\\se\\click.wav\r\n", false, unreadable},
        {"the shipped list",                          shipped,                       false, ""},
        {"the shipped list in the archive",           shipped,                       true,  ""},
        {"a comment before a comment ended by LF alone", lfAloneAfter("//"),         false, ""},
        {"the last row ended by LF alone",            lfAloneAfter(",801"),          false, ""},
        {"the last row without a line end",           lastWithoutEnd,                false, ""},
        {"every line ended by CR CR LF",              WithLineEnds(shipped, "\r\r\n"), false, ""},
    };
    // clang-format on
    for (const Row& row : rows) {
        AppHarness::Options options;
        options.missingFiles = {"qzs.dat"};
        if (row.inArchive) options.missingFiles.push_back("param.qzd");
        AppHarness app(options);
        app.Folder().Put("qzs.dat", std::vector<uint8_t>());
        if (row.inArchive) {
            app.Folder().Put(
                "param.qzd", Repacked("param.qzd", [&](std::vector<ArchiveInput>& e) {
                    EntryOf(e, "selist.txt").content.assign(row.list.begin(), row.list.end());
                }));
        } else {
            app.Folder().Put("param/selist.txt", row.list);
        }
        app.Start();
        if (row.what.empty()) {
            ExpectOneRefusingBox(
                app, EXIT_DATA_BROKEN,
                "問題ファイル qzs.dat が壊れています（0 問。49555 問以上が必要です）。",
                std::string(), row.name);
        } else if (row.inArchive) {
            ExpectOneRefusingBox(
                app, EXIT_DATA_BROKEN,
                "データファイル param.qzd が壊れています（selist.txt の" + row.what + "）。",
                (app.Folder().Native() / "param.qzd").string(), row.name);
        } else {
            ExpectOneRefusingBox(
                app, EXIT_DATA_BROKEN,
                "データファイル param/selist.txt が壊れています（" + row.what + "）。",
                (app.Folder().Native() / "param/selist.txt").string(), row.name);
        }
    }
}

// A loose file beside the program stands in for an entry and is held to the entry's bounds: by
// its size before it is read, and by its content as the entry would be. Fixed bugs: the start
// check passed loose files over, and a 2 GiB title picture or click sound and a 4 GiB message
// text were read whole before the title (2 and 4 GB held; a TERM waited 45 s for the read).
TEST(StartupTest, ALooseFileIsCheckedAsItsEntryByItsSizeBeforeItIsRead) {
    using Bytes = std::vector<uint8_t>;
    namespace af = archive_format;
    struct Loose {
        const char* path;  // below the program folder
        Bytes bytes;
        std::uintmax_t length = 0;  // the file made this long after it is written; 0: as written
    };
    struct Row {
        const char* name;
        std::vector<Loose> files;
        std::string named;  // the file the box names; empty: the start goes on
        std::string what;
        bool endAskedFor = false;  // as a TERM before the start does
    };
    Bytes logo;
    Bytes prototype;
    Bytes sound;
    Bytes longList;  // the sound list and 2 MiB of comment lines
    {
        const std::vector<ArchiveInput> images = ArchiveEntries(BuiltDataFile("image.qzd"));
        for (const ArchiveInput& entry : images) {
            if (entry.name == "title\\logo.psd") logo = entry.content;
            if (entry.name == "title\\titleprototype.psd") prototype = entry.content;
        }
        std::vector<ArchiveInput> sounds = ArchiveEntries(BuiltDataFile("audio.qzd"));
        sound = EntryOf(sounds, "se\\click.wav").content;
        std::vector<ArchiveInput> texts = ArchiveEntries(BuiltDataFile("param.qzd"));
        longList = EntryOf(texts, "selist.txt").content;
        const std::string comment = "// " + std::string(60, 'c') + "\r\n";
        while (longList.size() < (std::size_t{2} << 20)) {
            longList.insert(longList.end(), comment.begin(), comment.end());
        }
    }
    ASSERT_FALSE(logo.empty());
    ASSERT_FALSE(prototype.empty());
    Bytes scrambled(std::begin(af::kLooseTag), std::end(af::kLooseTag));
    for (uint8_t byte : prototype) scrambled.push_back(af::TransformLooseByte(byte));
    const auto tooLarge = [](uint64_t size) {
        return "大きさが " + std::to_string(size) +
               " バイトで、データファイルの最大の 67108864 バイトを超えています";
    };
    const uint64_t gib = uint64_t{1} << 30;
    const uint64_t mib = uint64_t{1} << 20;
    // A text with a setting, stored plain, one byte longer than a text may be.
    Bytes longText(kLongestExpandedText + 1, ' ');
    const std::string setting = "K=1;";
    std::copy(setting.begin(), setting.end(), longText.begin());
    const std::string comments = "// nothing\r\n";
    // clang-format off
    const Row rows[] = {
        {"2 GiB title picture",        {{"image/title/titleprototype.psd", {}, 2 * gib}}, "image/title/titleprototype.psd", tooLarge(2 * gib)},
        {"2 GiB click sound",          {{"audio/se/click.wav", {}, 2 * gib}},             "audio/se/click.wav",             tooLarge(2 * gib)},
        {"message text of 4 GiB",      {{"param/message.txt", {}, 4 * gib - 2}},          "param/message.txt",              tooLarge(4 * gib - 2)},
        {"one byte past 64 MiB",       {{"image/title/logo.psd", logo, 64 * mib + 1}},    "image/title/logo.psd",           tooLarge(64 * mib + 1)},
        {"a folder's files past 64 MiB together",
         {{"param/param.txt", {}, 40 * mib}, {"param/message.txt", {}, 40 * mib}},        "param/message.txt",
         "param フォルダで使うファイルを合わせると 83886080 バイトで、データファイルの最大の 67108864 バイトを超えます"},
        {"picture whose header does not read", {{"image/title/logo.psd", Bytes(64, 0)}}, "image/title/logo.psd",           "画像の形式が読めません"},
        {"plain message text past 1 MiB", {{"param/message.txt", longText}}, "param/message.txt", "文章が長すぎます"},
        {"message text of comments only", {{"param/message.txt", Bytes(comments.begin(), comments.end())}}, "param/message.txt",        "設定がひとつもありません"},
        {"click sound of no samples",  {{"audio/se/click.wav", wavebytes::EmptiedWave(sound)}}, "audio/se/click.wav",        "鳴らせる音がありません"},
        {"pictures that serve, plain and scrambled",
         {{"image/title/logo.psd", logo}, {"image/title/titleprototype.psd", scrambled}}, "", ""},
        // A fixed bug: the sound list's read, given up for the end, was told as a damaged list.
        {"an end asked for before the start",
         {{"image/title/logo.psd", logo, 60 * mib}, {"param/selist.txt", longList}}, "", "", true},
    };
    // clang-format on
    for (const Row& row : rows) {
        AppHarness app;
        for (const Loose& file : row.files) {
            app.Folder().Put(file.path, file.bytes);
            if (file.length != 0)
                std::filesystem::resize_file(app.Folder().Native() / file.path, file.length);
        }
        // The refused files are not read, nor read in part: the start reads the data files and
        // the small loose files at most.
        const int64_t before = ProcessBytesRead();
        if (row.endAskedFor) platform::RequestEnd();
        app.Start();
        if (row.named.empty()) {
            EXPECT_EQ(row.endAskedFor ? app.WaitForExit() : app.Finish(), EXIT_NORMAL) << row.name;
            EXPECT_TRUE(app.Boxes().empty()) << row.name;
            EXPECT_EQ(app.Frames().empty(), row.endAskedFor) << row.name;
            if (!row.endAskedFor) continue;
        } else {
            ExpectOneRefusingBox(
                app, EXIT_DATA_BROKEN,
                "データファイル " + row.named + " が壊れています（" + row.what + "）。",
                (app.Folder().Native() / row.named).string(), row.name);
        }
        EXPECT_LT(ProcessBytesRead() - before, static_cast<int64_t>(BuiltDataBytes() + mib))
            << row.name;
    }
}

// The pictures of loose files count in the store as the archive's do: five pictures of
// 4096 x 4096 beside the program, 1 MiB files each, would take the store past its bound.
TEST(StartupTest, LoosePicturesCountInTheStoreAsTheArchivesDo) {
    std::vector<std::string> paths;
    {
        CImageManager images;
        images.LoadAll();
        paths = images.GetPendingPaths();
    }
    ASSERT_GE(paths.size(), 5u);
    AppHarness app;
    const std::vector<uint8_t> huge = FlatPicture(4096, 4096);
    for (size_t i = 0; i < 5; ++i) app.Folder().Put(platform::ToNativePath(paths[i]), huge);
    app.Start();
    EXPECT_EQ(app.WaitForExit(), EXIT_DATA_BROKEN);
    const std::vector<AppHarness::Box> boxes = app.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("データファイル image.qzd が壊れています（画像を合わせると ", 0),
              0u)
        << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(" バイトで、画像の置き場の最大の 268435456 バイトを超えます）。"),
              std::string::npos)
        << boxes[0].text;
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

TEST(StartupTest, AStartWhoseDisplayEndedBeforeItsWindowEndsAsTheSessionDoes) {
    // The display's end noticed before the window was made (as when it goes while the video
    // library starts or makes the window) is the end of the session: the code of a normal end
    // and no box. A fixed bug: the run ended as for a display never reached, with exit code 4
    // and its box. In a child process, as the end stays known for the process.
    constexpr int kEndedWell = 7;
    constexpr int kNotTold = 8;
    constexpr int kBoxShown = 9;
    VirtualDisplay display;
    if (!display.IsOpen()) GTEST_SKIP() << "no Xvfb to lose";
    const pid_t child = display.ForkOnto();
    if (child == 0) {
        platform::DisplayLoss::InstallHandler();
        void* connection = display.Connect();
        platform::DisplayLoss::Guard(connection);
        VirtualDisplay::BreakAfterRequests(connection, 0);
        VirtualDisplay::RoundTrip(connection);
        if (!platform::DisplayLoss::IsLost()) _exit(kNotTold);
        AppHarness app;
        app.Start();
        const int code = app.WaitForExit();
        if (!app.Boxes().empty()) _exit(kBoxShown);
        _exit(code == EXIT_NORMAL ? kEndedWell : code);
    }
    EXPECT_EQ(ChildExitCode(child), kEndedWell);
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

TEST(StartupTest, AnEndRequestBeforeOrDuringTheStartEndsTheRunAsAClosedWindowDoes) {
    // What a TERM does (the program turns it into this request): before the window exists
    // the run ends after the data check, without a window; later, through the quit scene.
    for (const bool beforeTheStart : {true, false}) {
        const char* name = beforeTheStart ? "before the start" : "after the first frame";
        AppHarness app;
        if (beforeTheStart) platform::RequestEnd();
        app.Start();
        if (!beforeTheStart) platform::RequestEnd();
        EXPECT_FALSE(app.RunFrames(10)) << name;
        EXPECT_EQ(app.WaitForExit(), EXIT_NORMAL) << name;
        EXPECT_EQ(app.Frames().empty(), beforeTheStart) << name;
        if (!beforeTheStart) {
            EXPECT_EQ(app.Frames().back().scene, QUIT) << name;
        }
        EXPECT_TRUE(app.Boxes().empty()) << name;
        EXPECT_EQ(Shell().exitPageFlag, 0) << name;
        // The lock is free for the next start.
        platform::InstanceLock next;
        EXPECT_EQ(next.Acquire(AppHarness::Options().instanceName),
                  platform::InstanceLock::ACQUIRED)
            << name;
    }
}

// A title that asks for something in its first update and then works on, as long work of a
// frame does (a picture or the effects being decoded), until its work is called off or a bound
// passes; its next update reads the keys and the mouse.
struct WorkingTitleRun {
    void (*ask)(CGameApp& app) = nullptr;
    bool calledOff = false;
    bool keyRead = false;
    bool clickRead = false;
};
WorkingTitleRun g_workingTitle;

class WorkingTitle : public CTaskObject {
public:
    void Update() override {
        CGameApp& app = *GetOwner();
        if (m_updates++ > 0) {
            g_workingTitle.keyRead |= app.GetKeyInput().IsPushed(DIK_A);
            g_workingTitle.clickRead |= app.GetMouseInput().IsLeftPushed();
            return;
        }
        g_workingTitle.ask(app);
        // Long for work that is not called off, and short for a loaded machine to find an
        // end within.
        g_workingTitle.calledOff =
            WaitUntil([] { return platform::IsWorkCalledOff(); }, std::chrono::milliseconds(300));
    }

private:
    int m_updates = 0;
};

// A fixed bug: the close button and Alt+F4 were read only once the frame's long work was done,
// 0.9-1.4 s when the effects filled their room with the dearest codec. The loop's thread looks
// for them between pieces of that work, and its work is called off as soon as one waits for
// the loop (or the quit scene was asked for, or an end signal came); the run then ends as it
// does for them. Other input does not call it off and is read by the next frame as ever.
TEST(StartupTest, AnEndWaitingForTheLoopCallsOffTheLongWorkOfItsFrame) {
    struct Row {
        const char* what;
        void (*ask)(CGameApp& app);
        bool end;
    };
    // clang-format off
    const Row rows[] = {
        {"the close button",       [](CGameApp& a) { a.GetWindowHandle()->SimulateCloseButton(); }, true},
        {"Alt+F4",                 [](CGameApp& a) { a.GetWindowHandle()->SimulateKey(DIK_LMENU, true);
                                                     a.GetWindowHandle()->SimulateKey(DIK_F4, true); }, true},
        {"the end of the session", [](CGameApp& a) { a.GetWindowHandle()->SimulateSessionEnd(); },  true},
        {"the quit scene",         [](CGameApp& a) { RequestScene(&a, QUIT); },                     true},
        {"an end signal",          [](CGameApp&) { platform::RequestEnd(); },                       true},
        {"a key and a click",      [](CGameApp& a) { a.GetWindowHandle()->SimulateKey(DIK_A, true);
                                                     a.GetWindowHandle()->SimulateMouseButton(true, true, 500, 400); }, false},
    };
    // clang-format on
    ScopedScreen screen(SCREEN_TITLE, [](int) -> CTaskObject* { return new WorkingTitle; });
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        g_workingTitle = WorkingTitleRun{row.ask};
        AppHarness app;
        app.Start();
        ASSERT_TRUE(app.RunUntil([&] { return app.Scene() == TITLE; }, 300));
        EXPECT_EQ(g_workingTitle.calledOff, row.end);
        if (row.end) {
            EXPECT_FALSE(app.RunFrames(5)) << "the run goes on";
            EXPECT_EQ(app.WaitForExit(), EXIT_NORMAL);
        } else {
            ASSERT_TRUE(app.RunFrames(1));
            EXPECT_TRUE(g_workingTitle.keyRead);
            EXPECT_TRUE(g_workingTitle.clickRead);
            EXPECT_EQ(app.Finish(), EXIT_NORMAL);
        }
        EXPECT_TRUE(app.Boxes().empty());
    }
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
        // A fixed bug: the run ended with 0, a normal end.
        EXPECT_EQ(app.WaitForExit(), EXIT_FATAL_ERROR) << row.kind;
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
