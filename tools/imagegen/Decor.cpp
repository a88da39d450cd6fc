/*
 * Draws procedural backgrounds and ornaments straight onto a caller's cairo context: cloth, wood
 * grain and paper textures, lacquered and paper panels, a wave pattern band, glossy buttons and a
 * square seal. The texture fills clip to their rectangle inside a save/restore pair, so the clip,
 * source and line width do not outlive the call. Every random choice comes from a CSeededRandom
 * built from the caller's seed, so the same seed gives the same picture, and changing the number
 * or order of Next calls changes every picture drawn with that seed.
 */
#include "tools/imagegen/Decor.h"

#include <algorithm>
#include <cmath>

void FeltFill(cairo_t* cr, double x, double y, double w, double h, const CColor& base,
              std::uint32_t seed) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    // The gradient reaches its darkest stop at 0.72 of the longer side; on a square the corners
    // lie at about 0.71 of the side, so they end up nearly at the dark stop.
    cairo_pattern_t* glow = cairo_pattern_create_radial(x + w / 2, y + h / 2, 0, x + w / 2,
                                                        y + h / 2, std::max(w, h) * 0.72);
    const CColor light = Mix(base, Rgb(0xFFFFFF), 0.12);
    const CColor dark = Mix(base, Rgb(0x000000), 0.45);
    cairo_pattern_add_color_stop_rgb(glow, 0, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(glow, 0.6, base.r, base.g, base.b);
    cairo_pattern_add_color_stop_rgb(glow, 1, dark.r, dark.g, dark.b);
    cairo_set_source(cr, glow);
    cairo_paint(cr);
    cairo_pattern_destroy(glow);
    // Fibres: short strokes of slightly lighter and darker cloth.
    CSeededRandom random(seed);
    // One fibre per 40 square pixels: a 400 by 300 area gets 3000 strokes.
    const int count = static_cast<int>(w * h / 40);
    cairo_set_line_width(cr, 0.7);
    for (int i = 0; i < count; ++i) {
        const double px = x + random.Next() * w;
        const double py = y + random.Next() * h;
        // Half a turn is enough, since a segment pointing the other way looks the same.
        const double a = random.Next() * M_PI;
        const bool bright = random.Next() < 0.5;
        cairo_set_source_rgba(cr, bright ? 1 : 0, bright ? 1 : 0, bright ? 1 : 0, 0.035);
        cairo_move_to(cr, px, py);
        cairo_line_to(cr, px + std::cos(a) * 2.5, py + std::sin(a) * 2.5);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void WoodFill(cairo_t* cr, double x, double y, double w, double h, const CColor& base,
              std::uint32_t seed, bool vertical) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    SetColor(cr, base);
    cairo_paint(cr);
    CSeededRandom random(seed);
    const double length = vertical ? h : w;
    const double across = vertical ? w : h;
    // Grain lines run along the length and step across it by 1.5 to 4.5 pixels each.
    for (double t = 0; t < across; t += 1.5 + random.Next() * 3) {
        const double shade = random.Next();
        // Each line is tinted towards 0x000000 or 0xFFE0B0 with equal chance, by 8 to 20 percent.
        const CColor grain =
            Mix(base, shade < 0.5 ? Rgb(0x000000) : Rgb(0xFFE0B0), 0.08 + 0.12 * random.Next());
        SetColor(cr, grain);
        cairo_set_line_width(cr, 0.6 + random.Next() * 1.4);
        const double wave = 1 + random.Next() * 3;
        const double phase = random.Next() * 6.28;
        // Sampled every 16 pixels as a polyline; the sine offset has a period of about 565 pixels
        // and a per-line amplitude of 1 to 4.
        for (double s = 0; s <= length; s += 16) {
            const double off = t + std::sin(s / 90 + phase) * wave;
            if (vertical) {
                if (s == 0)
                    cairo_move_to(cr, x + off, y + s);
                else
                    cairo_line_to(cr, x + off, y + s);
            } else {
                if (s == 0)
                    cairo_move_to(cr, x + s, y + off);
                else
                    cairo_line_to(cr, x + s, y + off);
            }
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void PaperFill(cairo_t* cr, double x, double y, double w, double h, std::uint32_t seed) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    SetVerticalGradient(cr, y, y + h, Rgb(0xFBF6E8), Rgb(0xF0E6CC));
    cairo_paint(cr);
    CSeededRandom random(seed);
    const int count = static_cast<int>(w * h / 120);
    cairo_set_line_width(cr, 0.6);
    for (int i = 0; i < count; ++i) {
        const double px = x + random.Next() * w;
        const double py = y + random.Next() * h;
        const double a = random.Next() * M_PI * 2;
        const double len = 2 + random.Next() * 7;
        cairo_set_source_rgba(cr, 0.55, 0.45, 0.3, 0.07);
        cairo_move_to(cr, px, py);
        // The first control point uses a shifted angle for its y, bending each fibre slightly; the
        // second control point equals the end point.
        cairo_curve_to(cr, px + std::cos(a) * len * 0.5, py + std::sin(a + 0.6) * len * 0.5,
                       px + std::cos(a) * len, py + std::sin(a) * len, px + std::cos(a) * len,
                       py + std::sin(a) * len);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void LacquerPlate(cairo_t* cr, double x, double y, double w, double h, double radius,
                  const CColor& body) {
    // Shadow first, shifted right and down, so the body drawn next leaves only a thin strip of it
    // along the bottom and right.
    RoundedRect(cr, x + 1, y + 2, w - 2, h - 2, radius);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
    cairo_fill(cr);
    RoundedRect(cr, x + 0.5, y + 0.5, w - 2, h - 2.5, radius);
    SetVerticalGradient(cr, y, y + h, Mix(body, Rgb(0xFFFFFF), 0.12),
                        Mix(body, Rgb(0x000000), 0.35));
    // Keeps the body path so the gradient rim is stroked along the same outline.
    cairo_fill_preserve(cr);
    SetVerticalGradient(cr, y, y + h, Rgb(0xF2D98A), Rgb(0x9C7A2C));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The inner line is inset by about 4 pixels; its radius shrinks to match but never below 1.
    RoundedRect(cr, x + 4, y + 4, w - 9, h - 10, std::max(1.0, radius - 3));
    cairo_set_source_rgba(cr, 0.95, 0.85, 0.55, 0.35);
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    // A gloss across the upper half.
    cairo_save(cr);
    RoundedRect(cr, x + 2, y + 2, w - 6, (h - 6) * 0.45, std::max(1.0, radius - 2));
    SetVerticalGradient(cr, y, y + h * 0.45, Rgb(0xFFFFFF, 0.14), Rgb(0xFFFFFF, 0.0));
    cairo_fill(cr);
    cairo_restore(cr);
}

void PaperPanel(cairo_t* cr, double x, double y, double w, double h, std::uint32_t seed) {
    // Six shadow layers from the largest (i = 6) to the smallest, each at 6 percent; they overlap,
    // so the shadow darkens towards the panel. Each is shifted by (3, 5), so it shows most below
    // and to the right.
    for (int i = 6; i > 0; --i) {
        RoundedRect(cr, x - i + 3, y - i + 5, w + 2 * i, h + 2 * i, 6 + i);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.06);
        cairo_fill(cr);
    }
    cairo_save(cr);
    RoundedRect(cr, x, y, w, h, 6);
    // PaperFill clips only to the rectangle, so this clip trims its corners to the panel's
    // rounding.
    cairo_clip(cr);
    PaperFill(cr, x, y, w, h, seed);
    cairo_restore(cr);
    RoundedRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 6);
    SetColor(cr, Rgb(0xA8842E));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Half-pixel coordinates keep this 1-pixel line on pixel centres so it stays sharp.
    RoundedRect(cr, x + 6.5, y + 6.5, w - 13, h - 13, 3);
    SetColor(cr, Rgb(0xA0262A, 0.8));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
}

void SeigaihaBand(cairo_t* cr, double x, double y, double w, double h, const CColor& line,
                  double scale) {
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    SetColor(cr, line);
    cairo_set_line_width(cr, 1);
    // Rows are r/2 apart and odd rows shift by r, half the 2r spacing within a row; at scale 1.6,
    // r is 22.4 and rows are 11.2 apart.
    const double r = 14 * scale;
    int row = 0;
    // Rows continue to r below the band, because a centre there still has its upper arcs inside.
    for (double cy = y; cy < y + h + r; cy += r * 0.5, ++row) {
        const double shift = (row % 2) * r;
        for (double cx = x - r + shift; cx < x + w + r; cx += 2 * r) {
            for (int ring = 1; ring <= 3; ++ring) {
                // A new sub-path per arc keeps cairo from joining consecutive arcs with straight
                // lines. The arc from pi to 2 pi is the upper half, since y grows downwards.
                cairo_new_sub_path(cr);
                cairo_arc(cr, cx, cy, r * ring / 3.0, M_PI, 2 * M_PI);
            }
        }
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

void GlossButton(cairo_t* cr, int w, int h, const CColor& base, ButtonState state,
                 const std::string& label, double labelSize, FontFace face) {
    // A 40-pixel button gets radius 12, a 30-pixel one 9.
    const double radius = std::min(h * 0.3, 12.0);
    // Pressed buttons lose the shadow, sink 1.5 pixels down and 0.45 right, and darken; hovered
    // ones lighten and get a thicker outline.
    const double push = state == ButtonState::PRESS ? 1.5 : 0;
    CColor body = base;
    if (state == ButtonState::HOVER) body = Mix(base, Rgb(0xFFFFFF), 0.22);
    if (state == ButtonState::PRESS) body = Mix(base, Rgb(0x000000), 0.25);
    // Drop shadow, then the body.
    if (state != ButtonState::PRESS) {
        RoundedRect(cr, 1.5, 3, w - 3, h - 3.5, radius);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.4);
        cairo_fill(cr);
    }
    RoundedRect(cr, 1 + push * 0.3, 1 + push, w - 2.5, h - 4, radius);
    SetVerticalGradient(cr, 1 + push, h - 3 + push, Mix(body, Rgb(0xFFFFFF), 0.3),
                        Mix(body, Rgb(0x000000), 0.3));
    FillAndOutline(cr, state == ButtonState::HOVER ? Rgb(0xFFE9A0) : Rgb(0xD9B863),
                   state == ButtonState::HOVER ? 2.2 : 1.4);
    // Gloss.
    RoundedRect(cr, 3 + push * 0.3, 3 + push, w - 6.5, (h - 8) * 0.45, std::max(1.0, radius - 2));
    SetVerticalGradient(cr, 3 + push, 3 + push + (h - 8) * 0.45,
                        Rgb(0xFFFFFF, state == ButtonState::PRESS ? 0.1 : 0.3),
                        Rgb(0xFFFFFF, 0.04));
    cairo_fill(cr);
    if (!label.empty()) {
        CTextStyle style = MakeStyle(face, labelSize, Rgb(0xFFFFFF), 0.4);
        style.outline = Mix(body, Rgb(0x000000), 0.6);
        style.outlineWidth = 1.5;
        // Centred in the area above the 3-pixel shadow strip, moved with the press offset.
        TextCentred(cr, label, w / 2.0 + push * 0.3, (h - 3) / 2.0 + push, style);
    }
}

void Seal(cairo_t* cr, double cx, double cy, double size, const std::string& text, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    // Drawn around the origin after translate and rotate, so the seal turns about its own centre.
    RoundedRect(cr, -size / 2, -size / 2, size, size, size * 0.08);
    SetColor(cr, Rgb(0xC0262C, 0.92));
    cairo_fill(cr);
    RoundedRect(cr, -size / 2 + size * 0.07, -size / 2 + size * 0.07, size * 0.86, size * 0.86,
                size * 0.05);
    SetColor(cr, Rgb(0xFFF4E8));
    cairo_set_line_width(cr, std::max(1.0, size * 0.03));
    cairo_stroke(cr);
    const CTextStyle style = MakeStyle(FontFace::MINCHO, size * 0.4, Rgb(0xFFF4E8), size * 0.015);
    // Counts characters as 3 bytes each, the UTF-8 length of most kanji; a 12-byte text takes the
    // four-character layout, a 6-byte one two stacked characters, and anything else is drawn whole
    // at a larger size.
    if (text.size() / 3 == 4) {
        // Four characters in two columns, read top-right first.
        TextCentred(cr, text.substr(0, 3), size * 0.2, -size * 0.2,
                    MakeStyle(FontFace::MINCHO, size * 0.36, style.fill, size * 0.015));
        TextCentred(cr, text.substr(3, 3), size * 0.2, size * 0.2,
                    MakeStyle(FontFace::MINCHO, size * 0.36, style.fill, size * 0.015));
        TextCentred(cr, text.substr(6, 3), -size * 0.2, -size * 0.2,
                    MakeStyle(FontFace::MINCHO, size * 0.36, style.fill, size * 0.015));
        TextCentred(cr, text.substr(9, 3), -size * 0.2, size * 0.2,
                    MakeStyle(FontFace::MINCHO, size * 0.36, style.fill, size * 0.015));
    } else if (text.size() / 3 == 2) {
        TextCentred(cr, text.substr(0, 3), 0, -size * 0.2,
                    MakeStyle(FontFace::MINCHO, size * 0.38, style.fill, size * 0.015));
        TextCentred(cr, text.substr(3, 3), 0, size * 0.2,
                    MakeStyle(FontFace::MINCHO, size * 0.38, style.fill, size * 0.015));
    } else {
        TextCentred(cr, text, 0, 0,
                    MakeStyle(FontFace::MINCHO, size * 0.6, style.fill, size * 0.015));
    }
    cairo_restore(cr);
}
