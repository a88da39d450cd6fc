#pragma once

// Converts count tightly packed pixels from one surface type into another (the image decoders
// and writers use it row by row). 0 done; 1 for an unsupported pair, nothing written. Source
// and destination must not overlap.
int ConvertPixelRow(const void* source, int sourceType, void* destination, int destinationType,
                    int count);
