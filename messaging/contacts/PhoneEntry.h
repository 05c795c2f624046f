#pragma once

#include <cstdint>
#include <string>

namespace parlex {

// One number of the chat model's number list: a contact's phone number or
// a chat's own number that belongs to no contact.
struct PhoneEntry {
    std::u16string name;    // contact display name, or the chat's name
    std::u16string number;  // the number as stored
    std::u16string label;   // "mobile", "business", "home", or empty for a chat's own entry
    std::u16string key;     // chat key of the number
    std::int32_t contact = -1;
    bool marked = false;    // selected as recipient / matching the marked key
};

}  // namespace parlex
