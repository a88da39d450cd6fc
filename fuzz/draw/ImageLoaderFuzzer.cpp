// Any bytes as a picture file: every detector, the size, the direct decoders into planes of a
// few types and the drawn path into drawing surfaces. The sanitizers catch any read outside
// the file or write outside the surfaces.

#include <cstddef>
#include <cstdint>

#include "data/DataFile.h"
#include "draw/DIBSurface.h"
#include "draw/FastPlane.h"
#include "draw/ImageLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CDataFile file;
    if (size == 0 || size > UINT32_MAX ||
        file.Read(CDataFile::MemoryBlockName(data, static_cast<uint32_t>(size))) != READ_OK) {
        return 0;
    }
    CImageLoader loader;
    if (loader.Detect(&file) != 0) return 0;
    int w = 0, h = 0;
    if (loader.GetSize(w, h) != 0 || w <= 0 || h <= 0 || int64_t{w} * h > (1 << 22)) return 0;
    for (int type : {ARGB8888, RGB565, RGB888}) {
        CFastPlane plane;
        if (plane.CreateSurfaceByType(w, h, type) != 0) continue;
        CSurfaceInfo* info = plane.GetSurfaceInfo();
        if (info->Lock() == 0) {
            loader.Decode(info);
            info->Unlock();
        }
    }
    // Drawn at both depths a DIB surface loads pictures at.
    for (int bits : {24, 32}) {
        CDIBSurface surface;
        if (surface.Create(w, h, bits, false) == 0) loader.Draw(surface.GetDC());
    }
    return 0;
}
