/*
 * Works out how a UTF-16 text would be split into SMS parts. It first decodes the text into
 * characters, joining surrogate pairs. It chooses 7-bit when every character is in the sorted GSM
 * table and UCS-2 otherwise. It then counts each character's units and, for a text too long for
 * one part, fills the parts greedily.
 */
#include "messaging/store/SmsParts.h"

#include <algorithm>
#include <array>
#include <vector>

namespace parlex {

namespace {

// The GSM 03.38 default alphabet without the escape code, then its
// extension table, as code points in ascending order.
constexpr std::array<char32_t, 137> gsm_characters = [] {
    std::array<char32_t, 137> table{
        0x000A, 0x000C, 0x000D, 0x0020, 0x0021, 0x0022, 0x0023, 0x0024, 0x0025, 0x0026, 0x0027, 0x0028, 0x0029,
        0x002A, 0x002B, 0x002C, 0x002D, 0x002E, 0x002F, 0x0030, 0x0031, 0x0032, 0x0033, 0x0034, 0x0035, 0x0036,
        0x0037, 0x0038, 0x0039, 0x003A, 0x003B, 0x003C, 0x003D, 0x003E, 0x003F, 0x0040, 0x0041, 0x0042, 0x0043,
        0x0044, 0x0045, 0x0046, 0x0047, 0x0048, 0x0049, 0x004A, 0x004B, 0x004C, 0x004D, 0x004E, 0x004F, 0x0050,
        0x0051, 0x0052, 0x0053, 0x0054, 0x0055, 0x0056, 0x0057, 0x0058, 0x0059, 0x005A, 0x005B, 0x005C, 0x005D,
        0x005E, 0x005F, 0x0061, 0x0062, 0x0063, 0x0064, 0x0065, 0x0066, 0x0067, 0x0068, 0x0069, 0x006A, 0x006B,
        0x006C, 0x006D, 0x006E, 0x006F, 0x0070, 0x0071, 0x0072, 0x0073, 0x0074, 0x0075, 0x0076, 0x0077, 0x0078,
        0x0079, 0x007A, 0x007B, 0x007C, 0x007D, 0x007E, 0x00A1, 0x00A3, 0x00A4, 0x00A5, 0x00A7, 0x00BF, 0x00C4,
        0x00C5, 0x00C6, 0x00C7, 0x00C9, 0x00D1, 0x00D6, 0x00D8, 0x00DC, 0x00DF, 0x00E0, 0x00E4, 0x00E5, 0x00E6,
        0x00E8, 0x00E9, 0x00EC, 0x00F1, 0x00F2, 0x00F6, 0x00F8, 0x00F9, 0x00FC, 0x0393, 0x0394, 0x0398, 0x039B,
        0x039E, 0x03A0, 0x03A3, 0x03A6, 0x03A8, 0x03A9, 0x20AC,
    };
    return table;
}();

// std::binary_search in is_gsm_character gives correct answers only on a sorted table, so an entry
// added out of order fails the build instead of silently missing.
static_assert(std::is_sorted(gsm_characters.begin(), gsm_characters.end()));

// The extension table: form feed, ^ { } \ [ ~ ] | and the euro sign.
constexpr std::array<char32_t, 10> gsm_extension{0x000C, 0x005B, 0x005C, 0x005D, 0x005E,
                                                 0x007B, 0x007C, 0x007D, 0x007E, 0x20AC};

// is_gsm_extension relies on the same sorted order for its binary search.
static_assert(std::is_sorted(gsm_extension.begin(), gsm_extension.end()));

struct PartSizes {
    int single;  // room of a text sent in one part
    int part;    // room of each part of a longer text
};

constexpr PartSizes seven_bit_sizes{160, 153};
constexpr PartSizes ucs2_sizes{70, 67};

bool is_high_surrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool is_low_surrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The text's characters, each with the code units it takes in UTF-16; a
// lone surrogate is a character of its own.
struct Character {
    char32_t code = 0;
    int utf16_units = 1;
};

std::vector<Character> characters_of(std::u16string_view text) {
    std::vector<Character> result;
    result.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A pair is joined only when a low surrogate really follows. For example, D83D DE00 gives
        // 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, taking 2 units. A high surrogate at the end of
        // the text, or one followed by anything else, falls through as a 1-unit character.
        if (is_high_surrogate(text[i]) && i + 1 < text.size() && is_low_surrogate(text[i + 1])) {
            result.push_back({0x10000 + ((static_cast<char32_t>(text[i]) - 0xD800) << 10) + (text[i + 1] - 0xDC00), 2});
            ++i;
        } else {
            result.push_back({text[i], 1});
        }
    }
    return result;
}

}  // namespace

bool is_gsm_character(char32_t character) {
    return std::binary_search(gsm_characters.begin(), gsm_characters.end(), character);
}

bool is_gsm_extension(char32_t character) {
    return std::binary_search(gsm_extension.begin(), gsm_extension.end(), character);
}

std::string_view encoding_name(SmsEncoding encoding) {
    return encoding == SmsEncoding::SevenBit ? "7-bit" : "UCS-2";
}

SmsParts count_sms_parts(std::u16string_view text) {
    std::vector<Character> characters = characters_of(text);
    // std::all_of is true on an empty range, so an empty text comes out as 7-bit with 0
    // characters, 1 part and 160 left.
    bool seven_bit = std::all_of(characters.begin(), characters.end(),
                                 [](const Character& c) { return is_gsm_character(c.code); });
    auto units_of = [seven_bit](const Character& c) {
        // In 7-bit an extension character costs the escape plus itself. In UCS-2 the cost is the
        // character's UTF-16 length, so a surrogate pair counts 2.
        return seven_bit ? (is_gsm_extension(c.code) ? 2 : 1) : c.utf16_units;
    };
    PartSizes sizes = seven_bit ? seven_bit_sizes : ucs2_sizes;
    SmsParts result;
    result.encoding = seven_bit ? SmsEncoding::SevenBit : SmsEncoding::Ucs2;
    result.characters = static_cast<int>(characters.size());

    int total = 0;
    for (const Character& c : characters)
        total += units_of(c);
    // A text of exactly 160 septets still fits in one part with 0 left. At 161 septets it needs
    // the smaller per-part room.
    if (total <= sizes.single) {
        result.left = sizes.single - total;
        return result;
    }
    // Longer texts are cut into parts whole characters at a time.
    int parts = 1;
    int used = 0;
    for (const Character& c : characters) {
        int units = units_of(c);
        // A character that would cross a part's end starts the next part whole. With 152 units
        // used, a 2-unit character makes 154 > 153, so that part closes at 152.
        if (used + units > sizes.part) {
            ++parts;
            used = 0;
        }
        used += units;
    }
    result.parts = parts;
    // For example, 161 plain characters fill the first part with 153 and leave 8 in the second,
    // giving 2 parts with 145 left.
    result.left = sizes.part - used;
    return result;
}

}  // namespace parlex
