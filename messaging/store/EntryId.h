#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace parlex {

// The bytes of a stored message's entry identifier: an immutable slice of a
// shared, reference-counted byte buffer. Copies share the buffer, so the
// identifier lists of the chat update and the records of the cache file
// cost no allocation per copy; the cache loader keeps the whole file in one
// buffer and hands out slices of it.
class EntryId {
public:
    // The longest identifier a store hands out: the chat cache keeps an
    // identifier's length in two bytes.
    static constexpr std::size_t max_stored_length = 65535;

    // An empty identifier: no message.
    EntryId();
    // A new buffer of its own holding a copy of the bytes.
    explicit EntryId(std::span<const std::uint8_t> bytes);
    ~EntryId();
    EntryId(const EntryId& other);
    EntryId(EntryId&& other) noexcept;
    EntryId& operator=(const EntryId& other);
    EntryId& operator=(EntryId&& other) noexcept;

    // A buffer of size bytes, zero-filled, not shared yet (for reading a file into).
    static EntryId with_size(std::size_t size);
    // A slice of this identifier's bytes sharing its buffer.
    EntryId slice(std::int32_t offset, std::int32_t length) const;

    bool empty() const { return m_length == 0; }
    std::int32_t length() const { return m_length; }
    const std::uint8_t* data() const;
    std::span<const std::uint8_t> bytes() const { return {data(), static_cast<std::size_t>(m_length)}; }
    // Writable bytes: takes a private copy of the slice first when the
    // buffer is shared with another identifier.
    std::uint8_t* mutable_data();
    // The whole buffer the identifier is a slice of, and where the slice
    // starts in it: a writer can then copy neighbouring slices of one
    // buffer (a file read whole) in one piece.
    std::span<const std::uint8_t> buffer_bytes() const { return {m_buffer->bytes(), m_buffer->size}; }
    std::int32_t offset() const { return m_offset; }
    // How many identifiers share the buffer (for tests and diagnostics).
    std::int32_t share_count() const;

    // Shorter first, then bytes as unsigned values.
    static int compare(const EntryId& a, const EntryId& b);
    bool operator==(const EntryId& other) const { return compare(*this, other) == 0; }
    bool operator<(const EntryId& other) const { return compare(*this, other) < 0; }

private:
    struct Buffer {
        std::atomic<std::int32_t> references;
        std::size_t size;
        std::uint8_t* bytes() { return reinterpret_cast<std::uint8_t*>(this + 1); }
    };
    static Buffer* allocate(std::size_t size);
    static void release(Buffer* buffer);
    static Buffer* empty_buffer();
    static void add_reference(Buffer* buffer);

    Buffer* m_buffer = nullptr;
    std::int32_t m_offset = 0;
    std::int32_t m_length = 0;
};

// Identifiers read one after another (the rows of a store window) packed
// into one shared buffer instead of one allocation each. The buffer is
// sized at the first identifier for that many of its length; one that
// does not fit, or a first one longer than a store's identifiers are,
// gets a buffer of its own. Bytes handed out as a slice are
// never written again, so the slices stay immutable like any identifier.
class EntryIdPacker {
public:
    explicit EntryIdPacker(std::size_t expected) : m_expected(expected) {}
    EntryId add(std::span<const std::uint8_t> bytes);

private:
    static constexpr std::size_t max_packed_bytes = 64;

    std::size_t m_expected;
    EntryId m_buffer;
    std::uint8_t* m_data = nullptr;  // taken while the buffer was not shared yet
    std::size_t m_used = 0;
    std::size_t m_capacity = 0;
};

// Sorts identifiers into the identifier order; quicker than a plain sort
// for the short identifiers of the store.
void sort_entry_ids(std::vector<EntryId>& ids);

// Hash of an identifier's bytes, for look-ups by identifier.
struct EntryIdHash {
    std::size_t operator()(const EntryId& id) const noexcept {
        std::size_t hash = 1469598103934665603ULL;
        for (std::uint8_t byte : id.bytes())
            hash = (hash ^ byte) * 1099511628211ULL;
        return hash;
    }
};

}  // namespace parlex
