#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/Sqlite.h"

namespace parlex::platform {

// The columns of one result row, each checked against the type the schema
// gives it. A damaged file can hand back a value of any type in any
// column, and one of the wrong type would otherwise read quietly as 0, as
// some text or as a blob of any size. The reader takes the columns it
// needs and then asks whether all of them were sound.
class CheckedRow {
public:
    explicit CheckedRow(const SqliteStatement& query) : m_query(query) {}

    // Whether every column read so far had its schema's type and size.
    bool sound() const { return m_sound; }

    std::int64_t integer(int column);
    // An integer column that may be NULL.
    std::optional<std::int64_t> optional_integer(int column);
    // A text column that may be NULL.
    std::optional<std::u16string> optional_text(int column);
    // A text column whose NULL reads as an empty text.
    std::u16string text(int column) { return optional_text(column).value_or(u""); }
    // A blob of min_bytes to max_bytes; no bytes when it is not one.
    std::span<const std::uint8_t> blob(int column, std::size_t min_bytes, std::size_t max_bytes);

private:
    void expect(bool holds) { m_sound = m_sound && holds; }

    const SqliteStatement& m_query;
    bool m_sound = true;
};

}  // namespace parlex::platform
