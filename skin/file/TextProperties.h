#pragma once

#include <memory>
#include <string>

#include "graphics/DrawText.h"
#include "graphics/FontRep.h"
#include "skin/file/SkinElement.h"

namespace parlex {

class Properties;

// The properties both text kinds ("oldtext" and "text") read, with their defaults.
struct TextProperties {
    std::shared_ptr<FontRep> font;  // the skin's, or the shared default
    std::u16string caption;         // the "text" key through the language dictionary
    Colour colour;                  // black unless the skin says otherwise
    int horizontal_alignment = 1;   // CENTER
    int vertical_alignment = 1;     // VCENTER
    bool wrap = false;
    bool grow = false;
    bool ellipsis = false;          // a line too long ends with "..." (oldtext)

    static TextProperties load(const Properties& properties, SkinElement element);
};

}  // namespace parlex
