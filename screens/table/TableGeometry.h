#pragma once

#include "app/QuarterTurn.h"

// Placing things on the 768 x 768 table area at the left of the screen, which the table
// screens lay out once and turn for each seat side (0..3, quarter turns). AnchorOffset, the
// box turned about its corner, comes with this header.

inline constexpr int TABLE_SIZE = 768;

// Turns a table point to the view of a seat side.
void RotateTablePoint(int side, int& x, int& y);

// A rectangle {left, top, right, bottom} turned to a seat side and ordered again.
struct TableRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
void RotateTableRect(TableRect& rect, int side);

// A box given as top-left corner and size, turned to a seat side.
void RotateTableBox(int side, int& x, int& y, int& w, int& h);

// True when the two points lie more than the square root of 32 pixels apart.
bool IsDragBeyond(int ax, int ay, int bx, int by);
