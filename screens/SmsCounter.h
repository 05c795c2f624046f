#pragma once

#include <string>
#include <string_view>

#include "messaging/store/SmsParts.h"

namespace parlex {

// The counter's text: parts, a blank, the word for SMS, then what still
// fits in the last part in parentheses, as in "1 SMS (160)".
std::u16string sms_counter_text(const SmsParts& parts, std::u16string_view sms_word);

}  // namespace parlex
