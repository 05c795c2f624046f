#pragma once

#include <cstdint>

#include "messaging/contacts/ContactRecord.h"

namespace parlex {

class ContactStore;

// Hears of contacts read and of changes reported by the contacts store.
// Each handler is told which store calls, so that a listener can ignore
// stores other than its own.
class ContactListener {
public:
    virtual void contact_added(ContactStore& store, const ContactRecord& contact) = 0;
    virtual void progress(ContactStore& store, int index, int count) = 0;
    virtual void contact_changed(ContactStore& store, std::int32_t contact) = 0;
    virtual void contact_removed(ContactStore& store, std::int32_t contact) = 0;
    virtual ~ContactListener() = default;
};

}  // namespace parlex
