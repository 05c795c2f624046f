#pragma once

#include <cstdint>

#include "graphics/Canvas.h"

namespace parlex {

// Pixels carry their own transparency: the key colour is never drawn by the
// picture modes, and the lowest green bit tells solid pixels from
// translucent ones, whose colour is their pre-multiplied contribution.
inline constexpr Pixel transparent_key = 0xF81F;
inline constexpr Pixel solid_bit = 0x20;

// The per-pixel rules of the draw modes. Each is branch-free so that the
// row loops that inline them vectorise.

struct CopyRule {
    Pixel operator()(Pixel source, Pixel) const { return source; }
};

struct KeyRule {
    Pixel operator()(Pixel source, Pixel destination) const {
        return source == transparent_key ? destination : source;
    }
};

// A translucent pixel adds its colour to a quarter, half or three quarters
// of the destination; the masks keep each shifted channel inside its bits.
template <int Quarters>
struct TranslucentRule {
    Pixel operator()(Pixel source, Pixel destination) const {
        Pixel kept = 0;
        if constexpr (Quarters == 1)
            kept = static_cast<Pixel>((destination >> 2) & 0x39E7);
        else if constexpr (Quarters == 2)
            kept = static_cast<Pixel>((destination >> 1) & 0x7BEF);
        else
            kept = static_cast<Pixel>(((destination >> 2) & 0x39E7) + ((destination >> 1) & 0x7BEF));
        Pixel blended = static_cast<Pixel>(source + kept);
        Pixel drawn = (source & solid_bit) ? source : blended;
        return source == transparent_key ? destination : drawn;
    }
};

struct SolidOnlyRule {
    Pixel operator()(Pixel source, Pixel destination) const { return (source & solid_bit) ? source : destination; }
};

// Copies text back from its scratch surface: a pixel the text changed is
// marked solid, an untouched one is written as it was.
struct MarkingRule {
    Pixel operator()(Pixel source, Pixel destination) const {
        return source == destination ? destination : static_cast<Pixel>(source | solid_bit);
    }
};

// Scales each channel of the destination by level / 16; the source is not read.
struct FadeRule {
    Pixel level = 16;
    Pixel operator()(Pixel, Pixel destination) const {
        Pixel red = static_cast<Pixel>((((destination >> 11) & 0x1F) * level) >> 4);
        Pixel green = static_cast<Pixel>((((destination >> 5) & 0x3F) * level) >> 4);
        Pixel blue = static_cast<Pixel>(((destination & 0x1F) * level) >> 4);
        return static_cast<Pixel>((red << 11) | (green << 5) | blue);
    }
};

}  // namespace parlex
