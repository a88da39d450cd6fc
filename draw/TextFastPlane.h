#pragma once

#include <cstdint>

#include "draw/DIBSurface.h"
#include "draw/FastPlane.h"
#include "draw/FontSettings.h"

// A drawing surface that renders its copy of the text settings.
class CTextDIBSurface : public CDIBSurface {
public:
    CFontSettings& Settings() { return m_settings; }
    void SetOffset(int x, int y);
    void SetVertical(bool vertical) { m_vertical = vertical ? 1 : 0; }

    // The text as drawn on the fill colour (0; 1 no surface; 2 no work surface).
    int Render();
    // The text rendered n times larger without smoothing and averaged over n x n blocks into
    // an ARGB8888 surface, with the shadow composited beneath: n = 4 and n = 2.
    int RenderAntialias4() { return RenderAntialias(4); }
    int RenderAntialias2() { return RenderAntialias(2); }

private:
    int RenderHorizontal();
    int RenderVertical();
    int RenderAntialias(int scale);
    int RenderCoverage(int scale, bool turned);

    CFontSettings m_settings;
    int32_t m_x = 0;
    int32_t m_y = 0;
    uint8_t m_vertical = 0;
};

// A plane whose picture is a text: labels, numbers and messages.
class CTextFastPlane : public CFastPlane {
public:
    explicit CTextFastPlane(CFastDraw* owner = nullptr);
    ~CTextFastPlane() override;

    // The text and font; set them, then call an update.
    CFontSettings& GetFont() { return m_settings; }

    void SetOffset(int x, int y);
    void SetVertical(bool vertical) { m_vertical = vertical ? 1 : 0; }
    bool IsVertical() const { return m_vertical != 0; }
    int GetUpdateMode() const { return m_updateMode; }

    // Renders the text smoothed into an ARGB8888 plane of its size: 0; 1 plane not made.
    int UpdateTextARGB();
    // On the fill colour in the screen's format, keyed by the fill colour.
    int UpdateText();
    // 2x smoothed into an alpha plane of the screen's format.
    int UpdateTextAlpha();
    // Renders again in the last mode.
    int OnRestore() override;

private:
    template <class Create, class Render>
    int Update(int mode, Create create, Render render);

    CFontSettings m_settings;
    int32_t m_x = 0;
    int32_t m_y = 0;
    int32_t m_vertical = 0;
    int32_t m_updateMode = 0;
};
