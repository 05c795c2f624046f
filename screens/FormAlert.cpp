/*
 * Builds the new-message alert from a message and the contact store, and reports the pressed
 * button to its receiver. The constructor binds at once and listens for skin changes until the
 * destructor removes it. reload_skin sets the title and message kept from the last fill_alert
 * again, so a reskin keeps them. fill_alert looks the sender up among the contacts, falls back to
 * the message's own sender, and prepares the view action.
 */
#include "screens/FormAlert.h"

#include "messaging/contacts/ContactStore.h"
#include "messaging/model/Chat.h"
#include "messaging/store/SmsRecord.h"
#include "runtime/Log.h"
#include "skin/file/Properties.h"
#include "skin/forms/FormStack.h"
#include "skin/tree/RequiredChild.h"
#include "skin/widgets/ButtonWidget.h"

namespace parlex {

namespace {

// Characters as a reader counts them: a surrogate pair is one.
std::size_t character_count(std::u16string_view text) {
    std::size_t count = 0;
    // Low surrogates (0xDC00 to 0xDFFF) are not counted, so a pair counts once through its high
    // half: "a" followed by one pair counts 2.
    for (char16_t unit : text)
        if (unit < 0xDC00 || unit > 0xDFFF)
            ++count;
    return count;
}

}  // namespace

FormAlert::FormAlert(FormStack& forms, Properties& properties, AlertResultReceiver& receiver)
    : Form(forms), m_properties(properties), m_receiver(receiver) {
    reload_skin(properties);
    // The alert starts listening only after its first binding has succeeded.
    properties.add_listener(this);
}

FormAlert::~FormAlert() { m_properties.remove_listener(this); }

void FormAlert::reload_skin(Properties& properties) {
    bind_required(properties, u"FormAlert");
    find_required_child(u"title");
    find_required_child(u"message");
    required_child<ButtonWidget>(*this, u"btnView").set_button_listener(this);
    required_child<ButtonWidget>(*this, u"btnCancel").set_button_listener(this);
    set_text_by_id(u"title", m_title);
    set_text_by_id(u"message", m_message);
}

std::u16string FormAlert::contact_title(const std::u16string& number, ContactStore& contacts) {
    ContactRecord contact;
    // When no contact is found the title is empty, and fill_alert falls back to the message's own
    // sender.
    if (!contacts.find_contact_by_phone(number, contact))
        return {};
    std::u16string key = chat_key(number);
    std::u16string title;
    // A number without digits matches no contact number, however empty.
    for (std::int32_t kind : {contact_kind::mobile, contact_kind::business_tel, contact_kind::home_tel}) {
        const ContactField* field = contact.field(kind);
        // The contact found must also hold the number in one of the three phone fields, compared
        // by chat key. Mobile is tried first and the first match wins; with no match the title
        // stays empty.
        if (!key.empty() && field && chat_key(field->value) == key) {
            title = contact.display_name();
            break;
        }
    }
    log_stream() << "find_contact_by_phone:" << number << " to " << title << "\n";
    return title;
}

void FormAlert::fill_alert(const SmsRecord& message, ContactStore& contacts) {
    Party sender = message.party();
    m_title = contact_title(sender.address, contacts);
    if (m_title.empty())
        m_title = sender.name.empty() ? sender.address : sender.name;
    m_message = message.text();
    set_text_by_id(u"title", m_title);
    set_text_by_id(u"message", m_message);
    // The address comes first; a sender with no address is opened by name.
    m_view_action = u"open:" + (sender.address.empty() ? sender.name : sender.address);
    // The log is read by others: it holds how long the text is, never the text.
    log_stream() << "form_alert message:" << static_cast<long long>(character_count(m_message)) << "\n";
}

void FormAlert::clicked(ButtonWidget& button, Point) {
    // Any button other than btnView counts as Dismiss. The result is reported before close_form,
    // while the alert is still on the stack.
    m_receiver.alert_result(button.id() == u"btnView" ? AlertButton::View : AlertButton::Dismiss);
    forms().close_form(*this);
}

}  // namespace parlex
