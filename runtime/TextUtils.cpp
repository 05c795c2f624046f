/*
 * Text helpers over UTF-16 strings. Numbers are printed through snprintf into a narrow buffer and
 * then widened byte by byte. The parsers walk a pair of string_view iterators, and each returns
 * the position where it stopped, so calls can be chained along one line of text.
 */
#include "runtime/TextUtils.h"

#include <cstdio>

#include "platform/Unicode.h"

namespace parlex {

namespace {

// A negative snprintf result marks a formatting error and yields empty text rather than a bad
// length.
template <typename T>
std::u16string format_number(const char* format, T value) {
    char buffer[64];
    int length = std::snprintf(buffer, sizeof(buffer), format, value);
    return narrow_to_wide(std::string_view(buffer, static_cast<std::size_t>(length > 0 ? length : 0)));
}

}  // namespace

std::u16string number_to_text(int value) { return format_number("%d", value); }
std::u16string number_to_text(long value) { return format_number("%ld", value); }
std::u16string number_to_text(long long value) { return format_number("%lld", value); }
std::u16string number_to_text(unsigned value) { return format_number("%u", value); }
std::u16string number_to_text(unsigned long value) { return format_number("%lu", value); }
std::u16string number_to_text(unsigned long long value) { return format_number("%llu", value); }
// %f always prints six decimals: 2.5 becomes "2.500000".
std::u16string number_to_text(double value) { return format_number("%f", value); }

// Going through unsigned char keeps bytes above 0x7F as the characters U+0080 to U+00FF instead of
// sign-extending them into large code units.
std::u16string narrow_to_wide(std::string_view text) {
    std::u16string wide(text.size(), u'\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        wide[i] = static_cast<unsigned char>(text[i]);
    return wide;
}

TextIterator skip_white_space(TextIterator begin, TextIterator end) {
    while (begin != end && platform::is_white_space(*begin))
        ++begin;
    return begin;
}

// Trace of "  -42x": the spaces are skipped, the sign sets negative, 42 is accumulated, 0UL - 42
// cast to long gives -42, and position points at 'x'. With no digit after the optional sign the
// result is nullopt and nothing is consumed.
std::optional<ParsedInteger> parse_integer(TextIterator begin, TextIterator end) {
    TextIterator at = skip_white_space(begin, end);
    if (at == end)
        return std::nullopt;
    bool negative = false;
    if (*at == u'+' || *at == u'-') {
        negative = *at == u'-';
        ++at;
    }
    if (at == end || *at < u'0' || *at > u'9')
        return std::nullopt;
    // Accumulate in unsigned arithmetic so that a long run of digits wraps
    // instead of overflowing a signed value.
    unsigned long value = 0;
    while (at != end && *at >= u'0' && *at <= u'9') {
        value = value * 10 + static_cast<unsigned long>(*at - u'0');
        ++at;
    }
    return ParsedInteger{static_cast<long>(negative ? 0UL - value : value), at};
}

// An empty word comes back, with position equal to begin, when begin already sits on white space
// or at end.
Word copy_until_white_space(TextIterator begin, TextIterator end) {
    TextIterator at = begin;
    while (at != end && !platform::is_white_space(*at))
        ++at;
    return Word{std::u16string(begin, at), at};
}

std::u16string lower_case_copy(std::u16string_view text) { return platform::to_lower(text); }
std::u16string upper_case_copy(std::u16string_view text) { return platform::to_upper(text); }

}  // namespace parlex
