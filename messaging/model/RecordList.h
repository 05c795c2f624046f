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
class RecordList {
public:
    using value_type = SmsRecord;
    using iterator = std::vector<SmsRecord>::iterator;
    using const_iterator = std::vector<SmsRecord>::const_iterator;

    RecordList() = default;
    RecordList(const RecordList& other) = default;  // the same records: the same stamp
    RecordList(RecordList&& other) noexcept : m_records(std::move(other.m_records)), m_revision(other.m_revision) {
        other.touch();
    }
    RecordList& operator=(const RecordList& other) {
        m_records = other.m_records;
        touch();
        return *this;
    }
    RecordList& operator=(RecordList&& other) noexcept {
        m_records = std::move(other.m_records);
        touch();
        other.touch();
        return *this;
    }

    std::uint64_t revision() const { return m_revision; }

    std::size_t size() const { return m_records.size(); }
    bool empty() const { return m_records.empty(); }
    void reserve(std::size_t count) { m_records.reserve(count); }

    const SmsRecord& operator[](std::size_t i) const { return m_records[i]; }
    const SmsRecord& front() const { return m_records.front(); }
    const SmsRecord& back() const { return m_records.back(); }
    const_iterator begin() const { return m_records.begin(); }
    const_iterator end() const { return m_records.end(); }

    SmsRecord& operator[](std::size_t i) {
        touch();
        return m_records[i];
    }
    SmsRecord& front() {
        touch();
        return m_records.front();
    }
    SmsRecord& back() {
        touch();
        return m_records.back();
    }
    iterator begin() {
        touch();
        return m_records.begin();
    }
    iterator end() {
        touch();
        return m_records.end();
    }

    void push_back(SmsRecord record) {
        touch();
        m_records.push_back(std::move(record));
    }
    template <typename... Args>
    SmsRecord& emplace_back(Args&&... args) {
        touch();
        return m_records.emplace_back(std::forward<Args>(args)...);
    }
    void erase_at(std::size_t position) {
        touch();
        m_records.erase(m_records.begin() + static_cast<std::ptrdiff_t>(position));
    }
    void clear() {
        touch();
        m_records.clear();
    }

private:
    static std::uint64_t next_revision() {
        static std::atomic<std::uint64_t> counter{0};
        return counter.fetch_add(1, std::memory_order_relaxed) + 1;
    }
    void touch() { m_revision = next_revision(); }

    std::vector<SmsRecord> m_records;
    // Unique to this sequence of records: every change draws a new value
    // from one counter, so two lists never share a stamp by chance.
    std::uint64_t m_revision = next_revision();
};

}  // namespace parlex
