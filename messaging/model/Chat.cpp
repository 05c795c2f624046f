/*
 * Derives a chat's key from its number, falling back to the number and then the name, and picks
 * the longest phone-number-like run out of free text.
 */
#include "messaging/model/Chat.h"

namespace parlex {

namespace {
bool is_decimal_digit(char16_t c) { return c >= u'0' && c <= u'9'; }
}  // namespace

std::u16string chat_key(std::u16string_view number) {
    // Filled from the end backwards, so the loop below reverses it; for example "+49 170 1234567"
    // gives "1234567".
    char16_t digits[7];
    int count = 0;
    for (auto it = number.rbegin(); it != number.rend() && count < 7; ++it) {
        if (is_decimal_digit(*it))
            digits[count++] = *it;
    }
    std::u16string key;
    key.reserve(static_cast<std::size_t>(count));
    for (int i = count - 1; i >= 0; --i)
        key.push_back(digits[i]);
    return key;
}

void Chat::set_key_from_number_and_name() {
    key = chat_key(number);
    if (key.empty())
        key = number.empty() ? name : number;
}

std::u16string extract_number(std::u16string_view text) {
    std::u16string current;
    std::u16string best;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char16_t c = text[i];
        bool digit = is_decimal_digit(c);
        // A plus is taken only as the first character of a run.
        if (digit || (c == u'+' && current.empty()))
            current.push_back(c);
        if (current.empty())
            continue;
        bool continues = digit || c == u' ' || c == u'(' || c == u')' || c == u'+' || c == u'-';
        // Separators keep the run open; the text's last character always closes it.
        if (continues && i + 1 < text.size())
            continue;
        // Runs of one character never count, and a tie keeps the earlier run.
        if (current.size() > best.size() && current.size() > 1)
            best = current;
        current.clear();
    }
    return best;
}

}  // namespace parlex
