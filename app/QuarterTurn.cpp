/*
 * Shifts the turning corner to the top-left for each kind; e.g. kind 2 at (100,50) with 20x10
 * gives (80,40), size unchanged.
 */
#include "app/QuarterTurn.h"

#include <utility>

void AnchorOffset(int kind, int& x, int& y, int& w, int& h) {
    switch (kind) {
        case 1:
            y -= w;
            std::swap(w, h);
            break;
        case 2:
            x -= w;
            y -= h;
            break;
        case 3:
            x -= h;
            std::swap(w, h);
            break;
        default:
            break;
    }
}
