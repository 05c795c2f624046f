#pragma once

#include <cstdint>

#include "graphics/Canvas.h"

namespace parlex {

// The row kernels text is drawn with. Each is built for AVX2 and the
// baseline alike, works sixteen pixels at a time, passes over sixteen
// pixels whole where none of them changes, and takes rows of any length.

// Blends the colour over a row of pixels by their 8-bit coverage.
void blend_coverage_row(Pixel* out, const std::uint8_t* coverage, int count, Pixel colour);

// The coverage blend straight on the target: every pixel it changed is
// written with the solid bit, every other pixel is left as it was.
void blend_marked_row(Pixel* out, const std::uint8_t* coverage, int count, Pixel colour);

// Lays a row of colour glyph pixels over the pixels: each channel is the
// glyph's premultiplied one (colour, RGB565) plus the share of the
// background it keeps (keep, 0-256; 256 where the glyph is transparent).
// With marking, every pixel that changed gets the solid bit.
void blend_colour_row(Pixel* out, const std::uint16_t* colour, const std::uint16_t* keep, int count, bool marking);

}  // namespace parlex
