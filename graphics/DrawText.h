#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "graphics/Canvas.h"

namespace parlex {

class FontRep;

struct Colour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
};

// Where and how a text is drawn: its box (canvas coordinates), the
// alignment indices 0-2 of each axis (left or top, centre, right or
// bottom), extra text flags, and the clip that limits what is written
// (canvas coordinates; the box when there is none).
struct TextBox {
    Point position;
    Size size;
    int horizontal_alignment = 0;
    int vertical_alignment = 0;
    unsigned flags = 0;
    std::optional<Rect> clip;
};

// Draws text into the box; a line too wide for the box ends in "...". The
// glyphs are blended over the real background, and every pixel the text
// changed is written with the solid bit. With the calculate flag nothing is
// drawn. Returns the laid-out text's bounds within the box.
Rect draw_text(FontRep& font, Canvas& target, Colour colour, std::u16string_view text, const TextBox& box);

}  // namespace parlex
