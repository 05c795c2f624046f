#pragma once

#include "skin/forms/MenuEntry.h"
#include "skin/widgets/ListItem.h"

namespace parlex {

class Menu;

// One entry of an open menu in view, a row of the menu's vlist bound to
// its entry element. The list tells it when it is tapped; the entry's
// buttons, if any, take their own taps.
class MenuEntryWidget : public ListItem {
public:
    MenuEntryWidget(Widget* parent, Menu& menu) : ListItem(parent), m_menu(menu) {}

    // The element an entry is drawn with: its style or the default, with
    // "Disabled" after it for a disabled entry.
    static std::u16string element_name(const MenuEntry& entry, std::u16string_view default_element);

    // Shows the menu's entry at the item's index.
    void update_from_model(VlistWidget& list) override;
    // Binds to the entry's element (throws vessik::NodeNotFoundInSkin when
    // the skin lacks it) and shows the entry's text and marks.
    void show(const Properties& properties, const MenuEntry& entry, std::u16string_view default_element);
    const std::u16string& bound_element() const { return m_element; }

private:
    Menu& m_menu;
    std::u16string m_element;  // the element the entry is bound to now
};

}  // namespace parlex
