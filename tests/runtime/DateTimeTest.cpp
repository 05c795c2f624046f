/*
 * Checks DateTime's conversion between a file-time count and calendar fields, hour arithmetic,
 * comparison, time-zone offsets and locale texts, and the text helpers for parsing integers,
 * words, numbers and case. make sets the date before the time on a default record.
 */
#include <gtest/gtest.h>

#include "runtime/DateTime.h"
#include "runtime/TextUtils.h"
#include "tests/support/TestDevice.h"

namespace parlex {
namespace {

DateTime make(int year, int month, int day, int hour, int minute, double seconds) {
    DateTime record;
    record.set_date(year, month, day);
    record.set_time(hour, minute, seconds);
    return record;
}

// A default record holds count 0, which the calendar shows as 1601. from_file_time also fills the
// weekday, with Monday as 1.
TEST(DateTimeTest, NewRecordIsInstantZero) {
    DateTime record;
    EXPECT_EQ(record.file_time(), 0u);
    EXPECT_EQ(record.calendar().year, 1601);
    record.from_file_time(0);
    EXPECT_EQ(record.calendar().day_of_week, 1) << "1 January 1601 was a Monday";
}

// Three hours back from 01:00 on 1 January 2008 gives 22:00 on 31 December 2007, with month, year
// and weekday all rolled back.
TEST(DateTimeTest, AddHoursCrossesTheYearAndUpdatesTheWeekday) {
    DateTime record = make(2008, 1, 1, 1, 0, 0);
    record.add_hours(-3);
    const CalendarTime& c = record.calendar();
    EXPECT_EQ(c.year, 2007);
    EXPECT_EQ(c.month, 12);
    EXPECT_EQ(c.day, 31);
    EXPECT_EQ(c.hour, 22);
    EXPECT_EQ(c.day_of_week, 1) << "31 December 2007 was a Monday";
    EXPECT_EQ(record.count(), record.file_time());
}

TEST(DateTimeTest, SetTimeSplitsSecondsAndMilliseconds) {
    // 7.25 seconds splits into second 7 and millisecond 250, and seconds_with_milliseconds joins
    // them back.
    DateTime record = make(2010, 6, 15, 10, 5, 7.25);
    EXPECT_EQ(record.calendar().second, 7);
    EXPECT_EQ(record.calendar().millisecond, 250);
    EXPECT_DOUBLE_EQ(DateTime::seconds_with_milliseconds(record.calendar()), 7.25);
    DateTime copy;
    copy.from_file_time(record.file_time());
    // The third field is the weekday. 15 June 2010 gives 2, a Tuesday when Monday is 1.
    EXPECT_EQ(copy.calendar(), (CalendarTime{2010, 6, 2, 15, 10, 5, 7, 250}));
    EXPECT_EQ(DateTime::compare(record, copy), 0);
    copy.add_hours(1);
    // compare returns -1, 0 or 1 by which record is earlier.
    EXPECT_EQ(DateTime::compare(record, copy), -1);
    EXPECT_EQ(DateTime::compare(copy, record), 1);
}

// The first value is a bias in minutes. In daylight mode the third value is added (300 - 60 = 240
// minutes, so 4 hours); in standard mode it is not (60 gives 1). -330 truncates to -5.
TEST(DateTimeTest, TimeZoneOffsetInWholeHours) {
    using Zone = platform::TimeZoneInformation;
    struct Case {
        Zone zone;
        int offset;
    };
    const Case cases[] = {
        {{-180, 0, -60, Zone::Mode::Standard}, -3},
        {{-330, 0, 0, Zone::Mode::Unknown}, -5},  // the half hour is lost
        {{300, 0, -60, Zone::Mode::Daylight}, 4},
        {{60, 0, -60, Zone::Mode::Standard}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(time_zone_offset(c.zone), c.offset) << c.zone.bias;

    DateTime stored = make(2009, 3, 1, 9, 0, 0);
    // Subtracting the offset -3 adds three hours, so 09:00 becomes 12:00.
    stored.add_hours(-time_zone_offset(cases[0].zone));
    EXPECT_EQ(stored.calendar().hour, 12) << "09:00 UTC reads 12:00 local at bias -180";
}

TEST(DateTimeTest, LocaleTextsAreFilled) {
    DateTime record = make(2011, 11, 27, 18, 45, 30);
    std::u16string date_long = record.date_text(true);
    std::u16string date_short = record.date_text(false);
    std::u16string time = record.time_text(false);
    std::u16string seconds = record.time_text(true);
    EXPECT_NE(date_long.find(u"2011"), std::u16string::npos);
    EXPECT_FALSE(date_short.empty());
    EXPECT_LT(date_short.size(), date_long.size());
    EXPECT_NE(time.find(u"45"), std::u16string::npos);
    // The minute text must hold 45 without the seconds 30, unless seconds are asked for.
    EXPECT_EQ(time.find(u"30"), std::u16string::npos) << "no seconds unless asked";
    EXPECT_NE(seconds.find(u"30"), std::u16string::npos);
}

// parse_integer skips leading blanks and takes an optional sign and digits, stopping after the
// last digit. A sign alone, blanks alone or a leading letter fail. "\t 0 1" stops at 3, after the
// first number.
TEST(TextUtilsTest, ParseInteger) {
    struct Case {
        std::u16string_view text;
        bool ok;
        long value;
        std::size_t stop;
    };
    const Case cases[] = {
        {u"  -12x", true, -12, 5}, {u"   ", false, 0, 0}, {u"-", false, 0, 0}, {u"+", false, 0, 0},
        {u"+7", true, 7, 2},       {u"42", true, 42, 2}, {u"x1", false, 0, 0}, {u"\t 0 1", true, 0, 3},
    };
    for (const Case& c : cases) {
        auto parsed = parse_integer(c.text.begin(), c.text.end());
        ASSERT_EQ(parsed.has_value(), c.ok) << std::string(c.text.begin(), c.text.end());
        if (!c.ok)
            continue;
        EXPECT_EQ(parsed->value, c.value);
        EXPECT_EQ(static_cast<std::size_t>(parsed->position - c.text.begin()), c.stop);
    }
}

TEST(TextUtilsTest, WordsNumbersAndCase) {
    std::u16string_view text = u"  hello world";
    auto start = skip_white_space(text.begin(), text.end());
    EXPECT_EQ(start - text.begin(), 2);
    Word word = copy_until_white_space(start, text.end());
    EXPECT_EQ(word.text, u"hello");
    EXPECT_EQ(*word.position, u' ');
    EXPECT_EQ(number_to_text(-5), u"-5");
    // Fractions print with six decimals.
    EXPECT_EQ(number_to_text(0.5), u"0.500000");
    EXPECT_EQ(narrow_to_wide("ab"), u"ab");
    EXPECT_EQ(lower_case_copy(u"ПРИВЕТ Hi"), u"привет hi");
    // ß expands to SS, so the result is longer than the input.
    EXPECT_EQ(upper_case_copy(u"straße"), u"STRASSE");
}

}  // namespace
}  // namespace parlex
