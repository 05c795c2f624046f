#pragma once

#include "graphics/DrawMode.h"

namespace parlex {

// Writes one colour over the destination span and ignores the source. The
// pixels are stored as the 16-bit values they are; the vectoriser widens
// the stores (two or more pixels each), so no other type ever aliases them.
class ColourFillMode final : public SpanDrawMode<ColourFillMode> {
public:
    explicit ColourFillMode(Pixel colour) : m_colour(colour) {}

    std::unique_ptr<DrawMode> clone() const override { return std::make_unique<ColourFillMode>(m_colour); }

private:
    friend class SpanDrawMode<ColourFillMode>;
    void span(Pixel* begin, Pixel* end) const;

    Pixel m_colour = 0;
};

}  // namespace parlex
