/*
 * Builds the shared dialog pieces by handing filled rectangles and sprites to the owner
 * application's sprite renderer. DrawFrameBox makes a box from five fills. DrawGradientFrame lays
 * horizontal bands across a middle span and adds one-pixel columns at each side whose alpha ramps
 * up toward the middle. Both widgets are tasks whose Draw hooks, run by the draw pass, add their
 * items again on every call. CFontTextWidget renders its text onto its own plane once, at
 * construction, and afterwards only places that plane.
 */
#include "app/Widgets.h"

#include "app/GameApp.h"
#include "app/QuarterTurn.h"
#include "app/SjisText.h"
#include "app/SpriteRenderer.h"
#include "draw/TextFastPlane.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kBlackEdge = 0xFF000000u;
constexpr uint32_t kColourMask = 0x00FFFFFFu;
constexpr int kSteepColumns = 8;
constexpr int kFrameShift = 2;
constexpr int kQuarterTurn = 256;
constexpr int kBoldWeight = 700;

// Keeps the colour's RGB and puts the low byte of alpha on top, e.g. WithAlpha(0xC0123456, 0x60)
// gives 0x60123456.
uint32_t WithAlpha(uint32_t colour, uint32_t alpha) {
    return (colour & kColourMask) | ((alpha & 0xFFu) << 24);
}

// One horizontal strip of a gradient frame, its rows given as offsets from the frame's y.
struct Band {
    int top;
    int bottom;  // exclusive
    bool white;
    bool thin;  // a narrow coloured band: opaque in the middle part
};

}  // namespace

void DrawFrameBox(CSpriteRenderer& renderer, int x, int y, int width, int height,
                  uint32_t fillColour, uint32_t edgeColour, int style, int layer) {
    // The side edges take the full height, while the top and bottom edges and the fill start one
    // pixel in, so no pixel gets two fills; the inner sizes are width - 2 and height - 2.
    renderer.AddFillRect(x, y, 1, height, edgeColour, style, layer);
    renderer.AddFillRect(x + width - 1, y, 1, height, edgeColour, style, layer);
    renderer.AddFillRect(x + 1, y, width - 2, 1, edgeColour, style, layer);
    renderer.AddFillRect(x + 1, y + height - 1, width - 2, 1, edgeColour, style, layer);
    renderer.AddFillRect(x + 1, y + 1, width - 2, height - 2, fillColour, style, layer);
}

void DrawGradientFrame(CSpriteRenderer& renderer, int x, int y, int width, int height,
                       uint32_t colour, int layer) {
    const int h = height;
    // White rows 0-4, a thin coloured band 4-7, white 7-10, the coloured body up to h - 10, then
    // the same three bands mirrored at the bottom; the body needs h of at least 20.
    const Band bands[] = {
        {0, 4, true, false},        {4, 7, false, true},          {7, 10, true, false},
        {10, h - 10, false, false}, {h - 10, h - 7, true, false}, {h - 7, h - 4, false, true},
        {h - 4, h, true, false},
    };
    // The middle leaves 24 columns on each side for the fade loop, so together they cover the
    // width exactly when it is at least 48.
    const int middleLeft = x + kGradientFrameFade;
    const int middleWidth = width - 2 * kGradientFrameFade;
    for (const Band& band : bands) {
        if (band.white) {
            renderer.AddFillRect(middleLeft, y + band.top, middleWidth, band.bottom - band.top,
                                 kWhite, 1, layer);
        } else {
            renderer.AddFillRect(middleLeft, y + band.top, middleWidth, band.bottom - band.top,
                                 colour, band.thin ? 0 : 1, layer);
        }
    }
    const uint32_t alpha = colour >> 24;
    // Column i counts inward from each side edge; the same alphas go to the left column x + i and
    // to its mirror x + width - 1 - i.
    for (uint32_t i = 0; i < kGradientFrameFade; ++i) {
        uint32_t whiteAlpha = 0xFF;
        uint32_t colourAlpha = 0;
        // In the first 8 columns both alphas climb from 0: white by about 31.9 per column (i = 1
        // gives 31, i = 7 gives 223), and the colour by eighths of its own alpha (alpha 0xC0 with
        // i = 4 gives 96).
        if (i < kSteepColumns) {
            // Unsigned: i x 0x1FE00000 passes 2^31 from i = 5 on.
            whiteAlpha = (i * 0x1FE00000u) >> 24;
            colourAlpha = (i * alpha) >> 3;
        } else {
            // From column 8 on the white is opaque, and the colour's alpha is the low byte of a
            // signed per-column fall shifted right by 4.
            const int32_t fall =
                static_cast<int32_t>(i - kSteepColumns) * (static_cast<int32_t>(alpha) - 255) - 1;
            colourAlpha = static_cast<uint32_t>(fall >> 4) & 0xFFu;
        }
        const int columns[] = {x + static_cast<int>(i), x + width - 1 - static_cast<int>(i)};
        for (int column : columns) {
            for (const Band& band : bands) {
                const uint32_t fill =
                    band.white ? WithAlpha(kWhite, whiteAlpha) : WithAlpha(colour, colourAlpha);
                renderer.AddFillRect(column, y + band.top, 1, band.bottom - band.top, fill, 1,
                                     layer);
            }
        }
    }
}

CTextBoxWidget::CTextBoxWidget(int x, int y, int width, int height, int layer, uint32_t edgeColour,
                               uint32_t fillColour)
    : m_x(x),
      m_y(y),
      m_width(width),
      m_height(height),
      m_layer(layer),
      m_edgeColour(edgeColour),
      m_fillColour(fillColour) {}

void CTextBoxWidget::Draw() {
    DrawFrameBox(GetOwner()->GetSpriteRenderer(), m_x, m_y, m_width, m_height, m_fillColour,
                 m_edgeColour, 1, m_layer);
}

CFontTextWidget::CFontTextWidget(const std::string& text, int x, int y, const Options& options)
    : m_plane(std::make_unique<CTextFastPlane>()), m_x(x), m_y(y), m_options(options) {
    RenderText(*m_plane, text, options);
    // Later Draw calls only place the rendered plane; a framed widget sits 2 pixels lower, and
    // FrameOf starts from that shifted y.
    if (options.frame) m_y += kFrameShift;
}

void CFontTextWidget::RenderText(CTextFastPlane& plane, const std::string& text,
                                 const Options& options) {
    static const char* const faces[] = {"ＭＳ 明朝", "ＭＳ Ｐ明朝", "ＭＳ ゴシック",
                                        "ＭＳ Ｐゴシック"};
    CFontSettings& font = plane.GetFont();
    font.SetText(text);
    font.SetSize(options.fontSize);
    if (options.lineHeight > 0) font.SetLineHeight(options.lineHeight);
    // Masking with 3 keeps any index on the table, e.g. 5 picks face 1.
    font.SetFontName(SjisText(faces[options.faceIndex & 3]));
    // The text is always white, unshadowed and bold; the frame colour is the only colour the
    // options give.
    font.SetColor(0xFFFFFF);
    font.SetShadowColor(0);
    font.SetShadowOffset(0, 0);
    font.SetWeight(kBoldWeight);
    font.SetVertical(options.vertical);
    // The direction goes to both the font and the plane before UpdateTextARGB renders with them.
    plane.SetVertical(options.vertical);
    plane.UpdateTextARGB();
}

CFontTextWidget::~CFontTextWidget() = default;

CFontTextWidget::FrameBox CFontTextWidget::FrameOf(int x, int y, int angle, int textWidth,
                                                   int textHeight) {
    // Quarters wrap, e.g. angle 1024 gives 4 & 3 = 0 and -256 gives -1 & 3 = 3; angles between
    // quarters are cut toward zero by the division.
    const int quarter = (angle / kQuarterTurn) & 3;
    FrameBox box{x, y, textWidth, textHeight};
    AnchorOffset(quarter, box.x, box.y, box.width, box.height);
    // The frame sits 2 pixels up and left of the turned text, as seen upright.
    constexpr int kShiftX[4] = {-kFrameShift, -kFrameShift, kFrameShift, kFrameShift};
    constexpr int kShiftY[4] = {-kFrameShift, kFrameShift, kFrameShift, -kFrameShift};
    // E.g. quarter 1 moves the box 2 left and 2 down.
    box.x += kShiftX[quarter];
    box.y += kShiftY[quarter];
    return box;
}

void CFontTextWidget::Draw() {
    CSpriteRenderer& renderer = GetOwner()->GetSpriteRenderer();
    renderer.AddRotatedSprite(m_plane.get(), m_x, m_y, m_options.angle, m_options.layer, 1);
    if (!m_options.frame) return;
    int width = 0;
    int height = 0;
    m_plane->GetSize(width, height);
    const FrameBox box = FrameOf(m_x, m_y, m_options.angle, width, height);
    // On the same box: the frame fill with a black edge two layers below the text, then a white
    // edge with fill 0 one layer below it.
    DrawFrameBox(renderer, box.x, box.y, box.width, box.height, m_options.frameColour, kBlackEdge,
                 1, m_options.layer - 2);
    DrawFrameBox(renderer, box.x, box.y, box.width, box.height, 0, kWhite, 1, m_options.layer - 1);
}
