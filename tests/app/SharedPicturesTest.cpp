// The shared pictures: found again by type and key, built anew for each request while sharing
// is off, kept by their users when the cache forgets them, never tied to a display; and the
// text buttons built on them show what buttons built anew show.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/Button.h"
#include "app/GameApp.h"
#include "app/SharedPictures.h"
#include "app/SjisText.h"
#include "draw/FastDraw.h"
#include "draw/FastPlane.h"
#include "tests/app/TableHarness.h"

namespace {

class SharedPicturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        CSharedPictures::SetSharing(true);
        CSharedPictures::Clear();
    }
    void TearDown() override {
        CSharedPictures::SetSharing(true);
        CSharedPictures::Clear();
    }
};

// A plane of the given width, one row, every pixel the colour; counts the builds.
struct Painter {
    int builds = 0;
    std::shared_ptr<CFastPlane> Get(const std::string& key, int width, uint32_t colour) {
        return CSharedPictures::Get<CFastPlane>(key, [&](CFastPlane& plane) {
            ++builds;
            plane.CreateSurfaceByType(width, 1, ARGB8888);
            plane.SetFillColor(colour);
            plane.Clear();
        });
    }
};

uint32_t PixelAt(CFastPlane& plane, int x) {
    uint32_t pixel = 0;
    plane.GetSurfaceInfo()->GetPixel(x, 0, &pixel);
    return pixel;
}

TEST_F(SharedPicturesTest, AKeyFindsItsPictureOfItsTypeOnlyWhileSharing) {
    Painter painter;
    const std::shared_ptr<CFastPlane> red = painter.Get("red", 4, 0xFF0000);
    EXPECT_EQ(painter.Get("red", 4, 0xFF0000), red) << "the same key finds the same picture";
    EXPECT_EQ(painter.builds, 1);
    const std::shared_ptr<CFastPlane> blue = painter.Get("blue", 4, 0x0000FF);
    EXPECT_NE(blue, red);
    EXPECT_EQ(painter.builds, 2);
    EXPECT_EQ(PixelAt(*red, 3) & 0xFFFFFF, 0xFF0000u);
    EXPECT_EQ(PixelAt(*blue, 3) & 0xFFFFFF, 0x0000FFu);
    // Another type under the same key is another picture.
    int arrays = 0;
    const auto faces = CSharedPictures::Get<std::array<CFastPlane, 3>>(
        "red", [&](std::array<CFastPlane, 3>& planes) {
            ++arrays;
            for (CFastPlane& plane : planes) plane.CreateSurfaceByType(2, 2, ARGB8888);
        });
    EXPECT_EQ(arrays, 1);
    EXPECT_EQ(CSharedPictures::Count(), 3u);

    // Off: each request builds its own, and the cache neither gives nor keeps any.
    CSharedPictures::SetSharing(false);
    const std::shared_ptr<CFastPlane> own = painter.Get("red", 4, 0xFF0000);
    EXPECT_NE(own, red);
    EXPECT_NE(painter.Get("red", 4, 0xFF0000), own);
    EXPECT_EQ(painter.builds, 4);
    EXPECT_EQ(CSharedPictures::Count(), 3u);
    CSharedPictures::SetSharing(true);

    // Forgotten pictures stay whole for those who hold them; the next request builds anew.
    CSharedPictures::Clear();
    EXPECT_EQ(CSharedPictures::Count(), 0u);
    EXPECT_EQ(PixelAt(*red, 0) & 0xFFFFFF, 0xFF0000u);
    EXPECT_NE(painter.Get("red", 4, 0xFF0000), red);
    EXPECT_EQ(painter.builds, 5);
}

// Under a deferral a missing picture is not built: the request gets an empty picture of its
// own, and the build waits in the list until it is run; a picture already kept is found as ever.
TEST_F(SharedPicturesTest, ADeferralPutsOffTheBuildsOfMissingPicturesToTheList) {
    auto builds = std::make_shared<int>(0);
    // Holds copies of what it reads, as a deferred build must.
    auto request = [builds](const std::string& key, uint32_t colour) {
        return CSharedPictures::Get<CFastPlane>(key, [builds, colour](CFastPlane& plane) {
            ++*builds;
            plane.CreateSurfaceByType(4, 1, ARGB8888);
            plane.SetFillColor(colour);
            plane.Clear();
        });
    };
    const std::shared_ptr<CFastPlane> red = request("red", 0xFF0000);
    std::vector<std::function<void()>> later;
    std::shared_ptr<CFastPlane> blue, redAgain;
    {
        const CSharedPictures::CDeferral deferral(later);
        blue = request("blue", 0x0000FF);
        redAgain = request("red", 0xFF0000);
    }
    EXPECT_EQ(*builds, 1) << "only the picture built before the deferral";
    EXPECT_EQ(redAgain, red);
    ASSERT_EQ(later.size(), 1u);
    int width = -1, height = -1;
    blue->GetSize(width, height);
    EXPECT_EQ(width, 0) << "the stand-in of a deferred picture is empty";
    EXPECT_EQ(CSharedPictures::Count(), 1u) << "a stand-in is not kept";

    // After the deferral requests build again; the deferred build keeps the picture once.
    later.front()();
    EXPECT_EQ(*builds, 2);
    EXPECT_EQ(CSharedPictures::Count(), 2u);
    const std::shared_ptr<CFastPlane> built = request("blue", 0x0000FF);
    EXPECT_NE(built, blue);
    EXPECT_EQ(PixelAt(*built, 3) & 0xFFFFFF, 0x0000FFu);
    later.front()();
    EXPECT_EQ(*builds, 2) << "a deferred build of a picture kept meanwhile builds nothing";
    EXPECT_EQ(request("blue", 0x0000FF), built);
}

TEST_F(SharedPicturesTest, KeysOfDifferentNumbersOrTextsDiffer) {
    // clang-format off
    struct Row { const char* what; std::string a; std::string b; bool same; };
    const Row rows[] = {
        {"same numbers and text", CSharedPictures::KeyOf({24, 0, 0}, "a"), CSharedPictures::KeyOf({24, 0, 0}, "a"), true},
        {"digits regrouped", CSharedPictures::KeyOf({1, 23}, "x"), CSharedPictures::KeyOf({12, 3}, "x"), false},
        {"a digit moved into the text", CSharedPictures::KeyOf({24}, "1x"), CSharedPictures::KeyOf({241}, "x"), false},
        {"another text", CSharedPictures::KeyOf({24, 0, 0}, "a"), CSharedPictures::KeyOf({24, 0, 0}, "b"), false},
        {"a negative number", CSharedPictures::KeyOf({-1}, ""), CSharedPictures::KeyOf({1}, ""), false},
    };
    // clang-format on
    for (const Row& row : rows) EXPECT_EQ(row.a == row.b, row.same) << row.what;
}

TEST(SharedPicturesInAProgram, APictureBuiltWhileAProgramRunsBelongsToNoDisplay) {
    CSharedPictures::Clear();
    TableHarness harness;
    uint8_t clicked = 0;
    const ButtonSize size{160, 64};
    // A button builds its faces on the application thread, whose display takes every plane
    // made there: the display would restore, or reach after it is gone, a plane shared with
    // later programs.
    CButtonSized* button = harness.Attach(new CButtonSized(
        {100, 100}, SjisText("表示"), kNoKey, &clicked, nullptr, &size, 24, 0x7E9E72, 0x435F39));
    ASSERT_TRUE(harness.app.RunFrames(1));
    std::vector<AppHarness::Sprite> sprites = harness.app.Sprites();
    ASSERT_FALSE(sprites.empty());
    bool drawn = false;
    for (const AppHarness::Sprite& sprite : sprites) {
        if (sprite.x != 100 || sprite.y != 100 || sprite.plane == nullptr) continue;
        drawn = true;
        EXPECT_FALSE(harness.app.App().GetDraw()->IsRegistered(sprite.plane));
    }
    EXPECT_TRUE(drawn);
    button->Kill();
    CSharedPictures::Clear();
}

TEST(SharedPicturesInAProgram, TextButtonsShowWhatButtonsBuiltAnewShow) {
    // Rows that differ from the first in one thing each: shared faces found under a key that
    // left that thing out would show the first row's.
    // clang-format off
    struct Row { const char* what; const char* label; int fontSize; int width; int height;
                 uint32_t colourA; uint32_t colourB; };
    const Row rows[] = {
        {"first",      "次へ(Enter)", 24, 160, 64, 0x7E9E72, 0x435F39},
        {"label",      "戻る(Esc)",   24, 160, 64, 0x7E9E72, 0x435F39},
        {"font size",  "次へ(Enter)", 20, 160, 64, 0x7E9E72, 0x435F39},
        {"width",      "次へ(Enter)", 24, 200, 64, 0x7E9E72, 0x435F39},
        {"height",     "次へ(Enter)", 24, 160, 48, 0x7E9E72, 0x435F39},
        {"colour A",   "次へ(Enter)", 24, 160, 64, 0x9E727E, 0x435F39},
        {"colour B",   "次へ(Enter)", 24, 160, 64, 0x7E9E72, 0x5F3943},
    };
    // clang-format on
    CSharedPictures::SetSharing(true);
    CSharedPictures::Clear();
    TableHarness harness;
    AppHarness& app = harness.app;
    uint8_t clicked = 0;
    auto frameOf = [&](const Row& row) {
        const ButtonSize size{row.width, row.height};
        CButtonSized* button = harness.Attach(
            new CButtonSized({300, 300}, SjisText(row.label), kNoKey, &clicked, nullptr, &size,
                             row.fontSize, row.colourA, row.colourB));
        EXPECT_TRUE(app.RunFrames(1));
        std::vector<uint32_t> frame = app.FramePixels();
        button->Kill();
        EXPECT_TRUE(app.RunFrames(1));
        return frame;
    };
    for (const Row& row : rows) {
        CSharedPictures::SetSharing(false);
        const std::vector<uint32_t> anew = frameOf(row);
        CSharedPictures::SetSharing(true);
        const std::vector<uint32_t> shared = frameOf(row);
        EXPECT_EQ(FrameDifferences(shared, anew), "") << row.what;
        // Once more: the faces now come from the cache.
        EXPECT_EQ(FrameDifferences(frameOf(row), anew), "") << row.what;
    }
    // The first row's faces, then one set for each row that differs.
    EXPECT_EQ(CSharedPictures::Count(), std::size(rows));
    CSharedPictures::Clear();
}

}  // namespace
