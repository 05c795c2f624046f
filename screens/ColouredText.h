#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "graphics/DrawText.h"

namespace parlex {

class Properties;
class TextWidget;

// A part of a text drawn in a colour of its own: a link, a matched word.
struct ColouredRange {
    std::size_t start = 0;   // in UTF-16 code units of the text
    std::size_t length = 0;
    Colour colour;
};

// Sets the label's text with the ranges in their colours and the rest in
// the label's own. The ranges are taken in order of their start; one that
// begins inside the range before it, or runs past the text, is left out.
void show_coloured(TextWidget& label, std::u16string_view text, std::vector<ColouredRange> ranges);

// The colour of a skin element's "color" ("filtered_color", "found_color"),
// black when the skin has none.
Colour element_colour(const Properties& properties, std::u16string_view element);

}  // namespace parlex
