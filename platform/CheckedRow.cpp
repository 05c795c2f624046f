#include "platform/CheckedRow.h"

namespace parlex::platform {

using Type = SqliteStatement::Type;

std::int64_t CheckedRow::integer(int column) {
    expect(m_query.type(column) == Type::Integer);
    return m_query.int64(column);
}

std::optional<std::int64_t> CheckedRow::optional_integer(int column) {
    Type type = m_query.type(column);
    if (type == Type::Null)
        return std::nullopt;
    expect(type == Type::Integer);
    return m_query.int64(column);
}

// The store keeps its texts in UTF-8, and asking SQLite for UTF-16 makes
// it translate every value through a scratch allocation of its own; the
// raw bytes of an all-ASCII value (nearly every number, name and message)
// widen directly instead. Anything else still goes through SQLite's
// translation, so every text reads exactly as SQLite gives it.
std::optional<std::u16string> CheckedRow::optional_text(int column) {
    Type type = m_query.type(column);
    if (type == Type::Null)
        return std::nullopt;
    expect(type == Type::Text);
    auto bytes = m_query.blob_view(column);
    std::u16string text(bytes.size(), u'\0');
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        std::uint8_t byte = bytes[i];
        if (byte >= 0x80)
            return m_query.text(column);
        text[i] = static_cast<char16_t>(byte);
    }
    return text;
}

std::span<const std::uint8_t> CheckedRow::blob(int column, std::size_t min_bytes, std::size_t max_bytes) {
    expect(m_query.type(column) == Type::Blob);
    auto bytes = m_query.blob_view(column);
    expect(bytes.size() >= min_bytes && bytes.size() <= max_bytes);
    return m_sound ? bytes : std::span<const std::uint8_t>();
}

}  // namespace parlex::platform
