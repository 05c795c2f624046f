#pragma once

#include <cstdint>
#include <string_view>

#include "platform/Surface.h"
#include "platform/WindowTypes.h"

namespace parlex::platform {

// How the platform's text box measures and draws its text. The platform
// layer has no text renderer of its own: the program's text drawing serves
// the box as well, handed to it by the layer that owns both, so that one
// rasteriser and one blend draw every text on the screen.
class TextPainter {
public:
    virtual ~TextPainter() = default;
    // The advance of one code point in a font of the pixel height.
    virtual int advance(char32_t character, int pixel_height) = 0;
    // Draws one line of text with its top left corner at the origin (surface
    // coordinates) in the colour, writing only inside the clip.
    virtual void draw_line(Surface& target, Rect clip, Point origin, std::u16string_view text, int pixel_height,
                           std::uint16_t colour) = 0;
};

}  // namespace parlex::platform
