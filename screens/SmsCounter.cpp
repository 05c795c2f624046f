/*
 * Formats the SMS counter: parts 2 and left 40 with the word "SMS" give "2 SMS (40)".
 */
#include "screens/SmsCounter.h"

#include "runtime/TextUtils.h"

namespace parlex {

std::u16string sms_counter_text(const SmsParts& parts, std::u16string_view sms_word) {
    return number_to_text(parts.parts) + u" " + std::u16string(sms_word) + u" (" + number_to_text(parts.left) + u")";
}

}  // namespace parlex
