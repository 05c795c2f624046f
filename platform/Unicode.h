#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parlex::platform {

// UTF-8 appears only at the edges (host file names, terminal output, tool
// arguments); everything inside is UTF-16.

// Strict conversion: nullopt for ill-formed UTF-8 (overlong forms,
// surrogates, truncated sequences), never a replacement character.
std::optional<std::u16string> utf8_to_utf16(std::string_view text);
// Unpaired surrogates become U+FFFD.
std::string utf16_to_utf8(std::u16string_view text);
// For literals and host texts already known to be valid: ill-formed input
// becomes U+FFFD.
std::u16string widen_utf8(std::string_view text);

// The code point that starts at index i of UTF-16 text, and how many code
// units it takes: 2 for a surrogate pair, else 1 (an unpaired surrogate is
// returned as it stands).
struct CodePoint {
    char32_t value = 0;
    std::size_t units = 1;
};
inline CodePoint code_point_at(std::u16string_view text, std::size_t i) {
    char16_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
        return CodePoint{0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (text[i + 1] - 0xDC00u), 2};
    return CodePoint{c, 1};
}

// Locale-aware helpers on ICU, for the user's default locale.
std::u16string to_lower(std::u16string_view text);
std::u16string to_upper(std::u16string_view text);
bool is_white_space(char16_t c);
// The text with the combining marks of every script taken off its letters
// ("ё" becomes "е", "é" becomes "e"), in composed form: what the search
// index holds of a message and what a query is matched in. Text without
// any letter outside ASCII comes back as it is, cheaply.
std::u16string without_marks(std::u16string_view text);
// Code points that can be shown as emoji (with U+FE0F after them), and
// those shown as emoji without it (the smileys, not the digits or the heart).
bool is_emoji(char32_t c);
bool shows_as_emoji(char32_t c);
bool is_digit(char16_t c);
// The default locale's language as an ISO 639 code ("en", "ru"); empty when unknown.
std::string default_language_code();

// Calendar fields for the locale formatters.
struct CalendarFields {
    int year = 1601;
    int month = 1;  // 1-12
    int day = 1;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

enum class DateStyle { Short, Long };
enum class TimeStyle { WithoutSeconds, WithSeconds };
std::u16string format_date(const CalendarFields& fields, DateStyle style);
std::u16string format_time(const CalendarFields& fields, TimeStyle style);

}  // namespace parlex::platform
