#include <gtest/gtest.h>
#include <zlib.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ImageManager.h"
#include "app/SjisText.h"
#include "app/SpareBuilder.h"
#include "data/FilePath.h"
#include "draw/FastPlane.h"
#include "platform/EndSignals.h"
#include "platform/Files.h"
#include "tests/draw/PlaneTestSupport.h"
#include "tests/platform/HeapPeak.h"
#include "tests/platform/ScratchFolder.h"
#include "tests/platform/SourceTree.h"
#include "tests/platform/image/PictureBytes.h"

namespace {

struct Size {
    int width;
    int height;
};

// The image table of the build: entry path (with '/') -> size.
std::map<std::string, Size> ImageTable() {
    std::ifstream in(SourcePath("assets/images/sizes.csv"));
    std::map<std::string, Size> table;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string path, width, height;
        std::getline(fields, path, ',');
        std::getline(fields, width, ',');
        std::getline(fields, height, ',');
        table[path] = Size{std::stoi(width), std::stoi(height)};
    }
    return table;
}

// The archive name of an entry of the table (Shift-JIS, '\').
std::string ArchiveName(const std::string& entry) {
    std::string name = "image\\" + entry;
    for (char& c : name) {
        if (c == '/') c = '\\';
    }
    return SjisText(name);
}

class ImageManagerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The build puts image.qzd beside the test program; other suites may have moved the
        // base directory elsewhere.
        SetBaseDirectory(platform::ExecutableFolder().c_str());
        store = new CImageManager;
        store->LoadAll();
    }
    static void TearDownTestSuite() {
        delete store;
        store = nullptr;
    }
    static CImageManager* store;
};

CImageManager* ImageManagerTest::store = nullptr;

TEST_F(ImageManagerTest, EveryPictureOfTheTableIsLoadedAtItsSize) {
    const std::map<std::string, Size> table = ImageTable();
    ASSERT_EQ(table.size(), 348u);
    std::map<std::string, CFastPlane*> byName;
    store->ForEach([&](uint32_t, CFastPlane* plane) {
        if (plane != nullptr && !plane->GetFileName().empty()) byName[plane->GetFileName()] = plane;
    });
    EXPECT_EQ(byName.size(), table.size()) << "each picture under one key";
    for (const auto& [entry, size] : table) {
        const auto found = byName.find(ArchiveName(entry));
        ASSERT_NE(found, byName.end()) << entry;
        int width = 0;
        int height = 0;
        ASSERT_EQ(found->second->GetSize(width, height), 0) << entry;
        EXPECT_EQ(width, size.width) << entry;
        EXPECT_EQ(height, size.height) << entry;
        EXPECT_EQ(found->second->GetSurfaceType(), ARGB8888) << entry;
    }
    // 348 pictures and the five built ones.
    EXPECT_EQ(store->GetCount(), 353u);
    // Their pixels are what the store counts against its bound: some 25 MB, a tenth of it.
    uint64_t bytes = 0;
    for (const auto& [entry, size] : table) bytes += uint64_t{4} * size.width * size.height;
    for (const Size built :
         {Size{128, 64}, Size{192, 96}, Size{256, 128}, Size{24, 24}, Size{32, 32}}) {
        bytes += uint64_t{4} * built.width * built.height;
    }
    EXPECT_EQ(store->GetHeldBytes(), bytes);
    EXPECT_LT(store->GetHeldBytes() * 10, CImageManager::kMaxHeldBytes);
}

TEST_F(ImageManagerTest, KeysFollowTheImageSet) {
    // clang-format off
    struct Row { int set, index, sub; const char* entry; };
    const Row rows[] = {
        {0, 0, 0, "title/titleprototype.psd"},
        {45, 5, 0, "widget/dan_6.psd"},
        {4, 2, 0, "widget/mw_result.psd"},
        {5, 0, 0, "smallpainew/01_wan.psd"},
        {6, 17, 0, "middlepainew/09_pin.psd"},
        {7, 33, 0, "middlepaidark/chun.psd"},
        {5, 251, 0, "smallpainew/05_wan_aka.psd"},
        {6, 253, 0, "middlepainew/05_sou_aka.psd"},
        {7, 255, 0, "middlepaidark/fuse_1bl.psd"},
        {7, 254, 0, "middlepaidark/fuse_1gr.psd"},
        {9, 1, 4, "smallpainew/fuse3040_5gr.psd"},
        {13, 9, 1, "nakibutton/nakibutton_agarazu-hover.psd"},
        {16, 4, 0, "misc/dora5.psd"},
        {22, 2, 3, "center/center_light3.psd"},
        {24, 1, 6, "misc/diceminired6.psd"},
        {25, 0, 1, "misc/dicewhite1.psd"},
        {34, 15, 2, "newbutton/corner_minimum-press.psd"},
        {34, 18, 0, "newbutton/btn_to_qz-base.psd"},
        {35, 0, 1, "resultbutton/result_next-hover.psd"},
        {37, 2, 0, "miscnew/buttonenable_left.psd"},
        {47, 29, 0, "qzs/button_9_c.psd"},
        {47, 35, 0, "qzs/button_ok_c_b.psd"},
        {47, 37, 0, "qzs/あがり状況.psd"},
        {47, 42, 0, "qzs/time_plate.psd"},
        {48, 0, 0, "widget/background_welcome.psd"},
    };
    // clang-format on
    for (const Row& row : rows) {
        CFastPlane* plane = store->Get(row.set, row.index, row.sub);
        ASSERT_NE(plane, nullptr) << row.entry;
        EXPECT_EQ(plane->GetFileName(), ArchiveName(row.entry)) << row.entry;
    }
    EXPECT_EQ(store->Get(13, 0, 2), nullptr) << "call buttons have no pressed picture";
}

TEST_F(ImageManagerTest, BuiltPicturesHaveTheirSizes) {
    // clang-format off
    struct Row { int set, index, width, height; };
    const Row rows[] = {{14, 0, 128, 64}, {14, 1, 192, 96}, {14, 2, 256, 128}, {37, 0, 24, 24}, {37, 1, 32, 32}};
    // clang-format on
    for (const Row& row : rows) {
        int width = 0;
        int height = 0;
        ASSERT_EQ(store->Get(row.set, row.index, 0)->GetSize(width, height), 0);
        EXPECT_EQ(width, row.width);
        EXPECT_EQ(height, row.height);
    }
}

TEST_F(ImageManagerTest, TableCarriesTheCentrePlateAt304) {
    CFastPlane* table = store->Get(4, 0, 0);
    CFastPlane* centre = store->Get(22, 0, 0);
    int width = 0;
    int height = 0;
    ASSERT_EQ(centre->GetSize(width, height), 0);
    int checked = 0;
    for (int y = 0; y < height; y += 7) {
        for (int x = 0; x < width; x += 7) {
            uint32_t plate = 0;
            uint32_t onTable = 0;
            centre->GetSurfaceInfo()->GetPixel(x, y, &plate);
            if ((plate >> 24) != 0xFF) continue;
            table->GetSurfaceInfo()->GetPixel(304 + x, 304 + y, &onTable);
            EXPECT_EQ(onTable & 0xFFFFFF, plate & 0xFFFFFF) << x << "," << y;
            ++checked;
        }
    }
    EXPECT_GT(checked, 100);
}

// Mean colour of a square of a picture.
struct MeanColour {
    double r = 0, g = 0, b = 0;
};
MeanColour MeanOf(CFastPlane* plane, int left, int top, int size) {
    MeanColour mean;
    for (int y = top; y < top + size; ++y) {
        for (int x = left; x < left + size; ++x) {
            uint32_t argb = 0;
            plane->GetSurfaceInfo()->GetPixel(x, y, &argb);
            mean.r += argb >> 16 & 0xFF;
            mean.g += argb >> 8 & 0xFF;
            mean.b += argb & 0xFF;
        }
    }
    const double n = double(size) * size;
    mean.r /= n;
    mean.g /= n;
    mean.b /= n;
    return mean;
}

TEST_F(ImageManagerTest, TheTableShowsNoCentreOfItsOwn) {
    // The result views are translucent over the table picture: its middle must be felt like
    // the rest, not a dark plate (the question scene draws its own centre where it wants it).
    CFastPlane* table = store->Get(4, 0, 0);
    const MeanColour centre = MeanOf(table, 304, 304, 160);
    for (const auto& [x, y] : {std::pair{144, 304}, {464, 304}, {304, 144}, {304, 464}}) {
        SCOPED_TRACE(std::to_string(x) + "," + std::to_string(y));
        const MeanColour beside = MeanOf(table, x, y, 160);
        EXPECT_GT(centre.g, centre.r + 40) << "the centre is green cloth";
        EXPECT_GT(centre.g, centre.b + 20);
        // The felt lightens towards the middle; a plate would darken it.
        EXPECT_GE(centre.g, beside.g - 2);
        EXPECT_LT(std::abs(centre.r - beside.r), 12);
    }
}

TEST_F(ImageManagerTest, TileFacesByValue) {
    // clang-format off
    struct Row { int tile; uint8_t small, dark, blue; int set, index; };
    const Row rows[] = {
        {4, 0, 0, 0, 6, 251},     // copy 0 of the five of characters: the red five
        {68, 0, 0, 0, 6, 4},      // copy 1 of it
        {13, 1, 0, 0, 5, 252},
        {22, 0, 1, 0, 7, 253},
        {0, 0, 0, 0, 6, 0},
        {33 + 192, 0, 1, 0, 7, 33},
        {255, 1, 0, 0, 5, 254},   // the green back
        {255, 1, 0, 1, 5, 255},   // the blue back
        {255, 0, 0, 1, 6, 255},
        {27, 1, 1, 0, 5, 27},     // small wins over dark
    };
    // clang-format on
    for (const Row& row : rows) {
        EXPECT_EQ(store->GetTile(row.tile, row.small, row.dark, row.blue),
                  store->Get(row.set, row.index, 0))
            << row.tile;
    }
}

TEST(ImageStoreTest, MissingPictureStaysAnEmptyPlaneAndCurrentFollowsTheStore) {
    EXPECT_EQ(CImageManager::Current(), nullptr);
    {
        CImageManager store;
        EXPECT_EQ(CImageManager::Current(), &store);
        store.Load("image\\no\\such.psd", 30, 1, 2);
        CFastPlane* plane = store.Get(30, 1, 2);
        ASSERT_NE(plane, nullptr);
        int width = 0;
        int height = 0;
        EXPECT_EQ(plane->GetSize(width, height), 1);
        EXPECT_EQ(store.Get(30, 1, 3), nullptr);
        EXPECT_EQ(MakeImageKey(30, 1, 2), 30u * 65536 + 2 * 256 + 1);
    }
    EXPECT_EQ(CImageManager::Current(), nullptr);
}

}  // namespace

namespace {

// The title needs two pictures: start-up decodes those and nothing else. Each row asks for a
// picture in a fresh store and names how many the store then holds decoded (a built picture
// brings the one it is made from, the table brings its centre plate).
TEST(ImageStoreTest, PicturesAreDecodedAtTheirFirstUseOnly) {
    SetBaseDirectory(platform::ExecutableFolder().c_str());
    // clang-format off
    struct Row { int set, index, sub; size_t decoded; };
    const Row rows[] = {
        {0, 0, 0, 1},    // the title picture
        {14, 1, 0, 2},   // a balloon body, built from (14, 9, 0)
        {4, 0, 0, 2},    // the table, which carries the centre plate (22, 0, 0)
        {37, 0, 0, 1},   // a marker, built from nothing
    };
    // clang-format on
    for (const Row& row : rows) {
        CImageManager store;
        store.LoadAll();
        ASSERT_EQ(store.GetCount(), 353u);
        EXPECT_EQ(store.GetPendingCount(), 353u) << "LoadAll decodes nothing yet";
        CFastPlane* plane = store.Get(row.set, row.index, row.sub);
        ASSERT_NE(plane, nullptr);
        int width = 0;
        int height = 0;
        EXPECT_EQ(plane->GetSize(width, height), 0) << row.set << "," << row.index;
        EXPECT_EQ(store.GetCount() - store.GetPendingCount(), row.decoded)
            << row.set << "," << row.index;
        EXPECT_EQ(store.Get(row.set, row.index, row.sub), plane) << "the same plane again";
    }
}

// What the start-up check counts before anything is decoded (the built pictures by their
// sizes, a picture by the size its header gives) is what the store holds once they are.
TEST(ImageStoreTest, PicturesCountedBeforeTheyAreDecodedHoldWhatTheStoreCountsAfter) {
    SetBaseDirectory(platform::ExecutableFolder().c_str());
    CImageManager store;
    store.LoadAll();
    const uint64_t balloons = 4 * (128 * 64 + 192 * 96 + 256 * 128);
    const uint64_t markers = 4 * (24 * 24 + 32 * 32);
    EXPECT_EQ(store.GetPendingBuiltBytes(), balloons + markers);
    store.Get(37, 0, 0);
    store.Get(37, 1, 0);
    EXPECT_EQ(store.GetHeldBytes(), markers);
    EXPECT_EQ(store.GetPendingBuiltBytes(), balloons);
    CFastPlane* title = store.Get(0, 0, 0);
    int width = 0;
    int height = 0;
    ASSERT_EQ(title->GetSize(width, height), 0);
    EXPECT_EQ(store.GetHeldBytes(), markers + CImageManager::PictureBytes(width, height));
    EXPECT_EQ(CImageManager::PictureBytes(4096, 4096), uint64_t{64} << 20);
}

// A picture whose making is called off (here by an end signal) is left empty and counts
// nothing; it stays to be made, and the next ask makes it whole. Before, it was decoded whole
// while the run waited to end.
TEST(ImageStoreTest, APictureWhoseMakingIsCalledOffIsMadeAtTheNextAsk) {
    const std::string source = SourcePath("tests/draw/images/rgba8.png");
    CImageManager store;
    store.Load(platform::FromNativePath(source), 30, 0, 0);
    platform::RequestEnd();
    CFastPlane* calledOff = store.Get(30, 0, 0);
    platform::ClearEndRequest();
    int width = 0, height = 0;
    EXPECT_EQ(calledOff->GetSize(width, height), 1);
    EXPECT_EQ(store.GetPendingCount(), 1u);
    EXPECT_EQ(store.GetHeldBytes(), 0u);
    CFastPlane* made = store.Get(30, 0, 0);
    EXPECT_EQ(made, calledOff);
    EXPECT_EQ(PlanePixels(*made), ReadWords(source + ".argb"));
    EXPECT_EQ(store.GetPendingCount(), 0u);
    EXPECT_EQ(store.GetHeldBytes(), CImageManager::PictureBytes(5, 3));
}

// Pictures queued for prewarming are decoded by the builder beside the store, set by set, and
// come into the store only when the loop takes them: each then holds what the store decodes
// for itself, the table (first of its set) with its centre plate drawn on it and that plate
// brought in with it. A set named twice is decoded once, and a picture decoded meanwhile is
// passed over.
TEST(ImageStoreTest, PrewarmedPicturesAreThePicturesTheStoreDecodes) {
    SetBaseDirectory(platform::ExecutableFolder().c_str());
    CImageManager reference;
    reference.LoadAll();
    CImageManager store;
    store.LoadAll();
    store.Get(47, 5, 0);
    CSpareBuilder builder;
    store.QueuePrewarm(builder, {47, 4, 47});
    const size_t drillLeft = 42;  // 43 drill pictures, one decoded already
    const size_t tablePictures = 3;
    EXPECT_EQ(builder.GetPendingCount(), drillLeft + tablePictures) << "each picture once";
    ASSERT_TRUE(builder.WaitUntilBuilt(60000));
    EXPECT_EQ(store.GetCount() - store.GetPendingCount(), 1u) << "nothing came in before";
    builder.TakeFinished();
    EXPECT_EQ(store.GetCount() - store.GetPendingCount(), 1 + drillLeft + tablePictures + 1);
    const struct { int set, count; } sets[] = {{47, 43}, {4, 3}};
    for (const auto& set : sets) {
        for (int index = 0; index < set.count; ++index) {
            CFastPlane* plane = store.Get(set.set, index, 0);
            ASSERT_NE(plane, nullptr);
            EXPECT_FALSE(PlanePixels(*plane).empty()) << set.set << "," << index;
            EXPECT_EQ(PlanePixels(*plane), PlanePixels(*reference.Get(set.set, index, 0)))
                << set.set << "," << index;
        }
    }
    EXPECT_EQ(PlanePixels(*store.Get(22, 0, 0)), PlanePixels(*reference.Get(22, 0, 0)));
    EXPECT_EQ(store.GetCount() - store.GetPendingCount(), 1 + drillLeft + tablePictures + 1)
        << "the centre plate came in with the table";
}

}  // namespace

namespace {

// A PNG of w x h, RGBA, every pixel the same.
std::vector<uint8_t> SolidPng(uint32_t w, uint32_t h) {
    std::vector<uint8_t> rows(size_t{h} * (1 + size_t{w} * 4), 0x5A);
    for (size_t y = 0; y < h; ++y) rows[y * (1 + size_t{w} * 4)] = 0;  // no filter
    uLongf packedSize = compressBound(rows.size());
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), rows.size());
    packed.resize(packedSize);
    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Width, height, depth 8, RGBA.
    std::vector<uint8_t> header(13, 0);
    for (int i = 0; i < 4; ++i) {
        header[i] = static_cast<uint8_t>(w >> (24 - 8 * i));
        header[4 + i] = static_cast<uint8_t>(h >> (24 - 8 * i));
    }
    header[8] = 8;
    header[9] = 6;
    PutPngChunk(png, "IHDR", header);
    PutPngChunk(png, "IDAT", packed);
    PutPngChunk(png, "IEND", {});
    return png;
}

// Many pictures that each decode to 16 MiB once held 16 MiB each for the life of the store, and
// a picture that failed part way kept a cleared plane of the size its header claimed: an image
// archive of small files could take the store to gigabytes.
TEST(ImageStoreTest, DecodedPicturesNeverHoldMoreThanTheBound) {
    ASSERT_TRUE(HeapPeak::Available()) << "the heap can be counted";
    constexpr uint64_t kPictureBytes = uint64_t{2048} * 2048 * 4;
    constexpr int kPictures = 18;
    ScratchFolder folder;
    folder.Put("big.png", SolidPng(2048, 2048));
    // Its header claims 4096 x 4096; its data holds a few blocks.
    folder.Put("bomb.jpg", JpegSized(PictureCorpus("solid.jpg"), 4096, 4096));
    CImageManager store;
    for (int i = 0; i < kPictures; ++i) store.Load(folder.Program() + "big.png", 30, i, 0);
    store.Load(folder.Program() + "bomb.jpg", 31, 0, 0);
    HeapPeak peak;
    int kept = 0;
    for (int i = 0; i < kPictures; ++i) {
        int width = 0, height = 0;
        if (store.Get(30, i, 0)->GetSize(width, height) == 0) ++kept;
    }
    int width = 0, height = 0;
    EXPECT_EQ(store.Get(31, 0, 0)->GetSize(width, height), 1) << "no surface kept for the bomb";
    EXPECT_EQ(kept, static_cast<int>(CImageManager::kMaxHeldBytes / kPictureBytes));
    EXPECT_LE(store.GetHeldBytes(), CImageManager::kMaxHeldBytes);
    // The bound, then a picture of the largest size on its way in (64 MiB) and what its decode
    // may hold beyond its pixels (64 MiB).
    EXPECT_LE(peak.Bytes(),
              static_cast<int64_t>(CImageManager::kMaxHeldBytes + (uint64_t{128} << 20)));
}

}  // namespace
