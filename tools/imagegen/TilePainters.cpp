/*
 * Registers a painter for every tile picture: each suit number, the red fives, the seven honours
 * and the two face-down backs in three folders, plus standing backs, a shadow, face-down tiles
 * with graded edges and a highlight cover for the small set. Each tile painter works out the
 * geometry from the size it is asked for, paints the body, lets the design fill the box and, in
 * the dark style, darkens the result last. Pictures are keys of the shared painter map, so
 * assigning a key again replaces the earlier painter.
 */
#include <algorithm>
#include <cmath>

#include "tools/imagegen/Painters.h"
#include "tools/imagegen/TileArt.h"

namespace {

enum class TileStyle { NORMAL, DARK };

void AddFolder(PainterMap& painters, const std::string& folder, TileStyle style) {
    // Wraps a design into a painter. The order is body, design, darken: DarkenTile only darkens
    // what is already drawn, so darkening before the design would leave the face bright.
    auto face = [style](auto design) {
        return [style, design](cairo_t* cr, int w, int h) {
            const CTileGeometry g = TileGeometryFor(w, h);
            DrawTileBody(cr, g);
            design(cr, g);
            if (style == TileStyle::DARK) DarkenTile(cr);
        };
    };
    static const char* const suits[] = {"wan", "pin", "sou"};
    for (int s = 0; s < 3; ++s) {
        for (int n = 1; n <= 9; ++n) {
            // For example folder "smallpainew", n 3 and s 1 give "smallpainew/03_pin.psd"; the
            // fixed "0" works because n never passes 9.
            const std::string name = folder + "/0" + std::to_string(n) + "_" + suits[s] + ".psd";
            // s and n are captured by value, so each painter keeps its own suit and number after
            // the loop moves on.
            painters[name] = face([s, n](cairo_t* cr, const CTileGeometry& g) {
                if (s == 0) DrawCharacters(cr, g, n, false);
                if (s == 1) DrawCircles(cr, g, n, false);
                if (s == 2) DrawBamboos(cr, g, n, false);
            });
        }
        // The red five gets its own key beside the plain 05 picture, e.g.
        // "middlepaidark/05_sou_aka.psd".
        painters[folder + "/05_" + suits[s] + "_aka.psd"] =
            face([s](cairo_t* cr, const CTileGeometry& g) {
                if (s == 0) DrawCharacters(cr, g, 5, true);
                if (s == 1) DrawCircles(cr, g, 5, true);
                if (s == 2) DrawBamboos(cr, g, 5, true);
            });
    }
    static const char* const honors[] = {"ton", "nan", "sha", "pei", "haku", "hatsu", "chun"};
    // The index goes straight to DrawHonor, so this array's order must match its numbering: winds
    // 0..3, then the dragons 4..6.
    for (int i = 0; i < 7; ++i) {
        painters[folder + "/" + honors[i] + ".psd"] =
            face([i](cairo_t* cr, const CTileGeometry& g) { DrawHonor(cr, g, i); });
    }
    // Backs have no face design, so they bypass face and call DrawTileBackDown directly, still
    // darkening in the dark style.
    painters[folder + "/fuse_1bl.psd"] = [style](cairo_t* cr, int w, int h) {
        DrawTileBackDown(cr, TileGeometryFor(w, h), TileBack::BLUE);
        if (style == TileStyle::DARK) DarkenTile(cr);
    };
    painters[folder + "/fuse_1gr.psd"] = [style](cairo_t* cr, int w, int h) {
        DrawTileBackDown(cr, TileGeometryFor(w, h), TileBack::GREEN);
        if (style == TileStyle::DARK) DarkenTile(cr);
    };
}

// A tile standing on its edge, seen from behind: the back colour with the ivory top.
void StandingBack(cairo_t* cr, int w, int h, TileBack back) {
    // The corner radius is 12% of the width but never under 2 px; a 20 px wide tile gets 2.4.
    const double radius = std::max(2.0, w * 0.12);
    const CColor color = back == TileBack::BLUE ? Rgb(0x2462B4) : Rgb(0x2A8A4A);
    RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, radius);
    // The body runs from the back colour mixed 20% toward white at the top to 30% toward black at
    // the bottom.
    SetVerticalGradient(cr, 0, h, Mix(color, Rgb(0xFFFFFF), 0.2), Mix(color, Rgb(0x000000), 0.3));
    FillAndOutline(cr, Rgb(0x203040), 1);
    // The ivory top band covers the upper fifth of the height, inside the 1 px outline.
    RoundedRect(cr, 1, 1, w - 2, h * 0.2, radius * 0.8);
    SetVerticalGradient(cr, 1, h * 0.2, Rgb(0xFFFBEE), Rgb(0xDCD0B2));
    cairo_fill(cr);
    // A translucent white stripe from 20% to 30% of the width and 30% to 90% of the height gives
    // the back a sheen.
    cairo_rectangle(cr, w * 0.2, h * 0.3, w * 0.1, h * 0.6);
    SetColor(cr, Rgb(0xFFFFFF, 0.18));
    cairo_fill(cr);
}

}  // namespace

void AddTilePainters(PainterMap& painters) {
    // Only the middle size gets a dark folder; the small size is drawn in the normal style alone.
    AddFolder(painters, "smallpainew", TileStyle::NORMAL);
    AddFolder(painters, "middlepainew", TileStyle::NORMAL);
    AddFolder(painters, "middlepaidark", TileStyle::DARK);

    painters["smallpainew/tehai_1bl.psd"] = [](cairo_t* cr, int w, int h) {
        StandingBack(cr, w, h, TileBack::BLUE);
    };
    painters["smallpainew/tehai_1gr.psd"] = [](cairo_t* cr, int w, int h) {
        StandingBack(cr, w, h, TileBack::GREEN);
    };
    painters["smallpainew/cast_shadow.psd"] = [](cairo_t* cr, int w, int h) {
        // Stacked translucent layers make a soft edge without a blur filter.
        for (int i = 0; i < 4; ++i) {
            // Each layer is inset 1 px more per side and its radius drops from 5 to 2. The centre
            // lies under all four layers and gets about 40% black (1 − 0.88⁴), while the outer 1
            // px ring lies under one layer and gets 12%.
            RoundedRect(cr, i, i, w - 2 * i, h - 2 * i, 5 - i);
            cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
            cairo_fill(cr);
        }
    };
    for (int n = 1; n <= 5; ++n) {
        // n 1..5 gives edge scales 0.8, 1.0, 1.2, 1.4 and 1.6.
        const double edge = 0.6 + 0.2 * n;
        painters["smallpainew/fuse3040_" + std::to_string(n) + "bl.psd"] = [edge](cairo_t* cr,
                                                                                  int w, int h) {
            DrawTileBackDown(cr, TileGeometryFor(w, h), TileBack::BLUE, edge);
        };
        painters["smallpainew/fuse3040_" + std::to_string(n) + "gr.psd"] = [edge](cairo_t* cr,
                                                                                  int w, int h) {
            DrawTileBackDown(cr, TileGeometryFor(w, h), TileBack::GREEN, edge);
        };
    }
    painters["miscnew/smallpai_cover.psd"] = [](cairo_t* cr, int w, int h) {
        RoundedRect(cr, 0.5, 0.5, w - 1, h - 1, 4);
        cairo_set_source_rgba(cr, 1.0, 0.85, 0.2, 0.35);
        // fill_preserve keeps the rounded path, so the same outline can then be stroked in the
        // stronger orange.
        cairo_fill_preserve(cr);
        cairo_set_source_rgba(cr, 1.0, 0.7, 0.0, 0.9);
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
}
