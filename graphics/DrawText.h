#pragma once

#include <cstdint>
#include <string_view>

#include "graphics/Canvas.h"

namespace parlex {

class FontRep;

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Draws text into the box at the position (canvas coordinates) with the
// alignment indices 0-2 of each axis and extra text flags; a line too wide
// for the box ends in "...". The glyphs are blended over the real
// background, and every pixel the text changed is written with the solid
// bit. The clip origin and size (canvas coordinates) limit what is written;
// (-1, -1) for either means the box. With the calculate flag nothing is
// drawn. Returns the laid-out text's bounds within the box.
Rect draw_text(FontRep& font, Canvas& target, Colour colour, std::u16string_view text, Point position, Size box,
               int horizontal_alignment, int vertical_alignment, unsigned extra_flags,
               Point clip_origin = Point{-1, -1}, Size clip_size = Size{-1, -1});

}  // namespace parlex
