/*
 * Shows a menu whose entries its owner supplies by name. open asks on_menu for the entries, then
 * either refreshes the shown entry widgets in place or rebuilds them in a MenuEntryStack. Picking
 * an enabled entry or a button reopens the menu under the picked name. A pick made during a
 * pointer event waits until that event ends, because reopening can destroy the entry widget that
 * is still handling it.
 */
#include "skin/Menu.h"

#include "skin/ButtonWidget.h"
#include "skin/FormStack.h"
#include "skin/MenuEntryStack.h"
#include "skin/MenuEntryWidget.h"
#include "skin/Properties.h"
#include "skin/TextWidget.h"

namespace parlex {

namespace {

// Null when no application exists or its forms are not a FormStack; callers then skip closing and
// showing.
FormStack* form_stack() {
    if (!Application::exists())
        return nullptr;
    return dynamic_cast<FormStack*>(&Application::instance().forms());
}

}  // namespace

const std::array<std::u16string_view, 4>& Menu::button_names() {
    static const std::array<std::u16string_view, 4> names{u"About", u"Help", u"Minimize", u"Exit"};
    return names;
}

Menu::Menu(MenuOwner& owner, Properties& properties, std::u16string frame_element, std::u16string entry_element)
    : m_owner(owner),
      m_properties(&properties),
      m_frame_element(std::move(frame_element)),
      m_entry_element(std::move(entry_element)) {
    reload_skin(properties);
}

void Menu::reload_skin(Properties& properties) {
    m_properties = &properties;
    m_stack = nullptr;
    bind_required(properties, m_frame_element);
    m_panel = &find_required_child(u"panel");
    m_caption_text = dynamic_cast<TextWidget*>(find_child(u"caption"));
    m_list = &find_required_child(u"vlist");
    // A new stack goes under the list each time the skin is bound, and the entries are rebuilt
    // from m_entries, so the menu keeps its content across a skin change.
    m_stack = new MenuEntryStack(m_list);
    rebuild_entries();
    if (m_caption_text)
        m_caption_text->set_text(m_caption);
}

bool Menu::key_event(const KeyEvent& event) {
    // Only Backspace is taken. Its press closes the menu, and its release is swallowed as well.
    if (event.key != KeyCode::Backspace)
        return false;
    if (event.down)
        if (FormStack* stack = form_stack())
            stack->close_form(*this);
    return true;
}

bool Menu::same_names(const std::vector<MenuEntry>& previous) const {
    if (previous.size() != m_entries.size())
        return false;
    for (std::size_t i = 0; i < previous.size(); ++i)
        if (previous[i].name != m_entries[i].name)
            return false;
    return true;
}

MenuEntryWidget* Menu::entry_widget(int index) const {
    if (!m_stack || index < 0 || index >= static_cast<int>(m_stack->children().size()))
        return nullptr;
    return dynamic_cast<MenuEntryWidget*>(m_stack->children()[static_cast<std::size_t>(index)]);
}

void Menu::rebuild_entries() {
    m_stack->destroy_children();
    for (int i = 0; i < static_cast<int>(m_entries.size()); ++i) {
        auto* entry = new MenuEntryWidget(m_stack, *this, i);
        entry->show(*m_properties, m_entries[static_cast<std::size_t>(i)], m_entry_element);
    }
    m_stack->mark_measure_stale();
}

void Menu::open(const std::u16string& name, const std::u16string& caption, bool as_new_popup) {
    // An empty caption is looked up as the name's text, which falls back to the name itself.
    std::u16string shown_caption = caption.empty() ? m_properties->lookup_text(name) : caption;
    std::vector<MenuEntry> previous = std::move(m_entries);
    m_entries.clear();
    m_owner.on_menu(name, shown_caption, m_entries);
    m_name = name;
    m_caption = shown_caption;
    FormStack* stack = form_stack();
    // Updated in place only when not popping up anew, when the new entries carry the same names in
    // the same order, and when the menu is on the stack; in any other case the widgets are
    // rebuilt.
    if (!as_new_popup && same_names(previous) && stack && stack->contains(*this)) {
        // The same commands: the shown entries take their new texts and marks.
        for (int i = 0; i < static_cast<int>(m_entries.size()); ++i)
            if (MenuEntryWidget* entry = entry_widget(i))
                entry->show(*m_properties, m_entries[static_cast<std::size_t>(i)], m_entry_element);
        if (m_caption_text)
            m_caption_text->set_text(m_caption);
        return;
    }
    if (m_caption_text)
        m_caption_text->set_text(m_caption);
    // Hidden before the rebuild so that showing it below is a real change of visibility.
    m_panel->set_visible(false);
    rebuild_entries();
    // An owner that gives no entries closes the menu.
    if (m_entries.empty()) {
        if (stack)
            stack->close_form(*this);
        return;
    }
    if (as_new_popup) {
        if (stack)
            stack->show_form(*this, true);
    } else {
        mark_measure_stale();
    }
    // Shown again, so that a visibility animation of the panel plays for every new list.
    m_panel->set_visible(true);
}

void Menu::item_clicked(int index) {
    if (index < 0 || index >= static_cast<int>(m_entries.size()))
        return;
    const MenuEntry& entry = m_entries[static_cast<std::size_t>(index)];
    // Disabled entries ignore clicks. The entry's name and text become the next menu's name and
    // caption.
    if (entry.enabled)
        pick(entry.name, entry.text);
}

void Menu::clicked(ButtonWidget& button, Point) { pick(button.id(), button.caption()); }

void Menu::pick(std::u16string name, std::u16string text) {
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
    // The flag is set only around the base handling, so picks coming from entry widgets arrive as
    // pending.
    bool taken = Form::pointer_button(event);
    m_in_pointer_event = false;
    // Opened only once the event is done, with the last pick made during it.
    if (m_pick_pending) {
        m_pick_pending = false;
        open(m_pending_name, m_pending_text, false);
    }
    return taken;
}

}  // namespace parlex
