#pragma once

#include <cairo.h>

#include <string>

#include "tools/imagegen/Canvas.h"

// The tile body and the face designs, drawn into any tile size.
enum class TileBack { BLUE, GREEN };

struct CTileGeometry {
    double width, height;
    double faceX, faceY, faceW, faceH;  // ivory face
    double boxX, boxY, boxW, boxH;      // design area inside the face
};

CTileGeometry TileGeometryFor(int width, int height);

// Tile body face up; the face design is drawn by the caller into geometry.box*.
void DrawTileBody(cairo_t* cr, const CTileGeometry& g);
// Tile lying face down: the back colour on top, the ivory edge below.
void DrawTileBackDown(cairo_t* cr, const CTileGeometry& g, TileBack back, double edgeScale = 1.0);
// Darkens everything drawn so far (the disabled style).
void DarkenTile(cairo_t* cr);

// Face designs; number 1..9. red draws the red-five version.
void DrawCharacters(cairo_t* cr, const CTileGeometry& g, int number, bool red);
void DrawCircles(cairo_t* cr, const CTileGeometry& g, int number, bool red);
void DrawBamboos(cairo_t* cr, const CTileGeometry& g, int number, bool red);
// 0..3 east, south, west, north; 4..6 white, green, red dragon.
void DrawHonor(cairo_t* cr, const CTileGeometry& g, int honor);

// Fits text into a box, keeping its aspect, centred.
void FitText(cairo_t* cr, const std::string& text, double cx, double cy, double maxW, double maxH,
             const CTextStyle& style);
