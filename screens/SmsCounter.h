#pragma once

#include <string>
#include <string_view>

namespace parlex {

// How many SMS parts a text needs and how many characters those parts
// hold. A text whose every character is in the GSM 7-bit alphabet (with
// its extension table, each such character counted as one) fits 160 in a
// single part and 153 in each part of a longer one; any other text is
// sent as UCS-2: 70 in a single part, 67 in each part of a longer one.
struct SmsParts {
    int characters = 0;  // code points of the text
    int parts = 1;
    int capacity = 160;  // characters the parts hold together
    int left() const { return capacity - characters; }
};

// Whether the character is in the GSM 03.38 default alphabet or its
// extension table (the escape code itself is not a character).
bool is_gsm_character(char32_t character);
SmsParts count_sms_parts(std::u16string_view text);
// The counter's text: parts, a blank, the word for SMS, then the
// characters left in parentheses, as in "1 SMS (160)".
std::u16string sms_counter_text(const SmsParts& parts, std::u16string_view sms_word);

}  // namespace parlex
