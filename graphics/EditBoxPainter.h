#pragma once

#include <map>
#include <memory>

#include "graphics/FontRep.h"
#include "platform/TextPainter.h"

namespace parlex {

// The program's text drawing as the platform's text box uses it: the box
// asks for advances and lines in a font of a pixel height, and gets them
// from the same fonts, width caches and glyph blend as every other text.
class EditBoxPainter final : public platform::TextPainter {
public:
    int advance(char32_t character, int pixel_height) override;
    void draw_line(platform::Surface& target, Rect clip, Point origin, std::u16string_view text, int pixel_height,
                   std::uint16_t colour) override;

private:
    // The box's face at the smallest point size that is at least the pixel height tall.
    FontRep& font(int pixel_height);

    std::map<int, std::unique_ptr<FontRep>> m_fonts;  // by pixel height
};

}  // namespace parlex
