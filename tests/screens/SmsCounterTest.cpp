/*
 * Table-driven checks of two pure text functions. The first formats count_sms_parts' result as the
 * counter's caption "<parts> SMS (<left>)". The second is SMSItem::split_at_links, which cuts a
 * text around its links in order.
 */
#include <gtest/gtest.h>

#include "platform/Unicode.h"
#include "screens/SMSItem.h"
#include "screens/SmsCounter.h"

namespace parlex {
namespace {

// The counter's words; the counting itself is checked in the messaging tests.
TEST(SmsCounter, ShowsThePartsAndWhatStillFitsInTheLastPart) {
    struct Case {
        const char* name;
        std::u16string text;
        const char16_t* shown;  // the counter with "SMS" as its word
    };
    // The expected counts: a GSM part holds 160 septets alone or 153 when joined, and a UCS-2 part
    // holds 70 units alone or 67 when joined. So 161 letters take two parts, and 306 - 161 = 145
    // are left. "5€ {x}" takes 1+2+1+2+1+2 = 9 septets, leaving 151. Seventy-one Ж take two parts,
    // and 134 - 71 = 63 are left.
    const Case cases[] = {
        {"empty", u"", u"1 SMS (160)"},
        {"160 GSM", std::u16string(160, u'a'), u"1 SMS (0)"},
        {"161 GSM", std::u16string(161, u'a'), u"2 SMS (145)"},
        {"159 letters and a euro", std::u16string(159, u'a') + u"€", u"2 SMS (145)"},
        {"one Cyrillic letter", u"Hello Ж", u"1 SMS (63)"},
        {"71 Cyrillic", std::u16string(71, u'Ж'), u"2 SMS (63)"},
        {"euro and braces take two septets each", u"5€ {x}", u"1 SMS (151)"},
        {"Greek capitals and accents of the table", u"ΔΦΓΛΩΠΨΣΘΞ éèùìòÇØøÅåÆæßÉÄÖÑÜ§¿äöñüà¡£¤¥", u"1 SMS (120)"},
        {"a pair of surrogates is two code units", u"\U0001F600", u"1 SMS (68)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sms_counter_text(count_sms_parts(c.text), u"SMS"), c.shown);
    }
}

TEST(SMSItemText, LinksSplitTheTextInTheirOrder) {
    struct Case {
        std::u16string text;
        std::vector<std::u16string> links;
        std::vector<std::u16string> pieces;
    };
    // Pieces alternate text and link, so n found links give 2n+1 pieces, with empty text where a
    // link begins or ends the message. A repeated link is found after the previous one, and a link
    // absent from the text leaves it whole.
    const Case cases[] = {
        {u"see www.a.com now", {u"www.a.com"}, {u"see ", u"www.a.com", u" now"}},
        {u"555-12-34", {u"555-12-34"}, {u"", u"555-12-34", u""}},
        {u"call 123 or 123", {u"123", u"123"}, {u"call ", u"123", u" or ", u"123", u""}},
        {u"no links", {}, {u"no links"}},
        {u"gone", {u"elsewhere"}, {u"gone"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SMSItem::split_at_links(c.text, c.links), c.pieces) << platform::utf16_to_utf8(c.text);
}

}  // namespace
}  // namespace parlex
