/*
 * Maps a reported pixel format to a surface type by its bit count and then its exact channel
 * masks. A null pointer gives -1 with no message. An undescribed surface gives SURFACE_NONE with a
 * message. An unknown bit count or mask set is logged with its masks and gives
 * SURFACE_UNRECOGNISED.
 */
#include "draw/DirectDrawSurfaceManager.h"

#include "draw/blit/SurfaceType.h"
#include "engine/ErrorOutput.h"

namespace {

// All three masks must match exactly; one differing bit is enough to make the format unrecognised.
bool Masks(const SurfacePixelFormat& f, uint32_t red, uint32_t green, uint32_t blue) {
    return f.redMask == red && f.greenMask == green && f.blueMask == blue;
}

}  // namespace

int CDirectDrawSurfaceManager::GetSurfaceType(const SurfacePixelFormat* format) {
    if (format == nullptr) {
        return -1;
    }
    const SurfacePixelFormat& f = *format;
    if (!f.described) {
        ErrorOut("CDirectDrawSurfaceManager::GetSurfaceTypeでGetSurfaceDescに失敗");
        return SURFACE_NONE;
    }
    switch (f.bitCount) {
        case 8:
            // 8 bits is taken as a palette without looking at the masks.
            return Palette8;
        case 16:
            if (Masks(f, 0xF800, 0x07E0, 0x001F)) return RGB565;
            if (Masks(f, 0x7C00, 0x03E0, 0x001F)) return RGB555;
            ErrorOut("CDirectDrawSurfaceManager::16bppの不明ピクセルフォーマット検出");
            // Each break falls through to the shared mask message at the end.
            break;
        case 24:
            if (Masks(f, 0xFF0000, 0xFF00, 0xFF)) return RGB888;
            if (Masks(f, 0xFF, 0xFF00, 0xFF0000)) return BGR888;
            ErrorOut("CDirectDrawSurfaceManager::24bppの不明ピクセルフォーマット検出");
            break;
        case 32:
            if (Masks(f, 0xFF0000, 0xFF00, 0xFF)) return XRGB8888;
            if (Masks(f, 0xFF, 0xFF00, 0xFF0000)) return XBGR8888;
            ErrorOut("CDirectDrawSurfaceManager::32bppの不明ピクセルフォーマット検出");
            break;
        default:
            ErrorOut("CDirectDrawSurfaceManager::bpp不明のピクセルフォーマット検出");
            ErrorOut("nBpp=%d BMask=0x%x BMask=0x%x BMask=0x%x", f.bitCount, f.redMask, f.greenMask,
                     f.blueMask);
            // The unknown-depth path logs its masks here and returns at once, so the message at
            // the end is not repeated.
            return SURFACE_UNRECOGNISED;
    }
    ErrorOut("BMask=0x%x BMask=0x%x BMask=0x%x", f.redMask, f.greenMask, f.blueMask);
    return SURFACE_UNRECOGNISED;
}
