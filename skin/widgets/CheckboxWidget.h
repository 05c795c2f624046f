#pragma once

#include <string>
#include <vector>

#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/CheckboxListener.h"

namespace parlex {

// A control of "states" states, each a button child "#state_0",
// "#state_1", ... of which only the present one is shown. A click on it
// goes to the next state, or to the listener when there is one.
class CheckboxWidget : public Widget, private ButtonListener {
public:
    explicit CheckboxWidget(Widget* parent) : Widget(parent) {}

    void load(const Properties& properties, SkinElement element) override;

    // Shows the state's button; the listener is told when the state changed.
    void set_state(int index, bool notify);
    int state() const { return m_state; }
    int state_count() const { return static_cast<int>(m_buttons.size()); }
    ButtonWidget* state_button(int index) const { return m_buttons.at(static_cast<std::size_t>(index)); }
    const std::u16string& caption() const { return m_caption; }
    CheckboxListener* checkbox_listener() const { return m_checkbox_listener; }
    void set_checkbox_listener(CheckboxListener* listener) { m_checkbox_listener = listener; }

private:
    void clicked(ButtonWidget& button, Point point) override;

    std::u16string m_caption;
    std::vector<ButtonWidget*> m_buttons;  // children, one per state
    int m_state = 0;
    CheckboxListener* m_checkbox_listener = nullptr;
};

}  // namespace parlex
