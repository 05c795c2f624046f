#pragma once

#include "graphics/Canvas.h"

namespace parlex {

class ButtonWidget;

// Told what a button's presses amount to. Screens and checkboxes install
// themselves on the buttons they own.
class ButtonListener {
public:
    virtual ~ButtonListener() = default;
    // A release inside an enabled button after a press.
    virtual void clicked(ButtonWidget& /*button*/, Point /*point*/) {}
    // The button went down or up; `cancelled` is set for a release that
    // must not click and for any change of a disabled button.
    virtual void pressed_changed(ButtonWidget& /*button*/, Point /*point*/, bool /*cancelled*/) {}
    // The stylus moved while holding the button. The returned correction is
    // taken off the remembered point, so a handle that scrolled its
    // content stays under the stylus.
    virtual Point dragged(ButtonWidget& /*button*/, Point /*point*/, Point /*delta*/) { return Point{0, 0}; }
};

}  // namespace parlex
