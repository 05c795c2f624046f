/*
 * Checks count_sms_parts, which gives for a UTF-16 text its encoding, how many SMS parts it takes,
 * the room left in the last part and its count of code points. It also checks is_gsm_character and
 * is_gsm_extension, the character tables the counting relies on. The first test walks a table of
 * texts placed at each part boundary. The second scans every code point below 0x10000 to pin the
 * size of each table.
 */
#include <gtest/gtest.h>

#include <string>

#include "messaging/store/SmsParts.h"

namespace parlex {
namespace {

// Repeats piece count times, so a count of zero or less gives an empty string. A piece of two
// units, such as an emoji's surrogate pair, doubles the length in units.
std::u16string times(int count, std::u16string_view piece) {
    std::u16string text;
    for (int i = 0; i < count; ++i)
        text += piece;
    return text;
}

// Each case is checked against the parts and room GSM 03.38 gives: 7-bit
// texts in septets (160 alone, 153 a part; extension characters take two),
// others in UTF-16 code units (70 alone, 67 a part), and no part ends
// inside an escape pair or a surrogate pair.
TEST(SmsParts, TextsAtThePartBoundariesCountAsTheNetworkSendsThem) {
    const std::u16string emoji = u"\U0001F600";
    struct Case {
        const char* name;
        std::u16string text;
        SmsEncoding encoding;
        int parts;
        int left;
    };
    // left is the room in the final part. 161 letters fill two parts of 153, so 306 - 161 = 145.
    // An escape pair after 152 letters would end at septet 154, so it starts part two and leaves
    // 153 - 12 = 141. 36 emoji fit 33 pairs a part, so part two holds 6 units and 67 - 6 = 61. "5€
    // {x}" costs 1+2+1+2+1+2 = 9 septets, so 151 are left.
    const Case cases[] = {
        {"empty", u"", SmsEncoding::SevenBit, 1, 160},
        {"160 letters", times(160, u"a"), SmsEncoding::SevenBit, 1, 0},
        {"161 letters", times(161, u"a"), SmsEncoding::SevenBit, 2, 145},
        {"153 x 2 letters", times(306, u"a"), SmsEncoding::SevenBit, 2, 0},
        {"153 x 2 + 1 letters", times(307, u"a"), SmsEncoding::SevenBit, 3, 152},
        {"153 x 3 letters", times(459, u"a"), SmsEncoding::SevenBit, 3, 0},
        {"153 x 3 + 1 letters", times(460, u"a"), SmsEncoding::SevenBit, 4, 152},
        {"158 letters and a euro fill one part", times(158, u"a") + u"€", SmsEncoding::SevenBit, 1, 0},
        {"159 letters and a euro need two", times(159, u"a") + u"€", SmsEncoding::SevenBit, 2, 145},
        {"an escape pair straddling the first part's end moves on", times(152, u"a") + u"{" + times(10, u"a"),
         SmsEncoding::SevenBit, 2, 141},
        {"every extension character takes two septets", u"\f^{}\\[~]|€", SmsEncoding::SevenBit, 1, 140},
        {"80 euros", times(80, u"€"), SmsEncoding::SevenBit, 1, 0},
        {"160 euros: 76 a part", times(160, u"€"), SmsEncoding::SevenBit, 3, 137},
        {"70 Cyrillic", times(70, u"Ж"), SmsEncoding::Ucs2, 1, 0},
        {"71 Cyrillic", times(71, u"Ж"), SmsEncoding::Ucs2, 2, 63},
        {"67 x 2 Cyrillic", times(134, u"Ж"), SmsEncoding::Ucs2, 2, 0},
        {"67 x 2 + 1 Cyrillic", times(135, u"Ж"), SmsEncoding::Ucs2, 3, 66},
        {"35 emoji fill one part", times(35, emoji), SmsEncoding::Ucs2, 1, 0},
        {"36 emoji need two: 33 a part", times(36, emoji), SmsEncoding::Ucs2, 2, 61},
        {"70 emoji need three", times(70, emoji), SmsEncoding::Ucs2, 3, 59},
        {"a surrogate pair straddling the first part's end moves on", times(66, u"Ж") + emoji + times(4, u"Ж"),
         SmsEncoding::Ucs2, 2, 61},
        {"one Cyrillic letter makes the text UCS-2", u"Hello Ж", SmsEncoding::Ucs2, 1, 63},
        {"a euro in a UCS-2 text is one unit", u"5€ Ж", SmsEncoding::Ucs2, 1, 66},
        {"mixed letters and extension characters", u"5€ {x}", SmsEncoding::SevenBit, 1, 151},
        {"a grave accent is not GSM", u"`", SmsEncoding::Ucs2, 1, 69},
        {"a lone surrogate is one unit", std::u16string(1, u'\xD83D'), SmsEncoding::Ucs2, 1, 69},
    };
    // SCOPED_TRACE adds the case name to every failure inside the loop, so a failing case can be
    // told apart from the rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SmsParts parts = count_sms_parts(c.text);
        EXPECT_EQ(parts.encoding, c.encoding);
        EXPECT_EQ(parts.parts, c.parts);
        EXPECT_EQ(parts.left, c.left);
    }
}

TEST(SmsParts, TheTableHoldsTheAlphabetAndItsExtensionWithoutEscape) {
    int count = 0;
    int extension = 0;
    // c covers the whole Basic Multilingual Plane, so the counts of 137 and 10 take in every
    // character either table can hold there. Each extension character must also be a GSM
    // character.
    for (char32_t c = 0; c < 0x10000; ++c) {
        count += is_gsm_character(c) ? 1 : 0;
        extension += is_gsm_extension(c) ? 1 : 0;
        if (is_gsm_extension(c))
            EXPECT_TRUE(is_gsm_character(c));
    }
    EXPECT_EQ(count, 137);
    EXPECT_EQ(extension, 10);
    // 0x1B is the GSM escape value, and the table does not accept it as a character of its own.
    EXPECT_FALSE(is_gsm_character(0x1B));
    EXPECT_TRUE(is_gsm_extension(0x0C)) << "form feed is in the extension table";
    // Ж takes one UTF-16 unit and the emoji two, yet the count is 2.
    EXPECT_EQ(count_sms_parts(u"Ж\U0001F600").characters, 2) << "characters are code points";
}

}  // namespace
}  // namespace parlex
