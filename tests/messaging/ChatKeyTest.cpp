/*
 * Checks chat_key, which keys a chat by the last seven digits of a number, and extract_number,
 * which picks a number out of a report's text, each on a table of inputs.
 */
#include <gtest/gtest.h>

#include "messaging/model/Chat.h"

namespace parlex {
namespace {

TEST(ChatKeyTest, LastSevenDigits) {
    struct Case {
        const char16_t* number;
        const char16_t* key;
    };
    // Separators are dropped before counting: "+1 555 0100 x9" keeps 155501009, and its key is the
    // last seven, 5501009. Fewer than seven digits are kept whole, and no digits give an empty
    // key.
    const Case cases[] = {
        {u"+7 (916) 123-45-67", u"1234567"}, {u"89161234567", u"1234567"}, {u"12-34", u"1234"},
        {u"Beeline", u""},                    {u"", u""},                   {u"+1 555 0100 x9", u"5501009"},
    };
    for (auto& c : cases)
        EXPECT_EQ(chat_key(c.number), c.key);
}

TEST(ChatKeyTest, ReportNumberExtraction) {
    struct Case {
        const char16_t* text;
        const char16_t* number;
    };
    // Digit groups join across spaces, dashes and parentheses, and a leading plus is kept. Of two
    // runs the first wins, lone digits between words give nothing, and "12:05" is passed over for
    // "5-19".
    const Case cases[] = {
        {u"Message to +7 916 123 45 67 delivered", u"+79161234567"},
        {u"Sent 12:05 to 5-19", u"519"},
        {u"a 1 b 2 c 3", u""},
        {u"12 and 34", u"12"},
        {u"call (495) 1234567", u"4951234567"},
        {u"", u""},
    };
    for (auto& c : cases)
        EXPECT_EQ(extract_number(c.text), c.number);
}

}  // namespace
}  // namespace parlex
