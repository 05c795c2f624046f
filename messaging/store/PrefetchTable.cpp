/*
 * Keeps messages by identifier in a vector of entries in insertion order, found through a
 * power-of-two vector of slots probed linearly, with a parallel vector of taken marks. put adds or
 * overwrites an entry, while find and take go through index_of. take only marks an entry, so entry
 * indexes held by slots never shift.
 */
#include "messaging/store/PrefetchTable.h"

namespace parlex {

void PrefetchTable::clear() {
    // The room a poll needs is kept; the room of a whole store's first
    // load is given back.
    if (m_entries.capacity() > kept_capacity) {
        // Swapping with empty vectors gives the memory back, which clear alone would keep.
        std::vector<std::pair<EntryId, StoredMessage>>().swap(m_entries);
        std::vector<Slot>().swap(m_slots);
        std::vector<bool>().swap(m_taken);
        return;
    }
    m_entries.clear();
    m_slots.clear();
    m_taken.clear();
}

void PrefetchTable::reserve(std::size_t count) {
    if (count <= m_entries.capacity())
        return;
    m_entries.reserve(count);
    m_taken.reserve(count);
    // Slots start at 1024 and double until there are at least twice count: count 3000 goes 1024,
    // 2048, 4096, 8192.
    std::size_t size = m_slots.empty() ? 1024 : m_slots.size();
    while (size < count * 2)
        size *= 2;
    if (size != m_slots.size())
        rebuild(size);
}

// The slot holding the identifier, or the free slot where it belongs.
std::size_t PrefetchTable::slot_of(const EntryId& id, std::uint64_t hash) const {
    // The mask needs a power-of-two slot count, and since put keeps at most half the slots used, a
    // probe always reaches a free slot.
    std::size_t mask = m_slots.size() - 1;
    std::uint32_t tag = tag_of(hash);
    std::size_t slot = static_cast<std::size_t>(hash) & mask;
    for (;; slot = (slot + 1) & mask) {
        const Slot& at = m_slots[slot];
        // The tag is checked first, so an entry is read only when the upper hash bits already
        // agree.
        if (at.index < 0 || (at.tag == tag && m_entries[static_cast<std::size_t>(at.index)].first == id))
            return slot;
    }
}

void PrefetchTable::rebuild(std::size_t size) {
    // Taken entries are placed again too, so their identifiers keep a slot for a later put.
    m_slots.assign(size, Slot{});
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        std::uint64_t hash = hash_of(m_entries[i].first);
        m_slots[slot_of(m_entries[i].first, hash)] = {static_cast<std::int32_t>(i), tag_of(hash)};
    }
}

void PrefetchTable::grow() { rebuild(m_slots.empty() ? 1024 : m_slots.size() * 2); }

void PrefetchTable::put(EntryId id, StoredMessage message) {
    // Checked before the lookup, so a replacement may also grow. An empty table gets 1024 slots,
    // and 1024 slots grow before the 513th entry.
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    std::uint64_t hash = hash_of(id);
    Slot& slot = m_slots[slot_of(id, hash)];
    if (slot.index >= 0) {
        auto index = static_cast<std::size_t>(slot.index);
        m_entries[index].second = std::move(message);
        // Putting a taken identifier again makes it findable.
        m_taken[index] = false;
        return;
    }
    slot = {static_cast<std::int32_t>(m_entries.size()), tag_of(hash)};
    m_entries.emplace_back(std::move(id), std::move(message));
    m_taken.push_back(false);
}

std::optional<std::size_t> PrefetchTable::index_of(const EntryId& id) const {
    // With no slots there is nothing to probe.
    if (m_slots.empty())
        return std::nullopt;
    std::int32_t index = m_slots[slot_of(id, hash_of(id))].index;
    if (index < 0 || m_taken[static_cast<std::size_t>(index)])
        return std::nullopt;
    return static_cast<std::size_t>(index);
}

StoredMessage* PrefetchTable::find(const EntryId& id) {
    auto index = index_of(id);
    return index ? &m_entries[*index].second : nullptr;
}

std::optional<StoredMessage> PrefetchTable::take(const EntryId& id) {
    auto index = index_of(id);
    if (!index)
        return std::nullopt;
    // The entry keeps its slot with a moved-from message, and only this mark hides it.
    m_taken[*index] = true;
    return std::move(m_entries[*index].second);
}

}  // namespace parlex
