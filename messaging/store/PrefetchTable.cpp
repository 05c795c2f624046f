#include "messaging/store/PrefetchTable.h"

namespace parlex {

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
    if (size != m_slots.size()) {
        m_slots.assign(size, -1);
        for (std::size_t i = 0; i < m_entries.size(); ++i)
            m_slots[slot_of(m_entries[i].first)] = static_cast<std::int32_t>(i);
    }
}

std::size_t PrefetchTable::slot_of(const EntryId& id) const {
    std::size_t mask = m_slots.size() - 1;
    std::size_t slot = EntryIdHash()(id) & mask;
    while (m_slots[slot] >= 0 && !(m_entries[static_cast<std::size_t>(m_slots[slot])].first == id))
        slot = (slot + 1) & mask;
    return slot;
}

void PrefetchTable::grow() {
    std::size_t size = m_slots.empty() ? 1024 : m_slots.size() * 2;
    m_slots.assign(size, -1);
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        m_slots[slot_of(m_entries[i].first)] = static_cast<std::int32_t>(i);
}

void PrefetchTable::put(EntryId id, StoredMessage message) {
    if ((m_entries.size() + 1) * 2 > m_slots.size())
        grow();
    std::size_t slot = slot_of(id);
    if (m_slots[slot] >= 0) {
        auto index = static_cast<std::size_t>(m_slots[slot]);
        m_entries[index].second = std::move(message);
        m_taken[index] = false;
        return;
    }
    m_slots[slot] = static_cast<std::int32_t>(m_entries.size());
    m_entries.emplace_back(std::move(id), std::move(message));
    m_taken.push_back(false);
}

StoredMessage* PrefetchTable::find(const EntryId& id) {
    if (m_slots.empty())
        return nullptr;
    std::int32_t index = m_slots[slot_of(id)];
    if (index < 0 || m_taken[static_cast<std::size_t>(index)])
        return nullptr;
    return &m_entries[static_cast<std::size_t>(index)].second;
}

std::optional<StoredMessage> PrefetchTable::take(const EntryId& id) {
    if (m_slots.empty())
        return std::nullopt;
    std::int32_t index = m_slots[slot_of(id)];
    if (index < 0 || m_taken[static_cast<std::size_t>(index)])
        return std::nullopt;
    m_taken[static_cast<std::size_t>(index)] = true;
    return std::move(m_entries[static_cast<std::size_t>(index)].second);
}

}  // namespace parlex
