#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/Surface.h"
#include "platform/WindowTypes.h"

namespace parlex::platform {

// What the platform's text box shows: its text, where the caret stands and
// where the selection begins (both in UTF-16 code units; equal when nothing
// is selected), and whether the box has the keyboard focus (its caret shows
// only then).
struct TextBoxContent {
    std::u16string_view text;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    bool focused = false;
};

// The ways the box's caret moves by one character: to the left or the
// right as the text is shown (the arrow keys; in text read from the right
// "left" goes on through the text), or back or forward through the text
// (what Backspace and Delete take).
enum class CaretStep : std::uint8_t { left, right, back, forward };

// How the platform's text box lays out and draws what it holds. The
// platform layer has no text renderer of its own: the layer that owns both
// the box and the program's text drawing hands the box a painter, so one
// shaper, one layout and one blend draw every text on the screen, the
// box's too.
class TextPainter {
public:
    virtual ~TextPainter() = default;
    // Draws the whole box, background, text, selection and caret, writing
    // only inside the rectangle (surface coordinates).
    virtual void paint(Surface& target, Rect rect, const TextBoxContent& content) = 0;
    // Where the caret goes from `caret` by one step in the text: a whole
    // grapheme cluster at a time, never into one.
    virtual std::size_t step(std::u16string_view text, std::size_t caret, CaretStep step) = 0;
};

}  // namespace parlex::platform
