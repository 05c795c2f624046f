#pragma once

#include "runtime/Rgba.h"
#include "skin/file/SkinListener.h"
#include "skin/tree/Widget.h"

namespace parlex {

class EditWidget;
class FormStack;
class VlistWidget;

// One screen of the program: the root of a widget tree bound to a top-level
// skin element, shown and hidden by the form stack. Each screen derives from
// it and rebuilds itself when its skin is loaded again (reload_skin: bind
// the form by element name, find the widgets by id, fill them from the
// model).
//
// A form is made for one stack, which must outlive it: the form shows and
// closes itself and others on it, and reaches the application window
// through it.
class Form : public Widget, public SkinListener {
public:
    explicit Form(FormStack& forms) : Widget(nullptr), m_forms(forms) {}
    // Leaves its stack if it is still on it.
    ~Form() override;

    // The common properties and the children, then the form's own colour.
    void load(const Properties& properties, SkinElement element) override;
    // Keys and typed characters go to the active edit when it lies on this
    // form; a key the edit leaves goes to the form's first shown, enabled
    // button bound to it, then to the list keys move through (Up, Down,
    // PageUp, PageDown, Home, End and Enter). Screens that handle keys of
    // their own call these first. Only the top form is given keys, so
    // buttons of forms beneath never see them.
    bool key_event(const KeyEvent& event) override;
    // The list keys move through: the first shown list with rows of a
    // screen, unless the screen says otherwise.
    virtual VlistWidget* key_list() const;
    bool key_char(std::u16string_view text) override;

    FormStack& forms() const { return m_forms; }
    // The colour of the screen where the form does not reach.
    Rgba outside_colour() const { return m_outside_colour; }
    // Typing ends: no edit stays active, the input panel closes and the
    // display returns to direct mode.
    void end_typing();

private:
    // Offers the key to the form's first shown, enabled button bound to it;
    // true when there was one (it is pressed going down, clicked going up).
    bool press_bound_button(const KeyEvent& event);
    // The edit typing goes to when it lies on this form, else null.
    EditWidget* active_edit_here() const;

    FormStack& m_forms;
    Rgba m_outside_colour;  // black unless the skin says otherwise
};

}  // namespace parlex
