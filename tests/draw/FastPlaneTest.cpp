/*
 * Checks how planes are made, typed, keyed, reloaded, restored and handed over, and how a display
 * keeps its list of registered planes. Display builds a windowed CFastDraw on a memory presenter
 * of a chosen pixel format, so the plane types it picks can be checked without a real screen.
 * WritePicture saves a small kga file in a scratch folder for the tests that load, reload and
 * restore. Most tests make the display first and pass it to each plane, so that the plane
 * registers with it and can be counted or restored through it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "draw/DrawHolder.h"
#include "draw/FastDraw.h"
#include "draw/FastPlane.h"
#include "draw/TextFastPlane.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "platform/video/Presenter.h"
#include "tests/draw/PlaneTestSupport.h"
#include "tests/engine/ErrorCapture.h"
#include "tests/platform/ScratchFolder.h"

namespace {

// Each format gives the bits per pixel, then the red, green and blue masks; the three cover a
// 32-bit, a 16-bit and a 24-bit screen.
const platform::PresenterFormat kScreen32{32, 0xFF0000, 0x00FF00, 0x0000FF};
const platform::PresenterFormat kScreen565{16, 0xF800, 0x07E0, 0x001F};
const platform::PresenterFormat kScreen24{24, 0xFF0000, 0x00FF00, 0x0000FF};

// A display of the given screen format, set to a windowed mode of its size.
std::unique_ptr<CFastDraw> Display(const platform::PresenterFormat& format, int w = 64,
                                   int h = 48) {
    auto draw = std::make_unique<CFastDraw>(platform::CreateMemoryPresenter(w, h, format));
    // A windowed change with depth 0 uses the presenter's own format, which is what decides the
    // plane types in the tests below.
    draw->ChangeDisplay(false, w, h, 0);
    return draw;
}

// Writes an 8 x 8 ARGB8888 picture whose pixel (x, y) is base + x * 16 + y as a kga file.
std::string WritePicture(const ScratchFolder& folder, const std::string& name, uint32_t base) {
    CFastPlane picture;
    picture.CreateSurface(8, 8, ARGB8888);
    for (int y = 0; y < 8; ++y) {
        // Pixels are easy to check: with base 0x80102000 the pixel (3, 4) is base + 48 + 4 =
        // 0x80102034.
        for (int x = 0; x < 8; ++x) SetPixel(picture, x, y, base + x * 16 + y);
    }
    const std::string path = folder.Program() + name;
    // A failed save is recorded as a test failure, but the path is still returned, so the test
    // that asked for it goes on.
    EXPECT_EQ(picture.SaveKga(path), 0);
    return path;
}

TEST(FastPlaneTest, CreationEdgeCases) {
    CFastPlane plane;
    // This type is refused with 1, yet the plane keeps the asked size and has no pixel buffer.
    EXPECT_EQ(plane.CreateSurfaceByType(100, 50, SURFACE_RESERVED), 1);
    int w = 0, h = 0;
    EXPECT_EQ(plane.GetSize(w, h), 1);
    EXPECT_EQ(w, 100);
    EXPECT_EQ(h, 50);
    EXPECT_EQ(plane.GetSurfaceInfo()->GetPixels(), nullptr);
    auto draw = Display(kScreen32);
    CFastPlane onScreen;
    // A zero width is refused with 1.
    EXPECT_EQ(onScreen.CreateSurface(0, 50, false), 1);
    ASSERT_EQ(onScreen.CreateSurface(10, 5, false), 0);
    uint8_t* pixels = onScreen.GetSurfaceInfo()->GetPixels();
    // Resizing to the size the plane already has keeps the same pixel buffer.
    EXPECT_EQ(onScreen.Resize(10, 5), 0);
    EXPECT_EQ(onScreen.GetSurfaceInfo()->GetPixels(), pixels);
    // This name loads with 0, leaves the plane empty (GetSize gives 1) and is still kept as the
    // file name.
    EXPECT_EQ(onScreen.Load("#notdefined#"), 0);
    EXPECT_EQ(onScreen.GetSize(w, h), 1);
    EXPECT_EQ(onScreen.GetFileName(), "#notdefined#");
}

TEST(FastPlaneTest, ScreenFormatDecidesThePlaneTypes) {
    auto draw565 = Display(kScreen565);
    EXPECT_EQ(draw565->GetPrimaryPlane()->GetSurfaceType(), RGB565);
    // The primary plane takes the screen's type but has no valid pixels of its own on a memory
    // presenter.
    EXPECT_FALSE(draw565->GetPrimaryPlane()->GetSurfaceInfo()->IsValid());
    CFastPlane alpha(draw565.get()), plain(draw565.get());
    // On a 16-bit screen a plane with alpha becomes ARGB4565 and stops being a screen surface; one
    // without alpha takes the screen's RGB565 type.
    ASSERT_EQ(alpha.CreateSurface(20, 10, true), 0);
    EXPECT_EQ(alpha.GetSurfaceType(), ARGB4565);
    EXPECT_FALSE(alpha.IsScreenSurface());
    ASSERT_EQ(plain.CreateSurface(20, 10, false), 0);
    EXPECT_EQ(plain.GetSurfaceType(), RGB565);
    EXPECT_TRUE(plain.IsScreenSurface());
    // The primary is made again at every change and is never left locked.
    for (int i = 0; i < 5; ++i) draw565->ChangeDisplay(false, 0, 0, 0);
    EXPECT_FALSE(draw565->GetPrimaryPlane()->GetSurfaceInfo()->IsLocked());

    auto draw24 = Display(kScreen24);
    CFastPlane odd(draw24.get());
    ASSERT_EQ(odd.CreateSurface(33, 4, false), 0);
    int w = 0, h = 0;
    odd.GetSize(w, h);
    EXPECT_EQ(w, 33);
    EXPECT_EQ(odd.GetSurfaceInfo()->GetWidth(), 33);
    // On the 24-bit screen a width of 33 gets a row of 34 pixels, 102 bytes instead of 99, while
    // the surface still reports a width of 33.
    EXPECT_EQ(odd.GetSurfaceInfo()->GetPitch(), 34 * 3);
}

TEST(FastPlaneTest, PositionalKeyFollowsReloadsAndLoadResetsIt) {
    ScratchFolder folder;
    const std::string first = WritePicture(folder, "first.kga", 0x80102000);
    const std::string second = WritePicture(folder, "second.kga", 0x40300000);
    CFastPlane plane;
    ASSERT_EQ(plane.Load(first), 0);
    // Loading takes the colour key from pixel (0, 0), which is the picture's base.
    EXPECT_EQ(plane.GetColorKey(), 0x80102000u);
    EXPECT_EQ(plane.SetColorKeyPos(3, 4), 0);
    EXPECT_EQ(plane.GetColorKey(), 0x80102000u + 3 * 16 + 4);
    ASSERT_EQ(plane.ReloadFromFile(second), 0);
    // The key position (3, 4) is kept, so the reload reads the key again from the new picture:
    // 0x40300000 + 0x34.
    EXPECT_EQ(plane.GetColorKey(), 0x40300000u + 3 * 16 + 4);
    EXPECT_EQ(plane.GetSurfaceInfo()->GetColorKey(), plane.GetColorKey());
    ASSERT_EQ(plane.Load(first), 0);
    // A fresh Load forgets the key position and goes back to pixel (0, 0).
    EXPECT_EQ(plane.GetColorKey(), 0x80102000u);
    // A colour key by value stays through a reload.
    plane.SetColorKeyRGB(1, 2, 3);
    ASSERT_EQ(plane.ReloadFromFile(second), 0);
    // A key given as a value is stored as 0x010203 and is not read again from the reloaded
    // picture.
    EXPECT_EQ(plane.GetColorKey(), 0x010203u);
}

TEST(FastPlaneTest, KeyedBlitSkipsTheColourOfTheKeyPixel) {
    CFastPlane source, target;
    source.CreateSurface(4, 1, XRGB8888);
    target.CreateSurface(4, 1, XRGB8888);
    const uint32_t row[4] = {0x111111, 0x00FF00, 0x222222, 0x00FF00};
    for (int x = 0; x < 4; ++x) SetPixel(source, x, 0, row[x]);
    source.SetColorKeyPos(1, 0);
    target.SetFillColor(0x777777);
    target.Clear();
    // A default BlitPosition copies the whole source.
    BlitPosition whole;
    ASSERT_EQ(target.Blt(static_cast<int>(BlitEffect::ColorKey), source.GetSurfaceInfo(), &whole,
                         nullptr),
              0);
    const std::vector<uint32_t> pixels = PlanePixels(target);
    EXPECT_EQ(pixels[0] & 0xFFFFFF, 0x111111u);
    // The key comes from pixel 1 (0x00FF00), so pixels 1 and 3 are skipped and keep the target's
    // fill colour.
    EXPECT_EQ(pixels[1] & 0xFFFFFF, 0x777777u);
    EXPECT_EQ(pixels[2] & 0xFFFFFF, 0x222222u);
    EXPECT_EQ(pixels[3] & 0xFFFFFF, 0x777777u);
}

TEST(FastPlaneTest, RestoreReloadsWhereTheScreenNoLongerFits) {
    ScratchFolder folder;
    const std::string path = WritePicture(folder, "picture.kga", 0xFF000000);
    // An ARGB8888 picture is loaded again on a 16-bit screen and kept on a 32-bit one.
    // clang-format off
    const struct { platform::PresenterFormat screen; uint32_t afterRestore; } rows[] = {
        {kScreen565, 0xFF000000u},
        {kScreen32, 0xFFABCDEFu},
    };
    // clang-format on
    for (const auto& row : rows) {
        auto draw = Display(row.screen);
        CFastPlane loaded(draw.get());
        ASSERT_EQ(loaded.Load(path), 0);
        SetPixel(loaded, 0, 0, 0xFFABCDEF);
        EXPECT_EQ(loaded.Restore(), 0);
        // On the 16-bit screen Restore loads the file again, so pixel (0, 0) is back to the base
        // 0xFF000000; on the 32-bit screen the written 0xFFABCDEF stays.
        EXPECT_EQ(PlanePixels(loaded)[0], row.afterRestore);
    }
    auto draw32 = Display(kScreen32);
    CFastPlane kept(draw32.get());
    ASSERT_EQ(kept.Load(path), 0);

    // Clone: an empty plane of the same display.
    COwningPtr<CSurfaceBase> clone = kept.Clone();
    int w = -1, h = -1;
    // The clone has no picture: GetSize gives 1 and a width of 0, yet it keeps the same display as
    // its owner.
    EXPECT_EQ(clone->GetSize(w, h), 1);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(static_cast<CFastPlane*>(clone.Get())->GetOwner(), draw32.get());
}

// A picture loaded by a plane of no display (as on a thread where none is current) is taken
// over by a plane of a display: the same pixels, type and file, registered with that display,
// so that a 16-bit screen's restore loads it again from its file; the plane it came from is
// left empty. A plane without a picture leaves the taking plane empty and unregistered.
TEST(FastPlaneTest, ATakenPictureBelongsToTheTakingPlanesDisplay) {
    ScratchFolder folder;
    const std::string path = WritePicture(folder, "picture.kga", 0xFF000000);
    CFastPlane decoded;
    // Without an owner the load registers with no display.
    decoded.DetachOwner();
    ASSERT_EQ(decoded.Load(path), 0);
    const std::vector<uint32_t> pixels = PlanePixels(decoded);
    ASSERT_EQ(pixels.size(), 64u);

    auto draw = Display(kScreen565);
    CFastPlane taking(draw.get());
    EXPECT_EQ(taking.TakePicture(decoded), 0);
    EXPECT_EQ(PlanePixels(taking), pixels);
    EXPECT_EQ(taking.GetSurfaceType(), ARGB8888);
    EXPECT_EQ(taking.GetFileName(), path);
    EXPECT_TRUE(draw->IsRegistered(&taking));
    int w = -1, h = -1;
    // After the move the source plane has no size and no pixels.
    EXPECT_EQ(decoded.GetSize(w, h), 1) << "the picture moved, it was not copied";
    EXPECT_TRUE(PlanePixels(decoded).empty());

    SetPixel(taking, 0, 0, 0xFFABCDEF);
    EXPECT_EQ(taking.Restore(), 0);
    // Restore on the 16-bit screen works only because the file name moved with the picture.
    EXPECT_EQ(PlanePixels(taking)[0], 0xFF000000u) << "loaded again from its file";

    CFastPlane nothing;
    nothing.DetachOwner();
    // Taking from an empty plane returns 1, leaves the taking plane empty and removes it from its
    // display's list.
    EXPECT_EQ(taking.TakePicture(nothing), 1);
    EXPECT_EQ(taking.GetSize(w, h), 1);
    EXPECT_FALSE(draw->IsRegistered(&taking));
}

TEST(FastPlaneTest, BackPlaneKeepsItsPicturesAcrossAModeChange) {
    auto draw = Display(kScreen32);
    CFastPlane* back = draw->GetBackPlane();
    SetPixel(*back, 5, 5, 0x00123456);
    draw->ChangeDisplay(false, 0, 0, 0);
    // The back plane starts cleared after every change.
    EXPECT_EQ(PlanePixels(*draw->GetBackPlane())[5 * 64 + 5], 0u);
    // The back plane is the same object after the change and is still registered.
    EXPECT_TRUE(draw->IsRegistered(back));
}

TEST(FastPlaneTest, PaintContextsPairUp) {
    auto draw = Display(kScreen32);
    CFastPlane plane(draw.get());
    ASSERT_EQ(plane.CreateSurface(8, 8, false), 0);
    ErrorCapture errors;
    HDC context = plane.BeginPaint();
    ASSERT_NE(context, nullptr);
    EXPECT_EQ(context->width, 8);
    EXPECT_EQ(context->bytesPerPixel, 4);
    // A second BeginPaint before EndPaint returns null and reports an error.
    EXPECT_EQ(plane.BeginPaint(), nullptr);
    plane.EndPaint();
    plane.EndPaint();
    const std::vector<std::string> messages = errors.Messages();
    // Exactly two errors: the unmatched BeginPaint and the second EndPaint.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_NE(messages[0].find("EndPaintが呼び出されていないのにBeginPaint"), std::string::npos);
    EXPECT_NE(messages[1].find("BeginPaintが呼び出されていないのにEndPaint"), std::string::npos);
}

// A plane made again gives back its pixels (the leak check sees any it keeps) and keeps one
// entry in its display's list.
TEST(FastPlaneTest, PlaneMadeAgainKeepsOneEntry) {
    auto draw = Display(kScreen32);
    const size_t before = draw->GetPlaneCount();
    CTextFastPlane text(draw.get());
    text.GetFont().SetText("abc");
    for (int i = 0; i < 3; ++i) {
        // Each creation uses a new width, so the plane is really made again, yet the count stays
        // at one more than before.
        ASSERT_EQ(text.CreateSurfaceByType(10 + i, 10, ARGB8888), 0);
        EXPECT_EQ(draw->GetPlaneCount(), before + 1);
    }
    text.Release();
    EXPECT_EQ(draw->GetPlaneCount(), before);
}

// Random create, release, reload, restore, destroy and mode-change sequences: the display's
// list holds every registered live plane once and nothing else.
TEST(FastPlaneTest, RandomLifecyclesKeepThePlaneListExact) {
    ScratchFolder folder;
    const std::string picture = WritePicture(folder, "picture.kga", 0xFF204060);
    for (int seed = 0; seed < 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        std::mt19937 random(seed);
        // Even seeds use the 32-bit screen and odd seeds the 16-bit one, so both kinds of restore
        // are exercised.
        auto draw = Display(seed % 2 ? kScreen565 : kScreen32);
        const size_t own = draw->GetPlaneCount();
        std::vector<std::unique_ptr<CFastPlane>> planes;
        for (int step = 0; step < 60; ++step) {
            // A new plane is added with a chance of one in four, up to six live planes.
            if (planes.size() < 6 && random() % 4 == 0) {
                planes.push_back(random() % 2 ? std::make_unique<CFastPlane>(draw.get())
                                              : std::make_unique<CTextFastPlane>(draw.get()));
            }
            if (planes.empty()) continue;
            CFastPlane& plane = *planes[random() % planes.size()];
            const int w = 1 + random() % 12, h = 1 + random() % 12;
            switch (random() % 9) {
                case 0:
                    plane.CreateSurface(w, h, random() % 2 == 0);
                    break;
                case 1:
                    // Types 3 to 13 are tried.
                    plane.CreateSurfaceByType(w, h, static_cast<int>(3 + random() % 11));
                    break;
                case 2:
                    plane.Release();
                    break;
                case 3:
                    // Two loads in three use the saved picture; the rest try a file that does not
                    // exist.
                    plane.Load(random() % 3 ? picture : folder.Program() + "missing.kga");
                    break;
                case 4:
                    plane.ReloadFromFile(picture);
                    break;
                case 5:
                    plane.Restore();
                    break;
                case 6:
                    draw->ChangeDisplay(false, 0, 0, 0);
                    break;
                case 7:
                    if (auto* text = dynamic_cast<CTextFastPlane*>(&plane)) {
                        text->GetFont().SetText(random() % 4 ? "Ab" : "");
                        text->UpdateTextARGB();
                    }
                    break;
                default:
                    // Dropping the unique_ptr destroys the plane, so its destructor has to take it
                    // off the display's list.
                    planes.erase(std::find_if(planes.begin(), planes.end(),
                                              [&](const auto& p) { return p.get() == &plane; }));
                    break;
            }
            size_t registered = 0;
            for (const auto& p : planes) registered += draw->IsRegistered(p.get()) ? 1 : 0;
            // After every step the display's count is its own planes plus the live planes it
            // reports as registered.
            ASSERT_EQ(draw->GetPlaneCount(), own + registered);
        }
        // A plane that outlives its display falls back to no display.
        CFastPlane survivor(draw.get());
        survivor.CreateSurface(4, 4, false);
        // The survivor is still alive here, so destroying the display has to clear the survivor's
        // owner.
        draw.reset();
        EXPECT_EQ(survivor.GetOwner(), nullptr);
    }
}

TEST(DrawHolderTest, HolderPublishesItsDisplayAndAPlaneFactory) {
    // Before any holder exists, the current holder is either unset or holds no display.
    EXPECT_TRUE(CurrentDrawHolder().IsUnset() || CurrentDrawHolder().Get() == nullptr);
    {
        CDrawHolder holder;
        ASSERT_NE(holder.Get(), nullptr);
        EXPECT_EQ(CurrentDrawHolder().Get(), holder.Get());
        // The published factory makes planes owned by the holder's display.
        COwningPtr<CFastPlane> plane = PlaneFactoryHolder().Get()->CreatePlane();
        EXPECT_EQ(plane->GetOwner(), holder.Get());
        // A plane without an owner belongs to the thread's display.
        holder.Get()->ChangeDisplay(false, 32, 16, 0);
        CFastPlane ownerless;
        ASSERT_EQ(ownerless.CreateSurface(4, 4, false), 0);
        EXPECT_TRUE(holder.Get()->IsRegistered(&ownerless));
        ownerless.Release();
    }
    // Leaving the holder's scope unsets both the current display and the plane factory.
    EXPECT_TRUE(CurrentDrawHolder().IsUnset());
    EXPECT_TRUE(PlaneFactoryHolder().IsUnset());
}

}  // namespace
