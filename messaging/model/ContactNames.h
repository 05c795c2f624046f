#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "messaging/contacts/ContactRecord.h"
#include "messaging/contacts/PhoneEntry.h"

namespace parlex {

// Names for numbers, matched as the chat model's number list matches a
// chat to a contact: by chat key, over each contact's mobile, business and
// home numbers, a number shared by several ending with the one added last.
class ContactNames {
public:
    // The entries a contact gives the number list, in the order they are
    // added: its mobile, business and home numbers with their labels and
    // keys; none for a contact without a display name, and none for a
    // number without a key.
    static std::vector<PhoneEntry> entries_of(const ContactRecord& contact);

    // The contacts in store order.
    explicit ContactNames(const std::vector<ContactRecord>& contacts);

    // The display name of the contact the number belongs to; empty for none.
    std::u16string name_of(std::u16string_view number) const;

private:
    std::unordered_map<std::u16string, std::u16string> m_names;  // by chat key
};

}  // namespace parlex
