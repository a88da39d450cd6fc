// Shows the drawing core at work: a picture of the image set on the back plane, a tile
// turning about its centre over its soft shadow, and Japanese text, presented 30 times a
// second into the window.
//   drawdemo [--frames N] [--dump frame.png]   the window; after N frames it closes and
//                                              writes the last presented frame
//   drawdemo --samples text.png                text samples (faces, sizes, bold, vertical)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "data/FilePath.h"
#include "draw/DrawHolder.h"
#include "draw/FastDraw.h"
#include "draw/FastPlane.h"
#include "draw/Rotation.h"
#include "draw/TextFastPlane.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"
#include "engine/AppMainBase.h"
#include "engine/AppStartup.h"
#include "engine/AppWindowBase.h"
#include "engine/FrameTimer.h"
#include "engine/KeyInput.h"
#include "engine/ThreadRegistry.h"
#include "platform/Cp932.h"
#include "platform/image/PngWriter.h"
#include "platform/video/Presenter.h"

namespace {

// The window size, also used for the shadow mask and the clip rectangle of the main loop.
constexpr int kWidth = 1024;
constexpr int kHeight = 768;
constexpr const char* kPicture = "image\\title\\titleprototype.psd";
constexpr const char* kSprite = "image\\smallpainew\\05_wan.psd";

// Converts a UTF-8 literal to CP932, the form in which these planes are given their text here.
std::string Sjis(const char* utf8) {
    std::string out;
    platform::Utf8ToCp932(utf8, out);
    return out;
}

// The picture of an ARGB8888 plane as 0xAARRGGBB values.
std::vector<uint32_t> PixelsOf(CFastPlane& plane, int& width, int& height) {
    plane.GetSize(width, height);
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    CSurfaceInfo* info = plane.GetSurfaceInfo();
    for (int y = 0; y < height; ++y) {
        // Rows are copied one at a time because the surface pitch may be wider than the row. Each
        // ARGB8888 pixel takes 4 bytes, so a 720-pixel row is 2880 bytes.
        std::memcpy(pixels.data() + static_cast<size_t>(y) * width,
                    info->GetPixels() + static_cast<ptrdiff_t>(y) * info->GetPitch(),
                    static_cast<size_t>(width) * 4);
    }
    return pixels;
}

void Blend(CFastPlane& destination, CFastPlane& source, int x, int y) {
    // The position holds the address of this local array, which stays alive for the whole Blt
    // call.
    const int32_t point[2] = {x, y};
    BlitPosition position;
    position.point = point;
    destination.Blt(static_cast<int>(BlitEffect::AlphaBlend), source.GetSurfaceInfo(), &position,
                    nullptr);
}

// One rendered label: text, face index, size, weight, colours.
struct Sample {
    const char* text;
    int face;
    int size;
    int weight;
    bool vertical;
};

int WriteSamples(const char* path) {
    // clang-format off
    const Sample samples[] = {
        {"試験開始", 0, 48, FW_BOLD, false},
        {"試験開始", 1, 32, FW_LIGHT, false},
        {"ツモ 30符4翻 満貫 8000点 (Round 2)", 0, 12, FW_LIGHT, false},
        {"ツモ 30符4翻 満貫 8000点 (Round 2)", 0, 16, FW_LIGHT, false},
        {"ツモ 30符4翻 満貫 8000点 (Round 2)", 1, 16, FW_LIGHT, false},
        {"ツモ 30符4翻 満貫 8000点 (Round 2)", 1, 24, FW_LIGHT, false},
        {"ツモ 30符4翻 満貫 8000点 (Round 2)", 1, 24, FW_BOLD, false},
        {"ツモ 30符4翻 満貫 8000点 (Round 2)", 2, 24, FW_LIGHT, false},
        {"ツモ 30符4翻 満貫 8000点 (Round 2)", 3, 32, FW_LIGHT, false},
        {"リーチ、一発。「平和」ー立直", 0, 28, FW_LIGHT, true},
    };
    // clang-format on
    CFastPlane canvas;
    const int width = 720, height = 560;
    canvas.CreateSurface(width, height, ARGB8888);
    canvas.SetFillColor(0xFF204030);
    canvas.Clear();
    // Horizontal samples stack downwards: y starts at 8 and grows by each label's height plus 4.
    int y = 8;
    for (const Sample& s : samples) {
        CTextFastPlane text;
        CFontSettings& font = text.GetFont();
        font.SetText(Sjis(s.text));
        font.SetFontIndex(s.face);
        font.SetSize(s.size);
        font.SetWeight(s.weight);
        font.SetColor(0xFFFFFF);
        font.SetShadowColor(0x000000);
        text.SetVertical(s.vertical);
        text.UpdateTextARGB();
        int w = 0, h = 0;
        text.GetSize(w, h);
        if (s.vertical) {
            // The vertical sample sits 16 pixels from the right edge and leaves y alone. A label
            // 40 wide on the 720 canvas lands at x 664.
            Blend(canvas, text, width - w - 16, 8);
        } else {
            Blend(canvas, text, 8, y);
            y += h + 4;
        }
    }
    int w = 0, h = 0;
    const std::vector<uint32_t> pixels = PixelsOf(canvas, w, h);
    // A failed PNG write is the only failure reported, as exit code 1.
    if (!platform::WritePng(path, pixels.data(), w, h, false)) {
        std::fprintf(stderr, "drawdemo: cannot write %s\n", path);
        return 1;
    }
    return 0;
}

class DemoMain : public CAppMainBase {
public:
    DemoMain(int frameLimit, const char* dump) : m_frameLimit(frameLimit), m_dump(dump) {}

    void MainLoop() override {
        SetQuitOnDestroy(true);
        CDrawHolder holder;
        CFastDraw* draw = holder.Get();
        draw->ChangeDisplay(false, 0, 0, 0);
        CFastPlane* back = draw->GetBackPlane();

        CFastPlane picture, sprite;
        // A failed load is only reported, and the loop still draws with that plane.
        if (picture.Load(kPicture) != 0)
            std::fprintf(stderr, "drawdemo: %s not loaded\n", kPicture);
        if (sprite.Load(kSprite) != 0) std::fprintf(stderr, "drawdemo: %s not loaded\n", kSprite);
        CTextFastPlane label;
        label.GetFont().SetText(Sjis("試験開始 — 点数計算ドリル"));
        label.GetFont().SetFontIndex(1);
        label.GetFont().SetSize(40);
        label.GetFont().SetWeight(FW_BOLD);
        label.GetFont().SetShadowColor(0x000000);
        label.UpdateTextARGB();

        ByteMask shadow;
        shadow.Alloc(kWidth, kHeight);
        // Built once before the loop, ahead of the first shadow call.
        BuildFadeTable();
        CFrameTimer timer;
        timer.SetFps(30);
        CKeyInput keys(false);
        int frames = 0;
        const RECT screen{0, 0, kWidth, kHeight};
        while (IsRunning()) {
            keys.Update();
            if (keys.IsPushed(DIK_ESCAPE)) Close();
            back->SetFillColor(0xFF183828);
            back->Clear();
            // (1024 - 784) / 2 = 120 centres a picture 784 pixels wide.
            back->BltPlane(&picture, (kWidth - 784) / 2, 40);
            // The angle grows by 8 for each counted frame.
            const int angle = frames * 8;
            // The mask is cleared, filled with the rotated sprite's soft shadow and applied to the
            // back plane before the sprite is drawn. The same centre (512, 620) puts the tile over
            // its shadow.
            ClearAlphaMask(&shadow, screen);
            RotatedShadowMaskSoft(&shadow, &sprite, angle, 512, 620, 0, 0, &screen);
            ApplyAlphaMask(&shadow, back, screen);
            RotateBlitBilinear(back, &sprite, angle, 512, 620, 0, 0, &screen);
            Blend(*back, label, 40, 690);
            draw->Present();
            // Close stops the loop at the next IsRunning check, so the frame just presented is the
            // one dumped after the loop.
            if (m_frameLimit > 0 && ++frames >= m_frameLimit) Close();
            timer.WaitFrame();
        }
        if (m_dump != nullptr) {
            std::vector<uint32_t> pixels;
            int w = 0, h = 0;
            // The frame is read back from the presenter after the loop, so it is the last one
            // shown.
            if (draw->GetPresenter()->ReadFrame(pixels, w, h)) {
                platform::WritePng(m_dump, pixels.data(), w, h, false);
            }
        }
    }

private:
    int m_frameLimit;
    const char* m_dump;
};

class DemoApp : public CAppWindowBase {
public:
    DemoApp(int frameLimit, const char* dump) : m_frameLimit(frameLimit), m_dump(dump) {}
    // Stop runs in the destructor so the window's thread ends with the object.
    ~DemoApp() override { Stop(); }

    int OnPreCreate(WindowOptions& options) override {
        // The base class sets its defaults first, and the fields set below override them.
        CAppWindowBase::OnPreCreate(options);
        options.caption = "drawdemo";
        options.className = "DRAWDEMO";
        options.width = kWidth;
        options.height = kHeight;
        return 0;
    }
    void ApplicationMain() override {
        // DemoMain lives on this method's stack, and Run returns once its loop ends.
        DemoMain main(m_frameLimit, m_dump);
        main.Run();
    }

private:
    int m_frameLimit;
    const char* m_dump;
};

}  // namespace

int main(int argc, char** argv) {
    int frames = 0;
    const char* dump = nullptr;
    // Arguments are read in pairs: "--frames 60 --dump a.png" is seen at i 1 and 3. A trailing
    // flag without a value is ignored.
    for (int i = 1; i + 1 < argc; i += 2) {
        // --samples writes its file and returns at once, before any window or startup work.
        if (std::strcmp(argv[i], "--samples") == 0) return WriteSamples(argv[i + 1]);
        // atoi gives 0 for text that is not a number, which means no frame limit.
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::atoi(argv[i + 1]);
        if (std::strcmp(argv[i], "--dump") == 0) dump = argv[i + 1];
    }
    CAppStartup startup;
    startup.Init(nullptr, nullptr, "", 0);
    SetBaseDirectoryToExecutable();
    RunApplication(new DemoApp(frames, dump));
    // Shutdown runs only after RunApplication has returned.
    startup.Shutdown();
    return 0;
}
