#pragma once

#include <string_view>

namespace parlex {

// The message menu's entries for the links of a message: "Visit " and a
// web link, "Call " and a number.
inline constexpr std::u16string_view visit_command = u"Visit ";
inline constexpr std::u16string_view call_command = u"Call ";

// Opens a web link in the device's browser. Only http and https reach the
// opener: a link without one of them is given "http://", so no link text
// can become an option of the opener or open another kind of resource.
bool visit_link(std::u16string_view link);
// Dials a number through the opener as a "tel:" URI.
bool call_number(std::u16string_view number);
// Runs a "Visit " or "Call " command; false (and nothing done) for any
// other command. A start that fails is only logged, never shown.
bool run_link_command(std::u16string_view command);

}  // namespace parlex
