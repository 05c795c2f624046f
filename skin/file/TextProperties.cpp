/*
 * Reads the text settings of one skin element into a TextProperties value. Each setting falls back
 * to a default when the skin leaves it out, and the caption goes through the language dictionary.
 */
#include "skin/file/TextProperties.h"

#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/text/TextFlow.h"

namespace parlex {

TextProperties TextProperties::load(const Properties& properties, SkinElement element) {
    TextProperties text;
    text.font = properties.get_font(element, property::font, default_text_font());
    text.caption = properties.lookup_text(properties.get_string(element, property::text, u""));
    text.grow = properties.get_integer(element, property::grow, 0) != 0;
    Rgba colour = properties.get_colour(element, property::color, Rgba{0, 0, 0, 255});
    // Colour keeps only red, green and blue, so the skin's alpha is dropped and an absent colour
    // comes out as black.
    text.colour = Colour{colour.red, colour.green, colour.blue};
    text.horizontal_alignment = parse_horizontal_alignment(properties.get_string(element, property::halign, u""));
    text.vertical_alignment = parse_vertical_alignment(properties.get_string(element, property::valign, u""));
    text.wrap = properties.get_integer(element, property::wrap, 0) != 0;
    text.ellipsis = properties.get_integer(element, property::ellipsis, 0) != 0;
    return text;
}

}  // namespace parlex
