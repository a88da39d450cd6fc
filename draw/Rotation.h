#pragma once

#include <array>
#include <cstdint>

#include "draw/blit/Rect.h"

class CFastPlane;
class CSurfaceInfo;

// Rotated sprites, the drop-shadow mask and the rectangle helpers of the sprite renderer.
// Pixels are ARGB8888 values 0xAARRGGBB; angles run in 1024 steps per turn.

struct RotationEntry {
    int32_t cos;  // 16.16
    int32_t sin;
};
// Entry k: floor(65536 cos(2 pi k / 1024)), floor(65536 sin(2 pi k / 1024)), exact zeros at the
// quarter turns.
extern const std::array<RotationEntry, 1024> RotationTable;
// Alpha 0..255 to the shift that brings two alpha-weighted weights near 256.
extern const std::array<uint8_t, 256> ShiftTable;
// The 5 x 5 glow weights (out of 256), centre in the middle.
extern const int32_t GlowKernel[5][5];
// FadeTable[m][c] = c - floor(c x 50 x m / 65536): a channel darkened by a shadow of strength m.
extern uint8_t FadeTable[256][256];
void BuildFadeTable();

// One byte per screen position: 0 no shadow, 255 full shadow.
class ByteMask {
public:
    ByteMask() = default;
    ByteMask(const ByteMask&) = delete;
    ByteMask& operator=(const ByteMask&) = delete;
    ~ByteMask() { Free(); }

    // New pixels of width x height (not cleared).
    uint8_t* Alloc(int width, int height);
    void Free();
    void Clear();

    uint8_t* pixels = nullptr;
    int32_t width = 0;
    int32_t height = 0;
};

// The source over the destination: alpha 0 leaves it, 255 replaces it, else each channel
// (s A + d (256 - A)) >> 8 and alpha 255.
void BlendArgbOver256(uint32_t source, uint32_t* destination);
// A mean of a and b weighted by wa + wb = 256, each colour counting by its alpha too.
uint32_t LerpArgbByAlpha(uint32_t a, uint32_t b, uint32_t wa, uint32_t wb);

// Half extents of a hw x hh half-size box turned by the entry, rounded up.
void RotatedHalfExtents(int hw, int hh, const RotationEntry& entry, int& ex, int& ey);
// The screen rectangle a plane turned about its centre (x, y) covers; 0, or the lock's result.
// The sub-pixel offsets do not widen it.
int RotatedBounds(RECT* out, CFastPlane* plane, int angle, int x, int y, int fractionX = 0,
                  int fractionY = 0);
// The box of a plane turned about its top-left corner at (x, y) by angle / 256 of a turn.
void RotatedRect(int x, int y, CFastPlane* plane, RECT* out, uint8_t angle);
// 0 when the rectangles lie apart (a shared edge counts as apart), else 1.
int RectsOverlap(const RECT& a, const RECT& b);
// The image store's key of picture (set, index, sub).
constexpr int ImageKey(int index, int set, int sub) {
    return (index << 16) + (sub << 8) + set;
}

// The rotated blits. Each draws only inside the destination (and the clip, when given).
// Quarter turns: (angle / 256) & 3 quarter turns clockwise, the source's top-left pixel at
// (x, y).
void RotateBlitQuarter(CFastPlane* destination, CFastPlane* source, int angle, int x, int y,
                       int fractionX, int fractionY, const RECT* clip);
// Any angle, counter-clockwise on the screen, about the centre (x, y) plus the low 16 bits of
// the fractions; bilinear.
void RotateBlitBilinear(CFastPlane* destination, CFastPlane* source, int angle, int x, int y,
                        int fractionX, int fractionY, const RECT* clip);
// As the bilinear blit, nearest pixel, each channel scaled by the tint's first.
void RotateBlitTinted(CFastPlane* destination, CFastPlane* source, uint32_t tint, int angle, int x,
                      int y, int fractionX, int fractionY, const RECT* clip);
// Stamps the turned source's alpha into the mask, cast down and to the right (plain: up to
// 5 pixels, soft: a wider, fainter band up to 7 pixels). Stamps past the mask are dropped.
void RotatedShadowMask(ByteMask* mask, CFastPlane* source, int angle, int x, int y, int fractionX,
                       int fractionY, const RECT* clip);
void RotatedShadowMaskSoft(ByteMask* mask, CFastPlane* source, int angle, int x, int y,
                           int fractionX, int fractionY, const RECT* clip);

// The names the sprite renderer calls them by.
inline constexpr auto& RotoZoomBlitA = RotateBlitQuarter;
inline constexpr auto& RotoZoomBlitB = RotateBlitBilinear;
inline constexpr auto& RotoZoomBlitC = RotatedShadowMask;
inline constexpr auto& RotoZoomBlitD = RotateBlitTinted;
inline constexpr auto& RotoZoomBlitE = RotatedShadowMaskSoft;

// The background's pixels of the rectangle copied onto the plane and darkened there as
// ApplyAlphaMask darkens them: what a copy by effect blit operation 0 followed by
// ApplyAlphaMask leaves, in one pass when both are ARGB8888 (cut to the mask and both planes).
void CopyWithAlphaMask(ByteMask* mask, CFastPlane* plane, CFastPlane* background,
                       const RECT& rect);
// Zeroes a rectangle of the mask (cut to the mask).
void ClearAlphaMask(ByteMask* mask, const RECT& rect);
// Darkens the plane's pixels of the rectangle by the mask bytes at the same places through
// FadeTable, alpha 255 (cut to the mask and the plane).
void ApplyAlphaMask(ByteMask* mask, CFastPlane* plane, const RECT& rect);
// BlendArgbOver256 of the colour over every pixel of the rectangle of a 32-bit plane.
void ForEachPixelInRect(uint32_t colour, CFastPlane* plane, const RECT& rect);

class CImageManager;
// The image store most recently constructed; the store publishes itself.
CImageManager* GetScreenUpdater();
void SetScreenUpdater(CImageManager* store);
