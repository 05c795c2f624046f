/*
 * Fills one contacts row from an entry. The list calls update_from_model, which takes the entry,
 * the filter text and the open conversation's key from the screen and passes them to show. show
 * rebuilds the title and number labels with the filter's match highlighted, then sets the type
 * letter, the own-number mark and the check mark. The highlight colour is read from the skin once,
 * when the item is made.
 */
#include "screens/ContactItem.h"

#include "screens/ContactFilter.h"
#include "screens/FormContacts.h"
#include "skin/file/Properties.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/TextWidget.h"

namespace parlex {

namespace {

Colour highlight_colour(const Properties& properties) {
    // Opaque black is used when the skin gives no colour.
    Rgba colour = properties.get_colour(properties.find_element(u"filtered_color"), u"color", Rgba{0, 0, 0, 255});
    return Colour{colour.red, colour.green, colour.blue};
}

}  // namespace

ContactItem::ContactItem(Widget* parent, const Properties& properties, const FormContacts& screen, ContactsMode mode)
    : ListItem(parent), m_screen(screen), m_mode(mode), m_highlight(highlight_colour(properties)) {
    bind_required(properties, u"ContactItem");
    m_title = &required_child<TextWidget>(*this, u"title");
    m_number = &required_child<TextWidget>(*this, u"number");
    m_type = &find_required_child(u"type");
    m_active = &find_required_child(u"active");
    m_checkbox = &find_required_child(u"checkbox");
    m_checkbox_place = &find_required_child(u"checkbox_place");
    // Whether the check mark has a place is fixed by the mode for the item's whole life.
    m_checkbox_place->set_visible(mode == ContactsMode::Recipients);
}

void ContactItem::update_from_model(VlistWidget&) {
    // A null entry, for an index outside the screen's visible entries, leaves the row as it was.
    if (const PhoneEntry* entry = m_screen.visible_entry(index()))
        show(*entry, m_screen.filter_text(), m_screen.own_key());
}

void ContactItem::show_highlighted(TextWidget& label, std::u16string_view text, int match, int length) {
    label.set_text(u"");
    // The match comes from a lower-cased copy, so it is checked against the shown text before any
    // substr; when it does not fit, the text is shown plain.
    auto at = static_cast<std::size_t>(match);
    auto count = static_cast<std::size_t>(length);
    // A case mapping that changed the text's length leaves no place to mark.
    if (match < 0 || length < 1 || at + count > text.size()) {
        label.append_text(text);
        return;
    }
    // For "Joan Anders" with match 5 and length 2, this draws "Joan ", then "An" highlighted, then
    // "ders".
    label.append_text(text.substr(0, at));
    label.append_text(text.substr(at, count), nullptr, m_highlight);
    label.append_text(text.substr(at + count));
}

void ContactItem::show(const PhoneEntry& entry, std::u16string_view filter_text, std::u16string_view own_key) {
    m_entry = entry;
    ContactFilter filter(filter_text);
    // An entry with no name, or whose name is its number, shows the number as its title and
    // matches the filter anywhere in it. Otherwise the filter must begin a word of the name.
    const bool name_is_number = entry.name.empty() || entry.name == entry.number;
    if (name_is_number)
        show_highlighted(*m_title, entry.number, filter.anywhere_in(entry.number), filter.length());
    else
        show_highlighted(*m_title, entry.name, filter.word_start_in(entry.name), filter.length());
    // The number line shows only when the title is a name that differs from the number, so a
    // number never appears twice.
    const bool number_shown = !entry.name.empty() && !entry.number.empty() && entry.name != entry.number;
    if (number_shown)
        show_highlighted(*m_number, entry.number, filter.anywhere_in(entry.number), filter.length());
    m_number->set_visible(number_shown);
    // An empty label gives an empty letter, and the widget is hidden below.
    set_text_by_id(u"type", entry.label.substr(0, 1));
    m_type->set_visible(!entry.label.empty());
    const bool recipients = m_mode == ContactsMode::Recipients;
    // An empty own key marks no entry, not even one whose key is empty.
    const bool own = recipients && !own_key.empty() && entry.key == own_key;
    m_active->set_visible(own);
    // The open conversation's own entry shows its own mark instead of a check mark, even when it
    // is marked.
    m_checkbox->set_visible(recipients && !own && entry.marked);
    mark_redraw();
}

}  // namespace parlex
