/*
 * Maps chat keys to contact display names. entries_of turns one contact into labelled number
 * entries, the constructor folds every contact's entries into one table keyed by chat key, and
 * name_of keys a number the same way before looking it up.
 */
#include "messaging/model/ContactNames.h"

#include "messaging/model/Chat.h"

namespace parlex {

namespace {

struct LabelledKind {
    std::int32_t kind;
    const char16_t* label;
};
constexpr LabelledKind labelled_kinds[] = {
    {contact_kind::mobile, u"mobile"}, {contact_kind::business_tel, u"business"}, {contact_kind::home_tel, u"home"}};

}  // namespace

std::vector<PhoneEntry> ContactNames::entries_of(const ContactRecord& contact) {
    std::vector<PhoneEntry> entries;
    std::u16string name = contact.display_name();
    if (name.empty())
        return entries;
    for (auto& labelled : labelled_kinds) {
        const ContactField* field = contact.field(labelled.kind);
        PhoneEntry entry;
        entry.name = name;
        // A missing field becomes an empty number, which is kept only if chat_key still gives it a
        // key.
        entry.number = field ? field->value : std::u16string();
        entry.label = labelled.label;
        entry.key = chat_key(entry.number);
        entry.contact = contact.contact;
        if (!entry.key.empty())
            entries.push_back(std::move(entry));
    }
    return entries;
}

ContactNames::ContactNames(const std::vector<ContactRecord>& contacts) {
    for (auto& contact : contacts)
        for (auto& entry : entries_of(contact))
            m_names[entry.key] = entry.name;
}

std::u16string ContactNames::name_of(std::u16string_view number) const {
    std::u16string key = chat_key(number);
    // The table never holds an empty key, so a number that gives no key finds nothing.
    if (key.empty())
        return {};
    auto found = m_names.find(key);
    return found == m_names.end() ? std::u16string() : found->second;
}

}  // namespace parlex
