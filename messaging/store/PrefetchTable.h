#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "messaging/store/EntryId.h"
#include "messaging/store/StoredMessage.h"

namespace parlex {

// The messages a session's row windows brought within one snapshot, found
// by identifier. An open-addressing table over one vector: a first load of
// a hundred thousand messages costs no allocation per message.
class PrefetchTable {
public:
    void clear();
    // Room for this many messages without growing.
    void reserve(std::size_t count);
    // Adds or replaces the message of an identifier.
    void put(EntryId id, StoredMessage message);
    StoredMessage* find(const EntryId& id);
    // Takes the message out of the table.
    std::optional<StoredMessage> take(const EntryId& id);

private:
    std::size_t slot_of(const EntryId& id) const;
    void grow();

    std::vector<std::pair<EntryId, StoredMessage>> m_entries;
    std::vector<std::int32_t> m_slots;  // index into m_entries, -1 for free
    std::vector<bool> m_taken;
};

}  // namespace parlex
