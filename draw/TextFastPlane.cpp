#include "draw/TextFastPlane.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "draw/blit/BlitRecords.h"
#include "draw/blit/ClipBlit.h"

namespace {

// The quality index that draws without smoothing.
constexpr int kAliasedQualityIndex = 4;
constexpr COLORREF kWhite = 0xFFFFFF;

uint32_t ToRgb(COLORREF c) {
    return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
}

uint32_t PixelOf(const DeviceContext* dc, int x, int y) {
    uint32_t v;
    std::memcpy(&v, dc->pixels + static_cast<ptrdiff_t>(y) * dc->pitch + x * 4, 4);
    return v;
}

// A w x h picture of 0xAARRGGBB values, as the renderer builds it before it is stored.
using Coverage = std::vector<uint32_t>;

// The text drawn n times larger in white without smoothing at (x, y) x n, each n x n block
// averaged into the alpha of one pixel of `colour`. 0; 2 when the work surface cannot be made.
int RenderScaled(CFontSettings settings, COLORREF colour, int x, int y, int scale, int w, int h,
                 Coverage& out) {
    out.assign(static_cast<size_t>(w) * h, 0);
    settings.SetShadowColor(kNoColour);
    settings.SetColor(kWhite);
    settings.SetQuality(kAliasedQualityIndex);
    settings.SetFontHeight(settings.GetFontHeight() * scale);
    settings.SetLineHeight(settings.GetLineHeight() * scale);
    int bigWidth = 0, bigHeight = 0;
    settings.GetTextSize(bigWidth, bigHeight);
    if (bigWidth == 0 || bigHeight == 0) bigWidth = bigHeight = 1;
    CDIBSurface work;
    // A new surface is clear already (transparent black, its fill colour).
    if (work.Create(bigWidth, bigHeight, 32, true) != 0) return 2;
    settings.Draw(work.GetDC(), x * scale, y * scale);
    const DeviceContext* dc = work.GetDC();
    const uint32_t rgb = ToRgb(colour);
    const int columns = std::min(bigWidth / scale, w), rows = std::min(bigHeight / scale, h);
    // Block sums row by row: the low (blue) byte of each pixel of the block's scale rows.
    std::vector<uint32_t> sums(static_cast<size_t>(std::max(columns, 0)));
    for (int r = 0; r < rows; ++r) {
        std::fill(sums.begin(), sums.end(), 0);
        for (int dy = 0; dy < scale; ++dy) {
            const uint8_t* row = dc->pixels + static_cast<ptrdiff_t>(r * scale + dy) * dc->pitch;
            for (int c = 0; c < columns; ++c) {
                const uint8_t* block = row + c * scale * 4;
                for (int dx = 0; dx < scale; ++dx) sums[c] += block[dx * 4];
            }
        }
        for (int c = 0; c < columns; ++c) {
            out[static_cast<size_t>(r) * w + c] = (sums[c] / (scale * scale)) << 24 | rgb;
        }
    }
    return 0;
}

// The text over its shadow.
void OverShadow(Coverage& text, const Coverage& shadow) {
    for (size_t i = 0; i < text.size(); ++i) {
        const uint32_t v = text[i], u = shadow[i];
        const uint32_t a = v >> 24;
        const uint32_t c = (u >> 24) * (255 - a) / 255;
        const uint32_t d = c + a;
        if (d == 0 || c == 0) continue;
        uint32_t result = d << 24;
        for (int shift = 0; shift < 24; shift += 8) {
            result |= (((u >> shift) & 0xFF) * c + ((v >> shift) & 0xFF) * a) / d << shift;
        }
        text[i] = result;
    }
}

}  // namespace

void CTextDIBSurface::SetOffset(int x, int y) {
    m_x = x;
    m_y = y;
}

int CTextDIBSurface::Render() {
    if (!m_vertical) return RenderHorizontal();
    // The vertical form of the face is used while the text is laid out along a line that is
    // then turned.
    m_settings.SetVertical(!m_settings.IsVertical());
    const int result = RenderVertical();
    m_settings.SetVertical(!m_settings.IsVertical());
    return result;
}

int CTextDIBSurface::RenderHorizontal() {
    int w = 0, h = 0;
    m_settings.GetTextSize(w, h);
    if (Create(w, h, 32, false) != 0) return 1;
    Clear();
    m_settings.Draw(GetDC(), m_x, m_y);
    return 0;
}

int CTextDIBSurface::RenderVertical() {
    int w = 0, h = 0;
    m_settings.GetTextSize(w, h);
    if (Create(h, w, 32, false) != 0) return 1;
    Clear();
    CDIBSurface line;
    if (line.Create(w, h, 32, false) != 0) return 2;
    line.GetSurfaceInfo()->SetFillColor(GetSurfaceInfo()->GetFillColor());
    line.Clear();
    // The shadow falls the same way on the screen once the line is turned.
    CFontSettings settings = m_settings;
    settings.SetShadowOffset(m_settings.GetShadowY(), -m_settings.GetShadowX());
    settings.Draw(line.GetDC(), m_x, m_y);
    const DeviceContext* from = line.GetDC();
    DeviceContext* to = GetDC();
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const uint32_t v = PixelOf(from, c, r);
            std::memcpy(to->pixels + static_cast<ptrdiff_t>(c) * to->pitch + (h - 1 - r) * 4, &v,
                        4);
        }
    }
    return 0;
}

int CTextDIBSurface::RenderAntialias(int scale) {
    const bool turned = m_vertical != 0;
    if (turned) m_settings.SetVertical(!m_settings.IsVertical());
    const int result = RenderCoverage(scale, turned);
    if (turned) m_settings.SetVertical(!m_settings.IsVertical());
    return result;
}

int CTextDIBSurface::RenderCoverage(int scale, bool turned) {
    int w = 0, h = 0;
    m_settings.GetTextSize(w, h);
    // Not cleared: every pixel is written below.
    if (Create(turned ? h : w, turned ? w : h, 32, true) != 0) return 1;
    Coverage text(static_cast<size_t>(w) * h, 0);
    int result = 0;
    if (m_settings.GetColor() != kNoColour) {
        result = RenderScaled(m_settings, m_settings.GetColor(), m_x, m_y, scale, w, h, text);
    }
    if (result == 0 && m_settings.GetShadowColor() != kNoColour) {
        int dx = m_settings.GetShadowX(), dy = m_settings.GetShadowY();
        if (turned) {
            dx = m_settings.GetShadowY();
            dy = -m_settings.GetShadowX();
        }
        Coverage shadow;
        if (dx == 0 && dy == 0 && m_settings.GetColor() != kNoColour) {
            // A shadow right under the text is the text's own ink in the shadow's colour: the
            // text is not rasterised again for it.
            const uint32_t rgb = ToRgb(m_settings.GetShadowColor());
            shadow.resize(text.size());
            for (size_t i = 0; i < text.size(); ++i) shadow[i] = (text[i] & 0xFF000000u) | rgb;
        } else {
            result = RenderScaled(m_settings, m_settings.GetShadowColor(), m_x + dx, m_y + dy,
                                  scale, w, h, shadow);
        }
        if (result == 0) OverShadow(text, shadow);
    }
    DeviceContext* to = GetDC();
    for (int r = 0; r < h; ++r) {
        for (int c = 0; c < w; ++c) {
            const uint32_t v = text[static_cast<size_t>(r) * w + c];
            const int x = turned ? h - 1 - r : c, y = turned ? c : r;
            std::memcpy(to->pixels + static_cast<ptrdiff_t>(y) * to->pitch + x * 4, &v, 4);
        }
    }
    return result;
}

CTextFastPlane::CTextFastPlane(CFastDraw* owner) : CFastPlane(owner) {}

CTextFastPlane::~CTextFastPlane() = default;

void CTextFastPlane::SetOffset(int x, int y) {
    m_x = x;
    m_y = y;
}

template <class Create, class Render>
int CTextFastPlane::Update(int mode, Create create, Render render) {
    int w = 0, h = 0;
    m_settings.GetTextSize(w, h);
    if (m_vertical) std::swap(w, h);
    if (create(w, h) != 0) return 1;
    CTextDIBSurface surface;
    surface.Settings() = m_settings;
    surface.SetOffset(m_x, m_y);
    surface.SetVertical(m_vertical != 0);
    render(surface);
    BlitPosition whole;
    GetSurfaceInfo()->EffectBlit(static_cast<int>(BlitEffect::Copy), surface.GetSurfaceInfo(),
                                 &whole, nullptr);
    m_updateMode = mode;
    return 0;
}

int CTextFastPlane::UpdateTextARGB() {
    return Update(
        3, [&](int w, int h) { return CreateSurfaceByType(w, h, ARGB8888); },
        [](CTextDIBSurface& surface) { surface.RenderAntialias4(); });
}

int CTextFastPlane::UpdateText() {
    return Update(
        1, [&](int w, int h) { return CreateSurface(w, h, false); },
        [&](CTextDIBSurface& surface) {
            surface.GetSurfaceInfo()->SetFillColor(GetFillColor());
            surface.Render();
        });
}

int CTextFastPlane::UpdateTextAlpha() {
    return Update(
        2, [&](int w, int h) { return CreateSurface(w, h, true); },
        [](CTextDIBSurface& surface) { surface.RenderAntialias2(); });
}

int CTextFastPlane::OnRestore() {
    switch (m_updateMode) {
        case 1:
            return UpdateText();
        case 2:
            return UpdateTextAlpha();
        case 3:
            return UpdateTextARGB();
        default:
            return 0;
    }
}
