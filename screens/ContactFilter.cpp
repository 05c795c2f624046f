/*
 * Holds the lower-cased filter text and matches it against entries' names and numbers. Static
 * helpers serve the contacts screen's ruler letters, typed entries and contact details. Each match
 * lowers the text again on every call, and the positions it returns index that lowered copy.
 */
#include "screens/ContactFilter.h"

#include "messaging/model/Chat.h"
#include "runtime/TextUtils.h"

namespace parlex {

namespace {

// The first character of the text, a surrogate pair whole.
std::u16string_view first_character(std::u16string_view text) {
    if (text.empty())
        return text;
    // A high surrogate with a unit after it is kept together with that unit; a lone one at the end
    // is returned alone.
    bool pair = text[0] >= 0xD800 && text[0] <= 0xDBFF && text.size() > 1;
    return text.substr(0, pair ? 2 : 1);
}

}  // namespace

ContactFilter::ContactFilter(std::u16string_view text) : m_lower(lower_case_copy(text)) {}

int ContactFilter::word_start_in(std::u16string_view text) const {
    // An empty filter is found nowhere; passes lets every entry through for it on its own.
    if (m_lower.empty())
        return -1;
    std::u16string lower = lower_case_copy(text);
    // The search resumes one unit past each hit. The filter "an" in "joan anders" is passed over
    // at 2, after "o", and found at 5, right after the space.
    for (std::size_t at = lower.find(m_lower); at != std::u16string::npos; at = lower.find(m_lower, at + 1))
        if (at == 0 || lower[at - 1] == u' ')
            return static_cast<int>(at);
    return -1;
}

int ContactFilter::anywhere_in(std::u16string_view text) const {
    if (m_lower.empty())
        return -1;
    std::size_t at = lower_case_copy(text).find(m_lower);
    return at == std::u16string::npos ? -1 : static_cast<int>(at);
}

bool ContactFilter::passes(const PhoneEntry& entry) const {
    return m_lower.empty() || word_start_in(entry.name) >= 0 || anywhere_in(entry.number) >= 0;
}

std::u16string ContactFilter::ruler_letter(const PhoneEntry& entry) {
    // An entry without a name files under its number's first character, such as "+" for "+123".
    return upper_case_copy(first_character(entry.name.empty() ? entry.number : entry.name));
}

std::u16string ContactFilter::ruler_letters(const std::vector<PhoneEntry>& entries, const std::vector<int>& visible) {
    std::u16string letters;
    std::u16string last;
    for (int index : visible) {
        std::u16string letter = ruler_letter(entries[static_cast<std::size_t>(index)]);
        // Only repeats in a row are dropped, so visible entries filed A, B, A give "ABA". Each
        // index in visible must be a valid index into entries.
        if (letter.empty() || letter == last)
            continue;
        letters += letter;
        last = std::move(letter);
    }
    return letters;
}

bool ContactFilter::dialable(std::u16string_view text) {
    if (text.empty())
        return false;
    for (char16_t c : text)
        if (!(c >= u'0' && c <= u'9') && c != u' ' && c != u'+' && c != u'-')
            return false;
    return true;
}

PhoneEntry ContactFilter::typed_entry(std::u16string_view text) {
    PhoneEntry entry;
    entry.number = text;
    // An empty key turns the text into a name that is its own key, with no number.
    entry.key = chat_key(text);
    if (entry.key.empty()) {
        // No digit at all: a name, and its own key.
        entry.name = text;
        entry.key = text;
        entry.number.clear();
    }
    return entry;
}

std::u16string ContactFilter::details(const std::u16string& name, const std::u16string& number) {
    // Name "Ann" with number "555" gives "Ann 555", and name "555" with number "555" gives "555".
    // When one of the two is empty, the size comparison returns the other; a tie returns the
    // number.
    if (!name.empty() && !number.empty() && name.find(number) == std::u16string::npos &&
        number.find(name) == std::u16string::npos)
        return name + u" " + number;
    return name.size() > number.size() ? name : number;
}

}  // namespace parlex
