#pragma once

#include "messaging/contacts/PhoneEntry.h"

namespace parlex {

// Takes what the user chose on the contacts screen. The main screen is the
// one receiver: it starts a conversation with a picked contact, or hands
// the contact's details to the open conversation.
class ContactPickReceiver {
public:
    virtual ~ContactPickReceiver() = default;
    // The entry tapped, or typed, when the screen picks one contact.
    virtual void pick_contact(const PhoneEntry& entry) = 0;
    // The recipients screen closed: the marked entries of the number list
    // are the open conversation's recipients now.
    virtual void recipients_changed() = 0;
};

}  // namespace parlex
