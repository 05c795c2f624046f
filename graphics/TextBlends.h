#pragma once

#include <cstddef>
#include <cstdint>

#include "graphics/Canvas.h"

namespace parlex {

// The kernels text is drawn with. Each is built for AVX2 and the baseline
// alike, works on a block of rows sixteen pixels at a time, passes over
// sixteen pixels whole where none of them changes, and takes rows of any
// width.

// A block of pixels to blend over: the first pixel of its first row, the
// bytes from one row to the next, and its size.
struct PixelBlock {
    Pixel* first = nullptr;
    std::ptrdiff_t pitch = 0;
    int width = 0;
    int height = 0;

    Pixel* row(int y) const {
        return reinterpret_cast<Pixel*>(reinterpret_cast<std::uint8_t*>(first) + y * pitch);
    }
};

// Values laid out in rows as a block's pixels (coverage, a colour glyph's
// pixels): the first value of the first row and the values from one row
// to the next.
template <typename T>
struct ValueRows {
    const T* first = nullptr;
    std::ptrdiff_t stride = 0;

    const T* row(int y) const { return first + y * stride; }
};

enum class Marking { no, yes };

// Blends the colour over the pixels by their 8-bit coverage.
void blend_coverage_rows(PixelBlock out, ValueRows<std::uint8_t> coverage, Pixel colour);

// The coverage blend straight on the target: every pixel it changed is
// written with the solid bit, every other pixel is left as it was.
void blend_marked_rows(PixelBlock out, ValueRows<std::uint8_t> coverage, Pixel colour);

// Blends layers of coverage over the pixels in turn and then writes every
// pixel that changed with the solid bit: the coverage blends on a copy and
// the marking copy back in one pass. Takes up to blend_layer_limit layers.
constexpr int blend_layer_limit = 8;
void blend_layers_marked_rows(PixelBlock out, const ValueRows<std::uint8_t>* layers, int layer_count, Pixel colour);

// Lays colour glyph pixels over the pixels: each channel is the glyph's
// premultiplied one (colour, RGB565) plus the share of the background it
// keeps (keep, 0-256; 256 where the glyph is transparent). With marking,
// every pixel that changed gets the solid bit.
void blend_colour_rows(PixelBlock out, ValueRows<std::uint16_t> colour, ValueRows<std::uint16_t> keep,
                       Marking marking);

}  // namespace parlex
