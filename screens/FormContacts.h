#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "screens/ContactItem.h"
#include "screens/ScreenContext.h"
#include "skin/forms/Form.h"
#include "skin/tree/WidgetListener.h"
#include "skin/widgets/AlphabetRuler.h"
#include "skin/widgets/ButtonListener.h"
#include "skin/widgets/ListAdapter.h"
#include "skin/widgets/RulerListener.h"

namespace parlex {

class ButtonWidget;
class ChatModel;
class ContactPickReceiver;
class EditWidget;
class VlistWidget;

// The contacts screen: the skin element "FormContacts" with the chat
// model's number list ("list", one ContactItem per entry that passes the
// filter), the filter edit ("edit"), an alphabet ruler that jumps to a
// letter and shows it in "hint" while pressed, and "btnClose". It picks
// one contact (or a typed number, "btnWrite") for the receiver, or, in the
// recipients mode, marks and unmarks the recipients of the open
// conversation (a typed number is added with "btnAdd").
//
// The list holds indices into the number list only, and the vlist makes
// rows for the entries in view: thousands of contacts cost a screenful.
class FormContacts final : public Form,
                           public ListAdapter,
                           public ButtonListener,
                           public WidgetListener,
                           public RulerListener {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound when
    // the skin lacks an element or widget it uses.
    FormContacts(const ScreenContext& context, Properties& properties, ContactPickReceiver& owner);

    void reload_skin(Properties& properties) override;
    // Back closes the screen as "btnClose" does.
    bool key_event(const KeyEvent& event) override;
    // The ruler shows as many letters as its column now holds.
    void layout_vertical() override;

    // Clears the filter and shows the list for the mode.
    void set_mode(ContactsMode mode);
    // Filters the number list again and shows the result.
    void refresh_list();

    ContactsMode mode() const { return m_mode; }
    // The entries that pass the filter, as positions in the number list.
    const std::vector<int>& visible() const { return m_visible; }
    // The visible entry at that index of the list, or null.
    const PhoneEntry* visible_entry(int index) const;
    const std::u16string& filter_text() const;
    // The open conversation's key, whose number cannot be unmarked.
    const std::u16string& own_key() const;
    const AlphabetRuler& ruler() const { return m_ruler; }
    VlistWidget& list() const { return *m_list; }
    EditWidget& edit() const { return *m_edit; }
    // The button that takes a typed number in this mode.
    ButtonWidget& action_button() const { return *m_action; }

    // ListAdapter
    void item_clicked(VlistWidget& list, int index) override;
    ListItem* make_item(VlistWidget& list, int index) override;
    // ButtonListener
    void clicked(ButtonWidget& button, Point point) override;
    // WidgetListener: the filter's text changed.
    void widget_event(Widget& widget) override;
    // RulerListener
    void letter_pressed(char16_t letter, bool pressed) override;

private:
    void bind(Properties& properties);
    void filter_changed();
    void take_typed_number();
    void close_screen();
    void close();

    Properties& m_properties;
    ContactPickReceiver& m_owner;
    ChatModel& m_model;
    ContactsMode m_mode = ContactsMode::Recipients;
    std::vector<int> m_visible;
    AlphabetRuler m_ruler{this};
    int m_ruler_height = -1;  // the ruler column's height its letters were sampled for
    Widget* m_title = nullptr;  // children, found at binding
    VlistWidget* m_list = nullptr;
    EditWidget* m_edit = nullptr;
    ButtonWidget* m_close = nullptr;
    ButtonWidget* m_write = nullptr;
    ButtonWidget* m_add = nullptr;
    ButtonWidget* m_action = nullptr;
    Widget* m_hint = nullptr;
};

}  // namespace parlex
