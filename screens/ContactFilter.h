#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "messaging/contacts/PhoneEntry.h"

namespace parlex {

// What the contacts screen decides about entries of the number list and
// the text typed into its filter edit, apart from any widget.
class ContactFilter {
public:
    // The filter as typed; compared without regard to letter case.
    explicit ContactFilter(std::u16string_view text);

    bool empty() const { return m_lower.empty(); }
    int length() const { return static_cast<int>(m_lower.size()); }

    // Whether the entry passes: the filter begins a word of its name (at
    // the start or right after a space), or stands anywhere in its number.
    bool passes(const PhoneEntry& entry) const;
    // Where the filter begins a word of the text, -1 for nowhere.
    int word_start_in(std::u16string_view text) const;
    // Where the filter first stands in the text, -1 for nowhere.
    int anywhere_in(std::u16string_view text) const;

    // The first character a ruler files the entry under: of its name, or
    // of its number when it has no name; upper case.
    static std::u16string ruler_letter(const PhoneEntry& entry);
    // One letter per run of entries with the same first letter, in order.
    static std::u16string ruler_letters(const std::vector<PhoneEntry>& entries, const std::vector<int>& visible);
    // Whether a typed text can only be a number: not empty, and nothing but
    // the digits 0-9, spaces, "+" and "-".
    static bool dialable(std::u16string_view text);
    // The entry a typed text stands for: a number with its chat key, or,
    // without any digit, a name that is its own key.
    static PhoneEntry typed_entry(std::u16string_view text);
    // A contact's details as one line for a message: name and number when
    // neither holds the other, else the longer of the two.
    static std::u16string details(const std::u16string& name, const std::u16string& number);

private:
    std::u16string m_lower;
};

}  // namespace parlex
