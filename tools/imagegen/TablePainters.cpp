/*
 * Paints the table scene's images with cairo. AddTablePainters fills a PainterMap, keyed by .psd
 * image path, with lambdas that each get a context plus the image's width and height and draw one
 * picture. Those lambdas call the local helpers in this file: the table, side panel, centre plate,
 * wind compass, dice, point sticks, text plates, flags and medals. The helpers in turn use shared
 * routines such as RoundedRect, FillAndOutline, LacquerPlate and TextCentred. Where images differ
 * only by a number, colour or label, a loop registers one lambda per variant and captures that
 * value by copy.
 */
#include <cmath>
#include <string>

#include "tools/imagegen/Decor.h"
#include "tools/imagegen/Painters.h"
#include "tools/imagegen/TileArt.h"

namespace {

const CColor kFelt = Rgb(0x1F6B45);
const CColor kGold = Rgb(0xE8C766);
// Indexed by compass side 0–3, so this order fixes which wind each side of the compass shows.
const char* const kWinds[] = {"東", "南", "西", "北"};
// Where the image store lays the plain centre onto the table picture.
constexpr double kCentrePlateCorner = 304;

// The 768 x 768 table: felt inside a wooden rim.
void DrawTable(cairo_t* cr) {
    // The wood covers the whole 768 square first; the rim is whatever the felt leaves uncovered,
    // 40 px on each side, since 40 + 688 + 40 = 768.
    WoodFill(cr, 0, 0, 768, 768, Rgb(0x5A3218), 11, false);
    // Bevel of the rim.
    cairo_rectangle(cr, 0, 0, 768, 768);
    cairo_rectangle(cr, 40, 40, 688, 688);
    // With even-odd filling, the outer square minus the inner one leaves only the 40 px rim ring,
    // so the bevel gradient, light at the top and dark at the bottom, falls on the wood and not on
    // the felt area.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
    SetVerticalGradient(cr, 0, 768, Rgb(0xFFFFFF, 0.12), Rgb(0x000000, 0.25));
    cairo_fill(cr);
    // The fill rule belongs to the context state; setting it back to winding keeps later fills,
    // FeltFill's included, from being cut where their subpaths overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    FeltFill(cr, 40, 40, 688, 688, kFelt, 12);
    // The inner lip shadow and a gold inlay line.
    for (int i = 0; i < 8; ++i) {
        // Eight 1 px outlines, each stepped 1 px further in and overlapping at 8% black, shade an
        // 8 px band along the felt's edge.
        cairo_rectangle(cr, 40 + i, 40 + i, 688 - 2 * i, 688 - 2 * i);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.08);
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    }
    // The gold line sits 3.5 px outside the felt, on the rim; the dark line at 3.5 px borders the
    // image edge.
    cairo_rectangle(cr, 36.5, 36.5, 695, 695);
    SetColor(cr, Rgb(0xC9A550, 0.9));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
    cairo_rectangle(cr, 3.5, 3.5, 761, 761);
    SetColor(cr, Rgb(0x2A1408));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

// The right-hand panel beside the table.
void DrawSidePanel(cairo_t* cr, double x, double w, double h) {
    // x places the panel: the table image draws it at 768, beside the table, and the standalone
    // panel image draws it at 0.
    WoodFill(cr, x, 0, w, h, Rgb(0x2E1A10), 21, true);
    SeigaihaBand(cr, x, 0, w, h, Rgb(0xC9A550, 0.07), 1.2);
    cairo_rectangle(cr, x + 0.5, 0.5, w - 1, h - 1);
    SetColor(cr, Rgb(0x120804));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    // A thin gold rule runs down the panel's left side from y = 40 to 8 px above the bottom.
    cairo_move_to(cr, x + 6.5, 40);
    cairo_line_to(cr, x + 6.5, h - 8);
    SetColor(cr, Rgb(0xC9A550, 0.6));
    cairo_stroke(cr);
}

// Selects how DrawCentrePlate fills the four windows; only LIT uses its litSide argument.
enum class PlateKind { NORMAL, LIT };

// The centre plate. The normal plate has four translucent lamp windows so that a
// lit plate drawn under it shows through; a lit plate lights one of them.
void DrawCentrePlate(cairo_t* cr, PlateKind kind, int litSide) {
    // The plate spans 2–158 and every side turns about (80, 80), so the drawing fills a 160 px
    // square.
    LacquerPlate(cr, 2, 2, 156, 156, 10, Rgb(0x1A1A22));
    RoundedRect(cr, 18, 18, 124, 124, 6);
    SetColor(cr, Rgb(0x000000, 0.3));
    cairo_fill(cr);
    for (int side = 0; side < 4; ++side) {
        cairo_save(cr);
        cairo_translate(cr, 80, 80);
        // Side 0 is the bottom; the sides follow counter-clockwise seen from above.
        cairo_rotate(cr, -side * M_PI / 2);
        // A litSide of −1, which the NORMAL plate passes, matches no side.
        const bool lit = kind == PlateKind::LIT && side == litSide;
        RoundedRect(cr, -44, 66, 88, 7, 3.5);
        if (kind == PlateKind::NORMAL) {
            // Cut the window out, then lay tinted glass over it.
            cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
            cairo_fill_preserve(cr);
            cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
            cairo_set_source_rgba(cr, 0.2, 0.12, 0.05, 0.55);
            cairo_fill(cr);
        } else if (lit) {
            // The glow runs along the bar's length from −44 to 44, pale in the middle and orange
            // at both ends; the wider 96 × 13 rounded rectangle after it adds a soft halo around
            // the bar.
            cairo_pattern_t* p = cairo_pattern_create_linear(-44, 0, 44, 0);
            cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.55, 0.1);
            cairo_pattern_add_color_stop_rgb(p, 0.5, 1.0, 0.95, 0.6);
            cairo_pattern_add_color_stop_rgb(p, 1, 1.0, 0.55, 0.1);
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
            RoundedRect(cr, -48, 63, 96, 13, 6);
            cairo_set_source_rgba(cr, 1.0, 0.8, 0.3, 0.35);
            cairo_fill(cr);
        } else {
            // The unlit windows of a LIT plate are opaque, so when that plate shows through a
            // NORMAL plate's glass, only the chosen window glows.
            cairo_set_source_rgba(cr, 0.25, 0.15, 0.06, 1.0);
            cairo_fill(cr);
        }
        cairo_restore(cr);
    }
}

// The wind compass; 東 faces the bottom seat, the others follow counter-clockwise.
void DrawCompass(cairo_t* cr, bool eastOnly, int highlight) {
    // eastOnly draws just side 0; a highlight of −1 lights no disc.
    for (int side = 0; side < 4; ++side) {
        if (eastOnly && side != 0) continue;
        cairo_save(cr);
        cairo_translate(cr, 80, 80);
        // Each disc and its character turn with the side, so every character's top points toward
        // the centre and reads upright from the seat on that side.
        cairo_rotate(cr, -side * M_PI / 2);
        const bool lit = side == highlight;
        cairo_arc(cr, 0, 55, 13, 0, 2 * M_PI);
        if (lit) {
            cairo_set_source_rgba(cr, 1.0, 0.75, 0.2, 0.95);
        } else {
            cairo_set_source_rgba(cr, 0.0, 0.0, 0.0, 0.45);
        }
        FillAndOutline(cr, kGold, 1.2);
        CTextStyle style =
            MakeStyle(FontFace::MINCHO, 19, side == 0 ? Rgb(0xFF5A4A) : Rgb(0xFFF6E0), 0.6);
        if (lit) style.fill = Rgb(0x3A1A00);
        TextCentred(cr, kWinds[side], 0, 55, style);
        cairo_restore(cr);
    }
}

// Only w is used, so the die is a w × w square; face must be 1–6 because it indexes pips[face −
// 1].
void DrawDie(cairo_t* cr, int w, int face, bool red) {
    const double s = w;
    RoundedRect(cr, 0.5, 0.5, s - 1, s - 1, s * 0.2);
    cairo_pattern_t* p =
        cairo_pattern_create_radial(s * 0.35, s * 0.3, 0, s * 0.5, s * 0.5, s * 0.75);
    if (red) {
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.55, 0.5);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.62, 0.05, 0.08);
    } else {
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 1.0, 1.0);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.78, 0.76, 0.72);
    }
    cairo_set_source(cr, p);
    // Destroying the pattern here is fine, because cairo_set_source takes its own reference and
    // keeps the pattern while it is the source.
    cairo_pattern_destroy(p);
    FillAndOutline(cr, red ? Rgb(0x4A0508) : Rgb(0x6A6660), 1);
    // Pip centres as fractions of the side, one row per face; each row fills only as many entries
    // as the face has pips, and the rest stay zero and are never read.
    static const double pips[6][6][2] = {
        {{0.5, 0.5}},
        {{0.28, 0.28}, {0.72, 0.72}},
        {{0.25, 0.25}, {0.5, 0.5}, {0.75, 0.75}},
        {{0.28, 0.28}, {0.72, 0.28}, {0.28, 0.72}, {0.72, 0.72}},
        {{0.26, 0.26}, {0.74, 0.26}, {0.5, 0.5}, {0.26, 0.74}, {0.74, 0.74}},
        {{0.3, 0.23}, {0.7, 0.23}, {0.3, 0.5}, {0.7, 0.5}, {0.3, 0.77}, {0.7, 0.77}},
    };
    for (int i = 0; i < face; ++i) {
        // The single pip is drawn larger: with w = 40 its radius is 6.4 and the others' is 3.4,
        // and face 2's pips land at (11.2, 11.2) and (28.8, 28.8).
        const double r = face == 1 ? s * 0.16 : s * 0.085;
        cairo_arc(cr, pips[face - 1][i][0] * s, pips[face - 1][i][1] * s, r, 0, 2 * M_PI);
        // On a red die every pip is white; on a white die the lone pip of face 1 is red and all
        // others are black.
        if (red) {
            SetColor(cr, Rgb(0xFFFFFF));
        } else {
            SetColor(cr, face == 1 ? Rgb(0xC8161E) : Rgb(0x1A1A1A));
        }
        cairo_fill(cr);
    }
}

// A point stick: white with its dot pattern.
void DrawStick(cairo_t* cr, int w, int h, int value) {
    // A corner radius of h/2 rounds the short ends into a pill; dot sizes scale from r = 0.22h on
    // the centre line.
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2.0);
    SetVerticalGradient(cr, 0, h, Rgb(0xFFFFFF), Rgb(0xD6D2C6));
    FillAndOutline(cr, Rgb(0x707068), 0.8);
    const double cy = h / 2.0;
    const double r = h * 0.22;
    auto dot = [&](double x, const CColor& color, double radius) {
        cairo_arc(cr, x, cy, radius, 0, 2 * M_PI);
        SetColor(cr, color);
        cairo_fill(cr);
    };
    const CColor red = Rgb(0xC8161E);
    const CColor black = Rgb(0x202020);
    // Any value other than 100, 1000 and 5000 takes the last pattern, which is the one the 10000
    // stick gets.
    if (value == 1000) {
        dot(w / 2.0, red, r * 1.6);
    } else if (value == 100) {
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 4; ++i) {
                // Dots sit on each side of the centre at offsets 0.3w and 0.3w + 2.4r; with w =
                // 120 and h = 12 (r = 2.64) that is 36 px and about 42.3 px out.
                dot(w / 2.0 + side * (w * 0.3 + (i % 2) * r * 2.4), black, r * 0.8);
            }
    } else if (value == 5000) {
        // A red centre dot with two black dots on each side, at 0.2w and 0.2w + 3r.
        dot(w / 2.0, red, r * 1.3);
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 2; ++i) dot(w / 2.0 + side * (w * 0.2 + i * r * 3), black, r);
    } else {
        // A red centre dot; on each side, three small red dots starting at 0.12w and spaced 2.6r
        // apart, then a black dot at 0.38w near the end.
        dot(w / 2.0, red, r * 1.2);
        for (int side = -1; side <= 1; side += 2) {
            for (int i = 0; i < 3; ++i)
                dot(w / 2.0 + side * (w * 0.12 + i * r * 2.6), red, r * 0.8);
            dot(w / 2.0 + side * w * 0.38, black, r);
        }
    }
}

// A small plate with centred text.
void TextPlate(cairo_t* cr, int w, int h, const std::string& text, const CColor& body,
               double size) {
    // The corner radius is 30% of the height, capped at 8: h = 20 gives 6 and h = 40 gives 8.
    LacquerPlate(cr, 0, 0, w, h, std::min(8.0, h * 0.3), body);
    CTextStyle style = MakeStyle(FontFace::MINCHO, size, Rgb(0xFFF4DC), 0.5);
    style.outline = Rgb(0x000000, 0.6);
    style.outlineWidth = 1;
    // The text centre sits 1 px above the plate's middle.
    TextCentred(cr, text, w / 2.0, h / 2.0 - 1, style);
}

void CallButton(cairo_t* cr, int w, int h, const std::string& label, const CColor& base,
                bool hover) {
    // hover picks the HOVER look; the label size of 22 and the Mincho face are the same for every
    // call button.
    GlossButton(cr, w, h, base, hover ? ButtonState::HOVER : ButtonState::BASE, label, 22,
                FontFace::MINCHO);
}

// A pennant flag on a pole.
void Flag(cairo_t* cr, double x, double y, double w, double h, const CColor& cloth) {
    SetColor(cr, Rgb(0x5A4020));
    // The pole is 10% of w thick, never under 1 px, at x = 0.12w; the pennant starts just right of
    // it at 0.18w, and its tip reaches x + w at 30% of the height.
    cairo_set_line_width(cr, std::max(1.0, w * 0.1));
    cairo_move_to(cr, x + w * 0.12, y + 0.5);
    cairo_line_to(cr, x + w * 0.12, y + h);
    cairo_stroke(cr);
    cairo_move_to(cr, x + w * 0.18, y + 1);
    cairo_line_to(cr, x + w, y + h * 0.3);
    cairo_line_to(cr, x + w * 0.18, y + h * 0.62);
    cairo_close_path(cr);
    SetColor(cr, cloth);
    // The outline is the cloth colour mixed half and half with black.
    FillAndOutline(cr, Mix(cloth, Rgb(0x000000), 0.5), 0.6);
}

void Medal(cairo_t* cr, int w, int h, bool many) {
    // Taking 1 px off the half-size keeps the 1 px outline inside the image.
    const double r = std::min(w, h) / 2.0 - 1;
    cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
    cairo_pattern_t* p = cairo_pattern_create_radial(w * 0.35, h * 0.3, 0, w / 2.0, h / 2.0, r);
    if (many) {
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.95, 0.7);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.75, 0.5, 0.05);
    } else {
        cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.92, 0.6);
        cairo_pattern_add_color_stop_rgb(p, 1, 0.7, 0.45, 0.1);
    }
    cairo_set_source(cr, p);
    cairo_pattern_destroy(p);
    FillAndOutline(cr, Rgb(0x6A4A10), 1);
    // A star in the middle, doubled for the "many" medal.
    cairo_save(cr);
    cairo_translate(cr, w / 2.0, h / 2.0);
    // Ten vertices 36° apart, starting straight up and alternating between radius 0.6r and 0.26r,
    // trace a five-pointed star; the many medal fills it red and the other cream.
    for (int i = 0; i < 10; ++i) {
        const double a = -M_PI / 2 + i * M_PI / 5;
        const double rr = (i % 2 == 0 ? r * 0.6 : r * 0.26);
        if (i == 0)
            cairo_move_to(cr, std::cos(a) * rr, std::sin(a) * rr);
        else
            cairo_line_to(cr, std::cos(a) * rr, std::sin(a) * rr);
    }
    cairo_close_path(cr);
    SetColor(cr, many ? Rgb(0xC8161E) : Rgb(0xFFF8E0));
    cairo_fill(cr);
    cairo_restore(cr);
}

}  // namespace

// Registers each painter of this file under its image path; because operator[] assigns,
// registering a path a second time replaces the lambda stored there.
void AddTablePainters(PainterMap& painters) {
    // The drawing spans x = 0–1024, with the table and then the 256 px panel at 768; w is ignored
    // and only h is passed on.
    painters["misc/taku.psd"] = [](cairo_t* cr, int, int h) {
        DrawTable(cr);
        DrawSidePanel(cr, 768, 256, h);
    };
    painters["widget/mw_v2.psd"] = [](cairo_t* cr, int w, int h) { DrawSidePanel(cr, 0, w, h); };

    // The image store lays the plain centre onto the table picture, and every screen shows
    // that picture: behind the translucent result views too, where a plate of the question's
    // centre would read as a hole. So the plain centre is the table's own felt, and the
    // question scene draws its centre plate where it wants one.
    painters["center/center_plain.psd"] = [](cairo_t* cr, int, int) {
        // Shifting by 304 maps the table point (304, 304) to the image origin; 304 = (768 − 160) /
        // 2 is the corner of a 160 px square centred on the 768 px table.
        cairo_translate(cr, -kCentrePlateCorner, -kCentrePlateCorner);
        DrawTable(cr);
    };
    painters["center/center_normal.psd"] = [](cairo_t* cr, int, int) {
        // −1 matches no side, so all four windows are cut and glazed.
        DrawCentrePlate(cr, PlateKind::NORMAL, -1);
    };
    for (int n = 0; n < 4; ++n) {
        // n is captured by copy; capturing it by reference would read the loop variable after the
        // loop had ended.
        painters["center/center_light" + std::to_string(n) + ".psd"] = [n](cairo_t* cr, int, int) {
            DrawCentrePlate(cr, PlateKind::LIT, n);
        };
        // Picture n is shown turned n quarter turns counter-clockwise, which brings the wind
        // of side (4 - n) mod 4 before the player: that wind, the player's, is the lit one.
        painters["center/center_kaze" + std::to_string(n) + ".psd"] = [n](cairo_t* cr, int, int) {
            // For n = 0 this lights 東 at side 0; for n = 1 the highlight is (4 − 1) % 4 = 3, the 北
            // side.
            DrawCompass(cr, false, (4 - n) % 4);
        };
    }
    painters["center/center_kaze_tonnomi.psd"] = [](cairo_t* cr, int, int) {
        DrawCompass(cr, true, -1);
    };
    painters["center/center_kaze.psd"] = [](cairo_t* cr, int, int) { DrawCompass(cr, false, -1); };

    for (int face = 1; face <= 6; ++face) {
        for (int red = 0; red < 2; ++red) {
            const std::string colour = red ? "red" : "white";
            // The mini and full-size dice share one drawing that scales to the image width, as in
            // misc/dicered3.psd; red is captured as an int and turned into the bool that DrawDie
            // takes.
            painters["misc/dicemini" + colour + std::to_string(face) + ".psd"] =
                [face, red](cairo_t* cr, int w, int) { DrawDie(cr, w, face, red != 0); };
            painters["misc/dice" + colour + std::to_string(face) + ".psd"] =
                [face, red](cairo_t* cr, int w, int) { DrawDie(cr, w, face, red != 0); };
        }
    }
    // A white-to-grey panel with a red disc whose diameter is 80% of the height.
    painters["misc/desital_hyouji_tenbou.psd"] = [](cairo_t* cr, int w, int h) {
        cairo_rectangle(cr, 0, 0, w, h);
        SetVerticalGradient(cr, 0, h, Rgb(0xFFFFFF), Rgb(0xC8C4B8));
        cairo_fill(cr);
        cairo_arc(cr, w / 2.0, h / 2.0, h * 0.4, 0, 2 * M_PI);
        SetColor(cr, Rgb(0xC8161E));
        cairo_fill(cr);
    };
    // 10000 has no branch of its own in DrawStick and gets the final pattern there.
    for (int value : {100, 1000, 5000, 10000}) {
        painters["misc/" + std::to_string(value) + "_ten.psd"] =
            [value](cairo_t* cr, int w, int h) { DrawStick(cr, w, h, value); };
    }
    painters["medalbelt/medal_01.psd"] = [](cairo_t* cr, int w, int h) { Medal(cr, w, h, false); };
    painters["medalbelt/medal_02.psd"] = [](cairo_t* cr, int w, int h) { Medal(cr, w, h, true); };
    painters["medalbelt/chanp_belt.psd"] = [](cairo_t* cr, int w, int h) {
        // A red strap across the middle half of the height, then a gold buckle 40% of the width
        // wide, centred over the strap, with 王 on it.
        RoundedRect(cr, 0.5, h * 0.25, w - 1, h * 0.5, 3);
        SetVerticalGradient(cr, h * 0.25, h * 0.75, Rgb(0xB0202A), Rgb(0x5A0A10));
        cairo_fill(cr);
        RoundedRect(cr, w * 0.3, 1, w * 0.4, h - 2, 5);
        SetVerticalGradient(cr, 0, h, Rgb(0xFFF0A0), Rgb(0xA07010));
        FillAndOutline(cr, Rgb(0x5A3A00), 1);
        TextCentred(cr, "王", w / 2.0, h / 2.0,
                    MakeStyle(FontFace::MINCHO, h * 0.6, Rgb(0x7A1010), 0.4));
    };
    painters["misc/chicha_mark_ton.psd"] = [](cairo_t* cr, int w, int h) {
        LacquerPlate(cr, 0, 0, w, h, 6, Rgb(0x8A1018));
        TextCentred(cr, "東", w / 2.0, h / 2.0 - 1,
                    MakeStyle(FontFace::MINCHO, h * 0.62, Rgb(0xFFF4DC), 0.6));
    };
    painters["misc/chicha_mark_nan.psd"] = [](cairo_t* cr, int w, int h) {
        LacquerPlate(cr, 0, 0, w, h, 6, Rgb(0x16305A));
        TextCentred(cr, "南", w / 2.0, h / 2.0 - 1,
                    MakeStyle(FontFace::MINCHO, h * 0.62, Rgb(0xFFF4DC), 0.6));
    };
    for (int n = 0; n < 3; ++n) {
        // Each n draws n + 1 downward triangles; their centres sit (i − n/2)·9 px from the middle,
        // so n = 1 gives −4.5 and +4.5 and n = 2 gives −9, 0 and +9, keeping the group centred.
        painters["misc/naki" + std::to_string(n) + ".psd"] = [n](cairo_t* cr, int w, int h) {
            // Call marks above a hand tile: none, one and two arrows.
            static const CColor colours[] = {Rgb(0x808080), Rgb(0xF0A020), Rgb(0xE03020)};
            RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, h / 2.0);
            // The pill takes the level's colour mixed with black at Mix's 0.3 weight; the grey
            // level's triangles are light grey and the others white.
            SetColor(cr, Mix(colours[n], Rgb(0x000000), 0.3));
            cairo_fill(cr);
            for (int i = 0; i <= n; ++i) {
                const double cx = w / 2.0 + (n == 0 ? 0 : (i - n / 2.0) * 9);
                cairo_move_to(cr, cx - 4, 3);
                cairo_line_to(cr, cx + 4, 3);
                cairo_line_to(cr, cx, h - 3);
                cairo_close_path(cr);
                SetColor(cr, n == 0 ? Rgb(0xD0D0D0) : Rgb(0xFFFFFF));
                cairo_fill(cr);
            }
        };
    }
    for (int n = 1; n <= 5; ++n) {
        // The first dora image has no number in its path or label; images 2–5 carry theirs, so
        // misc/dora3.psd shows ドラ3.
        const std::string name =
            n == 1 ? "misc/dora.psd" : "misc/dora" + std::to_string(n) + ".psd";
        painters[name] = [n](cairo_t* cr, int w, int h) {
            RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
            SetVerticalGradient(cr, 0, h, Rgb(0xFFD85A), Rgb(0xC07A10));
            FillAndOutline(cr, Rgb(0x6A3A00), 1);
            const std::string text = n == 1 ? "ドラ" : "ドラ" + std::to_string(n);
            TextCentred(cr, text, w / 2.0, h / 2.0,
                        MakeStyle(FontFace::GOTHIC, 10.5, Rgb(0x5A1000), 0.3));
        };
    }
    painters["baloon/bln_base_under.psd"] = [](cairo_t* cr, int w, int h) {
        // The balloon's tail, matching the black band with white edges above it.
        cairo_move_to(cr, w * 0.18, 0);
        cairo_line_to(cr, w * 0.82, 0);
        cairo_line_to(cr, w * 0.5, h - 1);
        cairo_close_path(cr);
        SetColor(cr, Rgb(0x000000));
        FillAndOutline(cr, Rgb(0xFFFFFF), 2);
        // This black strip, inset 1.5 px from the tail's top corners, covers the white outline
        // along the top edge, so the tail joins the band above without a white seam.
        cairo_rectangle(cr, w * 0.18 + 1.5, 0, w * 0.64 - 3, 1.5);
        SetColor(cr, Rgb(0x000000));
        cairo_fill(cr);
    };
    const struct {
        const char* name;
        const char* label;
        std::uint32_t colour;
    } calls[] = {{"chi", "チー", 0x2A6A3A},        {"pon", "ポン", 0x2A4A8A},
                 {"kan", "カン", 0x6A3A8A},        {"reach", "リーチ", 0xB03020},
                 {"ron", "ロン", 0xC02030},        {"tsumo", "ツモ", 0xC05010},
                 {"99", "九種九牌", 0x5A5A2A},     {"cancel", "キャンセル", 0x505050},
                 {"nakazu", "鳴かない", 0x505050}, {"agarazu", "和了らない", 0x505050}};
    for (const auto& call : calls) {
        for (int hover = 0; hover < 2; ++hover) {
            // Each call gets a -base and a -hover image, for example
            // nakibutton/nakibutton_chi-hover.psd.
            const std::string name = std::string("nakibutton/nakibutton_") + call.name +
                                     (hover ? "-hover" : "-base") + ".psd";
            // The label and colour are copied into values the lambda captures, so each lambda
            // holds its own.
            const std::string label = call.label;
            const CColor colour = Rgb(call.colour);
            painters[name] = [label, colour, hover](cairo_t* cr, int w, int h) {
                CallButton(cr, w, h, label, colour, hover != 0);
            };
        }
    }
    const struct {
        const char* name;
        const char* text;
    } plates[] = {{"infoplate/wantselect_sekigime.psd", "席決め"},
                  {"infoplate/wantselect_chicha.psd", "起家決め"},
                  {"infoplate/wantselect_wareme.psd", "割れ目決め"},
                  {"infoplate/selectway_simple.psd", "かんたん配置"},
                  {"infoplate/selectway_h.psd", "横並び配置"},
                  {"infoplate/selectway_v.psd", "縦並び配置"},
                  {"miscnew/nakithrough.psd", "鳴きスルー中"}};
    for (const auto& plate : plates) {
        const std::string text = plate.text;
        // All info plates share one dark body colour, with text sized at half the plate height.
        painters[plate.name] = [text](cairo_t* cr, int w, int h) {
            TextPlate(cr, w, h, text, Rgb(0x202830), h * 0.5);
        };
    }
    painters["miscnew/nakithrougharrow.psd"] = [](cairo_t* cr, int w, int h) {
        // A right-pointing arrow: the shaft runs from x = 3 between 35% and 65% of the height, and
        // the head runs from 0.55w to 2 px short of the right edge.
        cairo_move_to(cr, 3, h * 0.35);
        cairo_line_to(cr, w * 0.55, h * 0.35);
        cairo_line_to(cr, w * 0.55, 2);
        cairo_line_to(cr, w - 2, h / 2.0);
        cairo_line_to(cr, w * 0.55, h - 2);
        cairo_line_to(cr, w * 0.55, h * 0.65);
        cairo_line_to(cr, 3, h * 0.65);
        cairo_close_path(cr);
        SetColor(cr, Rgb(0xFFC030));
        FillAndOutline(cr, Rgb(0x5A3A00), 1);
    };
    painters["miscnew/nextok.psd"] = [](cairo_t* cr, int w, int h) {
        TextPlate(cr, w, h, "OK", Rgb(0x1A6A30), h * 0.55);
    };
    const struct {
        const char* name;
        const char* text;
        std::uint32_t colour;
    } results[] = {{"miscnew/plate_tsumo.psd", "ツモ", 0xB05010},
                   {"miscnew/plate_ron.psd", "ロン", 0xB01828},
                   {"miscnew/plate_furikomi.psd", "放銃", 0x304060}};
    for (const auto& result : results) {
        const std::string text = result.text;
        const CColor colour = Rgb(result.colour);
        // Result plates differ only in their text and body colour; the text is 62% of the height.
        painters[result.name] = [text, colour](cairo_t* cr, int w, int h) {
            TextPlate(cr, w, h, text, colour, h * 0.62);
        };
    }
    painters["miscnew/thinking.psd"] = [](cairo_t* cr, int w, int h) {
        TextPlate(cr, w, h, "考慮中…", Rgb(0x303848), h * 0.56);
    };
    painters["miscnew/timer_normal.psd"] = [](cairo_t* cr, int w, int h) {
        // The radius stops 3 px inside w/2 to leave room for the 3 px rim outline.
        const double r = w / 2.0 - 3;
        cairo_arc(cr, w / 2.0, h / 2.0, r, 0, 2 * M_PI);
        SetVerticalGradient(cr, 0, h, Rgb(0xFFFFFF), Rgb(0xD8D0C0));
        FillAndOutline(cr, Rgb(0x8A6A20), 3);
        // Twelve ticks 30° apart run from 78% to 92% of the radius; building them into one path
        // lets a single stroke draw them all.
        for (int i = 0; i < 12; ++i) {
            const double a = i * M_PI / 6;
            cairo_move_to(cr, w / 2.0 + std::cos(a) * r * 0.78, h / 2.0 + std::sin(a) * r * 0.78);
            cairo_line_to(cr, w / 2.0 + std::cos(a) * r * 0.92, h / 2.0 + std::sin(a) * r * 0.92);
        }
        SetColor(cr, Rgb(0x404040));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
        // Two red hands: a long one straight up to 0.7r and a short one toward the lower right.
        cairo_move_to(cr, w / 2.0, h / 2.0);
        cairo_line_to(cr, w / 2.0, h / 2.0 - r * 0.7);
        cairo_move_to(cr, w / 2.0, h / 2.0);
        cairo_line_to(cr, w / 2.0 + r * 0.45, h / 2.0 + r * 0.2);
        SetColor(cr, Rgb(0xC8161E));
        cairo_set_line_width(cr, 2.5);
        cairo_stroke(cr);
    };
    painters["miscnew/timer_mochi.psd"] = [](cairo_t* cr, int w, int h) {
        // The bank of spare time: an hourglass on a plate.
        LacquerPlate(cr, 2, 2, w - 4, h - 4, 10, Rgb(0x203050));
        // Six points trace the hourglass: top and bottom edges from 0.3w to 0.7w, pinched to a
        // waist between 0.48w and 0.52w at mid-height.
        cairo_move_to(cr, w * 0.3, h * 0.22);
        cairo_line_to(cr, w * 0.7, h * 0.22);
        cairo_line_to(cr, w * 0.52, h * 0.5);
        cairo_line_to(cr, w * 0.7, h * 0.78);
        cairo_line_to(cr, w * 0.3, h * 0.78);
        cairo_line_to(cr, w * 0.48, h * 0.5);
        cairo_close_path(cr);
        SetColor(cr, Rgb(0xE8F0FF, 0.85));
        FillAndOutline(cr, kGold, 1.5);
        // The sand is a triangle in the lower bulb, with its apex at 56% of the height, just below
        // the waist.
        cairo_move_to(cr, w * 0.36, h * 0.72);
        cairo_line_to(cr, w * 0.64, h * 0.72);
        cairo_line_to(cr, w * 0.5, h * 0.56);
        cairo_close_path(cr);
        SetColor(cr, Rgb(0xE8B040));
        cairo_fill(cr);
    };
    static const std::uint32_t tiers[] = {0xD02020, 0x2060D0, 0x20A040,
                                          0xC0A020, 0x9030C0, 0xF0F0F0};
    // hata0 to hata5 take the tiers colours in order; each colour is converted once and captured.
    for (int n = 0; n < 6; ++n) {
        const CColor cloth = Rgb(tiers[n]);
        painters["miscnew/hata" + std::to_string(n) + ".psd"] = [cloth](cairo_t* cr, int w, int h) {
            Flag(cr, 0, 0, w, h, cloth);
        };
    }
    painters["miscnew/hata_plus.psd"] = [](cairo_t* cr, int w, int h) {
        // The flag takes 80% of the width, so the sign at (0.78w, 0.72h) can overhang it at the
        // lower right.
        Flag(cr, 0, 0, w * 0.8, h, Rgb(0xD02020));
        TextCentred(cr, "+", w * 0.78, h * 0.72,
                    MakeStyle(FontFace::GOTHIC, h * 0.6, Rgb(0xFFE040), 1.5));
    };
    painters["miscnew/hata_minus.psd"] = [](cairo_t* cr, int w, int h) {
        Flag(cr, 0, 0, w * 0.8, h, Rgb(0x606060));
        TextCentred(cr, "−", w * 0.78, h * 0.72,
                    MakeStyle(FontFace::GOTHIC, h * 0.6, Rgb(0x60A0FF), 1.5));
    };
    painters["widget/infowindow.psd"] = [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 10);
        SetVerticalGradient(cr, 0, h, Rgb(0x202838, 0.94), Rgb(0x0A0E18, 0.94));
        FillAndOutline(cr, kGold, 1.5);
        // A 22 px seigaiha band runs along the bottom, 4 px in from the sides and from the bottom
        // edge.
        SeigaihaBand(cr, 4, h - 26, w - 8, 22, Rgb(0xC9A550, 0.18), 0.6);
    };
    painters["title/userinfo.psd"] = [](cairo_t* cr, int w, int h) {
        LacquerPlate(cr, 0, 0, w, h, 10, Rgb(0x1E2430));
        // An avatar disc of radius 28, centred 44 px in, with a head and shoulder shape over it;
        // the two rules at 42% and 72% of the height run from x = 86 to 16 px short of the right
        // edge.
        cairo_arc(cr, 44, h / 2.0, 28, 0, 2 * M_PI);
        SetColor(cr, Rgb(0x3A4458));
        cairo_fill(cr);
        cairo_arc(cr, 44, h / 2.0 - 8, 10, 0, 2 * M_PI);
        cairo_arc(cr, 44, h / 2.0 + 22, 17, M_PI, 2 * M_PI);
        SetColor(cr, Rgb(0xC8CCD8));
        cairo_fill(cr);
        cairo_move_to(cr, 86, h * 0.42);
        cairo_line_to(cr, w - 16, h * 0.42);
        cairo_move_to(cr, 86, h * 0.72);
        cairo_line_to(cr, w - 16, h * 0.72);
        SetColor(cr, Rgb(0xC9A550, 0.5));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
}
