#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "messaging/store/Party.h"

namespace parlex {

// One opened message: the properties of its row as they were when it was
// opened. A missing property (NULL in the store) makes its read fail, as a
// property the message does not have.
struct StoredMessage {
    std::int64_t row = 0;
    std::uint32_t flags = 0;
    std::optional<std::u16string> subject;
    std::uint64_t modified_utc = 0;  // file time, UTC
    std::optional<std::u16string> sender_name;
    std::optional<std::u16string> sender_address;
    std::optional<std::u16string> message_class;
    // The recipient rows when they were read together with the message.
    std::optional<std::vector<Party>> recipients;
};

}  // namespace parlex
