#include "messaging/store/PrefetchTable.h"

namespace parlex {

namespace {

constexpr std::uint64_t free_slot = ~std::uint64_t{0};

std::uint32_t hash_of(const EntryId& id) {
    std::size_t hash = EntryIdHash()(id);
    return static_cast<std::uint32_t>(hash ^ (hash >> 32));
}

std::uint64_t slot_value(std::uint32_t hash, std::size_t index) {
    return (static_cast<std::uint64_t>(hash) << 32) | static_cast<std::uint32_t>(index);
}

}  // namespace

void PrefetchTable::clear() {
    m_entries.clear();
    m_slots.clear();
    m_taken.clear();
}

void PrefetchTable::reserve(std::size_t count) {
    if (count <= m_entries.capacity())
        return;
    m_entries.reserve(count);
    m_taken.reserve(count);
    std::size_t size = m_slots.empty() ? 1024 : m_slots.size();
    while (size < count * 2)
        size *= 2;
    if (size != m_slots.size())
        rehash(size);
}

// The slot holding the identifier, or the free slot where it would go.
std::size_t PrefetchTable::slot_of(const EntryId& id, std::uint32_t hash) const {
    std::size_t mask = m_slots.size() - 1;
    std::size_t slot = hash & mask;
    for (;;) {
        std::uint64_t value = m_slots[slot];
        if (value == free_slot)
            return slot;
        if (static_cast<std::uint32_t>(value >> 32) == hash &&
            m_entries[static_cast<std::uint32_t>(value)].first == id)
            return slot;
        slot = (slot + 1) & mask;
    }
}

void PrefetchTable::rehash(std::size_t size) {
    m_slots.assign(size, free_slot);
    std::size_t mask = size - 1;
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        std::uint32_t hash = hash_of(m_entries[i].first);
        std::size_t slot = hash & mask;
        while (m_slots[slot] != free_slot)
            slot = (slot + 1) & mask;
        m_slots[slot] = slot_value(hash, i);
    }
}

std::int32_t PrefetchTable::index_of(const EntryId& id) const {
    if (m_slots.empty())
        return -1;
    std::uint64_t value = m_slots[slot_of(id, hash_of(id))];
    if (value == free_slot)
        return -1;
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
}

void PrefetchTable::put(EntryId id, StoredMessage message) {
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        rehash(m_slots.empty() ? 1024 : m_slots.size() * 2);
    std::uint32_t hash = hash_of(id);
    std::size_t slot = slot_of(id, hash);
    if (m_slots[slot] != free_slot) {
        auto index = static_cast<std::uint32_t>(m_slots[slot]);
        m_entries[index].second = std::move(message);
        m_taken[index] = false;
        return;
    }
    m_slots[slot] = slot_value(hash, m_entries.size());
    m_entries.emplace_back(std::move(id), std::move(message));
    m_taken.push_back(false);
}

StoredMessage* PrefetchTable::find(const EntryId& id) {
    std::int32_t index = index_of(id);
    if (index < 0 || m_taken[static_cast<std::size_t>(index)])
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)].second;
}

std::optional<StoredMessage> PrefetchTable::take(const EntryId& id) {
    std::int32_t index = index_of(id);
    if (index < 0 || m_taken[static_cast<std::size_t>(index)])
        return std::nullopt;
    m_taken[static_cast<std::size_t>(index)] = true;
    return std::move(m_entries[static_cast<std::size_t>(index)].second);
}

}  // namespace parlex
