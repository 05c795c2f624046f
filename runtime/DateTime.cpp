/*
 * Converts between calendar fields and 100-nanosecond ticks counted from 1601 using integer day
 * arithmetic. The year is counted from March, and days fall into 400-year eras of 146097 days.
 * from_calendar and from_file_time each set all three stored forms, and the setters and add_hours
 * go through them. The texts are formatted by the platform from the stored calendar fields.
 */
#include "runtime/DateTime.h"

#include <chrono>

#include "platform/Unicode.h"

namespace parlex {

namespace {

constexpr std::int64_t seconds_per_day = 86400;

// Days from 1601-01-01 to the civil date (proleptic Gregorian).
std::int64_t days_from_civil(std::int64_t year, unsigned month, unsigned day) {
    // January and February count as the last months of the previous year, so a leap day falls at
    // the year's end. For example, 2024-02-29 becomes 2023, and doy = (153*11+2)/5 + 29 - 1 = 365.
    year -= month <= 2;
    // Floor division keeps eras right for negative years.
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const auto yoe = static_cast<unsigned>(year - era * 400);
    const unsigned doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    const std::int64_t days_since_1970 = era * 146097 + static_cast<std::int64_t>(doe) - 719468;
    return days_since_1970 + 134774;  // 1601-01-01 to 1970-01-01
}

void civil_from_days(std::int64_t days_since_1601, int& year, unsigned& month, unsigned& day) {
    // This is the inverse. It moves back to the March-based day count that the era arithmetic
    // uses.
    std::int64_t z = days_since_1601 - 134774 + 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // This removes the leap days inside the era before dividing by 365, giving a year of era in 0
    // to 399.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = doy - (153 * mp + 2) / 5 + 1;
    // March-based months 10 and 11 are January and February, so the year is raised by one for
    // them.
    month = mp < 10 ? mp + 3 : mp - 9;
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

platform::CalendarFields fields_of(const CalendarTime& c) {
    return {c.year, c.month, c.day, c.hour, c.minute, c.second};
}

}  // namespace

std::uint64_t DateTime::now_file_time() {
    using namespace std::chrono;
    // Microseconds times 10 give ticks. Anything finer than a microsecond is lost.
    auto micro = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
    return static_cast<std::uint64_t>(micro) * 10 + unix_epoch_file_time;
}

void DateTime::from_calendar(const CalendarTime& calendar) {
    m_calendar = calendar;
    std::int64_t days = days_from_civil(calendar.year, calendar.month, calendar.day);
    // Check: 1970-01-01 00:00:00 gives 134774 days, 134774*86400 = 11644473600 s, and times 10^7
    // that is unix_epoch_file_time.
    std::int64_t seconds = days * seconds_per_day + calendar.hour * 3600 + calendar.minute * 60 + calendar.second;
    std::int64_t ticks = seconds * static_cast<std::int64_t>(ticks_per_second) + calendar.millisecond * 10000LL;
    // Dates before 1601 clamp the tick forms to 0, while m_calendar keeps the fields as given.
    m_file_time = ticks < 0 ? 0 : static_cast<std::uint64_t>(ticks);
    m_count = m_file_time;
}

void DateTime::from_file_time(std::uint64_t file_time) {
    m_file_time = file_time;
    m_count = file_time;
    std::uint64_t seconds = file_time / ticks_per_second;
    auto days = static_cast<std::int64_t>(seconds / seconds_per_day);
    auto second_of_day = static_cast<unsigned>(seconds % seconds_per_day);
    int year = 1601;
    unsigned month = 1;
    unsigned day = 1;
    civil_from_days(days, year, month, day);
    m_calendar.year = static_cast<std::uint16_t>(year);
    m_calendar.month = static_cast<std::uint16_t>(month);
    m_calendar.day = static_cast<std::uint16_t>(day);
    // For example, days = 6 gives 0 (Sunday).
    m_calendar.day_of_week = static_cast<std::uint16_t>((days + 1) % 7);  // 1601-01-01 was a Monday
    m_calendar.hour = static_cast<std::uint16_t>(second_of_day / 3600);
    m_calendar.minute = static_cast<std::uint16_t>(second_of_day / 60 % 60);
    m_calendar.second = static_cast<std::uint16_t>(second_of_day % 60);
    // The remaining ticks, divided by 10000, give milliseconds. For example, 1234567 remaining
    // ticks give 123.
    m_calendar.millisecond = static_cast<std::uint16_t>(file_time % ticks_per_second / 10000);
}

void DateTime::set_date(int year, int month, int day) {
    // Starting from the stored fields keeps the time of day and the old day of week, which
    // from_calendar takes unchanged.
    CalendarTime calendar = m_calendar;
    calendar.year = static_cast<std::uint16_t>(year);
    calendar.month = static_cast<std::uint16_t>(month);
    calendar.day = static_cast<std::uint16_t>(day);
    from_calendar(calendar);
}

void DateTime::set_time(int hour, int minute, double seconds) {
    CalendarTime calendar = m_calendar;
    calendar.hour = static_cast<std::uint16_t>(hour);
    calendar.minute = static_cast<std::uint16_t>(minute);
    // For example, 12.5 gives second 12 and millisecond 500.
    auto whole = static_cast<int>(seconds);
    calendar.second = static_cast<std::uint16_t>(whole);
    calendar.millisecond = static_cast<std::uint16_t>((seconds - whole) * 1000.0);
    from_calendar(calendar);
}

// The sum is taken in signed 64 bits and clamped at 0. Going through from_count rebuilds the
// calendar, day of week included.
void DateTime::add_hours(std::int64_t hours) {
    auto delta = hours * static_cast<std::int64_t>(ticks_per_hour);
    auto count = static_cast<std::int64_t>(m_count) + delta;
    from_count(count < 0 ? 0 : static_cast<std::uint64_t>(count));
}

// Only the file time counts here; the calendar fields are not compared.
int DateTime::compare(const DateTime& a, const DateTime& b) {
    if (a.m_file_time < b.m_file_time)
        return -1;
    return a.m_file_time > b.m_file_time ? 1 : 0;
}

double DateTime::seconds_with_milliseconds(const CalendarTime& calendar) {
    // For example, 7 s and 250 ms give 7.25.
    return calendar.second + calendar.millisecond * 0.001;
}

std::u16string DateTime::time_text(bool with_seconds) const {
    // fields_of passes neither the day of week nor the milliseconds to the formatter.
    return platform::format_time(fields_of(m_calendar), with_seconds ? platform::TimeStyle::WithSeconds
                                                                     : platform::TimeStyle::WithoutSeconds);
}

std::u16string DateTime::date_text(bool long_form) const {
    return platform::format_date(fields_of(m_calendar), long_form ? platform::DateStyle::Long
                                                                  : platform::DateStyle::Short);
}

std::u16string DateTime::day_month_text() const {
    // Only the last two digits are used: 5 gives "05" and 123 gives "23".
    auto two_digits = [](unsigned value) {
        return std::u16string{static_cast<char16_t>(u'0' + value / 10 % 10), static_cast<char16_t>(u'0' + value % 10)};
    };
    return two_digits(m_calendar.day) + u'.' + two_digits(m_calendar.month);
}

// Integer division truncates toward zero, so a total of -90 minutes gives -1. Any other mode uses
// the base bias only.
int time_zone_offset(const platform::TimeZoneInformation& zone) {
    switch (zone.mode) {
    case platform::TimeZoneInformation::Mode::Standard: return (zone.bias + zone.standard_bias) / 60;
    case platform::TimeZoneInformation::Mode::Daylight: return (zone.bias + zone.daylight_bias) / 60;
    default: return zone.bias / 60;
    }
}

// The host zone is read again on every call.
int time_zone_offset() { return time_zone_offset(platform::host_time_zone()); }

}  // namespace parlex
