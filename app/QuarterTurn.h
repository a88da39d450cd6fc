#pragma once

// A w x h box whose turning corner is (x, y), turned by kind quarter turns (0..3) about that
// corner: x, y become its top-left corner and w, h its size.
void AnchorOffset(int kind, int& x, int& y, int& w, int& h);
