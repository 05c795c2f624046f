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
    std::size_t slot_of(const EntryId& id, std::uint32_t hash) const;
    void rehash(std::size_t size);
    std::int32_t index_of(const EntryId& id) const;

    std::vector<std::pair<EntryId, StoredMessage>> m_entries;
    // Per slot the identifier's hash (high half) and the index into
    // m_entries (low half), or free_slot: a probe compares hashes in this
    // small array and looks at an entry only when they match, instead of
    // missing the cache on an entry at every step.
    std::vector<std::uint64_t> m_slots;
    std::vector<bool> m_taken;
};

}  // namespace parlex
