// Rendering a 20-character label at 24 pixels the way the screens do (UpdateTextARGB: 4x
// supersampled with its drop shadow) against cairo drawing the same text once, antialiased,
// with the same font; "ratio" is cairo time / label time. Before timing, the label is checked
// to hold ink of its text's size.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <string>

#include "bench/draw/blit/PeerTiming.h"
#include "draw/TextFastPlane.h"
#include "platform/Cp932.h"

namespace {

constexpr const char* kLabel = "ツモ 30符4翻 満貫 8000点";  // 20 characters

void BM_TwentyCharacterLabelVersusCairo(benchmark::State& state) {
    std::string sjis;
    platform::Utf8ToCp932(kLabel, sjis);
    CTextFastPlane plane;
    plane.GetFont().SetText(sjis);
    plane.GetFont().SetSize(24);
    plane.GetFont().SetShadowColor(0x000000);
    if (plane.UpdateTextARGB() != 0) {
        state.SkipWithError("the label was not rendered");
        return;
    }
    int w = 0, h = 0;
    plane.GetSize(w, h);
    uint64_t ink = 0;
    CSurfaceInfo* info = plane.GetSurfaceInfo();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) ink += info->GetPixels()[y * info->GetPitch() + x * 4 + 3];
    }
    if (w < 200 || h != 27 || ink < 255u * 400) {
        state.SkipWithError("the label has not the size or ink of its text");
        return;
    }
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 24);
    TimeAgainstPeer(
        state,
        [&] {
            plane.Release();
            plane.UpdateTextARGB();
        },
        [&] {
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_paint(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_move_to(cr, 0, 20);
            cairo_show_text(cr, kLabel);
            cairo_surface_flush(surface);
        });
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
    state.counters["width"] = w;
}

BENCHMARK(BM_TwentyCharacterLabelVersusCairo)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
