#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/TaskObject.h"

class CSpriteRenderer;
class CTextFastPlane;

// The shell names text colours 0x00RRGGBB; the text settings take them as the desktop's
// 0x00BBGGRR.
constexpr uint32_t TextColorRef(uint32_t rgb) {
    return (rgb & 0xFF) << 16 | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF);
}

// Five filled rectangles with one style and layer: the four one-pixel edges in the edge
// colour and the inside in the fill colour.
void DrawFrameBox(CSpriteRenderer& renderer, int x, int y, int width, int height,
                  uint32_t fillColour, uint32_t edgeColour, int style, int layer);

// The columns over which each side of a DrawGradientFrame panel fades in.
inline constexpr int kGradientFrameFade = 24;

// A dialog panel: white and coloured bands across, their ends fading in over
// kGradientFrameFade columns on each side. The screens use the colour 0xC0000000.
void DrawGradientFrame(CSpriteRenderer& renderer, int x, int y, int width, int height,
                       uint32_t colour, int layer);

// A framed box drawn alpha-over.
class CTextBoxWidget : public CTaskObject {
public:
    CTextBoxWidget(int x, int y, int width, int height, int layer, uint32_t edgeColour,
                   uint32_t fillColour);
    void Draw() override;

private:
    int32_t m_x, m_y, m_width, m_height, m_layer;
    uint32_t m_edgeColour;
    uint32_t m_fillColour;
};

// One line of plain white bold text, rendered once, optionally turned by quarter turns and
// framed. Faces: 0 "ＭＳ 明朝", 1 "ＭＳ Ｐ明朝", 2 "ＭＳ ゴシック", 3 "ＭＳ Ｐゴシック".
class CFontTextWidget : public CTaskObject {
public:
    struct Options {
        int angle = 0;  // 1/1024 turns
        int layer = 0;
        int fontSize = 16;
        int lineHeight = 0;  // used when above 0
        bool vertical = false;
        bool frame = false;
        int faceIndex = 0;
        uint32_t frameColour = 0;
    };

    CFontTextWidget(const std::string& text, int x, int y, const Options& options);
    ~CFontTextWidget() override;

    // Renders the text onto the plane as the widget shows it (the face, size, line height and
    // direction of the options); the angle, layer and frame are the widget's to draw.
    static void RenderText(CTextFastPlane& plane, const std::string& text, const Options& options);

    void Draw() override;

    // The corner and size of the frame around the turned text plane.
    struct FrameBox {
        int x, y, width, height;
    };
    static FrameBox FrameOf(int x, int y, int angle, int textWidth, int textHeight);
    CTextFastPlane* GetPlane() const { return m_plane.get(); }

private:
    std::unique_ptr<CTextFastPlane> m_plane;
    int32_t m_x;
    int32_t m_y;
    Options m_options;
};
