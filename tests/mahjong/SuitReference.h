#pragma once

#include "mahjong/ShantenTable.h"

// Whether nine counts of one number suit split entirely into triplets and sequences, found
// by trying every split at the lowest kind held. Written plainly, for checking the greedy
// suit walks; the counts are restored before it returns.
bool ReferenceSuitComplete(int* counts9);

// Every suit of counts 0..4 has an index below kSuitIndexCount: its counts written in base 5,
// the first kind lowest. Fills the nine counts of an index and returns their sum.
int SuitOfIndex(int index, int* counts9);
