#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace parlex {

// The direction a paragraph of text is read in.
enum class TextDirection : std::uint8_t { left_to_right, right_to_left };

// The direction of a paragraph: that of its first strong character (a
// letter of a script written one way), left to right when it has none.
TextDirection paragraph_direction(std::u16string_view text);
// The direction of the text's first strong character; none without one.
std::optional<TextDirection> strong_direction(std::u16string_view text);

// True when some code unit of the text may be read right to left (a
// letter of Hebrew, Arabic and the like, or a direction control): text
// without one is one left-to-right run.
bool may_be_right_to_left(std::u16string_view text);

// The bidi embedding level of each code unit of a paragraph read in the
// direction (even: left to right).
void bidi_levels(std::u16string_view text, TextDirection direction, std::vector<std::uint8_t>& levels);
// The indices of items at these levels in the order the bidi algorithm
// shows them from the left.
void visual_order_of(const std::vector<std::uint8_t>& levels, std::vector<int>& order);

// Marks, for each code unit of the text, whether a grapheme cluster (what a
// reader takes for one character: a base with its marks, a conjunct, an
// emoji sequence) starts there. The end of the text is always a boundary.
void grapheme_starts(std::u16string_view text, std::vector<std::uint8_t>& starts);

// As grapheme_starts, and a letter after a virama (a conjunct, drawn as
// one with the letter before it) starts no cluster either: the units a
// caret, a cut or a deletion takes whole.
void cluster_starts(std::u16string_view text, std::vector<std::uint8_t>& starts);

// Marks, for each code unit of the text, whether a line may break before
// it by the line-break rules (never before closing punctuation, between
// Thai words though they have no spaces between them).
void line_break_opportunities(std::u16string_view text, std::vector<std::uint8_t>& breaks);

// The start of the grapheme cluster that holds the code unit at `index`
// (index itself when a cluster starts there, or at the end).
std::size_t cluster_start(const std::vector<std::uint8_t>& starts, std::size_t index);

}  // namespace parlex
