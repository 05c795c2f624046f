#include "screens/FormContacts.h"

#include <memory>

#include "messaging/model/ChatModel.h"
#include "screens/ContactFilter.h"
#include "screens/ContactPickReceiver.h"
#include "screens/SkinFailure.h"
#include "skin/file/Properties.h"
#include "skin/forms/BackKey.h"
#include "skin/forms/FormStack.h"
#include "skin/text/EditWidget.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/ButtonWidget.h"
#include "skin/widgets/VlistWidget.h"

namespace parlex {

FormContacts::FormContacts(const ScreenContext& context, Properties& properties, ContactPickReceiver& owner)
    : Form(context.forms), m_properties(properties), m_owner(owner), m_model(context.model) {
    bind(properties);
}

void FormContacts::reload_skin(Properties& properties) { bind(properties); }

void FormContacts::bind(Properties& properties) {
    m_list = nullptr;
    m_edit = nullptr;
    bind_required(properties, u"FormContacts");
    m_title = &find_required_child(u"title");
    m_list = &required_child<VlistWidget>(*this, u"list");
    m_list->set_adapter(this);
    m_edit = &required_child<EditWidget>(*this, u"edit");
    m_edit->set_listener(this);
    m_close = &required_child<ButtonWidget>(*this, u"btnClose");
    m_write = &required_child<ButtonWidget>(*this, u"btnWrite");
    m_add = &required_child<ButtonWidget>(*this, u"btnAdd");
    for (ButtonWidget* button : {m_close, m_write, m_add})
        button->set_button_listener(this);
    m_hint = &find_required_child(u"hint");
    // Rows are made from "ContactItem"; a skin without it fails here, at
    // binding, rather than in the middle of a layout.
    if (!properties.find_element(u"ContactItem"))
        throw vessik::NodeNotFoundInSkin(u"ContactItem");
    m_ruler.attach(*this, properties, u"AlphabetRulerText", u"");
    m_ruler_height = -1;
    refresh_list();
    m_edit->set_native(true);
}

void FormContacts::layout_vertical() {
    Form::layout_vertical();
    // The column's height is known only now; the letters are sampled again
    // only when it changed, so the relayout this asks for settles.
    if (Widget* table = find_child(u"ruler_table"); table && table->size().height != m_ruler_height) {
        m_ruler_height = table->size().height;
        m_ruler.relayout();
    }
}

// ---- The list and its filter ----

const std::u16string& FormContacts::filter_text() const { return m_edit->text(); }

const std::u16string& FormContacts::own_key() const { return m_model.marked_key(); }

const PhoneEntry* FormContacts::visible_entry(int index) const {
    if (index < 0 || index >= static_cast<int>(m_visible.size()))
        return nullptr;
    // The number list may have changed under the screen (a contact edited
    // elsewhere) since it was filtered.
    auto position = static_cast<std::size_t>(m_visible[static_cast<std::size_t>(index)]);
    const std::vector<PhoneEntry>& entries = m_model.number_list();
    return position < entries.size() ? &entries[position] : nullptr;
}

void FormContacts::refresh_list() {
    ContactFilter filter(filter_text());
    const std::vector<PhoneEntry>& entries = m_model.number_list();
    m_visible.clear();
    for (std::size_t i = 0; i < entries.size(); ++i)
        if (filter.passes(entries[i]))
            m_visible.push_back(static_cast<int>(i));
    m_list->reset(static_cast<int>(m_visible.size()));
    const bool recipients = m_mode == ContactsMode::Recipients;
    m_title->set_text_by_id(m_title->id(), m_properties.lookup_text(recipients ? u"Recipients" : u"Recipient"));
    m_action = recipients ? m_add : m_write;
    (recipients ? m_write : m_add)->set_visible(false);
    m_hint->set_visible(false);
    m_ruler.set_letters(ContactFilter::ruler_letters(entries, m_visible));
}

void FormContacts::filter_changed() {
    refresh_list();
    m_action->set_visible(ContactFilter::dialable(filter_text()));
}

void FormContacts::set_mode(ContactsMode mode) {
    m_mode = mode;
    m_edit->set_text(u"");
    refresh_list();
    m_action->set_visible(false);
}

ListItem* FormContacts::make_item(VlistWidget& list, int index) {
    if (!visible_entry(index))
        return nullptr;
    std::unique_ptr<ContactItem> item;
    // Rows are made in the middle of a layout, long after the binding: a
    // skin that lacks what a row needs is reported with its file here.
    with_skin(m_properties, [&] { item = std::make_unique<ContactItem>(&list, m_properties, *this, m_mode); });
    return item.release();
}

void FormContacts::item_clicked(VlistWidget& list, int index) {
    const PhoneEntry* entry = visible_entry(index);
    if (!entry)
        return;
    if (m_mode == ContactsMode::Recipients) {
        // The conversation's own number stays a recipient.
        if (entry->key == own_key())
            return;
        m_model.set_entry_marked(m_visible[static_cast<std::size_t>(index)], !entry->marked);
        list.refresh_item(index);
        return;
    }
    // The pick may change the number list: the entry goes by copy.
    PhoneEntry picked = *entry;
    m_owner.pick_contact(picked);
    close();
}

// ---- Buttons, keys and the ruler ----

void FormContacts::take_typed_number() {
    PhoneEntry entry = ContactFilter::typed_entry(filter_text());
    if (entry.key.empty())
        return;
    if (m_mode == ContactsMode::PickOne) {
        m_owner.pick_contact(entry);
        close();
        return;
    }
    m_model.set_entry_marked(m_model.find_or_add_entry(entry), true);
    m_model.sort_marked_first();
    m_edit->set_text(u"");
    m_action->set_visible(false);
    refresh_list();
}

void FormContacts::close_screen() {
    m_model.clear_pending_text();
    if (m_mode == ContactsMode::Recipients)
        m_owner.recipients_changed();
    close();
}

void FormContacts::close() { forms().close_form(*this); }

void FormContacts::clicked(ButtonWidget& button, Point) {
    if (&button == m_close)
        close_screen();
    else if (&button == m_action)
        take_typed_number();
}

namespace {

// The character a letter or digit key types into the filter: the small
// letter, as the filter ignores case.
char16_t typed_character(KeyCode key) {
    if (key >= KeyCode::A && key <= KeyCode::Z)
        return static_cast<char16_t>(u'a' + (static_cast<int>(key) - static_cast<int>(KeyCode::A)));
    if (key >= KeyCode::Digit0 && key <= KeyCode::Digit9)
        return static_cast<char16_t>(u'0' + (static_cast<int>(key) - static_cast<int>(KeyCode::Digit0)));
    return 0;
}

bool moves_in_list(KeyCode key) {
    return key == KeyCode::Up || key == KeyCode::Down || key == KeyCode::PageUp || key == KeyCode::PageDown;
}

}  // namespace

bool FormContacts::key_event(const KeyEvent& event) {
    if (event.down && m_edit->active() && moves_in_list(event.key)) {
        // From the filter down into the list it narrowed: typing ends, the
        // filter stays.
        m_edit->deactivate();
        return m_list->key_event(event);
    }
    if (event.down && !m_edit->active()) {
        if (char16_t typed = typed_character(event.key)) {
            // A letter typed over the list starts the filter with it.
            m_edit->set_text(filter_text() + typed);
            m_edit->activate();
            filter_changed();
            return true;
        }
    }
    return Form::key_event(event) || close_on_back(event, [this] { close_screen(); });
}

void FormContacts::widget_event(Widget& widget) {
    if (&widget == m_edit)
        filter_changed();
}

void FormContacts::letter_pressed(char16_t letter, bool pressed) {
    m_hint->set_visible(pressed);
    // Only the hint shows the letter: "#text" is also the caption of every
    // button, which must keep its own.
    m_hint->set_text_by_id(u"#text", std::u16string(1, letter));
    std::u16string wanted(1, letter);
    const std::vector<PhoneEntry>& entries = m_model.number_list();
    for (std::size_t i = 0; i < m_visible.size(); ++i) {
        auto position = static_cast<std::size_t>(m_visible[i]);
        if (position < entries.size() && ContactFilter::ruler_letter(entries[position]) == wanted) {
            m_list->scroll_to(static_cast<int>(i));
            return;
        }
    }
}

}  // namespace parlex
