#pragma once

// Whether nine counts of one number suit split entirely into triplets and sequences, found
// by trying every split at the lowest kind held. Written plainly, for checking the greedy
// suit walks; the counts are restored before it returns.
bool ReferenceSuitComplete(int* counts9);
