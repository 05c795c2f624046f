#pragma once

#include <string>

#include "skin/tree/Widget.h"
#include "skin/widgets/ButtonListener.h"

namespace parlex {

// A button whose looks are three optional children, "#normal", "#pressed"
// and "#disabled": exactly one of them is shown, following the state. It
// is pressed by the stylus, its bound key or code, and clicks when a
// press ends inside it.
class ButtonWidget : public Widget {
public:
    explicit ButtonWidget(Widget* parent) : Widget(parent) {}
    ~ButtonWidget() override;

    void load(const Properties& properties, SkinElement element) override;
    void on_enabled_changed(bool flag) override;
    bool pointer_button(const PointerEvent& event) override;
    void pointer_move(const PointerEvent& event) override;
    bool key_event(const KeyEvent& event) override;

    // Stores the caption and hands it to a "#text" child when it changed.
    void set_caption(std::u16string_view caption);
    const std::u16string& caption() const { return m_caption; }
    // The press that code holds (a menu's highlighted entry, say).
    void set_code_pressed(bool pressed);
    bool pressed() const { return m_stylus_pressed || m_key_pressed || m_code_pressed; }
    KeyCode bound_key() const { return m_key; }
    // False when no button in the program is bound to the key, so a form
    // need not look through its widgets for one (most keys are bound to
    // none: the arrows a list moves by, the letters a filter takes).
    static bool any_bound_to(KeyCode key);
    ButtonListener* button_listener() const { return m_button_listener; }
    void set_button_listener(ButtonListener* listener) { m_button_listener = listener; }

private:
    // Shows the child of the present state and hides the others.
    void choose_state();
    void press_changed(bool was_pressed, bool cancelled, Point point);
    // Binds the key, keeping the count of buttons bound to each key.
    void set_bound_key(KeyCode key);

    Widget* m_normal = nullptr;    // children, owned as children
    Widget* m_pressed = nullptr;
    Widget* m_disabled = nullptr;
    KeyCode m_key = KeyCode::None;
    std::u16string m_caption;
    bool m_stylus_pressed = false;
    bool m_key_pressed = false;
    bool m_code_pressed = false;
    Point m_last_point;            // where the stylus was last, less any correction
    ButtonListener* m_button_listener = nullptr;
};

}  // namespace parlex
