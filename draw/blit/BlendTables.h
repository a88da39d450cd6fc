#pragma once

#include <cstdint>

// Process-wide lookup tables of the blitters, zero until built.
// MulDiv255Table[a][x] = a * x / 255, MulInv255Table[a][x] = x * (255 - a) / 255.
extern uint8_t MulDiv255Table[256][256];
extern uint8_t MulInv255Table[256][256];
// [L][c]: the colour c with each channel scaled by L / 15 (L = 15 the identity, 0 black).
extern uint16_t Level565Table[16][65536];
// As above for the low 15 bits of c; entries c and c + 32768 are equal.
extern uint16_t Level555Table[16][65536];
// [r << 10 | g << 5 | b]: the palette index nearest to (r * 8, g * 8, b * 8).
extern uint8_t Rgb555ToPaletteTable[32768];

// Fills the four blend tables (once per process); the display runs it before any blit.
void BuildBlendTables();
// Starts filling them on a thread of its own, for BuildBlendTables to wait for rather than
// fill them itself: the program starts it before it checks its data files, which the tables'
// 4 MB of first-written pages then run beside.
void StartBlendTables();

struct PaletteEntry {
    uint8_t red;
    uint8_t green;
    uint8_t blue;
};

// Fills Rgb555ToPaletteTable from up to 256 palette entries (the first wins a tie); with no
// entries the table keeps its contents.
void BuildRgb555ToPaletteTable(const PaletteEntry* entries, int count);
