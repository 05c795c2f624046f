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
    // A slot holds an entry's index and the upper bits of its
    // identifier's hash: a probe passes other entries by their tags
    // without touching them, which for a table of a hundred thousand
    // messages would miss the processor's caches every time.
    struct Slot {
        std::int32_t index = -1;  // into m_entries, -1 for free
        std::uint32_t tag = 0;
    };
    static std::uint64_t hash_of(const EntryId& id) { return EntryIdHash()(id); }
    static std::uint32_t tag_of(std::uint64_t hash) { return static_cast<std::uint32_t>(hash >> 32); }
    std::size_t slot_of(const EntryId& id, std::uint64_t hash) const;
    // The entry of an identifier not taken yet.
    std::optional<std::size_t> index_of(const EntryId& id) const;
    void rebuild(std::size_t size);
    void grow();

    static constexpr std::size_t kept_capacity = 4096;

    std::vector<std::pair<EntryId, StoredMessage>> m_entries;
    std::vector<Slot> m_slots;
    std::vector<bool> m_taken;
};

}  // namespace parlex
