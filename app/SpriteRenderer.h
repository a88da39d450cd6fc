#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "draw/FastPlane.h"
#include "draw/Rotation.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/Rect.h"

class CFastDraw;

// The changed areas of one frame: rectangles that do not overlap (they may touch) and a
// grid of 128 x 128 cells marking where any of them lies.
class CDirtyRegion {
public:
    static constexpr int kCellShift = 7;
    static constexpr int kMargin = 8;

    // Empties the list and sizes the grid for a screen.
    void Reset(int width, int height);
    // Widens the rectangle by the margins (cut to the screen), merges every listed
    // rectangle it overlaps into it and appends the result. A rectangle left empty by the
    // cut (wholly off the screen) is not listed.
    void Add(RECT rect, int marginX = kMargin, int marginY = kMargin);
    void Clear() { m_rects.clear(); }
    // Marks the cells under every rectangle.
    void BuildCells();
    // True when the rectangle touches a marked cell.
    bool TouchesCells(const RECT& rect) const;

    const std::vector<RECT>& Rects() const { return m_rects; }
    int CellsAcross() const { return m_cellsAcross; }
    int CellRows() const { return m_cellRows; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_cellsAcross = 0;
    int m_cellRows = 0;
    std::vector<RECT> m_rects;
    std::vector<uint8_t> m_cells;
};

// A dirty rectangle as it is recomposed and presented: the left and top margins are not
// given out again unless the margin was cut at the screen's edge.
RECT OutputRect(const RECT& dirty);

// One thing to draw, handed to the renderer again every frame.
struct CDrawItem {
    enum Kind : int32_t { SPRITE = 0, ROTATED_SPRITE = 1, FILLED_RECT = 2 };

    CFastPlane* plane = nullptr;  // null for a filled rectangle
    RECT bounds{};                // the screen area it covers
    int32_t x = 0;                // centre (sprite) or top-left corner
    int32_t y = 0;
    int32_t subX = 0;  // sub-pixel offsets of a sprite's centre, 1/65536 pixel
    int32_t subY = 0;
    int32_t angle = 0;  // 1/1024 turns; for a rotated sprite of style 2 or 3, 4 x the rate
    int32_t layer = 0;
    int32_t shadeMode = 0;  // 0 none, 1 or 2: the shade it casts
    int32_t kind = SPRITE;
    int32_t width = 0;  // a filled rectangle's size
    int32_t height = 0;
    uint32_t colour = 0;  // 0xAARRGGBB
    int32_t style = 1;
    std::string name;
    // Bookkeeping between frames; not part of the item's identity.
    mutable uint8_t stale = 0;
    mutable uint8_t changed = 1;
};

// Blits the whole source with its top-left corner at (x, y) by the operation, limited to the
// clip (null: the whole target). The effect blit's result.
int BlitPlaneAt(CFastPlane* target, CFastPlane* source, BlitEffect op, int x, int y,
                const RECT* clip = nullptr, EffectRates* rates = nullptr);

// The item order, which is also the drawing order within a layer: position (x, then y),
// angle, shade mode, size, style, then layer, kind, colour, plane and name. Items equal in
// all of these are one item. Positions compare as whole signed numbers, so sprites anywhere
// on or off the screen stay apart.
struct DrawItemOrder {
    bool operator()(const CDrawItem& a, const CDrawItem& b) const;
};

// The retained-mode compositor. Screens add their items in every draw pass; Render finds
// what changed since the last frame and recomposes only those areas, from the background
// plane into the compose plane, layer by layer.
class CSpriteRenderer {
public:
    using ItemSet = std::set<CDrawItem, DrawItemOrder>;

    // Inactive (size 0) until SetScreenSize.
    CSpriteRenderer();
    ~CSpriteRenderer();
    CSpriteRenderer(const CSpriteRenderer&) = delete;
    CSpriteRenderer& operator=(const CSpriteRenderer&) = delete;

    // Makes the compose and background planes (ARGB8888, cleared) and the shade mask.
    void SetScreenSize(int width, int height);

    // A sprite turned by angle (1/1024 turns) about its centre (x, y) and drawn by style 1.
    void AddSprite(CFastPlane* plane, int x, int y, int angle, int layer, int shadeMode = 0,
                   int subX = 0, int subY = 0);
    // A sprite with its top-left corner at (x, y), turned clockwise by angle.
    void AddRotatedSprite(CFastPlane* plane, int x, int y, int angle, int layer, int style);
    void AddFillRect(int x, int y, int width, int height, uint32_t colour, int style, int layer);

    // Composes the frame; once per frame after the draw pass.
    void Render();
    // Copies the dirty areas of the compose plane onto the target (the display's back plane).
    void CopyToScreen(CFastPlane* target);
    // Presents the dirty areas one by one, made visible together, when there are at most 15 of
    // them, the display is windowed and force is clear; else the whole screen. Unforced, an
    // unchanged frame presents nothing, windowed or full screen.
    void Present(CFastDraw* display, bool force);

    bool IsActive() const { return m_width != 0; }
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    const ItemSet& GetItems() const { return m_items; }
    const CDirtyRegion& GetDirtyRegion() const { return m_dirty; }
    CFastPlane& GetComposePlane() { return m_compose; }

    // Screens copy their background picture here and set the full-refresh flag.
    CFastPlane background;
    uint8_t fullRefresh = 0;

private:
    struct DrawOp {
        CFastPlane* plane;
        RECT clip;
        int32_t x, y, subX, subY, angle, mode, kind, width, height;
        uint32_t colour;
        int32_t style;
    };
    using OpQueue = std::map<int32_t, std::vector<DrawOp>>;

    void Add(CDrawItem item);
    static DrawOp OpOf(const CDrawItem& item, const RECT& clip, int32_t mode);
    void Draw(const DrawOp& op);
    void DrawRotated(const DrawOp& op);
    void DrawFill(const DrawOp& op);

    int m_width = 0;
    int m_height = 0;
    ItemSet m_items;
    OpQueue m_drawQueue;
    OpQueue m_shadeQueue;
    CFastPlane m_compose;
    ByteMask m_shadeMask;
    CDirtyRegion m_dirty;
};
