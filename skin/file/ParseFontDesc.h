#pragma once

#include <string_view>

#include "graphics/FontDesc.h"

namespace parlex {

// Reads a skin's font description: a size, the bold, italic and underline
// flags (non-zero is on), then after blanks the face name to the end of the
// text, e.g. "12 1 0 0 Tahoma". Each number may have leading blanks and a
// sign. Reading stops at the first field that cannot be read; every field
// not read keeps its value in `defaults`.
FontDesc parse_font_desc(std::u16string_view text, FontDesc defaults);

}  // namespace parlex
