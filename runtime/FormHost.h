#pragma once

#include <memory>

#include "runtime/ApplicationListener.h"
#include "runtime/FormManager.h"
#include "runtime/NativeTextEdit.h"
#include "runtime/Rgba.h"
#include "runtime/ScreenInfo.h"

namespace parlex {

// The application window as its form manager and the forms on it see it:
// the colour and the area forms are placed in, the listener told of forms
// shown and closing, and the one edit typing goes to. The application is
// one; the skin framework is handed it through the form stack installed
// in it, and never looks it up.
class FormHost {
public:
    virtual ~FormHost() = default;

    // What the screen shows where no form covers it.
    virtual Rgba background_colour() const = 0;
    // The area forms are placed in; it changes with the drawing mode and
    // the screen's turn.
    virtual ScreenInfo client_area() const = 0;
    // Who is told that forms were shown and are closing; may be null.
    virtual ApplicationListener* listener() const = 0;
    // Takes the form manager the window ticks, paints and feeds input to.
    virtual void set_form_manager(std::unique_ptr<FormManager> forms) = 0;

    // The edit typed characters go to, or null.
    virtual NativeTextEdit* text_edit() const = 0;
    // Makes the edit the one typing goes to (null: none, and the input
    // panel closes); `create_window` also opens or closes the platform's
    // own text box over it.
    virtual void set_text_edit(NativeTextEdit* edit, bool create_window) = 0;
};

}  // namespace parlex
