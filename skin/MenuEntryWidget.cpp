/*
 * Draws one menu entry and turns taps into picks. show binds the entry's element only when it
 * changes, sets the text, separator and check mark, and makes the menu the listener of any of the
 * named buttons found. pointer_button turns a press followed by a release inside the entry into
 * item_clicked.
 */
#include "skin/MenuEntryWidget.h"

#include "skin/ButtonWidget.h"
#include "skin/Menu.h"
#include "skin/Properties.h"

namespace parlex {

namespace {

constexpr std::u16string_view magic_buttons_entry = u"Magic4Buttons";
constexpr std::u16string_view disabled_suffix = u"Disabled";

}  // namespace

std::u16string MenuEntryWidget::element_name(const MenuEntry& entry, std::u16string_view default_element) {
    // For example, a disabled entry with style "Item" is drawn with "ItemDisabled".
    std::u16string name = entry.style.empty() ? std::u16string(default_element) : entry.style;
    if (!entry.enabled)
        name += disabled_suffix;
    return name;
}

void MenuEntryWidget::show(const Properties& properties, const MenuEntry& entry, std::u16string_view default_element) {
    std::u16string element = element_name(entry, default_element);
    // Rebinding is skipped for the same element unless nothing is bound yet.
    if (element != m_element || children().empty()) {
        bind_required(properties, element);
        m_element = element;
    }
    // The buttons entry keeps its skin's own text; other entries show their text or the looked-up
    // text of their name.
    if (entry.name != magic_buttons_entry)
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

bool MenuEntryWidget::pointer_button(const PointerEvent& event) {
    bool inside = hit_test(Point{event.x, event.y});
    if (Widget::pointer_button(event))
        return true;  // one of the entry's buttons
    if (event.pressed && !event.cancelled) {
        m_pressed = true;
        return true;
    }
    // Picked only when this entry saw the press and the release lands inside it without being
    // cancelled.
    bool picked = m_pressed && !event.cancelled && inside;
    m_pressed = false;
    if (picked)
        m_menu.item_clicked(m_index);
    return picked;
}

}  // namespace parlex
