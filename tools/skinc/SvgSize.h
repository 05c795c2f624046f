#pragma once

#include <string>
#include <string_view>

#include "platform/Expected.h"

namespace parlex::skinc {

// The size an SVG is drawn at, in pixels at 96 dpi and zoom 1, as its
// outermost svg element gives it.
struct SvgSize {
    double width = 0;
    double height = 0;
};

// Reads the size without drawing anything, as rsvg-convert takes it: the
// width and height in px, pt, pc, mm, cm, in, em or ex (a number alone is
// px); one of them missing or a percentage comes from the other and the
// viewBox's aspect, both from the viewBox. An SVG that gives no size this
// way is refused: rsvg-convert would measure what it draws, which cannot
// be known without drawing it.
platform::Expected<SvgSize, std::string> svg_size(std::string_view text);

}  // namespace parlex::skinc
