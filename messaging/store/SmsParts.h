#pragma once

#include <string_view>

namespace parlex {

// How the network carries a text: GSM 03.38 septets when every character
// is in the default alphabet or its extension table, else UCS-2 (UTF-16
// code units).
enum class SmsEncoding { SevenBit, Ucs2 };

// The parts a text is sent in and the room left in the last one, counted
// as the network sends it. A 7-bit text fits 160 septets in a single part
// and 153 in each part of a longer one, and an extension character takes
// two (the escape and the character); a UCS-2 text fits 70 code units in
// a single part and 67 in each part of a longer one, and a character
// beyond the basic plane takes two (a surrogate pair). A part never ends
// inside an escape pair or a surrogate pair: such a part holds one less.
struct SmsParts {
    SmsEncoding encoding = SmsEncoding::SevenBit;
    int characters = 0;  // code points of the text
    int parts = 1;
    int left = 160;  // septets or code units that still fit in the last part
};

// Whether the character is in the GSM 03.38 default alphabet or its
// extension table (the escape code itself is not a character).
bool is_gsm_character(char32_t character);
// Whether the character is in the extension table: sent as two septets.
bool is_gsm_extension(char32_t character);
SmsParts count_sms_parts(std::u16string_view text);
// "7-bit" or "UCS-2".
std::string_view encoding_name(SmsEncoding encoding);

}  // namespace parlex
