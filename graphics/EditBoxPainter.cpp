#include "graphics/EditBoxPainter.h"

#include "graphics/DrawText.h"
#include "graphics/TextLayout.h"

namespace parlex {

FontRep& EditBoxPainter::font(int pixel_height) {
    auto& slot = m_fonts[pixel_height];
    if (!slot) {
        // The box's text is in the handheld's system face; a height in
        // pixels becomes the nearest point size that reaches it at 96 dpi.
        FontDesc description;
        description.size = (pixel_height * 72 + 95) / 96;
        slot = std::make_unique<FontRep>(description);
    }
    return *slot;
}

int EditBoxPainter::advance(char32_t character, int pixel_height) {
    return font(pixel_height).character_width(character);
}

void EditBoxPainter::draw_line(platform::Surface& target, Rect clip, Point origin, std::u16string_view text,
                               int pixel_height, std::uint16_t colour) {
    FontRep& rep = font(pixel_height);
    // The box is exactly as wide as the line, so the layout never cuts it:
    // scrolling and clipping are the text box's business.
    int width = rep.measure_line(text).width;
    if (width <= 0 || clip.empty())
        return;
    Canvas canvas = Canvas::over(target);
    Colour ink{static_cast<std::uint8_t>((colour >> 11) << 3), static_cast<std::uint8_t>(((colour >> 5) & 0x3F) << 2),
               static_cast<std::uint8_t>((colour & 0x1F) << 3)};
    draw_text(rep, canvas, ink, text,
              {origin, Size{width, rep.line_height()}, 0, 0, text_single_line | text_no_prefix, clip});
}

}  // namespace parlex
