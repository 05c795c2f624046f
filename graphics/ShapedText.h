#pragma once

#include <cstdint>
#include <vector>

#include "graphics/TextBoundaries.h"

namespace parlex {

class FontFace;

// One glyph of a shaped line, placed from the line's left end.
struct ShapedGlyph {
    const FontFace* face = nullptr;  // the face the glyph id belongs to
    std::uint32_t id = 0;            // the glyph's index in its face
    int x = 0;                       // the pen position plus the glyph's own offset, in pixels
    int rise = 0;                    // how far above the baseline the glyph sits (marks)
    std::uint32_t cluster = 0;       // the first code unit of the text the glyph stands for
};

// A line of text as HarfBuzz shaped it, run by run in the order ICU's bidi
// puts the runs: ready to draw from left to right, and measured in logical
// order for fitting and cutting.
struct ShapedText {
    std::vector<ShapedGlyph> glyphs;  // left to right as drawn
    // Per code unit in logical order: the width of the grapheme cluster
    // that starts there, 0 for the other units of a cluster. A prefix's
    // width is the sum of its units, and no cut can fall inside a cluster.
    std::vector<int> advances;
    int width = 0;
    TextDirection direction = TextDirection::left_to_right;  // the paragraph's
};

}  // namespace parlex
