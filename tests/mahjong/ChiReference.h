#pragma once

#include "mahjong/Tile.h"

// Whether a seat holding the counts can chi the called kind with some run and still have a
// tile it may discard right after (not the called kind, nor the kind three beyond the run's
// open end). Written plainly, for checking the CPU's chi offers.
bool NaiveChiOpen(const TileCounts& counts, int calledKind);
