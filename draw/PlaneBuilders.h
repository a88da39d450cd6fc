#pragma once

#include <cstdint>

class CFastPlane;

// Planes drawn procedurally as w x h ARGB8888 memory planes; each releases the destination
// first. Colours are 0x00RRGGBB.

// A balloon plate: transparent rows as high as the tail on top, the plate band, and the tail
// picture centred in the bottom rows.
void BuildARGBPlaneA(CFastPlane* destination, CFastPlane* tail, int width, int height);
// An arrow pointing up, colour 2 at its border shading to colour 1 inside.
void BuildARGBPlaneB(CFastPlane* destination, int width, int height, uint32_t colour1,
                     uint32_t colour2);
// A plate with chamfered, bevelled corners, shaded from colour a (top left) to colour b
// (bottom right), the label centred on it light with a dark halo.
void BuildARGBPlaneC(CFastPlane* destination, CFastPlane* label, int width, int height,
                     uint32_t colourA, uint32_t colourB, int bevel, int size);
// The two faces and the translucent silhouette of a button with rounded corners.
void BuildFramePlanes(CFastPlane* planes[3], CFastPlane* label, int width, int height,
                      uint32_t colourA, uint32_t colourB);
