#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "draw/FastDraw.h"
#include "draw/FastPlane.h"
#include "platform/video/Presenter.h"
#include "platform/video/SystemWindow.h"
#include "tests/draw/PlaneTestSupport.h"
#include "tests/engine/ErrorCapture.h"

namespace {

constexpr int kW = 32;
constexpr int kH = 24;
const platform::PresenterFormat kScreen32{32, 0xFF0000, 0x00FF00, 0x0000FF};

// A memory screen whose full-screen mode can be refused, and which counts its flushes.
class TestPresenter : public platform::Presenter {
public:
    explicit TestPresenter(bool refuseFullScreen)
        : m_screen(platform::CreateMemoryPresenter(kW, kH, kScreen32)),
          m_refuseFullScreen(refuseFullScreen) {}
    int SetMode(bool fullScreen, int w, int h, int bpp) override {
        if (fullScreen && m_refuseFullScreen) return 1;
        return m_screen->SetMode(fullScreen, w, h, bpp);
    }
    int RestoreDesktopMode() override { return 0; }
    bool GetFormat(platform::PresenterFormat& format) override {
        return m_screen->GetFormat(format);
    }
    void Copy(const uint8_t* pixels, int pitch, const platform::PresentRect& source, int x,
              int y) override {
        m_screen->Copy(pixels, pitch, source, x, y);
    }
    void Fill(const platform::PresentRect& rect, uint32_t colour) override {
        m_screen->Fill(rect, colour);
    }
    void Flush() override {
        ++flushes;
        m_screen->Flush();
    }
    bool ReadFrame(std::vector<uint32_t>& pixels, int& w, int& h) override {
        return m_screen->ReadFrame(pixels, w, h);
    }
    int flushes = 0;

private:
    std::unique_ptr<platform::Presenter> m_screen;
    bool m_refuseFullScreen;
};

struct Screen {
    explicit Screen(bool fullScreen = false, bool refuseFullScreen = false) {
        auto owned = std::make_unique<TestPresenter>(refuseFullScreen);
        presenter = owned.get();
        draw = std::make_unique<CFastDraw>(std::move(owned));
        draw->ChangeDisplay(fullScreen, kW, kH, 32);
        // A picture in which every pixel differs.
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) SetPixel(Back(), x, y, Pattern(x, y, 0));
        }
    }
    static uint32_t Pattern(int x, int y, uint32_t salt) {
        return (uint32_t(x) * 7 + salt) << 16 | uint32_t(y) * 9 << 8 | ((x + y + salt) & 0xFF);
    }
    CFastPlane& Back() { return *draw->GetBackPlane(); }
    std::vector<uint32_t> Frame() {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        presenter->ReadFrame(pixels, w, h);
        return pixels;
    }
    // The back plane's pixels as the screen shows them (no alpha byte).
    std::vector<uint32_t> Picture() {
        std::vector<uint32_t> pixels = PlanePixels(Back());
        for (uint32_t& v : pixels) v &= 0xFFFFFF;
        return pixels;
    }
    TestPresenter* presenter;
    std::unique_ptr<CFastDraw> draw;
};

TEST(FastDrawTest, WindowedChangeKeepsTheSizeAndStoresNoDepth) {
    CFastDraw draw(platform::CreateMemoryPresenter(640, 480, kScreen32));
    draw.ChangeDisplay(false, 0, 0, 0);
    bool fullScreen = true;
    int w = 0, h = 0, bpp = -1;
    draw.GetDisplayMode(fullScreen, w, h, bpp);
    EXPECT_FALSE(fullScreen);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EXPECT_EQ(bpp, 0);
    EXPECT_EQ(draw.GetBackPlane()->GetSurfaceType(), XRGB8888);
    EXPECT_TRUE(draw.GetBackPlane()->IsScreenSurface());
}

TEST(FastDrawTest, RefusedFullScreenFallsBackToWindowed) {
    ErrorCapture errors;
    Screen screen(true, true);
    EXPECT_FALSE(screen.draw->IsFullScreen());
    EXPECT_TRUE(screen.Back().GetSurfaceInfo()->IsValid());
    const std::vector<std::string> messages = errors.Messages();
    ASSERT_FALSE(messages.empty());
    EXPECT_NE(messages[0].find("SetDisplayModeに失敗"), std::string::npos);
}

TEST(FastDrawTest, WholeAndDirtyRectanglePresentsReadBackExactly) {
    Screen screen;
    screen.draw->Present();
    EXPECT_EQ(screen.Frame(), screen.Picture());
    const std::vector<uint32_t> before = screen.Picture();
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) SetPixel(screen.Back(), x, y, Screen::Pattern(x, y, 50));
    }
    const RECT dirty{3, 4, 10, 9};
    screen.draw->Present(&dirty);
    const std::vector<uint32_t> after = screen.Picture(), frame = screen.Frame();
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool inside = x >= 3 && x < 10 && y >= 4 && y < 9;
            ASSERT_EQ(frame[y * kW + x], (inside ? after : before)[y * kW + x]) << x << "," << y;
        }
    }
    // A rectangle past the screen is cut to it.
    const RECT outside{-5, 20, 40, 40};
    screen.draw->Present(&outside);
    EXPECT_EQ(screen.Frame()[23 * kW + 31], after[23 * kW + 31]);
}

TEST(FastDrawTest, ShakenPresentsMoveThePicture) {
    // Full screen, whole: the picture 4 to the right, the uncovered strip in the fill colour.
    Screen full(true);
    ASSERT_TRUE(full.draw->IsFullScreen());
    full.Back().SetFillColor(0x00ABCDEF);
    full.draw->SetShake(4, 0);
    full.draw->Present();
    std::vector<uint32_t> picture = full.Picture(), frame = full.Frame();
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            ASSERT_EQ(frame[y * kW + x], x < 4 ? 0xABCDEFu : picture[y * kW + x - 4]) << x;
        }
    }
    // Full screen, one rectangle: moved by the shake and cut to the screen.
    Screen rect(true);
    rect.draw->SetShake(-2, 3);
    const RECT dirty{0, 0, 6, 6};
    rect.draw->Present(&dirty);
    picture = rect.Picture();
    frame = rect.Frame();
    for (int y = 3; y < 9; ++y) {
        for (int x = 0; x < 4; ++x) ASSERT_EQ(frame[y * kW + x], picture[(y - 3) * kW + x + 2]);
    }
    EXPECT_EQ(frame[0], 0u);
    // Windowed, whole: the picture moves, the rest of the window keeps what it showed.
    Screen windowed;
    windowed.draw->Present();
    const std::vector<uint32_t> first = windowed.Frame();
    windowed.draw->SetShake(-3, 2);
    windowed.draw->Present();
    picture = windowed.Picture();
    frame = windowed.Frame();
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            const bool covered = x < kW - 3 && y >= 2;
            ASSERT_EQ(frame[y * kW + x],
                      covered ? picture[(y - 2) * kW + x + 3] : first[y * kW + x]);
        }
    }
}

TEST(FastDrawTest, BrightnessFadesTheBackPlaneOnEveryPresent) {
    Screen screen;
    screen.Back().SetFillColor(0x00C8C8C8);
    screen.Back().Clear();
    screen.draw->SetBrightness(128);
    screen.draw->Present();
    const uint32_t once = screen.Frame()[0];
    EXPECT_LT(once & 0xFF, 0xC8u);
    EXPECT_EQ(screen.Frame()[0], PlanePixels(screen.Back())[0] & 0xFFFFFF);
    const RECT corner{0, 0, 1, 1};
    screen.draw->Present(&corner);
    EXPECT_LT(screen.Frame()[0] & 0xFF, once & 0xFF);
}

TEST(FastDrawTest, ARectangleListPresentsAsOnePresentEachAndFlushesOnce) {
    // clang-format off
    const RECT rects[] = {{0, 0, 5, 4}, {6, 2, 14, 9}, {20, 10, 40, 30}, {-3, 18, 4, 24}, {9, 9, 9, 12}};
    // clang-format on
    for (const bool reactivated : {false, true}) {
        // One screen presents rectangle by rectangle, the other the same list at once; both
        // fade on every present, so each rectangle shows the picture faded once more.
        Screen single, listed;
        for (Screen* screen : {&single, &listed}) {
            screen->draw->Present();
            for (int y = 0; y < kH; ++y) {
                for (int x = 0; x < kW; ++x)
                    SetPixel(screen->Back(), x, y, Screen::Pattern(x, y, 7));
            }
            screen->draw->SetBrightness(200);
            // A reactivation holds the first present of the list back.
            if (reactivated) screen->draw->OnMessage(nullptr, WM_ACTIVATEAPP, 1, 0);
        }
        const int singleFlushes = single.presenter->flushes;
        for (const RECT& rect : rects) single.draw->Present(&rect);
        const int listedFlushes = listed.presenter->flushes;
        listed.draw->PresentRects(rects);
        EXPECT_EQ(listed.presenter->flushes, listedFlushes + 1);
        EXPECT_EQ(single.presenter->flushes, singleFlushes + (reactivated ? 4 : 5));
        EXPECT_EQ(listed.Frame(), single.Frame()) << reactivated;
        EXPECT_EQ(listed.Picture(), single.Picture()) << reactivated;
    }
    // An empty list makes nothing visible.
    Screen screen;
    const int flushes = screen.presenter->flushes;
    screen.draw->PresentRects({});
    EXPECT_EQ(screen.presenter->flushes, flushes);
}

TEST(FastDrawTest, HookRepaintsOncePerBurstAndHoldsAfterReactivation) {
    static int repaints = 0, closes = 0;
    repaints = 0;
    closes = 0;
    SetWindowCallbacks([] { ++repaints; }, [] { ++closes; });
    Screen screen;
    CFastDraw& draw = *screen.draw;
    EXPECT_EQ(draw.OnMessage(nullptr, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(draw.OnMessage(nullptr, WM_PAINT, 0, 0), 0);
    EXPECT_EQ(repaints, 1);
    EXPECT_EQ(screen.presenter->flushes, 1);
    draw.OnMessage(nullptr, WM_MOUSEMOVE, 0, 0);
    draw.OnMessage(nullptr, WM_PAINT, 0, 0);
    EXPECT_EQ(repaints, 2);
    // After reactivation the next present copies nothing; the one after does.
    EXPECT_EQ(draw.OnMessage(nullptr, WM_ACTIVATEAPP, 1, 0), 0);
    const int flushes = screen.presenter->flushes;
    draw.Present();
    EXPECT_EQ(screen.presenter->flushes, flushes);
    draw.Present();
    EXPECT_EQ(screen.presenter->flushes, flushes + 1);
    // clang-format off
    const struct { unsigned msg; uintptr_t wparam; intptr_t result; int closes; } rows[] = {
        {WM_QUERYENDSESSION, 0, 1, 1},
        {WM_USERCHANGED, 0, 1, 1},
        {WM_POWERBROADCAST, 4, 0, 1},
        {WM_POWERBROADCAST, 6, 0, 0},
        {WM_SYSCOMMAND, 0xF140, 1, 0},   // the screen saver
        {WM_SYSCOMMAND, SC_MINIMIZE, 0, 0},
        {WM_SETCURSOR, 0, 1, 0},
    };
    // clang-format on
    for (const auto& row : rows) {
        closes = 0;
        EXPECT_EQ(draw.OnMessage(nullptr, row.msg, row.wparam, 0), row.result) << row.msg;
        EXPECT_EQ(closes, row.closes) << row.msg;
    }
    SetWindowCallbacks(nullptr, nullptr);
}

TEST(FastDrawTest, ACloseBeforeTheCallbacksAreInstalledWaitsForThem) {
    // A fixed bug: the end of the session (a TERM) during start-up came before the application
    // installed its callbacks and was lost; the trainer went on and held its lock.
    static int closes = 0;
    closes = 0;
    SetWindowCallbacks(nullptr, nullptr);
    Screen screen;
    EXPECT_EQ(screen.draw->OnMessage(nullptr, WM_QUERYENDSESSION, 0, 0), 1);
    EXPECT_EQ(screen.draw->OnMessage(nullptr, WM_QUERYENDSESSION, 0, 0), 1);
    SetWindowCallbacks([] {}, [] { ++closes; });
    EXPECT_EQ(closes, 1) << "called once when installed";
    SetWindowCallbacks([] {}, [] { ++closes; });
    EXPECT_EQ(closes, 1) << "and not again";
    // Removing the callbacks forgets a close that came meanwhile.
    SetWindowCallbacks(nullptr, nullptr);
    screen.draw->OnMessage(nullptr, WM_QUERYENDSESSION, 0, 0);
    SetWindowCallbacks(nullptr, nullptr);
    SetWindowCallbacks([] {}, [] { ++closes; });
    EXPECT_EQ(closes, 1);
    SetWindowCallbacks(nullptr, nullptr);
}

TEST(FastDrawTest, ListenersRunInOrderAndDisabledOnesAreSkipped) {
    struct Recorder : CDrawListener {
        explicit Recorder(std::string& log, char tag) : log(log), tag(tag) {}
        void OnDrawContext(HDC context) override { log += context != nullptr ? 'G' : '?'; }
        void OnDrawPlane(CFastPlane*) override { log += tag; }
        std::string& log;
        char tag;
    };
    Screen screen;
    std::string log;
    Recorder a(log, 'A'), b(log, 'B'), gdi(log, 'x'), off(log, 'Z');
    off.enabled = false;
    screen.draw->GetDrawListenersA()->Add(&a);
    screen.draw->GetDrawListenersA()->Add(&off);
    screen.draw->GetGdiListeners()->Add(&gdi);
    screen.draw->GetDrawListenersB()->Add(&b);
    screen.draw->Present();
    EXPECT_EQ(log, "AGB");
    screen.draw->Present(nullptr, false);
    EXPECT_EQ(log, "AGB");
}

// A headless window of the screen's size with a region, and a display presenting into it.
class WindowScreen {
public:
    explicit WindowScreen(const platform::WindowRegion& region) {
        platform::SystemWindow::CreateParams params;
        params.width = kW;
        params.height = kH;
        created = window.Create(params) == 0;
        window.SetRegion(region);
        draw = std::make_unique<CFastDraw>(platform::CreateWindowPresenter(window));
        draw->ChangeDisplay(false, kW, kH, 0);
    }
    ~WindowScreen() {
        draw.reset();
        window.Destroy();
    }
    // Every back-plane pixel from the salt's pattern.
    void Paint(uint32_t salt) {
        CFastPlane& back = *draw->GetBackPlane();
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) SetPixel(back, x, y, Screen::Pattern(x, y, salt));
        }
    }
    // The picture the window shows, a screen's size.
    void ReadShown(std::vector<uint32_t>& frame) {
        int w = 0, h = 0;
        ASSERT_TRUE(draw->GetPresenter()->ReadFrame(frame, w, h));
        ASSERT_EQ(w, kW);
        ASSERT_EQ(h, kH);
    }
    // The window shows black outside the region and, inside, the pattern of saltAt(x, y).
    template <class SaltAt>
    void ExpectShown(const platform::WindowRegion& region, const SaltAt& saltAt) {
        std::vector<uint32_t> frame;
        ASSERT_NO_FATAL_FAILURE(ReadShown(frame));
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const uint32_t want =
                    region.Contains(x, y) ? Screen::Pattern(x, y, saltAt(x, y)) & 0xFFFFFF : 0u;
                ASSERT_EQ(frame[y * kW + x], want) << x << "," << y;
            }
        }
    }
    platform::SystemWindow window;
    bool created = false;
    std::unique_ptr<CFastDraw> draw;
};

TEST(FastDrawTest, WindowPresenterShowsTheFrameInsideTheWindowRegion) {
    const platform::WindowRegion region{platform::WindowRegion::RECTANGLE, 2, 3, 20, 15, 0, 0};
    WindowScreen screen(region);
    ASSERT_TRUE(screen.created) << screen.window.LastError();
    const CSurfaceInfo& back = *screen.draw->GetBackPlane()->GetSurfaceInfo();
    ASSERT_TRUE(back.IsValid());
    ASSERT_EQ(back.GetBytesPerPixel(), 4);
    screen.Paint(9);
    screen.draw->Present();
    screen.ExpectShown(region, [](int, int) { return 9u; });
}

TEST(FastDrawTest, WindowPresenterKeepsOutsideTheRegionBlackAcrossFramesAndRegionChanges) {
    const platform::WindowRegion rounded{platform::WindowRegion::ROUNDED, 2, 3, 28, 22, 12, 10};
    WindowScreen screen(rounded);
    ASSERT_TRUE(screen.created) << screen.window.LastError();
    screen.Paint(1);
    screen.draw->Present();
    screen.ExpectShown(rounded, [](int, int) { return 1u; });
    // A frame of rectangles across the rounded corners and edges.
    screen.Paint(2);
    const RECT rects[] = {{0, 0, 8, 8}, {24, 16, 32, 24}, {10, 0, 14, 24}};
    screen.draw->PresentRects(rects);
    const auto inRects = [&rects](int x, int y) {
        for (const RECT& r : rects) {
            if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) return true;
        }
        return false;
    };
    screen.ExpectShown(rounded, [&inRects](int x, int y) { return inRects(x, y) ? 2u : 1u; });
    // A smaller region: all that now lies outside it turns black at the next present, however
    // little that present copies.
    const platform::WindowRegion smaller{platform::WindowRegion::RECTANGLE, 5, 6, 20, 18, 0, 0};
    screen.window.SetRegion(smaller);
    screen.Paint(3);
    const RECT small{6, 7, 8, 9};
    screen.draw->Present(&small);
    screen.ExpectShown(smaller, [&inRects](int x, int y) {
        if (x >= 6 && x < 8 && y >= 7 && y < 9) return 3u;
        return inRects(x, y) ? 2u : 1u;
    });
}

// The presenter writes only the spans its region shows; after a change of region the spans of
// the new one hold from the next present on (a frame copied by the old ones would leave the
// rows a grown region adds unwritten). A pixel shows the last present that covered it while it
// was inside the region, black when none did.
TEST(FastDrawTest, WindowPresenterWritesEachNewRegionFromItsFirstPresent) {
    using R = platform::WindowRegion;
    // clang-format off
    struct Row { R first; R second; RECT rect; };
    const Row rows[] = {
        {{R::RECTANGLE, 4, 4, 12, 10, 0, 0}, {R::RECTANGLE, 2, 2, 30, 22, 0, 0}, {0, 0, 32, 24}},  // grown
        {{R::ROUNDED, 2, 3, 28, 22, 12, 10}, {R::WHOLE, 0, 0, 0, 0, 0, 0}, {0, 0, 16, 24}},       // corners added
        {{R::WHOLE, 0, 0, 0, 0, 0, 0}, {R::ROUNDED, 0, 0, 32, 24, 16, 16}, {4, 0, 32, 12}},       // corners taken
        {{R::RECTANGLE, 0, 0, 16, 24, 0, 0}, {R::RECTANGLE, 16, 0, 32, 24, 0, 0}, {8, 4, 24, 20}}, // moved
        {{R::RECTANGLE, 2, 2, 30, 22, 0, 0}, {R::RECTANGLE, 9, 9, 9, 9, 0, 0}, {0, 0, 32, 24}},    // empty
    };
    // clang-format on
    for (const Row& row : rows) {
        WindowScreen screen(row.first);
        ASSERT_TRUE(screen.created) << screen.window.LastError();
        screen.Paint(1);
        screen.draw->Present();
        screen.window.SetRegion(row.second);
        screen.Paint(2);
        screen.draw->Present(&row.rect);
        std::vector<uint32_t> frame;
        ASSERT_NO_FATAL_FAILURE(screen.ReadShown(frame));
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const bool inRect = x >= row.rect.left && x < row.rect.right && y >= row.rect.top &&
                                    y < row.rect.bottom;
                uint32_t want = 0;
                if (row.second.Contains(x, y) && inRect) {
                    want = Screen::Pattern(x, y, 2) & 0xFFFFFF;
                } else if (row.second.Contains(x, y) && row.first.Contains(x, y)) {
                    want = Screen::Pattern(x, y, 1) & 0xFFFFFF;
                }
                ASSERT_EQ(frame[y * kW + x], want)
                    << "region " << &row - rows << " at " << x << "," << y;
            }
        }
    }
}

// A shaken frame moves its rectangle on the window; the window presenter copies the rows of
// what lands on its surface and cuts the rest, taking the source from the matching place.
TEST(FastDrawTest, WindowPresenterCutsAMovedRectangleAtTheWindowEdges) {
    // clang-format off
    struct Row { int dx, dy; RECT rect; };
    const Row rows[] = {
        {3, 2, {0, 0, 8, 8}},        // wholly inside
        {-4, -3, {0, 0, 10, 10}},    // cut at the left and top: the source starts 4 and 3 in
        {5, 4, {24, 16, 32, 24}},    // cut at the right and bottom
        {-40, 0, {0, 0, 8, 8}},      // wholly off the window: nothing changes
    };
    // clang-format on
    for (const Row& row : rows) {
        const platform::WindowRegion whole;
        WindowScreen screen(whole);
        ASSERT_TRUE(screen.created) << screen.window.LastError();
        screen.Paint(1);
        screen.draw->Present();
        screen.Paint(2);
        screen.draw->SetShake(row.dx, row.dy);
        screen.draw->Present(&row.rect);
        std::vector<uint32_t> frame;
        ASSERT_NO_FATAL_FAILURE(screen.ReadShown(frame));
        for (int y = 0; y < kH; ++y) {
            for (int x = 0; x < kW; ++x) {
                const int sx = x - row.dx, sy = y - row.dy;
                const bool moved = sx >= row.rect.left && sx < row.rect.right &&
                                   sy >= row.rect.top && sy < row.rect.bottom;
                const uint32_t want = moved ? Screen::Pattern(sx, sy, 2) : Screen::Pattern(x, y, 1);
                ASSERT_EQ(frame[y * kW + x], want & 0xFFFFFF)
                    << "shake " << row.dx << "," << row.dy << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
