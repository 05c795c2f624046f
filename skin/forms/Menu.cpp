/*
 * Runs a popup menu whose entries come from a MenuOwner. open asks the owner for the list under a
 * name and checks that the skin has every entry element. It then refreshes the rows in view, or
 * resets the vlist and shows the menu, or closes it when the list is empty. As the vlist's
 * adapter, the menu builds and fills rows through make_item and show_entry only as they scroll
 * into view, while m_entries stays the one model. Keys go first to the buttons of a highlighted
 * button entry, then to the form and list. A pick made during a pointer event waits in
 * m_pick_pending until the event returns.
 */
#include "skin/forms/Menu.h"

#include <memory>
#include <utility>

#include "skin/file/Properties.h"
#include "skin/forms/BackKey.h"
#include "skin/forms/FormStack.h"
#include "skin/forms/MenuEntryWidget.h"
#include "skin/tree/RequiredChild.h"
#include "skin/tree/VessikExceptions.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/TextWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

const std::array<std::u16string_view, 4>& Menu::button_names() {
    // The order here is the Left and Right order of an entry's buttons, since highlighted_buttons
    // walks this array.
    static const std::array<std::u16string_view, 4> names{u"About", u"Help", u"Minimize", u"Exit"};
    return names;
}

Menu::Menu(FormStack& forms, MenuOwner& owner, Properties& properties, std::u16string frame_element,
           std::u16string entry_element)
    : Form(forms),
      m_owner(owner),
      m_properties(&properties),
      m_frame_element(std::move(frame_element)),
      m_entry_element(std::move(entry_element)) {
    reload_skin(properties);
}

void Menu::check_entry_elements(const Properties& properties, const std::vector<MenuEntry>& entries) const {
    // Rows are made later, whenever they scroll into view, in the middle
    // of a layout; an element the skin lacks is found here instead, while
    // the shown list is still whole.
    for (const MenuEntry& entry : entries) {
        std::u16string element = MenuEntryWidget::element_name(entry, m_entry_element);
        if (!properties.find_element(element))
            throw vessik::NodeNotFoundInSkin(element);
    }
}

void Menu::reload_skin(Properties& properties) {
    // Checked before anything is rebound, so a skin lacking an entry element throws while the menu
    // still points at the old properties and widgets.
    check_entry_elements(properties, m_entries);
    m_properties = &properties;
    // Cleared before the frame is rebound, so entry_widget and highlighted_buttons find no list,
    // rather than the old one, until the new vlist is in place.
    m_list = nullptr;
    bind_required(properties, m_frame_element);
    m_panel = &find_required_child(u"panel");
    m_caption_text = dynamic_cast<TextWidget*>(find_child(u"caption"));
    m_list = &required_child<VlistWidget>(*this, u"vlist");
    m_list->set_adapter(this);
    m_list->reset(static_cast<int>(m_entries.size()));
    if (m_caption_text)
        m_caption_text->set_text(m_caption);
}

bool Menu::key_event(const KeyEvent& event) {
    if (step_through_buttons(event))
        return true;
    // Any other key leaves the buttons: the highlight may move on.
    if (event.down)
        choose_button(-1);
    return Form::key_event(event) || close_on_back(event, [this] { forms().close_form(*this); });
}

std::vector<ButtonWidget*> Menu::highlighted_buttons() const {
    std::vector<ButtonWidget*> buttons;
    // A highlighted entry scrolled out of view has no widget, so it yields no buttons.
    MenuEntryWidget* row = m_list && m_list->highlight_shown() ? entry_widget(m_list->highlighted()) : nullptr;
    if (!row)
        return buttons;
    for (std::u16string_view id : button_names())
        if (auto* button = dynamic_cast<ButtonWidget*>(row->find_child(id)); button && button->effectively_visible())
            buttons.push_back(button);
    return buttons;
}

void Menu::choose_button(int index) {
    std::vector<ButtonWidget*> buttons = highlighted_buttons();
    // An index at or past the count, or any negative one, leaves no button chosen: with three
    // buttons, 3 gives -1 and every button is drawn unpressed.
    m_chosen_button = index < static_cast<int>(buttons.size()) ? index : -1;
    for (int i = 0; i < static_cast<int>(buttons.size()); ++i)
        buttons[static_cast<std::size_t>(i)]->set_code_pressed(i == m_chosen_button);
}

bool Menu::step_through_buttons(const KeyEvent& event) {
    if (event.key != KeyCode::Left && event.key != KeyCode::Right && event.key != KeyCode::Enter)
        return false;
    std::vector<ButtonWidget*> buttons = highlighted_buttons();
    if (buttons.empty())
        return false;
    if (!event.down)
        return true;
    int count = static_cast<int>(buttons.size());
    if (event.key == KeyCode::Enter) {
        // Enter with no chosen button falls through, so the list picks the whole entry as usual.
        if (m_chosen_button < 0 || m_chosen_button >= count)
            return false;
        ButtonWidget& chosen = *buttons[static_cast<std::size_t>(m_chosen_button)];
        // The choice is cleared before the pick, and pick takes its strings by value, because the
        // new list may destroy this row and its buttons.
        choose_button(-1);
        pick(chosen.id(), chosen.caption());
        return true;
    }
    int step = event.key == KeyCode::Right ? 1 : -1;
    // From none chosen, Right starts at the first button and Left at the last; otherwise the step
    // wraps: with four buttons, Left from 0 gives (0 - 1 + 4) % 4 = 3.
    int next = m_chosen_button < 0 ? (step > 0 ? 0 : count - 1) : (m_chosen_button + step + count) % count;
    choose_button(next);
    return true;
}

bool Menu::same_names(const std::vector<MenuEntry>& previous) const {
    // Only names are compared, so entries whose texts, styles or marks changed are still refreshed
    // in place.
    if (previous.size() != m_entries.size())
        return false;
    for (std::size_t i = 0; i < previous.size(); ++i)
        if (previous[i].name != m_entries[i].name)
            return false;
    return true;
}

MenuEntryWidget* Menu::entry_widget(int index) const {
    if (!m_list)
        return nullptr;
    for (ListItem* item : m_list->items())
        if (item->index() == index)
            return dynamic_cast<MenuEntryWidget*>(item);
    return nullptr;
}

ListItem* Menu::make_item(VlistWidget& list, int index) {
    auto item = std::make_unique<MenuEntryWidget>(&list, *this);
    item->set_index(index);
    // Bound here, so that an entry element the skin lacks throws before
    // the list takes the row in, and the half-made row goes with it.
    show_entry(*item);
    return item.release();
}

void Menu::show_entry(MenuEntryWidget& widget) const {
    int index = widget.index();
    if (index >= 0 && index < static_cast<int>(m_entries.size()))
        widget.show(*m_properties, m_entries[static_cast<std::size_t>(index)], m_entry_element);
}

void Menu::open(const std::u16string& name, const std::u16string& caption, bool as_new_popup) {
    m_chosen_button = -1;
    std::u16string shown_caption = caption.empty() ? m_properties->lookup_text(name) : caption;
    std::vector<MenuEntry> next;
    m_owner.on_menu(name, shown_caption, next);
    // Checked before m_entries is replaced, so a missing element throws with the old list and name
    // still in place.
    check_entry_elements(*m_properties, next);
    std::vector<MenuEntry> previous = std::exchange(m_entries, std::move(next));
    m_name = name;
    m_caption = shown_caption;
    // Refreshing in place needs the menu already on the stack; a first open, or one asking for a
    // new popup, always rebuilds.
    if (!as_new_popup && same_names(previous) && forms().contains(*this)) {
        // The same commands: the entries in view take their new texts and
        // marks, and the list keeps its position.
        for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
            m_list->refresh_item(i);
        if (m_caption_text)
            m_caption_text->set_text(m_caption);
        return;
    }
    if (m_caption_text)
        m_caption_text->set_text(m_caption);
    m_panel->set_visible(false);
    // A new list opened by keys shows its highlight on its first entry.
    bool by_keys = m_list->highlight_shown();
    m_list->reset(static_cast<int>(m_entries.size()));
    if (by_keys && !m_entries.empty())
        m_list->set_highlight(0);
    if (m_entries.empty()) {
        forms().close_form(*this);
        return;
    }
    if (as_new_popup) {
        forms().show_form(*this, true);
    } else {
        mark_measure_stale();
    }
    // Shown again, so that the panel's visibility animation plays for every new list.
    m_panel->set_visible_animated(true);
}

void Menu::item_clicked(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    const MenuEntry& entry = m_entries[static_cast<std::size_t>(index)];
    if (entry.enabled)
        pick(entry.name, entry.text);
}

void Menu::item_clicked(VlistWidget&, int index) { item_clicked(index); }

void Menu::clicked(ButtonWidget& button, Point) { pick(button.id(), button.caption()); }

void Menu::pick(std::u16string name, std::u16string text) {
    // Outside a pointer event the pick opens at once; inside one only the last pick before the
    // event returns is kept.
    if (!m_in_pointer_event) {
        open(name, text, false);
        return;
    }
    m_pick_pending = true;
    m_pending_name = std::move(name);
    m_pending_text = std::move(text);
}

bool Menu::pointer_button(const PointerEvent& event) {
    m_in_pointer_event = true;
    // The flag is set only while the form dispatches the event, so any pick made from a row or
    // button then is run after they are no longer in use.
    bool taken = Form::pointer_button(event);
    m_in_pointer_event = false;
    if (m_pick_pending) {
        m_pick_pending = false;
        open(m_pending_name, m_pending_text, false);
    }
    return taken;
}

}  // namespace parlex
