#pragma once

#include <cairo.h>

#include <cstdint>
#include <string>

#include "tools/imagegen/Canvas.h"

// Surfaces and parts shared by the screen pictures: felt, wood, paper, lacquer
// plates and glossy buttons. All randomness comes from a fixed seed.
class CSeededRandom {
public:
    explicit CSeededRandom(std::uint32_t seed) : m_state(seed) {}
    // 0..1
    double Next() {
        m_state = m_state * 1664525u + 1013904223u;
        return (m_state >> 8) / 16777216.0;
    }

private:
    std::uint32_t m_state;
};

void FeltFill(cairo_t* cr, double x, double y, double w, double h, const CColor& base,
              std::uint32_t seed);
void WoodFill(cairo_t* cr, double x, double y, double w, double h, const CColor& base,
              std::uint32_t seed, bool vertical);
// Cream paper with faint fibres.
void PaperFill(cairo_t* cr, double x, double y, double w, double h, std::uint32_t seed);
// A dark lacquered plate with a gold rim.
void LacquerPlate(cairo_t* cr, double x, double y, double w, double h, double radius,
                  const CColor& body);
// A paper panel with a shadow and a thin gold and red border.
void PaperPanel(cairo_t* cr, double x, double y, double w, double h, std::uint32_t seed);
// The wave-and-diamond pattern used on wooden panels.
void SeigaihaBand(cairo_t* cr, double x, double y, double w, double h, const CColor& line,
                  double scale);

enum class ButtonState { BASE, HOVER, PRESS };

// A rounded glossy button filling the surface, with a centred label.
void GlossButton(cairo_t* cr, int w, int h, const CColor& base, ButtonState state,
                 const std::string& label, double labelSize, FontFace face = FontFace::GOTHIC);
// A red square seal with white kanji.
void Seal(cairo_t* cr, double cx, double cy, double size, const std::string& text, double angle);
