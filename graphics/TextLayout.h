#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "graphics/Canvas.h"
#include "graphics/TextBoundaries.h"

namespace parlex {

class FontRep;

// The text flags, with the values the widgets and skins pass them by.
inline constexpr unsigned text_left = 0x0;
inline constexpr unsigned text_centre = 0x1;
inline constexpr unsigned text_right = 0x2;
inline constexpr unsigned text_top = 0x0;
inline constexpr unsigned text_vertical_centre = 0x4;
inline constexpr unsigned text_bottom = 0x8;
inline constexpr unsigned text_word_break = 0x10;
inline constexpr unsigned text_single_line = 0x20;
inline constexpr unsigned text_calculate_rect = 0x400;
inline constexpr unsigned text_no_prefix = 0x800;
inline constexpr unsigned text_end_ellipsis = 0x8000;
inline constexpr unsigned text_word_ellipsis = 0x40000;

// The flags of the alignment indices 0-2 (left/top, centre, right/bottom).
unsigned horizontal_alignment_flag(int index);
unsigned vertical_alignment_flag(int index);

// One laid-out line in logical order, positioned inside the box: y is its top.
struct TextLine {
    std::u16string text;
    int x = 0;
    int y = 0;
    int width = 0;
    TextDirection direction = TextDirection::left_to_right;  // of its paragraph
};

struct TextBlock {
    std::vector<TextLine> lines;
    // The extent of the laid-out text; with the calculate flag, the
    // rectangle from the box origin that the text needs.
    Rect bounds;
};

// Lays text out in a box: lines break at line ends (unless single-line)
// and, with the word-break flag, where the line-break rules allow once a
// line gets too wide; lines are aligned inside the box, and a line too
// wide for the box is cut between grapheme clusters and ended with "..."
// when an ellipsis flag is given. A right-to-left paragraph (by its first
// strong character) is read from the right: left and right alignment swap
// for its lines, so its start stays in view. Ampersands are always shown as
// they stand: message text is never a menu label.
TextBlock layout_text(FontRep& font, std::u16string_view text, Size box, unsigned flags);

}  // namespace parlex
