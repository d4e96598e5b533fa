// toolkit/date_time.h: a date-and-time value, its calendar fields and calendar
// arithmetic.
//
// Values count 100-nanosecond intervals since 1601-01-01 00:00 in local time
// (the file-time scale of the original platform); the calendar is the
// proleptic Gregorian one throughout.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

class TQZString;
struct DateFields;

struct QZDateTime {
    uint32_t high = 0; // high word first, then the low word, as stored
    uint32_t low = 0;

    uint64_t Value() const { return uint64_t(high) << 32 | low; }

    // The current local time, to the millisecond.
    void SetNow();
    // The time of day (with or without seconds), or the date in the short
    // form, as the user's locale writes it (the C locale's form when the
    // environment names a locale that is not installed), in the system
    // character set with '?' for what it lacks, cut at 31 characters. False,
    // with `out` untouched, when the value is not a valid time (FromDateTime).
    [[nodiscard]] bool FormatTime(TQZString& out, bool withSeconds) const;
    [[nodiscard]] bool FormatDate(TQZString& out) const;
    // The value of the fields (the weekday is ignored). False, with the value
    // untouched, unless year is 1601-30827 and every other field is in range.
    [[nodiscard]] bool FromFields(const DateFields& fields);
};

struct DateFields {
    int16_t year = 0;    // full, e.g. 2003
    int16_t month = 0;   // 1-12
    int16_t day = 0;     // 1-31
    int16_t hour = 0;    // 0-23
    int16_t minute = 0;  // 0-59
    int16_t second = 0;  // 0-59
    int16_t weekday = 0; // 1-7, 1 = Sunday

    // The fields of a value (milliseconds dropped). False, with the fields
    // untouched, when the value's top bit is set.
    [[nodiscard]] bool FromDateTime(const QZDateTime& value);
    // Carries out-of-range seconds, minutes, hours and days into the larger
    // units. The month is not brought into range first: a month outside 1-12
    // counts 31 days and only 1 and 12 wrap the year. The weekday is left as is.
    void Normalize();
    // The day step of Normalize: borrows or carries whole months until the
    // day lies within its month.
    void BorrowDays();
};

// 1-7, 1 = Sunday, for a date of year 1 or later.
int16_t day_of_week(int16_t year, int16_t month, int16_t day);
// Divisible by 4 and not by 100, or divisible by 400.
bool is_leap_year(int16_t year);
// 28 or 29 for February, 30 for April, June, September and November, 31 otherwise.
int16_t days_in_month(int16_t year, int16_t month);

// The strftime format of a time without its seconds, from a locale's time
// format and its 12-hour format (which a "%r" in the first stands for): "%T"
// and "%r" are spelled out, then each seconds field is dropped together with
// a ':' or '.' just before it ("%I:%M:%S %p" gives "%I:%M %p").
std::string time_format_without_seconds(std::string_view timeFormat, std::string_view amPmFormat);
