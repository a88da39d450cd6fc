// One frame of a busy scene at 1024 x 768: 30 or 240 sprites (a third turning every frame, a
// sixth moving by a pixel, the rest still), a markup text and a plain background, composed and
// presented through the dirty rectangles. "budget_share" is the frame's time over the 3 ms goal
// (at most 1 meets it); "us_per_sprite" the frame's time per sprite. No outside peer composes
// a retained scene, so the goal is a floor of our own. BM_BusyFrameWindow presents through the
// drawing layer's window presenter into a window (headless here) with the title's rounded
// region; BM_BusyFrame into a screen that copies exactly the rectangles it is given, the floor
// for the window; BM_BusyFrameMemoryScreen into the drawing core's in-memory screen, which makes
// its whole picture visible again at every present.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <vector>

#include "app/MarkupText.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "draw/FastDraw.h"
#include "platform/video/Presenter.h"
#include "platform/video/SystemWindow.h"

namespace {

constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr double kFrameBudgetMs = 3.0;
constexpr int kColumns = 20;

// A tile-like sprite: opaque face, soft one-pixel edge.
std::unique_ptr<CFastPlane> Sprite(uint32_t colour) {
    auto plane = std::make_unique<CFastPlane>();
    plane->CreateSurface(48, 64, ARGB8888);
    plane->SetFillColor(0x80000000u | (colour & 0xFFFFFF));
    plane->Clear();
    const RECT face{1, 1, 47, 63};
    plane->SetFillColor(0xFF000000u | colour);
    plane->Clear(&face);
    return plane;
}

// A screen that copies the rectangles it is given and nothing else.
class RectangleScreen : public platform::Presenter {
public:
    RectangleScreen() : m_pixels(static_cast<size_t>(kWidth) * kHeight) {}
    int SetMode(bool, int, int, int) override { return 0; }
    int RestoreDesktopMode() override { return 0; }
    bool GetFormat(platform::PresenterFormat& format) override {
        format = platform::PresenterFormat();
        return true;
    }
    void Copy(const uint8_t* pixels, int pitch, const platform::PresentRect& source, int x,
              int y) override {
        const size_t bytes = static_cast<size_t>(source.right - source.left) * 4;
        for (int row = source.top; row < source.bottom; ++row) {
            std::memcpy(&m_pixels[static_cast<size_t>(y + row - source.top) * kWidth + x],
                        pixels + static_cast<ptrdiff_t>(row) * pitch + source.left * 4, bytes);
        }
    }
    void Fill(const platform::PresentRect&, uint32_t) override {}
    void Flush() override {}
    bool ReadFrame(std::vector<uint32_t>&, int&, int&) override { return false; }

private:
    std::vector<uint32_t> m_pixels;
};

struct Scene {
    std::unique_ptr<CFastDraw> display;
    CSpriteRenderer renderer;
    std::vector<std::unique_ptr<CFastPlane>> sprites;
    std::unique_ptr<CMarkupText> text;
    int frame = 0;

    int count;

    Scene(std::unique_ptr<platform::Presenter> screen, int spriteCount) : count(spriteCount) {
        display = std::make_unique<CFastDraw>(std::move(screen));
        display->ChangeDisplay(false, kWidth, kHeight, 32);
        renderer.SetScreenSize(kWidth, kHeight);
        for (int y = 0; y < kHeight; y += 16) {
            const RECT band{0, y, kWidth, y + 16};
            renderer.background.SetFillColor(0xFF000000u | static_cast<uint32_t>(y / 3) << 8);
            renderer.background.Clear(&band);
        }
        renderer.fullRefresh = 1;
        for (int i = 0; i < count; ++i) sprites.push_back(Sprite(0x203040u * (i % 30 + 1)));
        text = std::make_unique<CMarkupText>(
            SjisText(
                "<#ffffff><s28>試験開始</s></#>\n和了した手牌の点数を<#ff6666>計算</#>して下さい"),
            600);
    }

    void Frame() {
        ++frame;
        for (int i = 0; i < count; ++i) {
            CFastPlane* plane = sprites[static_cast<size_t>(i)].get();
            const int x = 8 + (i % kColumns) * 50;
            const int y = 8 + (i / kColumns) * 62;
            if (i % 6 < 2) {
                renderer.AddSprite(plane, x + 24, y + 32, frame * 7 + i * 50, 10, 1);
            } else if (i % 6 == 2) {
                renderer.AddRotatedSprite(plane, x + (frame % 20), y, 0, 10, 1);
            } else {
                renderer.AddRotatedSprite(plane, x, y, 0, 10, 1);
            }
        }
        text->Draw(renderer, 200, 640, 20);
        renderer.Render();
        renderer.CopyToScreen(display->GetBackPlane());
        renderer.Present(display.get(), false);
    }
};

void TimeBusyFrames(benchmark::State& state, std::unique_ptr<platform::Presenter> screen) {
    Scene scene(std::move(screen), static_cast<int>(state.range(0)));
    scene.Frame();
    scene.Frame();
    // A still sprite must show its face over the background in the composed frame.
    // Sprite 5 (column 5, row 0) stands still.
    uint32_t pixel = 0;
    scene.renderer.GetComposePlane().GetSurfaceInfo()->GetPixel(8 + 5 * 50 + 20, 8 + 30, &pixel);
    if (pixel != (0xFF000000u | 0x203040u * 6)) {
        state.SkipWithError("the composed frame does not show the sprite");
        return;
    }
    double total = 0;
    size_t rectangles = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.Frame();
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count();
        rectangles += scene.renderer.GetDirtyRegion().Rects().size();
    }
    const double frameMs = total / static_cast<double>(state.iterations());
    state.counters["frame_ms"] = frameMs;
    state.counters["budget_share"] = frameMs / kFrameBudgetMs;
    state.counters["us_per_sprite"] = 1000 * frameMs / scene.count;
    state.counters["dirty_rects"] =
        static_cast<double>(rectangles) / static_cast<double>(state.iterations());
}

void BM_BusyFrame(benchmark::State& state) {
    TimeBusyFrames(state, std::make_unique<RectangleScreen>());
}
BENCHMARK(BM_BusyFrame)->ArgName("sprites")->Arg(30)->Arg(240)->Unit(benchmark::kMillisecond);

void BM_BusyFrameMemoryScreen(benchmark::State& state) {
    TimeBusyFrames(state, platform::CreateMemoryPresenter(kWidth, kHeight));
}
BENCHMARK(BM_BusyFrameMemoryScreen)
    ->ArgName("sprites")
    ->Arg(30)
    ->Arg(240)
    ->Unit(benchmark::kMillisecond);

void BM_BusyFrameWindow(benchmark::State& state) {
    platform::SystemWindow window;
    platform::SystemWindow::CreateParams params;
    params.width = kWidth;
    params.height = kHeight;
    if (window.Create(params) != 0) {
        state.SkipWithError(window.LastError().c_str());
        return;
    }
    // The title's window: a rounded region well inside the client area.
    window.SetRegion({platform::WindowRegion::ROUNDED, 120, 120, 904, 648, 64, 64});
    TimeBusyFrames(state, platform::CreateWindowPresenter(window));
    window.Destroy();
}
BENCHMARK(BM_BusyFrameWindow)
    ->ArgName("sprites")
    ->Arg(30)
    ->Arg(240)
    ->Unit(benchmark::kMillisecond);

}  // namespace
