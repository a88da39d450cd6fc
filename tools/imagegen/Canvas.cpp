/*
 * Wraps the Cairo calls the image painters share: colours as doubles in 0..1, rounded rectangles,
 * gradients, outlined fills, and text in one of three font families. The text helpers measure ink
 * extents first and then place the glyphs, and each sets its own font and size on the context, so
 * callers need not select one. ToRgba turns a finished ARGB32 surface into straight-alpha RGBA
 * bytes.
 */
#include "tools/imagegen/Canvas.h"

#include <algorithm>
#include <cmath>

// 0xFF8000 gives r 1.0, g 128/255 (about 0.502) and b 0.
CColor Rgb(std::uint32_t rgb, double alpha) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
}

// Linear per channel, alpha included; t is not clamped, so a t outside 0..1 extrapolates.
CColor Mix(const CColor& a, const CColor& b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
            a.a + (b.a - a.a) * t};
}

void SetColor(cairo_t* cr, const CColor& color) {
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
}

void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
    // The radius is capped at half the shorter side: w 10, h 4 and radius 5 give r 2, so the short
    // ends become semicircles.
    const double r = std::fmin(radius, std::fmin(w, h) / 2);
    // A new sub-path keeps Cairo from drawing a line from the previous current point to the first
    // arc; the arcs start at top right and run clockwise.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

void SetVerticalGradient(cairo_t* cr, double y0, double y1, const CColor& top,
                         const CColor& bottom) {
    cairo_pattern_t* pattern = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgba(pattern, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(pattern, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, pattern);
    // Cairo keeps its own reference through set_source, so releasing ours here does not drop the
    // gradient.
    cairo_pattern_destroy(pattern);
}

void FillAndOutline(cairo_t* cr, const CColor& line, double width) {
    // fill_preserve keeps the path for the stroke, and the stroke then clears it.
    cairo_fill_preserve(cr);
    SetColor(cr, line);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

namespace {

const char* FamilyOf(FontFace face) {
    switch (face) {
        case FontFace::MINCHO:
            return "IPAMincho";
        case FontFace::GOTHIC:
            return "IPAGothic";
        case FontFace::PGOTHIC:
            return "IPAPGothic";
    }
    // Reached only for a value outside the enum.
    return "IPAGothic";
}

void SelectFont(cairo_t* cr, const CTextStyle& style) {
    cairo_select_font_face(cr, FamilyOf(style.face), CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, style.size);
}

void PaintText(cairo_t* cr, const std::string& text, double x, double y, const CTextStyle& style) {
    cairo_save(cr);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_new_path(cr);
    cairo_move_to(cr, x, y);
    cairo_text_path(cr, text.c_str());
    if (style.outlineWidth > 0) {
        SetColor(cr, style.outline);
        // The stroke is centred on the glyph edge, so a width of 2*outlineWidth+weight reaches
        // outlineWidth past the emboldened edge; because it is drawn first, it sits under the
        // fill.
        cairo_set_line_width(cr, style.outlineWidth * 2 + style.weight);
        cairo_stroke_preserve(cr);
    }
    SetColor(cr, style.fill);
    cairo_fill_preserve(cr);
    if (style.weight > 0) {
        cairo_set_line_width(cr, style.weight);
        cairo_stroke(cr);
    }
    // The path is not part of Cairo's saved state, so it is cleared before restore to leave no
    // glyph path behind.
    cairo_new_path(cr);
    cairo_restore(cr);
}

}  // namespace

CTextStyle MakeStyle(FontFace face, double size, const CColor& fill, double weight) {
    CTextStyle style;
    style.face = face;
    style.size = size;
    style.fill = fill;
    style.weight = weight;
    return style;
}

void TextCentred(cairo_t* cr, const std::string& text, double cx, double cy,
                 const CTextStyle& style) {
    SelectFont(cr, style);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // The ink box starts x_bearing from the origin: width 40, x_bearing 2 and cx 100 give x 78, so
    // the ink spans 80 to 120; y works the same way with y_bearing, which is negative above the
    // baseline.
    PaintText(cr, text, cx - ext.x_bearing - ext.width / 2, cy - ext.y_bearing - ext.height / 2,
              style);
}

void TextBaseline(cairo_t* cr, const std::string& text, double cx, double y,
                  const CTextStyle& style) {
    SelectFont(cr, style);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    PaintText(cr, text, cx - ext.x_bearing - ext.width / 2, y, style);
}

double TextWidth(cairo_t* cr, const std::string& text, const CTextStyle& style) {
    SelectFont(cr, style);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    return ext.width;
}

CRgbaImage ToRgba(cairo_surface_t* surface) {
    // Flushing makes pending drawing reach the pixel data before it is read.
    cairo_surface_flush(surface);
    CRgbaImage image;
    image.width = cairo_image_surface_get_width(surface);
    image.height = cairo_image_surface_get_height(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    image.pixels.resize(static_cast<std::size_t>(image.width) * image.height * 4);
    for (int y = 0; y < image.height; ++y) {
        const auto* row =
            reinterpret_cast<const std::uint32_t*>(data + static_cast<std::size_t>(y) * stride);
        for (int x = 0; x < image.width; ++x) {
            // Each ARGB32 pixel is read as one native-endian 32-bit word, with alpha in the top
            // byte, then red, green and blue.
            const std::uint32_t p = row[x];
            const unsigned a = p >> 24;
            std::uint8_t* out =
                image.pixels.data() + (static_cast<std::size_t>(y) * image.width + x) * 4;
            out[3] = static_cast<std::uint8_t>(a);
            for (int c = 0; c < 3; ++c) {
                // At half alpha, v 64 and a 128 give (16320+64)/128 = 128; min clamps any result
                // above 255.
                const unsigned v = (p >> (16 - 8 * c)) & 0xFF;
                // Undo Cairo's premultiplication; rounding keeps opaque pixels exact.
                out[c] =
                    a == 0 ? 0 : static_cast<std::uint8_t>(std::min(255u, (v * 255 + a / 2) / a));
            }
        }
    }
    return image;
}
