#pragma once

#include "skin/MenuEntry.h"
#include "skin/Widget.h"

namespace parlex {

class Menu;

// One entry of an open menu, bound to its entry element. A tap that is
// lifted on the entry picks it.
class MenuEntryWidget : public Widget {
public:
    MenuEntryWidget(Widget* parent, Menu& menu, int index) : Widget(parent), m_menu(menu), m_index(index) {}

    // The element an entry is drawn with: its style or the default, with
    // "Disabled" after it for a disabled entry.
    static std::u16string element_name(const MenuEntry& entry, std::u16string_view default_element);

    // Binds to the entry's element (throws vessik::NodeNotFoundInSkin when
    // the skin lacks it) and shows the entry's text and marks.
    void show(const Properties& properties, const MenuEntry& entry, std::u16string_view default_element);
    const std::u16string& bound_element() const { return m_element; }
    int index() const { return m_index; }

    bool pointer_button(const PointerEvent& event) override;

private:
    Menu& m_menu;
    int m_index;
    std::u16string m_element;  // the element the entry is bound to now
    bool m_pressed = false;
};

}  // namespace parlex
