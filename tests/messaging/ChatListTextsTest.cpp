/*
 * Checks chat_list_texts, which turns a chat into the strings of its list item: title, type,
 * unread marker, day and body. Each test builds a Chat by hand, with records made by message() or
 * left bare, and compares the texts field by field.
 */
#include <gtest/gtest.h>

#include "messaging/model/ChatListTexts.h"
#include "platform/Unicode.h"

namespace parlex {
namespace {

// Fills the record's content through edit(); a record built without it, as in the last test, has
// no text or time to show.
SmsRecord message(int year, int month, int day, int hour, int minute, std::u16string text) {
    SmsRecord record(FolderKind::Inbox);
    SmsContent& content = record.edit();
    content.party = {u"", u"+15550001"};
    content.text = std::move(text);
    content.time.set_date(year, month, day);
    content.time.set_time(hour, minute, 0);
    return record;
}

// The item shows day and month only, the same for a message of today, of
// yesterday across a year change, or of years ago; nothing says "today".
// The cases are named as seen on 1 January 2024.
TEST(ChatListTextsTest, DayIsDayAndMonthOfTheLastMessage) {
    struct Case {
        const char* what;
        int year, month, day, hour, minute;
        std::u16string_view shown;
    };
    // The day is the newest message's day and month, each in two digits and joined by a dot, so 5
    // March gives 05.03.
    const Case cases[] = {
        {"today", 2024, 1, 1, 9, 30, u"01.01"},
        {"yesterday, the year before", 2023, 12, 31, 23, 59, u"31.12"},
        {"earlier this week", 2023, 12, 28, 0, 0, u"28.12"},
        {"single-digit day and month", 2023, 3, 5, 12, 0, u"05.03"},
        {"two-digit day and month", 2022, 12, 25, 8, 15, u"25.12"},
        {"years ago", 2009, 10, 10, 10, 10, u"10.10"},
    };
    for (const auto& c : cases) {
        Chat chat;
        chat.number = u"+15550001";
        // The older message goes first, so the day and body must come from the last record, the
        // newest.
        chat.messages.push_back(message(2020, 1, 1, 0, 0, u"older"));
        chat.messages.push_back(message(c.year, c.month, c.day, c.hour, c.minute, u"newest"));
        ChatListTexts texts = chat_list_texts(chat);
        EXPECT_EQ(texts.day, c.shown) << c.what;
        EXPECT_EQ(texts.body, u"newest") << c.what;
    }
}

TEST(ChatListTextsTest, TitleTypeAndUnreadFollowTheChat) {
    struct Case {
        std::u16string_view name, number, label;
        std::int32_t unread;
        std::u16string_view title, type, unread_text;
    };
    // An empty name falls back to the number for the title. The type is the label's first letter,
    // and empty for an empty label. A zero unread count shows nothing, and any other count n shows
    // as (n).
    const Case cases[] = {
        {u"Ann Lee", u"+15550001", u"mobile", 0, u"Ann Lee", u"m", u""},
        {u"", u"+15550001", u"business", 12, u"+15550001", u"b", u"(12)"},
        {u"Дмитрий", u"89165551234", u"home", 1, u"Дмитрий", u"h", u"(1)"},
        {u"", u"+15550002", u"", 0, u"+15550002", u"", u""},
    };
    for (const auto& c : cases) {
        Chat chat;
        chat.name = c.name;
        chat.number = c.number;
        chat.label = c.label;
        chat.unread = c.unread;
        chat.messages.push_back(message(2024, 1, 1, 9, 0, u"hi"));
        ChatListTexts texts = chat_list_texts(chat);
        // The title is converted to UTF-8 for the trace, since gtest prints narrow strings.
        SCOPED_TRACE(platform::utf16_to_utf8(c.title));
        EXPECT_EQ(texts.title, c.title);
        // chat_title must agree with the title in the list texts.
        EXPECT_EQ(chat_title(chat), c.title);
        EXPECT_EQ(texts.type, c.type);
        EXPECT_EQ(texts.unread, c.unread_text);
    }
}

// A record not read from the store yet has no day and no body to show.
TEST(ChatListTextsTest, UnreadRecordGivesNoDay) {
    Chat chat;
    chat.number = u"+15550001";
    chat.messages.push_back(SmsRecord(FolderKind::Inbox));
    ChatListTexts texts = chat_list_texts(chat);
    EXPECT_EQ(texts.day, u"");
    EXPECT_EQ(texts.body, u"");
    EXPECT_EQ(texts.title, u"+15550001");
}

}  // namespace
}  // namespace parlex
