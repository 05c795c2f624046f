#pragma once

#include <cstdint>
#include <string>

#include "platform/TimeZone.h"

namespace parlex {

// The handheld's calendar form of an instant.
struct CalendarTime {
    std::uint16_t year = 1601;
    std::uint16_t month = 1;        // 1-12
    std::uint16_t day_of_week = 1;  // 0 = Sunday; 1 January 1601 was a Monday
    std::uint16_t day = 1;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;

    bool operator==(const CalendarTime&) const = default;
};

// One instant in three forms that always agree: calendar fields, file time
// (100-nanosecond intervals since 1 January 1601) and a 64-bit count used
// for arithmetic. A new record is instant 0.
class DateTime {
public:
    static constexpr std::uint64_t ticks_per_second = 10000000ULL;
    static constexpr std::uint64_t ticks_per_hour = 36000000000ULL;
    // The file time of 1970-01-01 00:00 UTC, where Unix time counts from.
    static constexpr std::uint64_t unix_epoch_file_time = 116444736000000000ULL;

    // Now as a file time (UTC), to the microsecond.
    static std::uint64_t now_file_time();

    const CalendarTime& calendar() const { return m_calendar; }
    std::uint64_t file_time() const { return m_file_time; }
    std::uint64_t count() const { return m_count; }

    void zero() { from_count(0); }
    // Calendar fields are stored as given; the file time follows from them
    // (the day of week is taken as given too).
    void from_calendar(const CalendarTime& calendar);
    void from_file_time(std::uint64_t file_time);
    void from_count(std::uint64_t count) { from_file_time(count); }

    // Keeps the time of day.
    void set_date(int year, int month, int day);
    // Whole seconds to the second field, the fraction (truncated) to milliseconds.
    void set_time(int hour, int minute, double seconds);
    void add_hours(std::int64_t hours);

    // -1, 0, 1 by file time.
    static int compare(const DateTime& a, const DateTime& b);
    static double seconds_with_milliseconds(const CalendarTime& calendar);

    // Locale texts, at most 128 characters.
    std::u16string time_text(bool with_seconds = false) const;
    std::u16string date_text(bool long_form) const;
    // Day of month and month, two digits each, between them a full stop
    // ("05.03" for 5 March), whatever the locale and the year.
    std::u16string day_month_text() const;

private:
    CalendarTime m_calendar;
    std::uint64_t m_file_time = 0;
    std::uint64_t m_count = 0;
};

// Whole hours of the device's time zone: UTC = local + offset hours.
int time_zone_offset(const platform::TimeZoneInformation& zone);
int time_zone_offset();

}  // namespace parlex
