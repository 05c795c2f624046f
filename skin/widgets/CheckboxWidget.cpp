/*
 * Builds a checkbox from the skin by taking one button child per state and listening to all of
 * them. Only the button of the present state is visible and holds the caption. Its click either
 * goes to the checkbox listener or moves the state on by one, wrapping, through set_state.
 */
#include "skin/widgets/CheckboxWidget.h"

#include <algorithm>

#include "skin/file/Properties.h"
#include "skin/file/PropertyTable.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/tree/WellKnownChild.h"

namespace parlex {

void CheckboxWidget::load(const Properties& properties, SkinElement element) {
    Widget::load(properties, element);
    // A checkbox has at least one state, so the cycle is always defined.
    int states = std::max(1, properties.get_integer(element, property::states, 2));
    // The text property goes through lookup_text before it becomes the caption.
    m_caption = properties.lookup_text(properties.get_string(element, property::text, u""));
    m_buttons.clear();
    for (int i = 0; i < states; ++i) {
        std::u16string name = u"#state_";
        // The index digits are ASCII, so widening each char builds the name: 12 gives "#state_12".
        for (char c : std::to_string(i))
            name.push_back(static_cast<char16_t>(c));
        auto* button = dynamic_cast<ButtonWidget*>(take_well_known_child(*this, name));
        // A missing child, or one that is not a ButtonWidget, stops loading with NodeNotFound.
        if (!button)
            throw vessik::NodeNotFound(id(), name);
        button->set_button_listener(this);
        m_buttons.push_back(button);
    }
    // A state kept from before survives a reload when the new count still has it.
    if (m_state >= states)
        m_state = 0;
    for (int i = 0; i < states; ++i)
        m_buttons[static_cast<std::size_t>(i)]->set_visible(i == m_state);
    m_buttons[static_cast<std::size_t>(m_state)]->set_caption(m_caption);
}

void CheckboxWidget::clicked(ButtonWidget& button, Point) {
    // Clicks from the hidden buttons are dropped.
    if (&button != m_buttons[static_cast<std::size_t>(m_state)])
        return;
    if (m_checkbox_listener)
        m_checkbox_listener->clicked(*this);
    else
        set_state((m_state + 1) % state_count(), true);
}

void CheckboxWidget::set_state(int index, bool notify) {
    // For the same index or one out of range, nothing changes and the listener hears nothing.
    if (index == m_state || index < 0 || index >= state_count())
        return;
    m_buttons[static_cast<std::size_t>(m_state)]->set_visible(false);
    m_state = index;
    ButtonWidget& shown = *m_buttons[static_cast<std::size_t>(m_state)];
    shown.set_caption(m_caption);
    shown.set_visible(true);
    if (m_checkbox_listener)
        m_checkbox_listener->state_changed(*this, notify);
}

}  // namespace parlex
