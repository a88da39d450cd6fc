/*
 * Lays out a set of cairo surfaces as a grid of equally sized cells, each with a text label under
 * it, and saves the grid as one PNG. A first pass works out each picture's scale and the largest
 * scaled width and height, which fix the cell size; a second pass paints every picture and its
 * label into its cell.
 */
#include "tools/imagegen/ContactSheet.h"

#include <algorithm>

#include "tools/imagegen/Canvas.h"

int WriteContactSheet(const std::string& path, const std::vector<CSheetItem>& items, double scale,
                      int maxCell, int columns, unsigned backgroundRgb) {
    // An empty list writes no file and still reports success.
    if (items.empty()) return 0;
    const int pad = 8;
    const int label = 14;
    std::vector<double> scales;
    int cellW = 0;
    int cellH = 0;
    for (const auto& item : items) {
        const int w = cairo_image_surface_get_width(item.surface);
        const int h = cairo_image_surface_get_height(item.surface);
        // The cap applies per picture: with scale 1 and maxCell 200, a 400-wide picture gets 0.5
        // and a 150-wide one keeps 1.
        const double s = std::min(scale, static_cast<double>(maxCell) / w);
        scales.push_back(s);
        cellW = std::max(cellW, static_cast<int>(w * s));
        cellH = std::max(cellH, static_cast<int>(h * s));
    }
    // Keeps cells at least 60 pixels wide even when every picture is small.
    cellW = std::max(cellW, 60);
    // Rounds up: 5 items in 3 columns need 2 rows.
    const int rows = (static_cast<int>(items.size()) + columns - 1) / columns;
    const int width = columns * (cellW + pad) + pad;
    const int height = rows * (cellH + label + pad) + pad;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    SetColor(cr, Rgb(backgroundRgb));
    cairo_paint(cr);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const int col = static_cast<int>(i) % columns;
        const int row = static_cast<int>(i) / columns;
        const double x = pad + col * (cellW + pad);
        const double y = pad + row * (cellH + label + pad);
        cairo_save(cr);
        cairo_translate(cr, x, y);
        cairo_scale(cr, scales[i], scales[i]);
        cairo_set_source_surface(cr, items[i].surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
        cairo_paint(cr);
        cairo_restore(cr);
        cairo_select_font_face(cr, "IPAGothic", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, 10);
        SetColor(cr, Rgb(0xFFFFFF));
        cairo_move_to(cr, x, y + cellH + 11);
        cairo_show_text(cr, items[i].label.c_str());
    }
    cairo_destroy(cr);
    const int status =
        cairo_surface_write_to_png(sheet, path.c_str()) == CAIRO_STATUS_SUCCESS ? 0 : 1;
    cairo_surface_destroy(sheet);
    return status;
}
