#pragma once

#include <cstdint>

#include "platform/Surface.h"
#include "platform/WindowTypes.h"

namespace parlex::platform {

// The bar at the bottom of a touch screen while the user types: a quiet
// grey band with a hairline on top and, in its middle, the input-panel
// button, a keyboard pictogram. Everything is drawn in code at the screen's
// density (one pixel per unit at 96 dpi, two at 192), in whole pixels of a
// few neutral greys, so the bar sits under the light and the dark look
// alike and its edges stay sharp.
namespace InputPanelBar {

// A grey of about the level that the screen shows without a tint: green
// has one bit more than red and blue, and the closest green is taken.
inline constexpr std::uint16_t grey(std::uint8_t level) {
    int red_blue = level >> 3;
    int green = 2 * red_blue + (red_blue >> 4);
    return static_cast<std::uint16_t>((red_blue << 11) | (green << 5) | red_blue);
}

// The band, the line along its top edge, and the pictogram's outline and keys.
inline constexpr std::uint16_t band_colour = grey(88);
inline constexpr std::uint16_t hairline_colour = grey(136);
inline constexpr std::uint16_t pictogram_colour = grey(224);

// The bar's height on a screen of this density.
int height(int dpi);
// Where the pictogram stands in a bar at `bar`.
Rect pictogram_rect(Rect bar, int dpi);
// Draws the bar into `bar` (screen coordinates); what lies off the screen
// is left out.
void paint(Surface& screen, Rect bar, int dpi);

}  // namespace InputPanelBar
}  // namespace parlex::platform
