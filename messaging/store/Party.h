#pragma once

#include <string>

namespace parlex {

// The other side of a message: the sender of a received one, or one
// recipient of a message the user sent.
struct Party {
    std::u16string name;     // display name as the store gives it, may be empty
    std::u16string address;  // phone number or other address, may be empty

    bool empty() const { return name.empty() && address.empty(); }
    bool operator==(const Party&) const = default;
};

}  // namespace parlex
