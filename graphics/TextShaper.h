#pragma once

#include <string_view>

#include "graphics/ShapedText.h"

namespace parlex {

class FontRep;

// Shapes one line of text with HarfBuzz. The line is split into ICU's bidi
// runs for the paragraph direction; each run into items of one script and
// one face: the font's own face when it has every letter of the item (so a
// word is never shaped in two faces), else the face fontconfig finds for
// the script, and emoji sequences in the colour emoji face. Items are
// shaped with the whole line around them, so letters join across them.
ShapedText shape_text(FontRep& font, std::u16string_view text, TextDirection direction);

}  // namespace parlex
