#pragma once

#include <string>
#include <string_view>

#include "graphics/DrawText.h"
#include "messaging/contacts/PhoneEntry.h"
#include "skin/widgets/ListItem.h"

namespace parlex {

class FormContacts;
class Properties;
class TextWidget;

// How a contacts row shows its entry: picking one, or as one of the
// recipients of the open conversation (with check marks).
enum class ContactsMode { PickOne = 0, Recipients = 1 };

// One row of the contacts screen, bound to the skin element "ContactItem":
// the entry's name ("title") or, without one, its number; its number below
// the name ("number"); the first letter of its label ("type"); and in the
// recipients mode the check mark of a marked entry ("checkbox", over
// "checkbox_place") or the mark of the open conversation's own number
// ("active"). The part of the name or number the filter matched is drawn
// in the colour of the skin element "filtered_color".
class ContactItem final : public ListItem {
public:
    // Binds at once; throws vessik::NodeNotFoundInSkin or NodeNotFound
    // when the skin lacks the element or one of its widgets.
    ContactItem(Widget* parent, const Properties& properties, const FormContacts& screen, ContactsMode mode);

    // Shows the screen's visible entry at the item's index.
    void update_from_model(VlistWidget& list) override;

    // Shows the entry with the filter's match; `own_key` is the open
    // conversation's key (empty when none is open).
    void show(const PhoneEntry& entry, std::u16string_view filter, std::u16string_view own_key);

    const PhoneEntry& entry() const { return m_entry; }

private:
    // The text in the label's colour, with the `length` characters at
    // `match` in the highlight colour (none for a negative match).
    void show_highlighted(TextWidget& label, std::u16string_view text, int match, int length);

    const FormContacts& m_screen;
    ContactsMode m_mode;
    PhoneEntry m_entry;
    Colour m_highlight;
    TextWidget* m_title = nullptr;  // children, found at binding
    TextWidget* m_number = nullptr;
    Widget* m_type = nullptr;
    Widget* m_active = nullptr;
    Widget* m_checkbox = nullptr;
    Widget* m_checkbox_place = nullptr;
};

}  // namespace parlex
