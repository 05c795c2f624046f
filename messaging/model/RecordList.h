#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "messaging/store/SmsRecord.h"

namespace parlex {

// A chat's records, oldest first: a vector that stamps itself with a new
// revision on every access that could change a record or the sequence.
// Whoever keeps something worked out from the records (the cache writer
// keeps where it last found them in a file's bytes) can tell, by comparing
// the stamp, that the records are still exactly those it looked at.
//
// Reading through a const list never changes the stamp; code that only
// reads should do so through a const reference (std::as_const).
//
// A list read from the chat cache file may hold its records still as the
// file's record blocks (folder, length, identifier bytes, checked by the
// reader): they become records when first looked at, so that a start
// shows the chat list without making every record of every chat.
class RecordList {
public:
    using value_type = SmsRecord;
    using iterator = std::vector<SmsRecord>::iterator;
    using const_iterator = std::vector<SmsRecord>::const_iterator;

    RecordList() = default;
    RecordList(const RecordList& other) = default;  // the same records: the same stamp
    RecordList(RecordList&& other) noexcept
        : m_records(std::move(other.m_records)), m_blocks(std::move(other.m_blocks)), m_revision(other.m_revision) {
        other.m_blocks = {};
        other.touch();
    }
    RecordList& operator=(const RecordList& other) {
        m_records = other.m_records;
        m_blocks = other.m_blocks;
        touch();
        return *this;
    }
    RecordList& operator=(RecordList&& other) noexcept {
        m_records = std::move(other.m_records);
        m_blocks = std::move(other.m_blocks);
        other.m_blocks = {};
        touch();
        other.touch();
        return *this;
    }

    // The records are the count record blocks that start at offset in the
    // buffer; the caller has checked every block.
    void assign_blocks(const EntryId& buffer, std::int32_t offset, std::uint32_t count) {
        touch();
        m_records.clear();
        m_blocks = {buffer, offset, count};
    }

    std::uint64_t revision() const { return m_revision; }

    std::size_t size() const { return m_blocks.count ? m_blocks.count : m_records.size(); }
    bool empty() const { return size() == 0; }
    void reserve(std::size_t count) { m_records.reserve(count); }

    const SmsRecord& operator[](std::size_t i) const { return records()[i]; }
    const SmsRecord& front() const { return records().front(); }
    const SmsRecord& back() const { return records().back(); }
    const_iterator begin() const { return records().begin(); }
    const_iterator end() const { return records().end(); }

    SmsRecord& operator[](std::size_t i) { return changing()[i]; }
    SmsRecord& front() { return changing().front(); }
    SmsRecord& back() { return changing().back(); }
    iterator begin() { return changing().begin(); }
    iterator end() { return changing().end(); }

    void push_back(SmsRecord record) { changing().push_back(std::move(record)); }
    template <typename... Args>
    SmsRecord& emplace_back(Args&&... args) {
        return changing().emplace_back(std::forward<Args>(args)...);
    }
    void insert_at(std::size_t position, SmsRecord record) {
        std::vector<SmsRecord>& records = changing();
        records.insert(records.begin() + static_cast<std::ptrdiff_t>(position), std::move(record));
    }
    void erase_at(std::size_t position) {
        std::vector<SmsRecord>& records = changing();
        records.erase(records.begin() + static_cast<std::ptrdiff_t>(position));
    }
    void clear() {
        touch();
        m_blocks = {};
        m_records.clear();
    }

private:
    struct Blocks {
        EntryId buffer;
        std::int32_t offset = 0;
        std::uint32_t count = 0;  // 0: the records are made
    };

    // The records, made from the blocks on first need; making them changes
    // nothing a reader could tell, so the stamp stays.
    const std::vector<SmsRecord>& records() const {
        if (m_blocks.count)
            make_records();
        return m_records;
    }
    std::vector<SmsRecord>& changing() {
        records();
        touch();
        return m_records;
    }
    void make_records() const {
        const std::uint8_t* data = m_blocks.buffer.data();
        m_records.reserve(m_blocks.count);
        std::int32_t at = m_blocks.offset;
        for (std::uint32_t i = 0; i < m_blocks.count; ++i) {
            auto folder = static_cast<FolderKind>(data[at] | (data[at + 1] << 8));
            std::int32_t length = data[at + 2] | (data[at + 3] << 8);
            m_records.emplace_back(m_blocks.buffer.slice(at + 4, length), folder);
            at += 4 + length;
        }
        m_blocks = {};
    }

    static std::uint64_t next_revision() {
        static std::atomic<std::uint64_t> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    void touch() { m_revision = next_revision(); }

    mutable std::vector<SmsRecord> m_records;
    mutable Blocks m_blocks;
    // Unique to this sequence of records: every change draws a new value
    // from one counter, so two lists never share a stamp by chance.
    std::uint64_t m_revision = next_revision();
};

}  // namespace parlex
