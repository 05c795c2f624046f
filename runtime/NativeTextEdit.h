#pragma once

#include <cstdint>
#include <string>

#include "platform/Surface.h"
#include "platform/TextPainter.h"
#include "platform/WindowTypes.h"

namespace parlex {

// A text-edit widget as the application window sees it while the
// platform's own text box stands over it for typing.
class NativeTextEdit {
public:
    virtual ~NativeTextEdit() = default;
    // Position and size in the window's client coordinates.
    virtual platform::Rect native_rect() const = 0;
    virtual bool native_multi_line() const = 0;
    virtual std::u16string native_text() const = 0;
    // The text box's whole text after each change.
    virtual void native_text_changed(const std::u16string& text) = 0;
    // The text box's caret and the start of its selection, after each move
    // and after each change of its text.
    virtual void native_caret_changed(std::size_t caret, std::size_t anchor) = 0;
    // Draws the text box as the widget draws its text, in its font, colours
    // and lines, into the rectangle (surface coordinates).
    virtual void native_paint(platform::Surface& target, platform::Rect rect,
                              const platform::TextBoxContent& content) = 0;
    // Where the caret goes by one step through the text as the widget
    // shows it (the box's text is the widget's).
    virtual std::size_t native_step(std::size_t caret, platform::CaretStep step) const = 0;
    virtual std::uint16_t native_text_colour() const = 0;
    virtual std::uint16_t native_background_colour() const = 0;
    // Pixel height of the widget's font.
    virtual int native_font_height() const = 0;
};

}  // namespace parlex
