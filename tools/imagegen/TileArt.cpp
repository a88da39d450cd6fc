/*
 * Draws mahjong tile artwork with cairo. TileGeometryFor turns a pixel size into a CTileGeometry:
 * an ivory face above a bottom edge whose depth is 14% of the height, and an inner box inset from
 * the face where the suit marks go. DrawTileBody paints a face-up tile's layered block and
 * DrawTileBackDown a face-down one, both from that geometry. DrawCharacters, DrawCircles,
 * DrawBamboos and DrawHonor then fill the box, using FitText to size glyphs and private helpers
 * for coins, sticks and the bird. DarkenTile tints only pixels already drawn, so it has an effect
 * only after a tile is painted.
 */
#include "tools/imagegen/TileArt.h"

#include <algorithm>
#include <cmath>

namespace {

const CColor kIvoryTop = Rgb(0xFFFDF4);
const CColor kIvoryBottom = Rgb(0xEFE6CF);
const CColor kEdge = Rgb(0x5A5040);
const CColor kInk = Rgb(0x16163A);
const CColor kRed = Rgb(0xC8161E);
const CColor kGreen = Rgb(0x0E7A3C);
const CColor kBlue = Rgb(0x1E4FA0);

// Any back other than BLUE gets the green.
CColor BackColor(TileBack back) {
    return back == TileBack::BLUE ? Rgb(0x2462B4) : Rgb(0x2A8A4A);
}

// The bottom edge's depth in whole pixels: a tile 64 px tall gets round(8.96) = 9.
double DepthOf(double height) {
    return std::round(height * 0.14);
}

}  // namespace

// For 48 × 64: the depth is 9, the face is 46 × 54 at (1, 1), and the margin is round(4.32) = 4,
// so the box is 38 × 46 at (5, 5). The face leaves 1 px at the left, top and right, and the
// depth's 9 px below it.
CTileGeometry TileGeometryFor(int width, int height) {
    CTileGeometry g{};
    g.width = width;
    g.height = height;
    const double depth = DepthOf(height);
    g.faceX = 1;
    g.faceY = 1;
    g.faceW = width - 2;
    g.faceH = height - 1 - depth;
    // The margin never drops below 2 px, so narrow tiles keep a gap between the face edge and the
    // marks.
    const double margin = std::max(2.0, std::round(width * 0.09));
    g.boxX = g.faceX + margin;
    g.boxY = g.faceY + margin;
    g.boxW = g.faceW - 2 * margin;
    g.boxH = g.faceH - 2 * margin;
    return g;
}

void DrawTileBody(cairo_t* cr, const CTileGeometry& g) {
    // The corner radius is 12% of the width but at least 2 px.
    const double radius = std::max(2.0, g.width * 0.12);
    // The whole block: the coloured back layer shows at the bottom edge.
    RoundedRect(cr, 0.5, 0.5, g.width - 1, g.height - 1, radius);
    // The back colour's gradient spans only the strip below the face, the one part of this layer
    // that the later layers leave visible.
    SetVerticalGradient(cr, g.faceY + g.faceH, g.height, Rgb(0x3C8C5C), Rgb(0x1E5A36));
    FillAndOutline(cr, kEdge, 1);
    // The bone layer between face and back.
    const double bone = std::max(2.0, std::round((g.height - g.faceY - g.faceH) * 0.45));
    RoundedRect(cr, 1, 1, g.width - 2, g.faceH + bone, radius * 0.9);
    SetVerticalGradient(cr, g.faceH, g.faceH + bone, Rgb(0xE2D7BC), Rgb(0xCDBF9E));
    cairo_fill(cr);
    // The face.
    RoundedRect(cr, g.faceX, g.faceY, g.faceW, g.faceH, radius * 0.9);
    SetVerticalGradient(cr, g.faceY, g.faceY + g.faceH, kIvoryTop, kIvoryBottom);
    FillAndOutline(cr, Rgb(0xB8AA88, 0.9), 0.8);
    // A soft highlight along the upper left edge.
    RoundedRect(cr, g.faceX + 1.2, g.faceY + 1.2, g.faceW - 2.4, g.faceH - 2.4, radius * 0.7);
    SetColor(cr, Rgb(0xFFFFFF, 0.55));
    cairo_set_line_width(cr, 0.9);
    cairo_stroke(cr);
}

void DrawTileBackDown(cairo_t* cr, const CTileGeometry& g, TileBack back, double edgeScale) {
    const double radius = std::max(2.0, g.width * 0.12);
    const CColor color = BackColor(back);
    const double depth = std::round(DepthOf(g.height) * edgeScale);
    const double top = g.height - 1 - depth;
    RoundedRect(cr, 0.5, 0.5, g.width - 1, g.height - 1, radius);
    // Here the whole block is bone-coloured and shows below top; the coloured back is laid over it
    // from y = 1 down to top, mixed toward white at the top and toward black at the bottom.
    SetVerticalGradient(cr, top, g.height, Rgb(0xF4EEDC), Rgb(0xD8CCAE));
    FillAndOutline(cr, kEdge, 1);
    RoundedRect(cr, 1, 1, g.width - 2, top, radius * 0.9);
    SetVerticalGradient(cr, 1, top, Mix(color, Rgb(0xFFFFFF), 0.25),
                        Mix(color, Rgb(0x000000), 0.2));
    cairo_fill(cr);
    // A sheen across the back.
    cairo_save(cr);
    RoundedRect(cr, 1, 1, g.width - 2, top, radius * 0.9);
    // Clipping to the back keeps the diagonal sheen band and the inner rim line off the bone edge;
    // cairo_restore removes the clip again.
    cairo_clip(cr);
    cairo_move_to(cr, 0, top * 0.55);
    cairo_line_to(cr, g.width, top * 0.2);
    cairo_line_to(cr, g.width, top * 0.35);
    cairo_line_to(cr, 0, top * 0.7);
    cairo_close_path(cr);
    SetColor(cr, Rgb(0xFFFFFF, 0.16));
    cairo_fill(cr);
    RoundedRect(cr, 2.2, 2.2, g.width - 4.4, top - 2.4, radius * 0.7);
    SetColor(cr, Rgb(0xFFFFFF, 0.35));
    cairo_set_line_width(cr, 0.8);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void DarkenTile(cairo_t* cr) {
    cairo_save(cr);
    // ATOP paints only where the surface already has alpha, scaled by that alpha, so the
    // transparent corners around the tile stay clear; save and restore put back the operator and
    // source.
    cairo_set_operator(cr, CAIRO_OPERATOR_ATOP);
    cairo_set_source_rgba(cr, 0.06, 0.06, 0.14, 0.45);
    cairo_paint(cr);
    cairo_restore(cr);
}

void FitText(cairo_t* cr, const std::string& text, double cx, double cy, double maxW, double maxH,
             const CTextStyle& style) {
    // Measures the ink at 100 px in the face the style names, then scales the size so the text
    // fits both limits, taking the tighter one: ink of 80 × 90 with limits of 40 × 60 gives
    // min(0.5, 0.67) · 100 = 50 px.
    CTextStyle probe = style;
    probe.size = 100;
    cairo_select_font_face(cr, style.face == FontFace::MINCHO ? "IPAMincho" : "IPAGothic",
                           CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 100);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, text.c_str(), &ext);
    // A floor of 1 px on the ink size keeps empty or blank text from dividing by zero.
    const double inkW = std::max(1.0, ext.width);
    const double inkH = std::max(1.0, ext.height);
    probe.size = 100 * std::min(maxW / inkW, maxH / inkH);
    TextCentred(cr, text, cx, cy, probe);
}

namespace {

const char* const kNumerals[] = {"一", "二", "三", "四", "五", "六", "七", "八", "九"};

// One coin of the circles suit.
void Coin(cairo_t* cr, double x, double y, double r, const CColor& color) {
    // Four concentric discs alternate colour and ivory at radii r, 0.72r, 0.5r and 0.2r, each
    // painted over the last to form rings.
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetColor(cr, color);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.72, 0, 2 * M_PI);
    SetColor(cr, kIvoryTop);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.5, 0, 2 * M_PI);
    SetColor(cr, color);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.2, 0, 2 * M_PI);
    SetColor(cr, kIvoryTop);
    cairo_fill(cr);
}

void BigCoin(cairo_t* cr, double x, double y, double r, bool red) {
    const CColor outer = red ? kRed : kGreen;
    cairo_arc(cr, x, y, r, 0, 2 * M_PI);
    SetColor(cr, outer);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.84, 0, 2 * M_PI);
    SetColor(cr, kIvoryTop);
    cairo_fill(cr);
    // A ring of petals.
    for (int i = 0; i < 8; ++i) {
        const double a = i * M_PI / 4;
        cairo_arc(cr, x + std::cos(a) * r * 0.62, y + std::sin(a) * r * 0.62, r * 0.15, 0,
                  2 * M_PI);
        SetColor(cr, red ? kRed : kBlue);
        cairo_fill(cr);
    }
    cairo_arc(cr, x, y, r * 0.42, 0, 2 * M_PI);
    SetColor(cr, kRed);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.3, 0, 2 * M_PI);
    SetColor(cr, kIvoryTop);
    cairo_fill(cr);
    cairo_arc(cr, x, y, r * 0.18, 0, 2 * M_PI);
    SetColor(cr, red ? kRed : kGreen);
    cairo_fill(cr);
}

// A bamboo stick centred on (x, y), length len, turned by angle (radians).
void Stick(cairo_t* cr, double x, double y, double width, double len, double angle,
           const CColor& color) {
    // The stick is drawn around the origin after translate and rotate, and restore gives back the
    // caller's transform.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    // A darker full shape goes down first, then a body inset 0.6 px and shaded across its width
    // with the highlight at 40%, so the darker layer shows as a rim.
    RoundedRect(cr, -width / 2, -len / 2, width, len, width / 2);
    SetColor(cr, Mix(color, Rgb(0x000000), 0.35));
    cairo_fill(cr);
    RoundedRect(cr, -width / 2 + 0.6, -len / 2 + 0.6, width - 1.2, len - 1.2, width / 2);
    cairo_pattern_t* p = cairo_pattern_create_linear(-width / 2, 0, width / 2, 0);
    cairo_pattern_add_color_stop_rgb(p, 0, color.r * 0.8, color.g * 0.8, color.b * 0.8);
    const CColor light = Mix(color, Rgb(0xFFFFFF), 0.45);
    cairo_pattern_add_color_stop_rgb(p, 0.4, light.r, light.g, light.b);
    cairo_pattern_add_color_stop_rgb(p, 1, color.r * 0.75, color.g * 0.75, color.b * 0.75);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // The nodes: a dark line with a light rim at the middle.
    SetColor(cr, Mix(color, Rgb(0x000000), 0.5));
    // One line across the middle of the stick, 16% of its width thick and never thinner than 0.8
    // px.
    cairo_set_line_width(cr, std::max(0.8, width * 0.16));
    cairo_move_to(cr, -width / 2 + 0.5, 0);
    cairo_line_to(cr, width / 2 - 0.5, 0);
    cairo_stroke(cr);
    cairo_restore(cr);
}

void Bird(cairo_t* cr, const CTileGeometry& g, bool red) {
    cairo_save(cr);
    // The bird is drawn in a 100-unit square scaled to the box's smaller side and centred on the
    // box: a 38 × 46 box gives s = 38 and a scale of 0.38.
    const double s = std::min(g.boxW, g.boxH);
    cairo_translate(cr, g.boxX + g.boxW / 2, g.boxY + g.boxH / 2);
    cairo_scale(cr, s / 100.0, s / 100.0);
    const CColor body = red ? kRed : kGreen;
    // Tail fan behind the body, spread towards the lower right; each feather ends in an eye.
    const double tailAngles[] = {-0.45, -0.05, 0.35, 0.75, 1.15};
    // Five feathers fan out from (6, 8). Each is a unit circle scaled to 19 × 6.5 inside its own
    // save/restore, so only the path is stretched and the fill after it is not. Feathers alternate
    // blue and body colour and end in a blue eye with a red centre at 36 units.
    for (int i = 0; i < 5; ++i) {
        cairo_save(cr);
        cairo_translate(cr, 6, 8);
        cairo_rotate(cr, tailAngles[i]);
        cairo_save(cr);
        cairo_translate(cr, 19, 0);
        cairo_scale(cr, 19, 6.5);
        cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        SetColor(cr, i % 2 == 0 ? kBlue : body);
        cairo_fill(cr);
        cairo_arc(cr, 36, 0, 6, 0, 2 * M_PI);
        SetColor(cr, kBlue);
        cairo_fill(cr);
        cairo_arc(cr, 36, 0, 3.6, 0, 2 * M_PI);
        SetColor(cr, kRed);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // Legs, under the body.
    SetColor(cr, Rgb(0xB0701A));
    // The legs are stroked before the body, so the body covers their tops.
    cairo_set_line_width(cr, 3);
    cairo_move_to(cr, -10, 14);
    cairo_line_to(cr, -14, 42);
    cairo_move_to(cr, 0, 14);
    cairo_line_to(cr, -2, 42);
    cairo_move_to(cr, -20, 43);
    cairo_line_to(cr, 4, 43);
    cairo_stroke(cr);
    // Body.
    cairo_save(cr);
    cairo_translate(cr, -6, 2);
    cairo_rotate(cr, -0.45);
    // A circle of radius 26, squashed to 62% of its height and turned −0.45 rad, makes the tilted
    // oval body.
    cairo_scale(cr, 1.0, 0.62);
    cairo_arc(cr, 0, 0, 26, 0, 2 * M_PI);
    cairo_restore(cr);
    SetColor(cr, body);
    cairo_fill(cr);
    // Wing.
    cairo_move_to(cr, -18, 2);
    cairo_curve_to(cr, -4, -10, 16, -6, 22, 10);
    cairo_curve_to(cr, 8, 6, -6, 10, -18, 2);
    SetColor(cr, kBlue);
    cairo_fill(cr);
    // Neck and head.
    cairo_move_to(cr, -24, -4);
    cairo_curve_to(cr, -30, -20, -26, -34, -18, -40);
    cairo_line_to(cr, -10, -34);
    cairo_curve_to(cr, -16, -24, -12, -12, -6, -6);
    cairo_close_path(cr);
    SetColor(cr, body);
    cairo_fill(cr);
    cairo_arc(cr, -16, -40, 9, 0, 2 * M_PI);
    SetColor(cr, kRed);
    cairo_fill(cr);
    // Crest, beak, eye.
    cairo_move_to(cr, -18, -48);
    cairo_line_to(cr, -24, -58);
    cairo_line_to(cr, -12, -50);
    SetColor(cr, kRed);
    cairo_fill(cr);
    cairo_move_to(cr, -24, -42);
    cairo_line_to(cr, -36, -38);
    cairo_line_to(cr, -24, -36);
    SetColor(cr, Rgb(0xD89A1A));
    cairo_fill(cr);
    cairo_arc(cr, -16, -42, 2.6, 0, 2 * M_PI);
    SetColor(cr, kIvoryTop);
    cairo_fill(cr);
    cairo_arc(cr, -16, -42, 1.4, 0, 2 * M_PI);
    SetColor(cr, kInk);
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

void DrawCharacters(cairo_t* cr, const CTileGeometry& g, int number, bool red) {
    const double cx = g.boxX + g.boxW / 2;
    // number must be 1–9 because it indexes kNumerals; red turns only the numeral red, since 萬 is
    // red on every tile.
    const CTextStyle numeral = MakeStyle(FontFace::MINCHO, 10, red ? kRed : kInk, g.width * 0.03);
    // The numeral fills the top band, centred at 20% of the box height and up to 38% tall, while 萬
    // is centred in the part below split at 42%; for a 46 px box at y = 5, split is 24.32 and 萬's
    // centre is about 38.2.
    const double split = g.boxY + g.boxH * 0.42;
    FitText(cr, kNumerals[number - 1], cx, g.boxY + g.boxH * 0.2, g.boxW * 0.92, g.boxH * 0.38,
            numeral);
    const CTextStyle man = MakeStyle(FontFace::MINCHO, 10, kRed, g.width * 0.025);
    // A width limit of 1.02 times the box lets the character reach slightly into the margin.
    FitText(cr, "萬", cx, split + (g.boxY + g.boxH - split) / 2 + 0.5, g.boxW * 1.02, g.boxH * 0.56,
            man);
}

void DrawCircles(cairo_t* cr, const CTileGeometry& g, int number, bool red) {
    struct Dot {
        double x, y;
        char color;  // r, g, b
    };
    // Coin centres as fractions of the box, one row per count; the codes r and g mean red and
    // green, and any other code means blue.
    static const Dot layouts[9][9] = {
        {{0.5, 0.5, 'r'}},
        {{0.5, 0.25, 'g'}, {0.5, 0.75, 'b'}},
        {{0.2, 0.17, 'b'}, {0.5, 0.5, 'r'}, {0.8, 0.83, 'g'}},
        {{0.27, 0.25, 'b'}, {0.73, 0.25, 'g'}, {0.27, 0.75, 'g'}, {0.73, 0.75, 'b'}},
        {{0.24, 0.2, 'b'}, {0.76, 0.2, 'g'}, {0.5, 0.5, 'r'}, {0.24, 0.8, 'g'}, {0.76, 0.8, 'b'}},
        {{0.27, 0.15, 'g'},
         {0.73, 0.15, 'g'},
         {0.27, 0.53, 'r'},
         {0.73, 0.53, 'r'},
         {0.27, 0.85, 'r'},
         {0.73, 0.85, 'r'}},
        {{0.18, 0.1, 'g'},
         {0.5, 0.24, 'g'},
         {0.82, 0.38, 'g'},
         {0.28, 0.64, 'r'},
         {0.72, 0.64, 'r'},
         {0.28, 0.89, 'r'},
         {0.72, 0.89, 'r'}},
        {{0.27, 0.12, 'b'},
         {0.73, 0.12, 'b'},
         {0.27, 0.37, 'b'},
         {0.73, 0.37, 'b'},
         {0.27, 0.63, 'b'},
         {0.73, 0.63, 'b'},
         {0.27, 0.88, 'b'},
         {0.73, 0.88, 'b'}},
        {{0.18, 0.15, 'b'},
         {0.5, 0.15, 'b'},
         {0.82, 0.15, 'b'},
         {0.18, 0.5, 'r'},
         {0.5, 0.5, 'r'},
         {0.82, 0.5, 'r'},
         {0.18, 0.85, 'g'},
         {0.5, 0.85, 'g'},
         {0.82, 0.85, 'g'}},
    };
    // The one of circles is a single BigCoin spanning the box's smaller side.
    if (number == 1) {
        BigCoin(cr, g.boxX + g.boxW / 2, g.boxY + g.boxH / 2, std::min(g.boxW, g.boxH) * 0.5, red);
        return;
    }
    static const double radii[9] = {0, 0.28, 0.2, 0.24, 0.21, 0.17, 0.15, 0.155, 0.165};
    // The radius is a per-count fraction of the box, widened 1.2 times horizontally from six coins
    // up, then the smaller of the width and height limits: nine coins in a 38 × 46 box give
    // min(7.52, 7.59) = 7.52.
    const double r = std::min(g.boxW * radii[number - 1] * (number >= 6 ? 1.2 : 1.0),
                              g.boxH * radii[number - 1]);
    for (int i = 0; i < number; ++i) {
        const Dot& d = layouts[number - 1][i];
        CColor color = d.color == 'r' ? kRed : d.color == 'g' ? kGreen : kBlue;
        // A red tile turns every coin red.
        if (red) color = kRed;
        Coin(cr, g.boxX + d.x * g.boxW, g.boxY + d.y * g.boxH, r, color);
    }
}

void DrawBamboos(cairo_t* cr, const CTileGeometry& g, int number, bool red) {
    // The one of bamboos is the bird, not a stick.
    if (number == 1) {
        Bird(cr, g, red);
        return;
    }
    struct Piece {
        double x, y, angle;
        char color;
    };
    // The turn, in radians, of the four middle sticks of the eight, mirrored within each row and
    // between the two rows.
    const double tilt = 0.42;
    // Row 0 is never read, because number 1 returns early; none only fills that row.
    static const Piece none{0, 0, 0, 0};
    const Piece layouts[9][9] = {
        {none},
        {{0.5, 0.25, 0, 'g'}, {0.5, 0.75, 0, 'g'}},
        {{0.5, 0.25, 0, 'g'}, {0.28, 0.75, 0, 'g'}, {0.72, 0.75, 0, 'g'}},
        {{0.28, 0.25, 0, 'g'}, {0.72, 0.25, 0, 'g'}, {0.28, 0.75, 0, 'g'}, {0.72, 0.75, 0, 'g'}},
        {{0.2, 0.25, 0, 'g'},
         {0.8, 0.25, 0, 'g'},
         {0.5, 0.5, 0, 'r'},
         {0.2, 0.75, 0, 'g'},
         {0.8, 0.75, 0, 'g'}},
        {{0.2, 0.25, 0, 'g'},
         {0.5, 0.25, 0, 'g'},
         {0.8, 0.25, 0, 'g'},
         {0.2, 0.75, 0, 'g'},
         {0.5, 0.75, 0, 'g'},
         {0.8, 0.75, 0, 'g'}},
        {{0.5, 0.17, 0, 'r'},
         {0.2, 0.5, 0, 'g'},
         {0.5, 0.5, 0, 'g'},
         {0.8, 0.5, 0, 'g'},
         {0.2, 0.83, 0, 'g'},
         {0.5, 0.83, 0, 'g'},
         {0.8, 0.83, 0, 'g'}},
        {{0.14, 0.25, 0, 'g'},
         {0.38, 0.25, tilt, 'g'},
         {0.62, 0.25, -tilt, 'g'},
         {0.86, 0.25, 0, 'g'},
         {0.14, 0.75, 0, 'g'},
         {0.38, 0.75, -tilt, 'g'},
         {0.62, 0.75, tilt, 'g'},
         {0.86, 0.75, 0, 'g'}},
        {{0.2, 0.17, 0, 'g'},
         {0.5, 0.17, 0, 'r'},
         {0.8, 0.17, 0, 'g'},
         {0.2, 0.5, 0, 'g'},
         {0.5, 0.5, 0, 'r'},
         {0.8, 0.5, 0, 'g'},
         {0.2, 0.83, 0, 'g'},
         {0.5, 0.83, 0, 'r'},
         {0.8, 0.83, 0, 'g'}},
    };
    const bool threeRows = number == 7 || number == 9;
    // Seven and nine stack three rows, so their sticks are 30% of the box height instead of 44%.
    const double len = g.boxH * (threeRows ? 0.3 : 0.44);
    // The width is 20% of the box width, or 17% from eight sticks up, and never more than 42% of
    // the length: two sticks in a 38 × 46 box give a length of 20.24 and a width of min(7.6, 8.5)
    // = 7.6.
    const double width = std::min(g.boxW * (number >= 8 ? 0.17 : 0.2), len * 0.42);
    for (int i = 0; i < number; ++i) {
        const Piece& p = layouts[number - 1][i];
        // Sticks coded r are red on any tile, and a red tile turns all of them red.
        const CColor color = (red || p.color == 'r') ? kRed : kGreen;
        Stick(cr, g.boxX + p.x * g.boxW, g.boxY + p.y * g.boxH, width, len, p.angle, color);
    }
}

// honor 0–3 are the winds, 4 is the empty frame, and 5 and 6 are the green and red characters; the
// empty names entry at index 4 is never read because 4 returns early.
void DrawHonor(cairo_t* cr, const CTileGeometry& g, int honor) {
    const double cx = g.boxX + g.boxW / 2;
    const double cy = g.boxY + g.boxH / 2;
    if (honor == 4) {
        // The white dragon: an empty face inside a blue frame.
        const double inset = g.boxW * 0.04;
        // The outer frame is inset 4% of the box width with a line at least 1.4 px wide; the
        // thinner inner frame sits a further 10% of the tile width in.
        RoundedRect(cr, g.boxX + inset, g.boxY + inset, g.boxW - 2 * inset, g.boxH - 2 * inset,
                    g.width * 0.06);
        SetColor(cr, kBlue);
        cairo_set_line_width(cr, std::max(1.4, g.width * 0.06));
        cairo_stroke(cr);
        const double inner = inset + g.width * 0.1;
        RoundedRect(cr, g.boxX + inner, g.boxY + inner, g.boxW - 2 * inner, g.boxH - 2 * inner,
                    g.width * 0.03);
        cairo_set_line_width(cr, std::max(0.7, g.width * 0.025));
        cairo_stroke(cr);
        return;
    }
    static const char* const names[] = {"東", "南", "西", "北", "", "發", "中"};
    const CColor color = honor == 5 ? kGreen : honor == 6 ? kRed : kInk;
    const CTextStyle style = MakeStyle(FontFace::MINCHO, 10, color, g.width * 0.045);
    // Honour characters may be 5% wider than the box and up to 86% of its height.
    FitText(cr, names[honor], cx, cy, g.boxW * 1.05, g.boxH * 0.86, style);
}
