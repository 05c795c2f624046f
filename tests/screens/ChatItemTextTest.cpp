/*
 * Checks ChatItem's static helpers that turn a date, a count, a message body or a Chat into the
 * strings its rows show, with no screen involved.
 */
#include <gtest/gtest.h>

#include "messaging/model/Chat.h"
#include "screens/ChatItem.h"

namespace parlex {
namespace {

TEST(ChatItemTextTest, TheDayIsDayAndMonthInTwoDigits) {
    struct Case {
        int month, day;
        const char16_t* shown;
    };
    // The day comes first, then the month, each zero-padded to two digits and joined by a dot; for
    // example, month 3 and day 5 give "05.03".
    for (Case c : {Case{3, 5, u"05.03"}, Case{12, 25, u"25.12"}, Case{10, 1, u"01.10"}}) {
        DateTime time;
        CalendarTime calendar;
        calendar.year = 2024;
        calendar.month = static_cast<std::uint16_t>(c.month);
        calendar.day = static_cast<std::uint16_t>(c.day);
        time.from_calendar(calendar);
        EXPECT_EQ(ChatItem::day_text(time), c.shown);
    }
}

TEST(ChatItemTextTest, TitleInitialAndBodyOfAChat) {
    Chat named;
    named.name = u"мария";
    named.number = u"+79035554321";
    Chat unnamed;
    unnamed.number = u"+79035554321";
    EXPECT_EQ(ChatItem::title_text(named), u"мария");
    EXPECT_EQ(ChatItem::title_text(unnamed), u"+79035554321");
    // The initial is the title's first letter in upper case; a chat without a name shows "#".
    EXPECT_EQ(ChatItem::initial_text(named), u"М");
    EXPECT_EQ(ChatItem::initial_text(unnamed), u"#");
    EXPECT_EQ(ChatItem::unread_text(12), u"(12)");
    // The CR LF pair becomes two spaces, which keeps the body on one line.
    EXPECT_EQ(ChatItem::body_text(u"two\r\nlines"), u"two  lines");
}

}  // namespace
}  // namespace parlex
