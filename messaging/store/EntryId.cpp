#include "messaging/store/EntryId.h"

#include <cstring>
#include <new>
#include <algorithm>

namespace parlex {

EntryId::Buffer* EntryId::allocate(std::size_t size) {
    void* memory = ::operator new(sizeof(Buffer) + size);
    auto* buffer = new (memory) Buffer;
    buffer->references.store(1, std::memory_order_relaxed);
    buffer->size = size;
    return buffer;
}

void EntryId::release(Buffer* buffer) {
    if (buffer == empty_buffer())
        return;
    if (buffer && buffer->references.fetch_sub(1, std::memory_order_acq_rel) == 1) {
        buffer->~Buffer();
        ::operator delete(buffer);
    }
}

// Every empty identifier shares one buffer of size 0 that lives for the
// whole process and is never counted, so that empty and moved-from
// identifiers cost neither an allocation nor an interlocked operation.
EntryId::Buffer* EntryId::empty_buffer() {
    static Buffer* empty = allocate(0);
    return empty;
}

void EntryId::add_reference(Buffer* buffer) {
    if (buffer != empty_buffer())
        buffer->references.fetch_add(1, std::memory_order_relaxed);
}

EntryId::EntryId() : m_buffer(empty_buffer()) {}

EntryId::EntryId(std::span<const std::uint8_t> bytes)
    : m_buffer(allocate(bytes.size())), m_length(static_cast<std::int32_t>(bytes.size())) {
    if (!bytes.empty())
        std::memcpy(m_buffer->bytes(), bytes.data(), bytes.size());
}

EntryId::~EntryId() { release(m_buffer); }

EntryId::EntryId(const EntryId& other)
    : m_buffer(other.m_buffer), m_offset(other.m_offset), m_length(other.m_length) {
    add_reference(m_buffer);
}

// A moved-from identifier is left empty but still owns a buffer, so every
// identifier can be read and copied whatever happened to it.
EntryId::EntryId(EntryId&& other) noexcept
    : m_buffer(other.m_buffer), m_offset(other.m_offset), m_length(other.m_length) {
    other.m_buffer = empty_buffer();
    other.m_offset = 0;
    other.m_length = 0;
}

EntryId& EntryId::operator=(const EntryId& other) {
    if (this != &other) {
        add_reference(other.m_buffer);
        release(m_buffer);
        m_buffer = other.m_buffer;
        m_offset = other.m_offset;
        m_length = other.m_length;
    }
    return *this;
}

EntryId& EntryId::operator=(EntryId&& other) noexcept {
    if (this != &other) {
        std::swap(m_buffer, other.m_buffer);
        std::swap(m_offset, other.m_offset);
        std::swap(m_length, other.m_length);
    }
    return *this;
}

EntryId EntryId::with_size(std::size_t size) {
    EntryId id;
    release(id.m_buffer);
    id.m_buffer = allocate(size);
    if (size)
        std::memset(id.m_buffer->bytes(), 0, size);
    id.m_length = static_cast<std::int32_t>(size);
    return id;
}

EntryId EntryId::slice(std::int32_t offset, std::int32_t length) const {
    EntryId part(*this);
    part.m_offset = m_offset + offset;
    part.m_length = length;
    return part;
}

const std::uint8_t* EntryId::data() const { return m_buffer->bytes() + m_offset; }

std::uint8_t* EntryId::mutable_data() {
    if (m_buffer == empty_buffer())
        return m_buffer->bytes();
    if (m_buffer->references.load(std::memory_order_acquire) != 1) {
        EntryId copy(bytes());
        *this = std::move(copy);
    }
    return m_buffer->bytes() + m_offset;
}

std::int32_t EntryId::share_count() const {
    return m_buffer == empty_buffer() ? 0 : m_buffer->references.load(std::memory_order_relaxed);
}

namespace {

// A sort key for identifiers of up to sixteen bytes: the length, then the
// bytes as two big-endian numbers, zero-padded. Comparing keys gives the
// identifier order without a byte-wise comparison per step.
struct SortKey {
    std::int32_t length;
    std::uint32_t slot;
    std::uint64_t high;
    std::uint64_t low;
    bool operator<(const SortKey& other) const {
        if (length != other.length)
            return length < other.length;
        if (high != other.high)
            return high < other.high;
        return low < other.low;
    }
};

}  // namespace

void sort_entry_ids(std::vector<EntryId>& ids) {
    bool short_ids = true;
    for (auto& id : ids)
        if (id.length() > 16)
            short_ids = false;
    if (!short_ids) {
        std::sort(ids.begin(), ids.end());
        return;
    }
    std::vector<SortKey> keys(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        std::uint8_t padded[16] = {};
        std::memcpy(padded, ids[i].data(), static_cast<std::size_t>(ids[i].length()));
        std::uint64_t high = 0;
        std::uint64_t low = 0;
        for (int b = 0; b < 8; ++b) {
            high = (high << 8) | padded[b];
            low = (low << 8) | padded[8 + b];
        }
        keys[i] = {ids[i].length(), static_cast<std::uint32_t>(i), high, low};
    }
    // The store's identifiers share their length and their first eight
    // bytes; then a radix sort on the last eight is enough, and it skips the
    // digits all identifiers share.
    bool common_prefix = std::all_of(keys.begin(), keys.end(), [&](const SortKey& key) {
        return key.length == keys.front().length && key.high == keys.front().high;
    });
    if (common_prefix && keys.size() > 64) {
        std::vector<SortKey> scratch(keys.size());
        for (int shift = 0; shift < 64; shift += 16) {
            std::vector<std::uint32_t> counts(65537, 0);
            for (auto& key : keys)
                ++counts[((key.low >> shift) & 0xFFFF) + 1];
            if (counts[((keys.front().low >> shift) & 0xFFFF) + 1] == keys.size())
                continue;  // every identifier has this digit
            for (std::size_t d = 1; d < counts.size(); ++d)
                counts[d] += counts[d - 1];
            for (auto& key : keys)
                scratch[counts[(key.low >> shift) & 0xFFFF]++] = key;
            keys.swap(scratch);
        }
    } else {
        std::sort(keys.begin(), keys.end());
    }
    std::vector<EntryId> sorted;
    sorted.reserve(ids.size());
    for (auto& key : keys)
        sorted.push_back(std::move(ids[key.slot]));
    ids = std::move(sorted);
}

EntryId EntryIdPacker::add(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return EntryId();
    // Packing pays for the store's short identifiers; a long first one
    // would make the shared buffer as large as a thousand of it.
    if (!m_data && m_expected > 0 && bytes.size() <= max_packed_bytes) {
        m_capacity = m_expected * bytes.size();
        m_buffer = EntryId::with_size(m_capacity);
        m_data = m_buffer.mutable_data();
    }
    if (!m_data || m_capacity - m_used < bytes.size())
        return EntryId(bytes);
    std::memcpy(m_data + m_used, bytes.data(), bytes.size());
    EntryId id = m_buffer.slice(static_cast<std::int32_t>(m_used), static_cast<std::int32_t>(bytes.size()));
    m_used += bytes.size();
    return id;
}

int EntryId::compare(const EntryId& a, const EntryId& b) {
    if (a.m_length != b.m_length)
        return a.m_length < b.m_length ? -1 : 1;
    if (a.m_length == 0 || (a.m_buffer == b.m_buffer && a.m_offset == b.m_offset))
        return 0;  // no bytes, or the very same bytes
    int order = std::memcmp(a.data(), b.data(), static_cast<std::size_t>(a.m_length));
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

}  // namespace parlex
