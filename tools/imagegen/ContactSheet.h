#pragma once

#include <cairo.h>

#include <string>
#include <vector>

// A labelled grid of pictures written as PNG for looking over the art.
struct CSheetItem {
    std::string label;
    cairo_surface_t* surface;  // not owned
};

// Each picture is drawn at scale, shrunk further to fit maxCell pixels wide.
// 0 on success, 1 when the PNG cannot be written.
int WriteContactSheet(const std::string& path, const std::vector<CSheetItem>& items, double scale,
                      int maxCell, int columns, unsigned backgroundRgb);
