#include "graphics/ColourFillMode.h"

namespace parlex {

void ColourFillMode::span(Pixel* begin, Pixel* end) const {
    std::ptrdiff_t count = end - begin;
    // Short spans (glyph columns, borders) stay inline; long ones go to the
    // kernel built for the widest stores the processor has.
    if (count >= 32) {
        fast_fill(begin, count, m_colour);
        return;
    }
    for (std::ptrdiff_t i = 0; i < count; ++i)
        begin[i] = m_colour;
}

}  // namespace parlex
