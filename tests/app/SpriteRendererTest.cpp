/*
 * Tests for the sprite renderer. The fixture puts a display over a presenter that records the
 * source rectangle of each copy. Frame then runs one loop step: add items, Render, CopyToScreen,
 * Present. Results are read back as the rectangles presented and the pixels of the compose plane.
 * The cases cover whole-screen and empty presents, dirty-rectangle merging and trimming, the
 * switch to whole screen at sixteen rectangles, draw order and item identity, the fill and blend
 * styles, and tall items matching the drawing core's own whole-plane operations. A last test
 * drives CDirtyRegion directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/SpriteRenderer.h"
#include "draw/FastDraw.h"
#include "draw/SurfaceInfo.h"
#include "platform/video/Presenter.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
// Opaque background every test reads back as an untouched pixel; its channels 0x20, 0x40 and 0x60
// are the inputs of the blend, add and subtract expectations below.
constexpr uint32_t kBackground = 0xFF204060;

// A screen that notes every rectangle presented.
class RecordingPresenter : public platform::Presenter {
public:
    // Holds a reference to the fixture's log, so that log must outlive the presenter; the
    // fixture's member order below provides this.
    explicit RecordingPresenter(std::vector<RECT>& log) : m_log(log) {}
    int SetMode(bool, int, int, int) override { return 0; }
    int RestoreDesktopMode() override { return 0; }
    // Reports a default format and success, which is all the display needs from this presenter.
    bool GetFormat(platform::PresenterFormat& format) override {
        format = platform::PresenterFormat();
        return true;
    }
    // Records only the source rectangle; the pixels and the destination are ignored, so tests
    // compare what was presented, not how.
    void Copy(const uint8_t*, int, const platform::PresentRect& source, int, int) override {
        m_log.push_back(RECT{source.left, source.top, source.right, source.bottom});
    }
    void Fill(const platform::PresentRect&, uint32_t) override {}
    void Flush() override {}
    bool ReadFrame(std::vector<uint32_t>&, int&, int&) override { return false; }

private:
    std::vector<RECT>& m_log;
};

// An opaque square picture of one colour.
std::unique_ptr<CFastPlane> Square(int size, uint32_t argb) {
    // Clear fills with the colour set just before, so every pixel of the square is argb.
    auto plane = std::make_unique<CFastPlane>();
    plane->CreateSurface(size, size, ARGB8888);
    plane->SetFillColor(argb);
    plane->Clear();
    return plane;
}

// Field-by-field equality, so tests can compare rectangles with EXPECT_TRUE.
bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

class SpriteRendererTest : public ::testing::Test {
protected:
    // The display is windowed, 1024 by 768 at 32 bits. fullRefresh is set, and the first frame of
    // each test presents the whole screen, as the first test checks.
    void SetUp() override {
        display = std::make_unique<CFastDraw>(std::make_unique<RecordingPresenter>(presented));
        display->ChangeDisplay(false, kWidth, kHeight, 32);
        renderer.SetScreenSize(kWidth, kHeight);
        renderer.background.SetFillColor(kBackground);
        renderer.background.Clear();
        renderer.fullRefresh = 1;
    }
    // One frame as the loop runs it; returns the rectangles presented.
    template <class Draw>
    std::vector<RECT> Frame(Draw draw) {
        // The order matters: items are added before Render composes them, and the composed picture
        // reaches the back plane before Present.
        draw();
        renderer.Render();
        renderer.CopyToScreen(display->GetBackPlane());
        // The log is emptied just before Present, so the result holds only this frame's rectangles
        // and nothing recorded by the mode change or by earlier presents.
        presented.clear();
        renderer.Present(display.get(), false);
        return presented;
    }
    // Reads the renderer's compose plane, not what the presenter received.
    uint32_t Pixel(int x, int y) {
        uint32_t argb = 0;
        renderer.GetComposePlane().GetSurfaceInfo()->GetPixel(x, y, &argb);
        return argb;
    }

    // Declared before display, so it is destroyed after the presenter that writes into it.
    std::vector<RECT> presented;
    std::unique_ptr<CFastDraw> display;
    CSpriteRenderer renderer;
};

// A 32-pixel square at 100 covers 100 to 131, so 110 is red and 99 is background. A second
// identical frame has an empty dirty region and presents nothing, and the item is kept rather than
// added twice.
TEST_F(SpriteRendererTest, FirstFrameIsWholeAndAnUnchangedFramePresentsNothing) {
    auto red = Square(32, 0xFFFF0000);
    auto draw = [&] { renderer.AddRotatedSprite(red.get(), 100, 100, 0, 10, 1); };
    const std::vector<RECT> first = Frame(draw);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_TRUE(first[0] == (RECT{0, 0, kWidth, kHeight}));
    EXPECT_EQ(Pixel(110, 110), 0xFFFF0000u);
    EXPECT_EQ(Pixel(99, 110), kBackground);
    EXPECT_TRUE(Frame(draw).empty());
    EXPECT_TRUE(renderer.GetDirtyRegion().Rects().empty());
    EXPECT_EQ(renderer.GetItems().size(), 1u);
}

TEST_F(SpriteRendererTest, InFullScreenAChangedFramePresentsWholeAndAnUnchangedOneNothing) {
    // Full screen used to present the whole picture every frame, changed or not.
    display->ChangeDisplay(true, kWidth, kHeight, 32);
    ASSERT_TRUE(display->IsFullScreen());
    renderer.fullRefresh = 1;
    auto red = Square(32, 0xFFFF0000);
    int x = 100;
    auto draw = [&] { renderer.AddRotatedSprite(red.get(), x, 100, 0, 10, 1); };
    ASSERT_EQ(Frame(draw).size(), 1u);
    EXPECT_TRUE(Frame(draw).empty());
    x = 101;
    // In full screen a changed frame presents the whole screen, not its dirty rectangle.
    const std::vector<RECT> moved = Frame(draw);
    ASSERT_EQ(moved.size(), 1u);
    EXPECT_TRUE(moved[0] == (RECT{0, 0, kWidth, kHeight}));
    EXPECT_TRUE(Frame(draw).empty());
    presented.clear();
    // Passing true asks for a repaint, which presents even a frame that did not change.
    renderer.Present(display.get(), true);
    EXPECT_EQ(presented.size(), 1u) << "a repaint presents the unchanged frame";
}

// A one-pixel move: the old and the new bounds, each widened by 8 and merged, are one
// rectangle, presented without its left and top margins.
TEST_F(SpriteRendererTest, OnePixelMoveRecomposesOneMergedRectangle) {
    auto red = Square(32, 0xFFFF0000);
    Frame([&] { renderer.AddRotatedSprite(red.get(), 100, 100, 0, 10, 1); });
    const std::vector<RECT> moved =
        Frame([&] { renderer.AddRotatedSprite(red.get(), 101, 100, 0, 10, 1); });
    // Bounds of a rotated sprite reach one pixel past the picture: (100,100)-(133,133).
    ASSERT_EQ(renderer.GetDirtyRegion().Rects().size(), 1u);
    // Old bounds (100,100)-(133,133) and new (101,100)-(134,133), each widened by 8, give
    // (92,92)-(141,141) and (93,92)-(142,141); their union is (92,92)-(142,141).
    EXPECT_TRUE(renderer.GetDirtyRegion().Rects()[0] == (RECT{92, 92, 142, 141}));
    ASSERT_EQ(moved.size(), 1u);
    // Presented from (100,100): the widening is trimmed on the left and top only.
    EXPECT_TRUE(moved[0] == (RECT{100, 100, 142, 141}));
    EXPECT_EQ(Pixel(100, 110), kBackground) << "the old left column is background again";
    // The moved 32-pixel square now covers x 101 to 132.
    EXPECT_EQ(Pixel(101, 110), 0xFFFF0000u);
    EXPECT_EQ(Pixel(132, 110), 0xFFFF0000u);
    EXPECT_EQ(Pixel(133, 110), kBackground);
}

TEST_F(SpriteRendererTest, MarginCutAtTheScreenEdgeIsPresentedFromTheEdge) {
    auto red = Square(16, 0xFFFF0000);
    // An empty first frame uses up the whole-screen refresh, so later frames present only dirty
    // rectangles.
    Frame([] {});
    // clang-format off
    struct Row { int x; int outputLeft; };
    // Each row pairs a sprite x with the left edge presented once the sprite is removed. At x 4
    // and 8 the edge is 0, and at 17 and 40 it is x itself.
    const Row rows[] = {{4, 0}, {8, 0}, {16, 8}, {17, 17}, {40, 40}};
    // clang-format on
    for (const Row& row : rows) {
        Frame([&] { renderer.AddRotatedSprite(red.get(), row.x, 300, 0, 10, 1); });
        // The empty frame removes the sprite, so only its old area is dirty.
        const std::vector<RECT> out = Frame([] {});
        ASSERT_EQ(out.size(), 1u) << row.x;
        EXPECT_EQ(out[0].left, row.outputLeft) << row.x;
    }
}

TEST_F(SpriteRendererTest, SixteenRectanglesPresentTheWholeScreenFifteenEachOnItsOwn) {
    auto dot = Square(4, 0xFF00FF00);
    Frame([] {});
    // Dots 4 wide and 60 apart stay separate even when widened by 8 (4 + 16 < 60). The row is 40 +
    // count, so the 16-dot frame overlaps and merges with the 15 old dots, and the 16th stands
    // alone: again one rectangle per dot.
    for (int count : {15, 16}) {
        const std::vector<RECT> out = Frame([&] {
            for (int i = 0; i < count; ++i)
                renderer.AddRotatedSprite(dot.get(), 40 + 60 * i, 40 + count, 0, 1, 1);
        });
        ASSERT_EQ(renderer.GetDirtyRegion().Rects().size(), static_cast<size_t>(count));
        if (count == 15) {
            EXPECT_EQ(out.size(), 15u);
        } else {
            // At 16 rectangles a single whole-screen rectangle is presented instead.
            ASSERT_EQ(out.size(), 1u);
            EXPECT_TRUE(out[0] == (RECT{0, 0, kWidth, kHeight}));
        }
    }
    presented.clear();
    renderer.Present(display.get(), true);
    ASSERT_EQ(presented.size(), 1u) << "a repaint presents the whole screen";
    EXPECT_TRUE(presented[0] == (RECT{0, 0, kWidth, kHeight}));
}

// Within a layer items are drawn by position: the smaller x first, whatever the adding order.
TEST_F(SpriteRendererTest, OverlappingSpritesOfOneLayerDrawInPositionOrder) {
    auto red = Square(20, 0xFFFF0000);
    auto blue = Square(20, 0xFF0000FF);
    Frame([&] {
        renderer.AddRotatedSprite(red.get(), 50, 50, 0, 5, 1);
        renderer.AddRotatedSprite(blue.get(), 40, 50, 0, 5, 1);
        // Red at 300 on layer 6 and blue at 310 on layer 5 overlap at 310 to 319, and red wins
        // there although its x is smaller.
        renderer.AddRotatedSprite(red.get(), 300, 50, 0, 6, 1);
        renderer.AddRotatedSprite(blue.get(), 310, 50, 0, 5, 1);
    });
    // The squares overlap at x 50 to 59, where 55 lies.
    EXPECT_EQ(Pixel(55, 55), 0xFFFF0000u) << "red (x 50) is drawn after blue (x 40)";
    EXPECT_EQ(Pixel(315, 55), 0xFFFF0000u) << "the higher layer wins over position";
}

// Items at x and x + 1024 were one item under a key that kept 10 bits of x: the moved sprite
// kept its old place on the screen. Such items stay apart now.
TEST_F(SpriteRendererTest, PositionsBeyondTenBitsDoNotAlias) {
    auto red = Square(16, 0xFFFF0000);
    Frame([&] { renderer.AddRotatedSprite(red.get(), 5, 10, 0, 1, 1); });
    Frame([&] { renderer.AddRotatedSprite(red.get(), 5 + 1024, 10, 0, 1, 1); });
    // After the move there is one item at 1029, which is off the 1024-pixel screen, so its old
    // place is recomposed to background.
    EXPECT_EQ(renderer.GetItems().size(), 1u);
    EXPECT_EQ(renderer.GetItems().begin()->x, 5 + 1024);
    EXPECT_EQ(Pixel(10, 15), kBackground) << "the sprite left its old place";
    Frame([&] {
        // -1019, 5 and a y of 1034 differ from position (5,10) by exactly 1024; all three stay
        // distinct items.
        renderer.AddRotatedSprite(red.get(), -1019, 10, 0, 1, 1);
        renderer.AddRotatedSprite(red.get(), 5, 10, 0, 1, 1);
        renderer.AddRotatedSprite(red.get(), 5, 10 + 1024, 0, 1, 1);
    });
    EXPECT_EQ(renderer.GetItems().size(), 3u);
    EXPECT_EQ(Pixel(10, 15), 0xFFFF0000u);
}

TEST_F(SpriteRendererTest, FilledRectangleStyles) {
    const uint32_t bg = kBackground;
    // The alpha-over rule per channel: (c a + p (256 - a)) >> 8.
    auto over = [](uint32_t c, uint32_t p) {
        // For 0x80FF0000 over the background: red (255*128 + 32*128) >> 8 = 0x8F, green 0x40*128
        // >> 8 = 0x20, blue 0x30, giving 0xFF8F2030; the result is always opaque.
        const uint32_t a = c >> 24;
        uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const uint32_t mixed =
                (((c >> shift) & 0xFF) * a + ((p >> shift) & 0xFF) * (256 - a)) >> 8;
            out |= mixed << shift;
        }
        return out;
    };
    Frame([&] {
        // Arguments after the size are colour, style and layer.
        renderer.AddFillRect(10, 400, 20, 20, 0x80FF0000, 0, 1);
        renderer.AddFillRect(40, 400, 20, 20, 0x80FF0000, 1, 1);
        renderer.AddFillRect(70, 400, 20, 20, 0x00FF0000, 1, 1);
        // Style 4 draws its one-pixel border opaque and blends the inside; the checks at x 100 and
        // 119 and y 400 and 419 are the four edges.
        renderer.AddFillRect(100, 400, 20, 20, 0x8000FF00, 4, 1);
        renderer.AddFillRect(130, 400, 20, 20, 0x00101010, 2, 1);
        renderer.AddFillRect(160, 400, 20, 20, 0x00101010, 3, 1);
    });
    EXPECT_EQ(Pixel(15, 405), 0xFFFF0000u) << "style 0 is opaque";
    EXPECT_EQ(Pixel(45, 405), over(0x80FF0000, bg));
    EXPECT_EQ(Pixel(75, 405), bg) << "alpha 0 leaves the pixel";
    EXPECT_EQ(Pixel(100, 410), 0xFF00FF00u) << "style 4 draws its left edge opaque";
    EXPECT_EQ(Pixel(119, 410), 0xFF00FF00u);
    EXPECT_EQ(Pixel(110, 400), 0xFF00FF00u);
    EXPECT_EQ(Pixel(110, 419), 0xFF00FF00u);
    EXPECT_EQ(Pixel(110, 410), over(0x8000FF00, bg));
    // The colour's alpha is 0 yet it still acts: 0x20+0x10, 0x40+0x10 and 0x60+0x10 give
    // 0xFF305070, and subtracting gives 0xFF103050.
    EXPECT_EQ(Pixel(135, 405), 0xFF305070u) << "style 2 adds";
    EXPECT_EQ(Pixel(165, 405), 0xFF103050u) << "style 3 subtracts";
}

TEST_F(SpriteRendererTest, AddAndSubtractStylesScaleThePictureByTheRateInTheAngle) {
    // Styles 2 and 3 carry their rate in the angle (stored negated: -4 x rate gives the rate);
    // per channel the picture scaled by rate / 256 is added to or taken from the background,
    // clamped, over the whole unturned picture.
    auto picture = Square(16, 0xFF402010);
    // For rate 128 the picture's red 0x40 scales to 64*128/256 = 32, so the background's red 0x20
    // becomes 0x40 when added and 0 when subtracted; blue 0x10 scales to 8, turning 0x60 into 104
    // or 88.
    auto expected = [](uint32_t rate, bool add) {
        uint32_t out = 0xFF000000;
        for (int shift = 0; shift < 24; shift += 8) {
            const int back = static_cast<int>((kBackground >> shift) & 0xFF);
            const int scaled = static_cast<int>(((0xFF402010u >> shift) & 0xFF) * rate / 256);
            out |= static_cast<uint32_t>(std::clamp(add ? back + scaled : back - scaled, 0, 255))
                   << shift;
        }
        return out;
    };
    // Each channel may differ by one, which allows for rounding in the renderer's scaling.
    auto near = [](uint32_t a, uint32_t b) {
        for (int shift = 0; shift < 24; shift += 8) {
            if (std::abs(static_cast<int>((a >> shift) & 0xFF) -
                         static_cast<int>((b >> shift) & 0xFF)) > 1)
                return false;
        }
        return true;
    };
    Frame([&] {
        // Here the angle argument carries the rate: -4*255 gives rate 255 with style 2 (add) and
        // style 3 (subtract).
        renderer.AddRotatedSprite(picture.get(), 20, 500, -4 * 255, 1, 2);
        renderer.AddRotatedSprite(picture.get(), 60, 500, -4 * 128, 1, 2);
        renderer.AddRotatedSprite(picture.get(), 100, 500, -4 * 255, 1, 3);
        renderer.AddRotatedSprite(picture.get(), 140, 500, -4 * 128, 1, 3);
    });
    // Each 16-pixel picture starting at x covers x to x+15, so every pixel read lies on its
    // picture's last column.
    EXPECT_PRED2(near, Pixel(35, 515), expected(255, true)) << std::hex << Pixel(35, 515);
    EXPECT_PRED2(near, Pixel(75, 515), expected(128, true)) << std::hex << Pixel(75, 515);
    EXPECT_PRED2(near, Pixel(115, 515), expected(255, false)) << std::hex << Pixel(115, 515);
    EXPECT_PRED2(near, Pixel(155, 515), expected(128, false)) << std::hex << Pixel(155, 515);
}

TEST_F(SpriteRendererTest, ShadeDarkensTheBackgroundBelowAndRightOfTheSprite) {
    auto red = Square(32, 0xFFFF0000);
    Frame([&] { renderer.AddSprite(red.get(), 300, 300, 0, 5, 1); });
    EXPECT_EQ(Pixel(300, 300), 0xFFFF0000u);
    const uint32_t shaded = Pixel(317, 317);
    EXPECT_LT(shaded & 0xFF, kBackground & 0xFF) << "below right of the sprite is darker";
    EXPECT_EQ(Pixel(282, 282), kBackground) << "above left is not";
    // Moving the sprite clears the old shade in the recomposed area.
    Frame([&] { renderer.AddSprite(red.get(), 600, 300, 0, 5, 1); });
    // Only the item at 600 is drawn now; the old area, shade included, is recomposed to
    // background.
    EXPECT_EQ(Pixel(317, 317), kBackground);
}

// A picture of random pixels, alpha anything.
std::unique_ptr<CFastPlane> Noise(int width, int height, uint32_t seed) {
    auto plane = std::make_unique<CFastPlane>();
    plane->CreateSurface(width, height, ARGB8888);
    CSurfaceInfo* info = plane->GetSurfaceInfo();
    // Each pixel takes the next state of a 32-bit linear congruential sequence, wrapping mod 2^32.
    // The raw state is copied in, so alpha varies too, and one seed always gives the same picture.
    uint32_t state = seed;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            state = state * 1664525u + 1013904223u;
            std::memcpy(info->GetPixels() + y * info->GetPitch() + 4 * x, &state, 4);
        }
    }
    return plane;
}

// Items much taller than the rows the renderer composes at a time (a turned sprite with its
// shade, two filled rectangles, a picture blended at its top-left corner), one a layer: the
// first frame equals the same steps done whole with the drawing core's own operations, each
// clipped to its item's bounds, in layer order.
TEST_F(SpriteRendererTest, TallItemsComposeAsTheirStepsDoneWhole) {
    auto turned = Noise(90, 300, 7);
    auto blended = Noise(120, 250, 8);
    RECT turnedBounds{}, blendedBounds{};
    Frame([&] {
        // Layers rise 1 to 4 in the order added: turned sprite, translucent fill, bordered fill,
        // blended picture.
        renderer.AddSprite(turned.get(), 400, 380, 77, 1, 1);
        renderer.AddFillRect(100, 30, 300, 400, 0x60FF8000, 1, 2);
        renderer.AddFillRect(600, 50, 200, 500, 0x9000FF40, 4, 3);
        renderer.AddRotatedSprite(blended.get(), 500, 100, 0, 4, 1);
        // Bounds are copied inside the frame's draw step, after the items are added and before
        // Render runs.
        for (const CDrawItem& item : renderer.GetItems()) {
            if (item.plane == turned.get()) turnedBounds = item.bounds;
            if (item.plane == blended.get()) blendedBounds = item.bounds;
        }
    });
    CFastPlane expected;
    expected.CreateSurface(kWidth, kHeight, ARGB8888);
    expected.SetFillColor(kBackground);
    expected.Clear();
    ByteMask shade;
    shade.Alloc(kWidth, kHeight);
    shade.Clear();
    // The shade is built in a full-screen mask and applied before the turned picture is drawn over
    // it, as in the renderer.
    RotatedShadowMask(&shade, turned.get(), 77, 400, 380, 0, 0, &turnedBounds);
    ApplyAlphaMask(&shade, &expected, RECT{0, 0, kWidth, kHeight});
    RotateBlitBilinear(&expected, turned.get(), 77, 400, 380, 0, 0, &turnedBounds);
    // The fill's x, y, width and height (100,30,300,400) become the rectangle (100,30)-(400,430).
    ForEachPixelInRect(0x60FF8000, &expected, RECT{100, 30, 400, 430});
    ForEachPixelInRect(0x9000FF40, &expected, RECT{600, 50, 800, 550});
    // The style-4 border is the fill colour made opaque, written as four one-pixel strips.
    expected.SetFillColor(0xFF00FF40);
    for (const RECT& edge : {RECT{600, 50, 601, 550}, RECT{799, 50, 800, 550},
                             RECT{600, 50, 800, 51}, RECT{600, 549, 800, 550}}) {
        expected.Clear(&edge);
    }
    BlitPlaneAt(&expected, blended.get(), BlitEffect::AlphaBlend, 500, 100, &blendedBounds);
    // Every pixel must match exactly; there is no tolerance here, unlike the rate test.
    int differing = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            uint32_t want = 0;
            expected.GetSurfaceInfo()->GetPixel(x, y, &want);
            differing += Pixel(x, y) != want ? 1 : 0;
        }
    }
    EXPECT_EQ(differing, 0);
}

TEST_F(SpriteRendererTest, InactiveRendererIgnoresItemsAndPresentsWhole) {
    // Never given a screen size: its adds are ignored and it presents the display's whole screen.
    CSpriteRenderer idle;
    auto red = Square(8, 0xFFFF0000);
    idle.AddRotatedSprite(red.get(), 1, 1, 0, 1, 1);
    idle.AddFillRect(0, 0, 4, 4, 0xFFFFFFFF, 0, 1);
    idle.Render();
    EXPECT_TRUE(idle.GetItems().empty());
    presented.clear();
    idle.Present(display.get(), false);
    ASSERT_EQ(presented.size(), 1u);
    EXPECT_TRUE(presented[0] == (RECT{0, 0, kWidth, kHeight}));
    // The fixture's renderer is sized, so the empty result here comes from the null plane alone.
    renderer.AddRotatedSprite(nullptr, 1, 1, 0, 1, 1);
    EXPECT_TRUE(renderer.GetItems().empty()) << "a null plane adds nothing";
}

TEST(DirtyRegionTest, AddMergesEveryOverlapAndKeepsTouchingRectanglesApart) {
    CDirtyRegion region;
    region.Reset(1024, 768);
    // 1024 by 768 in 8 by 6 cells makes each cell 128 pixels square.
    EXPECT_EQ(region.CellsAcross(), 8);
    EXPECT_EQ(region.CellRows(), 6);
    region.Add(RECT{100, 100, 110, 110}, 0, 0);
    region.Add(RECT{110, 100, 120, 110}, 0, 0);
    EXPECT_EQ(region.Rects().size(), 2u) << "touching edges do not overlap";
    region.Add(RECT{300, 300, 310, 310}, 0, 0);
    // Overlaps the second; the union then overlaps the first: all three but the far one merge.
    region.Add(RECT{105, 105, 115, 130}, 0, 0);
    ASSERT_EQ(region.Rects().size(), 2u);
    EXPECT_TRUE(region.Rects()[0] == (RECT{300, 300, 310, 310}));
    EXPECT_TRUE(region.Rects()[1] == (RECT{100, 100, 120, 130}));
    region.Add(RECT{-50, -50, -10, -10});
    EXPECT_EQ(region.Rects().size(), 2u) << "wholly off the screen";
    region.BuildCells();
    // (0,0)-(10,10) shares cell (0,0) with (100,100)-(120,130), and (260,260) shares cell (2,2)
    // with (300,300)-(310,310). Cells count, not pixels, though neither query overlaps a
    // rectangle; (600,600) lies in empty cell (4,4).
    EXPECT_TRUE(region.TouchesCells(RECT{0, 0, 10, 10}));
    EXPECT_TRUE(region.TouchesCells(RECT{260, 260, 270, 270}));
    EXPECT_FALSE(region.TouchesCells(RECT{600, 600, 700, 700}));
}

}  // namespace
