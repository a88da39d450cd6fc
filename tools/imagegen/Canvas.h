#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "tools/imagegen/PsdWriter.h"

// Small drawing helpers over Cairo shared by the painters.
struct CColor {
    double r = 0, g = 0, b = 0, a = 1;
};

// 0xRRGGBB with an optional alpha 0..1.
CColor Rgb(std::uint32_t rgb, double alpha = 1.0);
CColor Mix(const CColor& a, const CColor& b, double t);

enum class FontFace { MINCHO, GOTHIC, PGOTHIC };

void SetColor(cairo_t* cr, const CColor& color);
void RoundedRect(cairo_t* cr, double x, double y, double w, double h, double radius);
// A vertical linear gradient from top to bottom colour as the current source.
void SetVerticalGradient(cairo_t* cr, double y0, double y1, const CColor& top,
                         const CColor& bottom);

// Fills the current path with the current source, then strokes it in line at width.
void FillAndOutline(cairo_t* cr, const CColor& line, double width);

struct CTextStyle {
    FontFace face = FontFace::GOTHIC;
    double size = 16;
    CColor fill;
    double weight = 0;  // stroke width added around the glyphs to embolden them
    CColor outline;     // drawn under the glyphs when outlineWidth > 0
    double outlineWidth = 0;
};

CTextStyle MakeStyle(FontFace face, double size, const CColor& fill, double weight = 0);

// Draws text with its ink box centred on (cx, cy).
void TextCentred(cairo_t* cr, const std::string& text, double cx, double cy,
                 const CTextStyle& style);
// Draws text with its ink box centred horizontally on cx and its baseline at y.
void TextBaseline(cairo_t* cr, const std::string& text, double cx, double y,
                  const CTextStyle& style);
// The ink width of text in the style.
double TextWidth(cairo_t* cr, const std::string& text, const CTextStyle& style);

// Straight-alpha RGBA copy of an ARGB32 surface.
CRgbaImage ToRgba(cairo_surface_t* surface);
