/*
 * Fills a PainterMap with the painters for the title, welcome, result and quiz screen pictures,
 * keyed by each picture's path. Each painter builds its picture in layers from the Decor parts,
 * text helpers and tile-drawing calls, later layers covering earlier ones, so the order of calls
 * inside a painter sets what shows on top. Positions are fixed pixel coordinates, and each texture
 * uses a fixed seed so pictures come out the same on every run.
 */
#include <cmath>
#include <string>

#include "tools/imagegen/Decor.h"
#include "tools/imagegen/Painters.h"
#include "tools/imagegen/TileArt.h"

namespace {

const CColor kGold = Rgb(0xE8C766);
const CColor kCream = Rgb(0xFFF4DC);

// One tile face drawn at any size and angle, for decoration.
void DecorTile(cairo_t* cr, double x, double y, double w, double angle, int suit, int number) {
    // The tile is 4/3 as tall as wide, truncated to whole pixels; a 56-wide tile is 74 tall.
    const int tw = static_cast<int>(w);
    const int th = static_cast<int>(w * 4 / 3);
    cairo_save(cr);
    // Translating to (x, y) before rotating and then back by half the tile makes (x, y) the tile's
    // centre and the pivot of the rotation.
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_translate(cr, -tw / 2.0, -th / 2.0);
    // Shadow before the face, shifted by (3, 5).
    RoundedRect(cr, 3, 5, tw, th, tw * 0.12);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
    cairo_fill(cr);
    const CTileGeometry g = TileGeometryFor(tw, th);
    DrawTileBody(cr, g);
    // Suits 0 to 3 pick the face; any other suit leaves a blank tile body.
    if (suit == 0) DrawCharacters(cr, g, number, false);
    if (suit == 1) DrawCircles(cr, g, number, false);
    if (suit == 2) DrawBamboos(cr, g, number, false);
    if (suit == 3) DrawHonor(cr, g, number);
    cairo_restore(cr);
}

// Lacquered wood around a paper panel, and the decorated column on the right.
void DrawPaperScreen(cairo_t* cr, int w, int h, double px, double py, double pw, double ph,
                     std::uint32_t seed) {
    WoodFill(cr, 0, 0, w, h, Rgb(0x3A2012), seed, false);
    SeigaihaBand(cr, 0, 0, w, h, Rgb(0xC9A550, 0.06), 1.6);
    // Caption strip along the top.
    cairo_rectangle(cr, 0, 0, w, 30);
    SetVerticalGradient(cr, 0, 30, Rgb(0x1A0E08, 0.9), Rgb(0x2A160A, 0.7));
    cairo_fill(cr);
    cairo_move_to(cr, 0, 30.5);
    cairo_line_to(cr, w, 30.5);
    SetColor(cr, Rgb(0xC9A550, 0.7));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    CTextStyle caption = MakeStyle(FontFace::MINCHO, 16, kGold, 0.3);
    TextBaseline(cr, "麻雀 点数計算ドリル", 100, 21, caption);
    // seed + 1 gives the paper a different random sequence from the wood's.
    PaperPanel(cr, px, py, pw, ph, seed + 1);
    // The right column: a hanging scroll with vertical writing and a few tiles.
    const double cx = px + pw + (w - px - pw) / 2;
    RoundedRect(cr, cx - 52, 70, 104, 420, 4);
    SetVerticalGradient(cr, 70, 490, Rgb(0xF6EEDA), Rgb(0xE8DCC0));
    FillAndOutline(cr, Rgb(0x8A6A2A), 2);
    // Rollers across the top and bottom of the scroll, both filled with one gradient spanning
    // them.
    cairo_rectangle(cr, cx - 60, 62, 120, 10);
    cairo_rectangle(cr, cx - 60, 488, 120, 10);
    SetVerticalGradient(cr, 62, 498, Rgb(0x5A3A1A), Rgb(0x2A1A0A));
    cairo_fill(cr);
    static const char* const column[] = {"点", "数", "計", "算"};
    for (int i = 0; i < 4; ++i) {
        // Four characters, one every 86 pixels from y = 120.
        TextCentred(cr, column[i], cx, 120 + i * 86,
                    MakeStyle(FontFace::MINCHO, 62, Rgb(0x1A1A2A), 1.2));
    }
    // A 3-byte text, so Seal draws it as a single large character.
    Seal(cr, cx + 26, 462, 30, "雀", 0.05);
    // Kept above the small link banner at (816, 636) that some screens show.
    DecorTile(cr, cx - 44, 560, 56, -0.22, 3, 6);
    DecorTile(cr, cx + 8, 550, 56, 0.05, 1, 1);
    DecorTile(cr, cx + 58, 568, 56, 0.28, 2, 1);
}

void DrawLogo(cairo_t* cr, int w, int h) {
    Seal(cr, 70, h / 2.0 - 6, 92, "麻雀", -0.06);
    CTextStyle title = MakeStyle(FontFace::MINCHO, 82, Rgb(0x1A1A2A), 2.5);
    title.outline = Rgb(0xF6E7B0);
    title.outlineWidth = 4;
    TextCentred(cr, "点数計算ドリル", w / 2.0 + 62, h / 2.0 - 16, title);
    CTextStyle sub = MakeStyle(FontFace::GOTHIC, 22, Rgb(0x8A1A22), 0.4);
    sub.outline = Rgb(0xFFF8E8);
    sub.outlineWidth = 2;
    TextCentred(cr, "― 和了形を見て、その点数を即答せよ ―", w / 2.0 + 62, h - 30, sub);
    cairo_move_to(cr, 140, h - 56);
    cairo_line_to(cr, w - 20, h - 56);
    SetColor(cr, Rgb(0xB08A30, 0.8));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
}

void DrawTitlePicture(cairo_t* cr, int w, int h) {
    PaperFill(cr, 0, 0, w, h, 31);
    SeigaihaBand(cr, 0, 0, w, 230, Rgb(0xB08A50, 0.12), 1.4);
    // A felt band with a winning hand laid out on it.
    FeltFill(cr, 0, 236, w, 118, Rgb(0x1F6B45), 32);
    // Two 3-pixel rules along the felt band's top and bottom edges, slightly overlapping it.
    cairo_rectangle(cr, 0, 234, w, 3);
    cairo_rectangle(cr, 0, 353, w, 3);
    SetColor(cr, Rgb(0xB08A30));
    cairo_fill(cr);
    const int hand[][2] = {{0, 1}, {0, 2}, {0, 3}, {1, 5}, {1, 5}, {1, 5}, {2, 6},
                           {2, 7}, {2, 8}, {3, 0}, {3, 0}, {3, 0}, {3, 6}, {3, 6}};
    const double tw = 46;
    // Centres the 14 tiles plus a 12-pixel gap before the last one, which also sits 6 pixels
    // higher: for w = 800 the first centre is (800 - 644 - 12) / 2 + 23 = 95 and the last is 705,
    // leaving 72 pixels at each side.
    const double start = (w - 14 * tw - 12) / 2.0 + tw / 2;
    for (int i = 0; i < 14; ++i) {
        const double x = start + i * tw + (i == 13 ? 12 : 0);
        DecorTile(cr, x, 296 - (i == 13 ? 6 : 0), tw, 0, hand[i][0], hand[i][1]);
    }
    // A plain white strip under the start prompt: the title blinks the prompt by covering it
    // with white, which must match what lies beneath.
    cairo_rectangle(cr, 0, 362, w, 46);
    SetColor(cr, Rgb(0xFFFFFF));
    cairo_fill(cr);
    cairo_rectangle(cr, 0, 361, w, 1);
    cairo_rectangle(cr, 0, 408, w, 1);
    SetColor(cr, Rgb(0xB08A30, 0.5));
    cairo_fill(cr);
    // Frame.
    cairo_rectangle(cr, 1.5, 1.5, w - 3, h - 3);
    SetColor(cr, Rgb(0x8A6A2A));
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    cairo_rectangle(cr, 7.5, 7.5, w - 15, h - 15);
    SetColor(cr, Rgb(0xA0262A, 0.7));
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Seal(cr, w - 48, h - 44, 46, "検定", 0.08);
}

void DrawWelcome(cairo_t* cr, int w, int h) {
    FeltFill(cr, 0, 0, w, h, Rgb(0x1F6B45), 41);
    SeigaihaBand(cr, 0, h - 180, w, 180, Rgb(0xFFFFFF, 0.05), 2);
    // Scattered tiles in the upper right.
    const int tiles[][2] = {{3, 0}, {0, 5}, {1, 9}, {2, 3}, {3, 5}, {3, 6}, {1, 1}, {0, 9}};
    for (int i = 0; i < 8; ++i) {
        // Four tiles per row 100 apart; the second row sits 150 lower and 40 further right, and
        // odd tiles drop 20 pixels. Angles run from -0.3 to 0.89 radians.
        const double x = 560 + (i % 4) * 100 + (i / 4) * 40;
        const double y = 130 + (i / 4) * 150 + (i % 2) * 20;
        DecorTile(cr, x, y, 72, -0.3 + 0.17 * i, tiles[i][0], tiles[i][1]);
    }
    // The panel spans x 80 to 540, so its centre is the 310 used for the text.
    PaperPanel(cr, 80, 200, 460, 380, 42);
    CTextStyle head = MakeStyle(FontFace::MINCHO, 52, Rgb(0x1A1A2A), 1.5);
    TextCentred(cr, "ようこそ", 310, 262, head);
    static const char* const lines[] = {
        "和了した手牌が表示されます。", "その手の点数を計算して、", "数字キーで入力してください。",
        "１回の試験は全15問。",         "正解率と解答時間から",     "あなたの段位を判定します。"};
    for (int i = 0; i < 6; ++i) {
        TextBaseline(cr, lines[i], 310, 340 + i * 36,
                     MakeStyle(FontFace::MINCHO, 24, Rgb(0x2A2A3A), 0.2));
    }
    // Placed inside the panel's lower right corner.
    Seal(cr, 508, 550, 46, "段位認定", 0.1);
}

void DrawBanner(cairo_t* cr, int w, int h, bool large) {
    RoundedRect(cr, 1, 1, w - 2, h - 2, 10);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, w, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.06, 0.1);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.22, 0.02, 0.05);
    cairo_set_source(cr, p);
    // cairo_set_source holds its own reference to the pattern, so it stays valid for the fill
    // after this destroy.
    cairo_pattern_destroy(p);
    FillAndOutline(cr, kGold, 2);
    SeigaihaBand(cr, 4, 4, w - 8, h - 8, Rgb(0xFFFFFF, 0.07), 0.8);
    // Both styles scale with the variant: the large banner uses sizes 30 and 18, the small one 22
    // and 15.
    CTextStyle head = MakeStyle(FontFace::MINCHO, large ? 30 : 22, kCream, 0.8);
    head.outline = Rgb(0x2A0004);
    head.outlineWidth = 2;
    CTextStyle sub = MakeStyle(FontFace::GOTHIC, large ? 18 : 15, kGold, 0.3);
    // The large banner adds a tile on the left and moves the text 20 pixels right to clear it.
    if (large) {
        DecorTile(cr, 44, h / 2.0, 40, -0.15, 3, 6);
        TextCentred(cr, "麻雀をもっと楽しもう！", w / 2.0 + 20, h * 0.38, head);
        TextCentred(cr, "最新情報は公式サイトへ ▶", w / 2.0 + 20, h * 0.74, sub);
    } else {
        TextCentred(cr, "公式サイト", w / 2.0, h * 0.32, head);
        TextCentred(cr, "最新情報はこちら", w / 2.0, h * 0.6, sub);
        TextCentred(cr, "▶ クリック", w / 2.0, h * 0.82,
                    MakeStyle(FontFace::GOTHIC, 13, kCream, 0.2));
    }
}

void DrawDanPlaque(cairo_t* cr, int w, int h, const std::string& text, int rank) {
    // Indexed by rank, so rank must be 0 to 5; the last grade gets its own colour.
    static const std::uint32_t bodies[] = {0x6A1218, 0x6A1218, 0x6A1218,
                                           0x6A1218, 0x6A1218, 0x3A1458};
    LacquerPlate(cr, 0, 0, w, h, 10, Rgb(bodies[rank]));
    // More stars for the higher grades.
    for (int i = 0; i <= rank; ++i) {
        const double sx = 22 + i * 12;
        cairo_save(cr);
        cairo_translate(cr, sx, h / 2.0);
        // Ten points alternate between radius 6 and 2.6, 36 degrees apart, starting straight up,
        // giving a five-pointed star.
        for (int k = 0; k < 10; ++k) {
            const double a = -M_PI / 2 + k * M_PI / 5;
            const double r = k % 2 == 0 ? 6 : 2.6;
            if (k == 0)
                cairo_move_to(cr, std::cos(a) * r, std::sin(a) * r);
            else
                cairo_line_to(cr, std::cos(a) * r, std::sin(a) * r);
        }
        cairo_close_path(cr);
        SetColor(cr, kGold);
        cairo_fill(cr);
        cairo_restore(cr);
    }
    // The last grade's longer text gets a smaller font, and the text is pushed 30 pixels right of
    // centre to clear the stars.
    CTextStyle style = MakeStyle(FontFace::MINCHO, rank == 5 ? 46 : 52, Rgb(0xFFE9A0), 1.6);
    style.outline = Rgb(0x2A0A00);
    style.outlineWidth = 2.5;
    TextCentred(cr, text, w / 2.0 + 30, h / 2.0 - 1, style);
}

void DrawJudgement(cairo_t* cr, int w, int h, bool correct) {
    cairo_save(cr);
    if (correct) {
        // A brushed red circle behind the word.
        cairo_arc(cr, w / 2.0, h / 2.0, h * 0.44, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.85, 0.08, 0.1, 0.9);
        cairo_set_line_width(cr, 16);
        cairo_stroke(cr);
        // The stroke used up the path, so the circle is traced again for the thin highlight over
        // the thick ring.
        cairo_arc(cr, w / 2.0, h / 2.0, h * 0.44, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 1, 0.6, 0.6, 0.5);
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
    } else {
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // Both passes trace the same cross: a wide dark stroke, then a thin light one along its
        // middle.
        for (int pass = 0; pass < 2; ++pass) {
            cairo_move_to(cr, w * 0.5 - h * 0.36, h * 0.14);
            cairo_line_to(cr, w * 0.5 + h * 0.36, h * 0.86);
            cairo_move_to(cr, w * 0.5 + h * 0.36, h * 0.14);
            cairo_line_to(cr, w * 0.5 - h * 0.36, h * 0.86);
            if (pass == 0) {
                cairo_set_source_rgba(cr, 0.1, 0.25, 0.7, 0.9);
                cairo_set_line_width(cr, 20);
            } else {
                cairo_set_source_rgba(cr, 0.6, 0.75, 1.0, 0.5);
                cairo_set_line_width(cr, 4);
            }
            cairo_stroke(cr);
        }
    }
    // Restoring drops the round line cap before the text is drawn.
    cairo_restore(cr);
    CTextStyle style = MakeStyle(FontFace::MINCHO, correct ? 84 : 72,
                                 correct ? Rgb(0xD01018) : Rgb(0x1A3A9A), 2.5);
    style.outline = Rgb(0xFFFFFF);
    style.outlineWidth = 5;
    TextCentred(cr, correct ? "正解" : "不正解", w / 2.0, h / 2.0, style);
}

}  // namespace

void AddScreenPainters(PainterMap& painters) {
    painters["title/titleprototype.psd"] = DrawTitlePicture;
    painters["title/logo.psd"] = DrawLogo;
    painters["widget/background_welcome.psd"] = DrawWelcome;
    // The two paper screens differ only in panel placement and seed.
    painters["widget/mw-big.psd"] = [](cairo_t* cr, int w, int h) {
        DrawPaperScreen(cr, w, h, 56, 124, 664, 620, 51);
    };
    painters["widget/mw_result.psd"] = [](cairo_t* cr, int w, int h) {
        DrawPaperScreen(cr, w, h, 80, 40, 676, 712, 61);
    };
    painters["widget/banner_tobi-rek_s.psd"] = [](cairo_t* cr, int w, int h) {
        DrawBanner(cr, w, h, false);
    };
    painters["widget/banner_tobi-rek_l.psd"] = [](cairo_t* cr, int w, int h) {
        DrawBanner(cr, w, h, true);
    };
    static const char* const dans[] = {"初段", "二段", "三段", "四段", "五段", "免許皆伝"};
    for (int n = 0; n < 6; ++n) {
        const std::string text = dans[n];
        // text is captured by value so each painter keeps its own copy after the loop's string is
        // gone; keys run dan_1 to dan_6 while rank runs 0 to 5.
        painters["widget/dan_" + std::to_string(n + 1) + ".psd"] =
            [text, n](cairo_t* cr, int w, int h) { DrawDanPlaque(cr, w, h, text, n); };
    }
    // Ignores the height: the seal is square, centred at (w/2, w/2) and 0.86 of the width.
    painters["widget/sign_tobirek.psd"] = [](cairo_t* cr, int w, int) {
        Seal(cr, w / 2.0, w / 2.0, w * 0.86, "段位認定", -0.08);
    };
    painters["qzs/正解.psd"] = [](cairo_t* cr, int w, int h) { DrawJudgement(cr, w, h, true); };
    painters["qzs/不正解.psd"] = [](cairo_t* cr, int w, int h) { DrawJudgement(cr, w, h, false); };
    painters["qzs/設問部分.psd"] = [](cairo_t* cr, int w, int h) {
        LacquerPlate(cr, 0, 0, w, h, 12, Rgb(0x1C1C26));
        Seal(cr, 44, h / 2.0, 52, "問題", -0.05);
        CTextStyle style = MakeStyle(FontFace::MINCHO, 26, kGold, 0.6);
        TextCentred(cr, "この手の点数は？", 170, h / 2.0, style);
        cairo_move_to(cr, 272, 20);
        cairo_line_to(cr, 272, h - 22);
        SetColor(cr, Rgb(0xC9A550, 0.5));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    painters["qzs/time_plate.psd"] = [](cairo_t* cr, int w, int h) {
        // The plate starts 12 pixels above the surface and runs 12 past its right side, so only
        // its left and bottom edges show.
        LacquerPlate(cr, 0, -12, w + 12, h + 12, 14, Rgb(0x1C1C26));
        TextCentred(cr, "解答時間", w / 2.0, 52, MakeStyle(FontFace::MINCHO, 22, kGold, 0.5));
        RoundedRect(cr, 22, 84, w - 44, 56, 6);
        SetColor(cr, Rgb(0x000000, 0.45));
        cairo_fill(cr);
        TextBaseline(cr, "秒", w - 36, 136, MakeStyle(FontFace::MINCHO, 16, kGold, 0.2));
    };
    painters["qzs/plate.psd"] = [](cairo_t* cr, int w, int h) {
        LacquerPlate(cr, 0, 0, w, h, 12, Rgb(0x1C1C26));
        // A dark framed well across the top, with a unit character at its lower right.
        RoundedRect(cr, 10, 8, w - 20, 66, 6);
        SetVerticalGradient(cr, 8, 74, Rgb(0x000000, 0.75), Rgb(0x101820, 0.6));
        FillAndOutline(cr, Rgb(0xC9A550, 0.6), 1);
        TextBaseline(cr, "点", w - 24, 66, MakeStyle(FontFace::MINCHO, 18, kGold, 0.3));
    };
    painters["qzs/あがり状況.psd"] = [](cairo_t* cr, int w, int h) {
        LacquerPlate(cr, 0, 0, w, h, 12, Rgb(0x1C1C26));
        TextCentred(cr, "あがり状況", w / 2.0, 24, MakeStyle(FontFace::MINCHO, 22, kGold, 0.5));
        const CTextStyle label = MakeStyle(FontFace::MINCHO, 17, kCream, 0.3);
        TextCentred(cr, "ドラ", 34, 68, label);
        TextCentred(cr, "裏ドラ", 34, 108, MakeStyle(FontFace::MINCHO, 14, kCream, 0.3));
        RoundedRect(cr, 54, 44, 160, 88, 4);
        SetColor(cr, Rgb(0x000000, 0.35));
        cairo_fill(cr);
        cairo_move_to(cr, 16, 142.5);
        cairo_line_to(cr, w - 16, 142.5);
        SetColor(cr, Rgb(0xC9A550, 0.5));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
    painters["qzs/result_info.psd"] = [](cairo_t* cr, int w, int h) {
        LacquerPlate(cr, 0, 0, w, h, 12, Rgb(0x1C1C26));
        TextCentred(cr, "採点結果", w / 2.0, 26, MakeStyle(FontFace::MINCHO, 22, kGold, 0.5));
        // Both rules are added to one path and stroked once.
        for (int i = 0; i < 2; ++i) {
            cairo_move_to(cr, 20, 62.5 + i * 32);
            cairo_line_to(cr, w - 20, 62.5 + i * 32);
        }
        SetColor(cr, Rgb(0xC9A550, 0.4));
        cairo_set_line_width(cr, 1);
        cairo_stroke(cr);
    };
}
