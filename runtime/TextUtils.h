#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace parlex {

std::u16string number_to_text(int value);
std::u16string number_to_text(long value);
std::u16string number_to_text(long long value);
std::u16string number_to_text(unsigned value);
std::u16string number_to_text(unsigned long value);
std::u16string number_to_text(unsigned long long value);
std::u16string number_to_text(double value);
// Each byte of ASCII text becomes one character.
std::u16string narrow_to_wide(std::string_view text);

using TextIterator = std::u16string_view::const_iterator;

// Past the characters the locale calls space.
TextIterator skip_white_space(TextIterator begin, TextIterator end);

struct ParsedInteger {
    long value = 0;
    TextIterator position;
};
// White space, an optional sign, then at least one decimal digit.
std::optional<ParsedInteger> parse_integer(TextIterator begin, TextIterator end);

struct Word {
    std::u16string text;
    TextIterator position;
};
// The characters up to the first white space.
Word copy_until_white_space(TextIterator begin, TextIterator end);

std::u16string lower_case_copy(std::u16string_view text);
std::u16string upper_case_copy(std::u16string_view text);

}  // namespace parlex
