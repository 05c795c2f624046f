#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace parlex {

class SmsRecord;

// The web links and phone numbers in a message text, each an unchanged
// piece of the text, in the order they end in it.
std::vector<std::u16string> find_links(std::u16string_view text);
// Fills the record's link list from its text (replacing what was there).
void detect_links(SmsRecord& message);
// True when a found link is a web address rather than a number.
bool is_web_link(std::u16string_view link);
// The message menu's commands for a link list, in its order: "Visit " and
// the link for a web link, "Call " and the number for a number.
std::vector<std::u16string> link_commands(const std::vector<std::u16string>& links);

}  // namespace parlex
