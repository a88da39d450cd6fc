/*
 * Redraws only what changed between frames: callers add draw items each frame, and Add matches
 * them against the previous frame's items by DrawItemOrder, so an equal item stays unchanged and a
 * new one is marked changed. Render drops the items that were not added again, gathers the areas
 * of dropped and changed items into a CDirtyRegion of non-overlapping rectangles with a cell grid
 * for quick tests, and queues draw and shade operations clipped to those areas. It then rebuilds
 * the shade mask and composes band by band from the background through the mask. CopyToScreen and
 * Present read the rectangles Render built, so they must follow it in each frame.
 */
#include "app/SpriteRenderer.h"

#include <algorithm>
#include <tuple>

#include "draw/FastDraw.h"
#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"

namespace {

// Side of one grid cell in pixels.
constexpr int kCellSize = 1 << CDirtyRegion::kCellShift;
// Above this many rectangles Present shows the whole frame, and it is also the size of Present's
// rectangle array.
constexpr int kPresentRectsMax = 15;
// Alpha byte forced on by the opaque fills.
constexpr uint32_t kOpaque = 0xFF000000u;
// A power of two, so masking with 1023 wraps any angle into 0..1023; -1 becomes 1023.
constexpr int kRotationSteps = 1024;
// Dividing a step by 4 maps 0..1023 to 0..255, which fits the byte index that RotatedRect takes.
constexpr int kQuarterIndexDivisor = 4;
constexpr int kBandRows = 64;

bool IsEmpty(const RECT& r) {
    return r.left >= r.right || r.top >= r.bottom;
}

RECT Intersect(const RECT& a, const RECT& b) {
    return RECT{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom)};
}

RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// For values of at least 0: CeilDiv(100, 16) = 7.
int CeilDiv(int value, int divisor) {
    return (value + divisor - 1) / divisor;
}

}  // namespace

void CDirtyRegion::Reset(int width, int height) {
    m_width = width;
    m_height = height;
    m_cellsAcross = 1;
    while (m_cellsAcross < CeilDiv(width, kCellSize)) m_cellsAcross <<= 1;
    m_cellRows = CeilDiv(height, kCellSize);
    m_cells.assign(static_cast<size_t>(m_cellsAcross) * static_cast<size_t>(m_cellRows), 0);
    m_rects.clear();
}

void CDirtyRegion::Add(RECT rect, int marginX, int marginY) {
    // Grows the rectangle by the margins and then clamps it to the screen.
    rect.left = std::max(rect.left - marginX, 0);
    rect.top = std::max(rect.top - marginY, 0);
    rect.right = std::min(rect.right + marginX, m_width);
    rect.bottom = std::min(rect.bottom + marginY, m_height);
    // A rectangle lying wholly off the screen adds nothing.
    if (IsEmpty(rect)) return;
    // Walk the list as a circle: after each merge a full round must pass without one.
    size_t at = 0;
    size_t sinceMerge = 0;
    // A merge grows the rectangle, so rectangles already passed may now overlap it, and the count
    // starts again. The loop ends only when every remaining rectangle has been checked against the
    // final one, which keeps the list free of overlaps as RectsOverlap judges them. For example,
    // with A and B listed and a new R touching only B, R∪B may reach A, and the walk comes round
    // to A again.
    while (!m_rects.empty() && sinceMerge < m_rects.size()) {
        at %= m_rects.size();
        if (RectsOverlap(rect, m_rects[at]) != 0) {
            rect = Union(rect, m_rects[at]);
            m_rects.erase(m_rects.begin() + static_cast<std::ptrdiff_t>(at));
            sinceMerge = 0;
        } else {
            ++at;
            ++sinceMerge;
        }
    }
    m_rects.push_back(rect);
}

void CDirtyRegion::BuildCells() {
    std::fill(m_cells.begin(), m_cells.end(), 0);
    // Returns before the clamps, since with no rows their upper bound m_cellRows - 1 would be
    // below 0.
    if (m_cells.empty()) return;
    for (const RECT& r : m_rects) {
        const int left = std::clamp(r.left >> kCellShift, 0, m_cellsAcross - 1);
        const int top = std::clamp(r.top >> kCellShift, 0, m_cellRows - 1);
        // Right and bottom are exclusive: with 16-pixel cells, a rectangle ending at 32 ends in
        // cell 1, not cell 2.
        const int right = std::clamp((r.right - 1) >> kCellShift, 0, m_cellsAcross - 1);
        const int bottom = std::clamp((r.bottom - 1) >> kCellShift, 0, m_cellRows - 1);
        for (int row = top; row <= bottom; ++row) {
            for (int column = left; column <= right; ++column) {
                m_cells[static_cast<size_t>(row * m_cellsAcross + column)] = 1;
            }
        }
    }
}

// Clips to the screen first so that every index is in the grid. This is a coarse test: a marked
// cell can be touched without any rectangle itself being overlapped, and Render then checks each
// rectangle.
bool CDirtyRegion::TouchesCells(const RECT& rect) const {
    const RECT r = Intersect(rect, RECT{0, 0, m_width, m_height});
    if (IsEmpty(r) || m_cells.empty()) return false;
    for (int row = r.top >> kCellShift; row <= (r.bottom - 1) >> kCellShift; ++row) {
        for (int column = r.left >> kCellShift; column <= (r.right - 1) >> kCellShift; ++column) {
            if (m_cells[static_cast<size_t>(row * m_cellsAcross + column)] != 0) return true;
        }
    }
    return false;
}

int BlitPlaneAt(CFastPlane* target, CFastPlane* source, BlitEffect op, int x, int y,
                const RECT* clip, EffectRates* rates) {
    // The point lives on the stack only for the Blt call that reads it through position.
    const int32_t point[2] = {x, y};
    BlitPosition position;
    position.point = point;
    position.clipRect = clip;
    return target->Blt(static_cast<int>(op), source->GetSurfaceInfo(), &position, rates);
}

// Moves the left and top edges in by kMargin unless that edge lies within kMargin of 0; right and
// bottom stay. With a margin of 2, a left of 10 gives 12 and a left of 1 stays 1.
RECT OutputRect(const RECT& dirty) {
    constexpr int margin = CDirtyRegion::kMargin;
    return RECT{dirty.left > margin ? dirty.left + margin : dirty.left,
                dirty.top > margin ? dirty.top + margin : dirty.top, dirty.right, dirty.bottom};
}

// Orders by every listed field, so an item added again with the same values compares equal and Add
// finds the earlier one. The name is compared by length first and then by content, which is still
// a total order.
bool DrawItemOrder::operator()(const CDrawItem& a, const CDrawItem& b) const {
    const auto key = [](const CDrawItem& item) {
        return std::tie(item.x, item.y, item.angle, item.shadeMode, item.width, item.height,
                        item.style, item.layer, item.kind, item.colour);
    };
    if (key(a) != key(b)) return key(a) < key(b);
    // std::less gives pointers a total order, which < does not promise for unrelated objects.
    if (a.plane != b.plane) return std::less<CFastPlane*>()(a.plane, b.plane);
    if (a.name.size() != b.name.size()) return a.name.size() < b.name.size();
    return a.name < b.name;
}

CSpriteRenderer::CSpriteRenderer() {
    BuildFadeTable();
}

CSpriteRenderer::~CSpriteRenderer() = default;

void CSpriteRenderer::SetScreenSize(int width, int height) {
    m_width = width;
    m_height = height;
    m_dirty.Reset(width, height);
    // What has the size already is only cleared: made again, its pixels would be a new block,
    // which the system hands out a page at a time as it is first written (the title sets the
    // size the display set-up set, in its first frame).
    if (m_shadeMask.width != width || m_shadeMask.height != height) {
        m_shadeMask.Alloc(width, height);
    }
    m_shadeMask.Clear();
    // Each plane is made again only when its size cannot be read or differs; either way it is
    // cleared to 0.
    for (CFastPlane* plane : {&m_compose, &background}) {
        int planeWidth = 0;
        int planeHeight = 0;
        if (plane->GetSize(planeWidth, planeHeight) != 0 || planeWidth != width ||
            planeHeight != height) {
            plane->SetSystemMemory(true);
            plane->CreateSurface(width, height, ARGB8888);
        }
        plane->SetFillColor(0);
        plane->Clear();
    }
}

void CSpriteRenderer::AddSprite(CFastPlane* plane, int x, int y, int angle, int layer,
                                int shadeMode, int subX, int subY) {
    // When inactive or with no plane, nothing is queued.
    if (!IsActive() || plane == nullptr) return;
    CDrawItem item;
    item.plane = plane;
    item.x = x;
    item.y = y;
    item.subX = subX;
    item.subY = subY;
    item.angle = angle & (kRotationSteps - 1);
    item.layer = layer;
    item.shadeMode = shadeMode;
    item.kind = CDrawItem::SPRITE;
    item.style = 1;
    RotatedBounds(&item.bounds, plane, item.angle, x, y, subX, subY);
    Add(std::move(item));
}

void CSpriteRenderer::AddRotatedSprite(CFastPlane* plane, int x, int y, int angle, int layer,
                                       int style) {
    if (!IsActive() || plane == nullptr) return;
    CDrawItem item;
    item.plane = plane;
    item.x = x;
    item.y = y;
    // Unsigned: the negation of the most negative angle must not overflow.
    item.angle = static_cast<int32_t>((0u - static_cast<uint32_t>(angle)) & (kRotationSteps - 1));
    item.layer = layer;
    item.kind = CDrawItem::ROTATED_SPRITE;
    item.style = style;
    // Styles 2 and 3 carry a rate in the angle, not a turn: their picture lies unturned.
    const bool turned = style != 2 && style != 3;
    // The index is the step divided by 4, so step 1023 gives 255.
    RotatedRect(x, y, plane, &item.bounds,
                static_cast<uint8_t>(turned ? item.angle / kQuarterIndexDivisor : 0));
    Add(std::move(item));
}

void CSpriteRenderer::AddFillRect(int x, int y, int width, int height, uint32_t colour, int style,
                                  int layer) {
    if (!IsActive()) return;
    CDrawItem item;
    item.x = x;
    item.y = y;
    item.width = width;
    item.height = height;
    item.colour = colour;
    item.style = style;
    item.layer = layer;
    item.kind = CDrawItem::FILLED_RECT;
    // The bounds are not clamped here; the dirty region clamps them when it takes them.
    item.bounds = RECT{x, y, x + width, y + height};
    Add(std::move(item));
}

// An equal item already in the set is only marked live and unchanged, so Render neither drops it
// nor redraws it whole. Any other item is inserted as changed.
void CSpriteRenderer::Add(CDrawItem item) {
    auto found = m_items.find(item);
    if (found != m_items.end()) {
        found->stale = 0;
        found->changed = 0;
        return;
    }
    item.stale = 0;
    item.changed = 1;
    m_items.insert(std::move(item));
}

CSpriteRenderer::DrawOp CSpriteRenderer::OpOf(const CDrawItem& item, const RECT& clip,
                                              int32_t mode) {
    return DrawOp{item.plane,  clip,        item.x,    item.y,    item.subX,
                  item.subY,   item.angle,  mode,      item.kind, item.width,
                  item.height, item.colour, item.style};
}

void CSpriteRenderer::Render() {
    if (!IsActive()) return;
    m_dirty.Clear();
    // A requested full refresh dirties the whole screen once and is then reset.
    if (fullRefresh != 0) {
        m_dirty.Add(RECT{0, 0, m_width, m_height}, 0, 0);
        fullRefresh = 0;
    }
    for (auto it = m_items.begin(); it != m_items.end();) {
        // Stale means not added again since the last Render: its area is dirtied and the item
        // dropped.
        if (it->stale != 0) {
            m_dirty.Add(it->bounds);
            it = m_items.erase(it);
            continue;
        }
        if (it->changed != 0) m_dirty.Add(it->bounds);
        ++it;
    }
    m_dirty.BuildCells();

    const std::vector<RECT>& rects = m_dirty.Rects();
    // A changed item is drawn whole. An unchanged item is drawn once for each dirty rectangle it
    // overlaps, clipped to that rectangle's output area. Every item is then marked stale and
    // unchanged, so the next frame's Add has to mark it live again.
    for (const CDrawItem& item : m_items) {
        // Shade modes 1 and 2 also draw into the mask: mode 1 through RotoZoomBlitC, and any other
        // queued mode through RotoZoomBlitE.
        const bool shades = item.shadeMode == 1 || item.shadeMode == 2;
        if (item.changed != 0) {
            m_drawQueue[item.layer].push_back(OpOf(item, item.bounds, 0));
            if (shades) m_shadeQueue[0].push_back(OpOf(item, item.bounds, item.shadeMode));
        } else if (m_dirty.TouchesCells(item.bounds)) {
            for (const RECT& rect : rects) {
                if (RectsOverlap(item.bounds, rect) == 0) continue;
                m_drawQueue[item.layer].push_back(
                    OpOf(item, Intersect(item.bounds, OutputRect(rect)), 0));
            }
            if (shades) {
                for (const RECT& rect : rects) {
                    if (RectsOverlap(item.bounds, rect) == 0) continue;
                    m_shadeQueue[0].push_back(
                        OpOf(item, Intersect(item.bounds, rect), item.shadeMode));
                }
            }
        }
        item.stale = 1;
        item.changed = 0;
    }

    // The mask is cleared only inside the dirty output areas, so shades elsewhere stay from
    // earlier frames.
    for (const RECT& rect : rects) ClearAlphaMask(&m_shadeMask, OutputRect(rect));
    for (const auto& [key, ops] : m_shadeQueue) {
        for (const DrawOp& op : ops) {
            if (op.mode == 1) {
                RotoZoomBlitC(&m_shadeMask, op.plane, op.angle, op.x, op.y, op.subX, op.subY,
                              &op.clip);
            } else {
                RotoZoomBlitE(&m_shadeMask, op.plane, op.angle, op.x, op.y, op.subX, op.subY,
                              &op.clip);
            }
        }
    }
    m_shadeQueue.clear();
    // Composed a band of rows at a time, so that a band's pixels stay in the cache from the
    // background copy through every drawing that touches them. Every step is limited to its
    // clip, so cutting each clip to the band and keeping the order within the band gives the
    // same pixels as composing the whole at once. The dirty rectangles do not overlap, so each
    // can be copied and shaded in one pass.
    int top = m_height, bottom = 0;
    for (const RECT& rect : rects) {
        top = std::min(top, static_cast<int>(OutputRect(rect).top));
        bottom = std::max(bottom, static_cast<int>(rect.bottom));
    }
    for (int bandTop = top; bandTop < bottom; bandTop += kBandRows) {
        const RECT band{0, bandTop, m_width, std::min(bandTop + kBandRows, bottom)};
        for (const RECT& rect : rects) {
            const RECT part = Intersect(OutputRect(rect), band);
            // The background is copied into the compose plane through the shade mask, one dirty
            // part of the band at a time.
            if (!IsEmpty(part)) CopyWithAlphaMask(&m_shadeMask, &m_compose, &background, part);
        }
        for (const auto& [layer, ops] : m_drawQueue) {
            // The operation is copied, so cutting its clip to this band leaves the queued clip
            // whole for the next band.
            for (DrawOp op : ops) {
                op.clip = Intersect(op.clip, band);
                if (!IsEmpty(op.clip)) Draw(op);
            }
        }
    }
    m_drawQueue.clear();
}

// Sprite styles 0, 1 and 4 go through RotoZoomBlitB, style 5 through RotoZoomBlitD with its
// colour, and any other style draws nothing.
void CSpriteRenderer::Draw(const DrawOp& op) {
    switch (op.kind) {
        case CDrawItem::SPRITE:
            if (op.style == 0 || op.style == 1 || op.style == 4) {
                RotoZoomBlitB(&m_compose, op.plane, op.angle, op.x, op.y, op.subX, op.subY,
                              &op.clip);
            } else if (op.style == 5) {
                RotoZoomBlitD(&m_compose, op.plane, op.colour, op.angle, op.x, op.y, op.subX,
                              op.subY, &op.clip);
            }
            return;
        case CDrawItem::ROTATED_SPRITE:
            DrawRotated(op);
            return;
        case CDrawItem::FILLED_RECT:
            DrawFill(op);
            return;
        default:
            return;
    }
}

void CSpriteRenderer::DrawRotated(const DrawOp& op) {
    switch (op.style) {
        case 0:
        case 1:
        case 4:
            // A nonzero angle goes through RotoZoomBlitA. At angle 0 a plain blit is used: alpha
            // blend for surface types from ARGB4565 on, colour key below that.
            if (op.angle != 0) {
                RotoZoomBlitA(&m_compose, op.plane, op.angle, op.x, op.y, 0, 0, &op.clip);
            } else if (op.plane->GetSurfaceType() >= ARGB4565) {
                BlitPlaneAt(&m_compose, op.plane, BlitEffect::AlphaBlend, op.x, op.y, &op.clip);
            } else {
                BlitPlaneAt(&m_compose, op.plane, BlitEffect::ColorKey, op.x, op.y, &op.clip);
            }
            return;
        case 2:
        case 3: {
            // The rate is the stored step divided by 4: a caller angle of 768 is stored as 256 and
            // gives a rate of 64.
            EffectRates rates{op.angle / kQuarterIndexDivisor, 0};
            BlitPlaneAt(&m_compose, op.plane,
                        op.style == 2 ? BlitEffect::AddRateColorKey : BlitEffect::SubRateColorKey,
                        op.x, op.y, &op.clip, &rates);
            return;
        }
        case 5:
            RotoZoomBlitD(&m_compose, op.plane, op.colour, op.angle, op.x, op.y, 0, 0, &op.clip);
            return;
        default:
            return;
    }
}

void CSpriteRenderer::DrawFill(const DrawOp& op) {
    const RECT& clip = op.clip;
    switch (op.style) {
        // The plane's own fill colour is saved and put back afterwards, so later clears keep it.
        case 0: {
            const uint32_t former = m_compose.GetFillColor();
            m_compose.SetFillColor(op.colour | kOpaque);
            m_compose.Clear(&clip);
            m_compose.SetFillColor(former);
            return;
        }
        case 1:
            ForEachPixelInRect(op.colour, &m_compose, clip);
            return;
        case 2:
            m_compose.AddColor(op.colour, &clip);
            return;
        case 3:
            m_compose.SubColor(op.colour, &clip);
            return;
        // Style 4 fills the clip, then draws the four one-pixel edges opaque, each cut to the
        // clip; with x 10 and width 5, the side edges are columns 10 and 14.
        case 4: {
            ForEachPixelInRect(op.colour, &m_compose, clip);
            const RECT edges[] = {
                {op.x, op.y, op.x + 1, op.y + op.height},
                {op.x + op.width - 1, op.y, op.x + op.width, op.y + op.height},
                {op.x, op.y, op.x + op.width, op.y + 1},
                {op.x, op.y + op.height - 1, op.x + op.width, op.y + op.height},
            };
            const uint32_t former = m_compose.GetFillColor();
            m_compose.SetFillColor(op.colour | kOpaque);
            for (const RECT& edge : edges) {
                const RECT part = Intersect(edge, clip);
                if (!IsEmpty(part)) m_compose.Clear(&part);
            }
            m_compose.SetFillColor(former);
            return;
        }
        default:
            return;
    }
}

// Copies each dirty output area from the compose plane to the same place on the target.
void CSpriteRenderer::CopyToScreen(CFastPlane* target) {
    for (const RECT& rect : m_dirty.Rects()) {
        const RECT out = OutputRect(rect);
        target->BltPlane(&m_compose, out.left, out.top, nullptr, &out);
    }
}

void CSpriteRenderer::Present(CFastDraw* display, bool force) {
    const int count = static_cast<int>(m_dirty.Rects().size());
    // An unchanged frame is already on the screen, in a window or filling it.
    if (IsActive() && !force && count == 0) return;
    // The whole frame is shown when inactive, forced, full screen, or with more than 15
    // rectangles.
    if (!IsActive() || force || display->IsFullScreen() || count > kPresentRectsMax) {
        display->Present(nullptr, true);
        return;
    }
    // A changed frame shows only its changes, all made visible at once.
    RECT out[kPresentRectsMax];
    size_t used = 0;
    // At most 15 rectangles reach this point, so out is never overrun.
    for (const RECT& rect : m_dirty.Rects()) out[used++] = OutputRect(rect);
    display->PresentRects({out, used}, true);
}
