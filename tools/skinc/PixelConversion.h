#pragma once

#include <cstdint>
#include <vector>

#include "tools/skinc/ArtImage.h"

namespace parlex::skinc {

// The draw mode level a picture is drawn with (mode_level_for_alpha of its
// element's "alpha"), or this when the element has none and the picture is
// copied opaque.
inline constexpr int opaque_copy_level = -1;

// True when pictures drawn at these two levels need different pixels.
bool levels_need_different_pixels(int a, int b);

// One RGBA pixel (straight alpha) as the RGB565 value a picture drawn at
// `level` needs:
// - fully transparent pixels become the key 0xF81F, fully opaque ones are
//   solid (bit 0x20 set);
// - at the translucent levels 1-3, which keep 1/4, 1/2 or 3/4 of what lies
//   beneath, a partly transparent pixel is whichever of key, translucent or
//   solid leaves the share of the background nearest to its own, and a
//   translucent one holds its colour pre-multiplied by its alpha, capped so
//   that adding the kept background never carries out of a channel, with
//   the solid bit clear;
// - at the other levels, which have no translucency, a pixel at least half
//   opaque is solid and any other is the key.
std::uint16_t convert_pixel(const std::uint8_t* rgba, int level);

std::vector<std::uint16_t> convert_image(const RgbaImage& image, int level);

}  // namespace parlex::skinc
