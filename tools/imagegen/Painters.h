#pragma once

#include <cairo.h>

#include <functional>
#include <map>
#include <string>

// Draws one picture of the image set onto a transparent w x h surface.
using Painter = std::function<void(cairo_t* cr, int width, int height)>;
// Keyed by the entry path relative to the image folder, '/' separated.
using PainterMap = std::map<std::string, Painter>;

void AddTilePainters(PainterMap& painters);
void AddTablePainters(PainterMap& painters);
void AddScreenPainters(PainterMap& painters);
void AddWidgetPainters(PainterMap& painters);
