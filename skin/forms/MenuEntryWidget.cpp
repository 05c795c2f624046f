/*
 * Fills a menu row from a MenuEntry. element_name picks the skin element from the entry's style or
 * the menu's default, and show binds to it and sets the text, marks and button listeners.
 * update_from_model asks the menu to show the row's current entry again.
 */
#include "skin/forms/MenuEntryWidget.h"

#include "skin/file/Properties.h"
#include "skin/forms/Menu.h"
#include "skin/widgets/ButtonWidget.h"

namespace parlex {

namespace {

constexpr std::u16string_view magic_buttons_entry = u"Magic4Buttons";
constexpr std::u16string_view disabled_suffix = u"Disabled";

}  // namespace

std::u16string MenuEntryWidget::element_name(const MenuEntry& entry, std::u16string_view default_element) {
    std::u16string name = entry.style.empty() ? std::u16string(default_element) : entry.style;
    // With a default element "Row", a disabled entry without a style gives "RowDisabled".
    if (!entry.enabled)
        name += disabled_suffix;
    return name;
}

void MenuEntryWidget::update_from_model(VlistWidget&) { m_menu.show_entry(*this); }

void MenuEntryWidget::show(const Properties& properties, const MenuEntry& entry, std::u16string_view default_element) {
    std::u16string element = element_name(entry, default_element);
    // Rebinding only on a new element, or on a row not bound yet, keeps the children when the same
    // style is shown again.
    if (element != m_element || children().empty()) {
        bind_required(properties, element);
        m_element = element;
    }
    // An entry of buttons has nothing to say itself: it leaves the captions
    // of its buttons as the skin gave them.
    bool buttons_only = entry.name == magic_buttons_entry || (entry.name.empty() && entry.text.empty());
    if (!buttons_only)
        set_text_by_id(u"#text", entry.text.empty() ? properties.lookup_text(entry.name) : entry.text);
    if (Widget* separator = find_child(u"separator"))
        separator->set_visible(entry.separator != 0);
    if (Widget* checked = find_child(u"checked"))
        checked->set_visible(entry.checked != 0);
    for (std::u16string_view id : Menu::button_names())
        if (auto* button = dynamic_cast<ButtonWidget*>(find_child(id)))
            button->set_button_listener(&m_menu);
    mark_redraw();
}

}  // namespace parlex
