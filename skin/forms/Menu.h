#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "skin/forms/Form.h"
#include "skin/forms/MenuEntry.h"
#include "skin/forms/MenuOwner.h"
#include "skin/widgets/ButtonListener.h"
#include "skin/widgets/ListAdapter.h"

namespace parlex {

class MenuEntryWidget;
class TextWidget;
class VlistWidget;

// A popup menu whose entries its owner decides. On opening, and after each
// pick, the menu asks the owner for the entries under a name: a new list
// replaces the shown one (a sub-menu), the same names refresh the shown
// entries in place, an empty list closes the menu. The frame and each
// entry style are skin elements. The menu is the adapter of its frame's
// vlist, so only the entries in view are widgets.
class Menu : public Form, public ButtonListener, public ListAdapter {
public:
    // Binds the frame at once; throws vessik::NodeNotFound when it lacks
    // "panel" or "vlist", vessik::NodeNotFoundInSkin when the skin lacks it.
    // The menu shows itself on the stack.
    Menu(FormStack& forms, MenuOwner& owner, Properties& properties, std::u16string frame_element,
         std::u16string entry_element);

    void reload_skin(Properties& properties) override;
    // On an entry of buttons, Left and Right move among its buttons (the
    // chosen one shown pressed) and Enter picks the chosen one; otherwise a
    // key bound to one of the menu's buttons presses it, the list's keys
    // move through the entries, and back or escape closes the menu.
    bool key_event(const KeyEvent& event) override;
    // A pick made by the stylus runs once the event has left the entry
    // widgets, as the new list may replace them.
    bool pointer_button(const PointerEvent& event) override;

    void open(const std::u16string& name, const std::u16string& caption, bool as_new_popup);
    // The entry at that index was tapped.
    void item_clicked(int index);
    void item_clicked(VlistWidget& list, int index) override;
    ListItem* make_item(VlistWidget& list, int index) override;
    // Shows the current entry at the widget's index.
    void show_entry(MenuEntryWidget& widget) const;
    // One of the four buttons of the "Magic4Buttons" entry.
    void clicked(ButtonWidget& button, Point point) override;

    const std::u16string& current_name() const { return m_name; }
    const std::u16string& caption() const { return m_caption; }
    const std::vector<MenuEntry>& entries() const { return m_entries; }
    // The widget showing the entry at that index, or null when that entry
    // is out of view.
    MenuEntryWidget* entry_widget(int index) const;
    Widget& panel() const { return *m_panel; }
    VlistWidget& list() const { return *m_list; }

    // The buttons a "Magic4Buttons" entry may carry; a press picks the entry of that name.
    static const std::array<std::u16string_view, 4>& button_names();

private:
    void pick(std::u16string name, std::u16string text);
    // Left, Right and Enter on the highlighted entry when it holds buttons;
    // false for any other key or entry.
    bool step_through_buttons(const KeyEvent& event);
    // The buttons of the highlighted entry, in their order; none when the
    // highlight is hidden or its entry holds none.
    std::vector<ButtonWidget*> highlighted_buttons() const;
    void choose_button(int index);
    bool same_names(const std::vector<MenuEntry>& previous) const;
    // Throws vessik::NodeNotFoundInSkin for the first entry whose element the skin lacks.
    void check_entry_elements(const Properties& properties, const std::vector<MenuEntry>& entries) const;

    MenuOwner& m_owner;
    Properties* m_properties;
    std::u16string m_frame_element;
    std::u16string m_entry_element;
    std::u16string m_name;
    std::u16string m_caption;
    std::vector<MenuEntry> m_entries;
    Widget* m_panel = nullptr;            // required child of the frame
    TextWidget* m_caption_text = nullptr;  // optional
    VlistWidget* m_list = nullptr;        // required "vlist" child
    bool m_in_pointer_event = false;
    bool m_pick_pending = false;
    int m_chosen_button = -1;  // of the highlighted entry's buttons, chosen by Left and Right
    std::u16string m_pending_name;
    std::u16string m_pending_text;
};

}  // namespace parlex
