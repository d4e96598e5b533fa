// platform/okt_dates.cpp: dates and times of day, by calendar arithmetic on
// the wall clock (no time zone enters the seconds), the clock itself read
// through the C library.
#include "platform/okt_dates.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include <strings.h>

namespace {

constexpr int64_t kDaySeconds = 86400;
// Days from 1970-01-01 back to 1904-01-01.
constexpr int64_t kDays1904To1970 = 24107;
constexpr int16_t kFirstYear = 1904;
constexpr int16_t kLastYear = 2040;

constexpr const char* kMonthNames[12] = {"January",   "February", "March",    "April",
                                         "May",       "June",     "July",     "August",
                                         "September", "October",  "November", "December"};
constexpr const char* kDayNames[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                      "Thursday", "Friday", "Saturday"};

// Days since 1970-01-01 of a proleptic Gregorian date (any month: months
// outside 1-12 carry into the year).
int64_t days_from_civil(int64_t year, int64_t month, int64_t day)
{
    // Month 13 adds one year and becomes January; month 0 takes one away and becomes December.
    // days_in relies on this for the month after December.
    year += (month - 1) >= 0 ? (month - 1) / 12 : -((12 - month) / 12);
    month = ((month - 1) % 12 + 12) % 12 + 1;
    // Years run from March here, which puts the leap day last; January and February count with the
    // year before.
    year -= month <= 2;
    // Eras are 400 years of 146097 days. Subtracting 399 first makes the truncating division round
    // down for negative years.
    const int64_t era = (year >= 0 ? year : year - 399) / 400;
    const int64_t yoe = year - era * 400;
    // Day of the March-based year, from 0: 1 April has month index 1, so (153 + 2) / 5 = 31 days
    // precede it.
    const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// Inverse of days_from_civil, by the same March-based eras; it fills only year, month and day, so
// the caller sets the rest.
void civil_from_days(int64_t days, OktDateTimeRec* date)
{
    days += 719468;
    const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const int64_t doe = days - era * 146097;
    // Takes out the leap days before dividing by 365. On the era's last day, 146096, that is
    // 146096 - 100 + 4 - 1 = 145999, giving year 399; a plain division would give 400.
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    date->year = int16_t(yoe + era * 400 + (month <= 2));
    date->month = int16_t(month);
    date->day = int16_t(doy - (153 * mp + 2) / 5 + 1);
}

// 1 = Sunday; 1970-01-01 was a Thursday.
int16_t weekday_of_days(int64_t days)
{
    // Day 0 gives 4 + 1 = 5, Thursday. The second remainder keeps days before 1970 in range: day
    // -5 gives -1, then 6, then 7, Saturday.
    return int16_t(((days + 4) % 7 + 7) % 7 + 1);
}

int16_t days_in(int16_t year, int16_t month)
{
    return int16_t(days_from_civil(year, month + 1, 1) - days_from_civil(year, month, 1));
}

void put_counted(const std::string& text, uint8_t* out)
{
    // The length must fit the one byte in front, so longer text is cut at 255.
    const size_t length = text.size() < 255 ? text.size() : 255;
    out[0] = uint8_t(length);
    std::memcpy(out + 1, text.data(), length);
}

// A reader over the first `length` characters of a text.
struct DateScanner {
    const char* text;
    int32_t length;
    int32_t at = 0;

    // A zero character ends the text even before `length`; peek then returns zero, which stops
    // skip_blanks and number without a bounds check of their own.
    bool more() const { return at < length && text[at] != '\0'; }
    char peek() const { return more() ? text[at] : '\0'; }
    void skip_blanks()
    {
        while (peek() == ' ' || peek() == '\t')
            ++at;
    }
    // Up to `max_digits` digits; false when none.
    bool number(int32_t* out, int max_digits)
    {
        int digits = 0;
        int32_t value = 0;
        // Stops at the digit limit and leaves further digits unread: in "123/4" a two-digit read
        // gives 12 and the '/' expected next is not found.
        while (digits < max_digits && std::isdigit(static_cast<unsigned char>(peek()))) {
            value = value * 10 + (peek() - '0');
            ++at;
            ++digits;
        }
        *out = value;
        return digits > 0;
    }
    bool accept(char c)
    {
        if (peek() != c)
            return false;
        ++at;
        return true;
    }
    // Index of the name (full, or its first three letters) standing here, any
    // case; -1, consuming nothing, when none does.
    int name(const char* const* names, int count)
    {
        int end = at;
        while (end < length && std::isalpha(static_cast<unsigned char>(text[end])))
            ++end;
        const size_t word = size_t(end - at);
        for (int i = 0; i < count; ++i) {
            const size_t full = std::strlen(names[i]);
            // The whole run of letters must match, so "Jan" and "January" pass but "Janu" does
            // not.
            if ((word == 3 || word == full) && word <= full && strncasecmp(text + at, names[i], word) == 0) {
                at = end;
                return i;
            }
        }
        return -1;
    }
};

// Trailing blanks count neither as consumed nor as left over: "1/5/2004 " gives 8 and no flag,
// "1/5/2004 14:05" gives 8 with the flag, so a time can be read from there.
uint16_t finish(const DateScanner& scan, int32_t* consumed, uint16_t result)
{
    *consumed = scan.at;
    DateScanner rest = scan;
    rest.skip_blanks();
    return rest.more() ? uint16_t(result | kOktLeftOverChars) : result;
}

uint16_t fail(int32_t* consumed, uint16_t result)
{
    *consumed = 0;
    return result;
}

} // namespace

void OktGetTime(OktDateTimeRec* now)
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local{};
    if (localtime_r(&seconds, &local) == nullptr) {
        *now = OktDateTimeRec{};
        return;
    }
    now->year = int16_t(local.tm_year + 1900);
    now->month = int16_t(local.tm_mon + 1);
    now->day = int16_t(local.tm_mday);
    now->hour = int16_t(local.tm_hour);
    now->minute = int16_t(local.tm_min);
    now->second = int16_t(local.tm_sec < 60 ? local.tm_sec : 59); // a leap second stays in its minute
    now->dayOfWeek = int16_t(local.tm_wday + 1);
}

void OktDate2Secs(const OktDateTimeRec* date, uint32_t* secs)
{
    // Summed in 64 bits so nothing overflows before the final wrap: the last second of 1903 totals
    // -1 and is stored as 4294967295.
    const int64_t days = days_from_civil(date->year, date->month, date->day) + kDays1904To1970;
    const int64_t total =
        days * kDaySeconds + int64_t(date->hour) * 3600 + int64_t(date->minute) * 60 + date->second;
    *secs = uint32_t(uint64_t(total));
}

void OktSecs2Date(uint32_t secs, OktDateTimeRec* date)
{
    // Negative for dates before 1970: 0 seconds gives day -24107, a Friday.
    const int64_t days = int64_t(secs / kDaySeconds) - kDays1904To1970;
    const uint32_t of_day = uint32_t(secs % kDaySeconds);
    civil_from_days(days, date);
    date->hour = int16_t(of_day / 3600);
    date->minute = int16_t(of_day / 60 % 60);
    date->second = int16_t(of_day % 60);
    date->dayOfWeek = weekday_of_days(days);
}

void OktDateString(uint32_t secs, int16_t form, uint8_t* out)
{
    OktDateTimeRec d;
    OktSecs2Date(secs, &d);
    // OktSecs2Date keeps month in 1-12 and dayOfWeek in 1-7, so both indexes stay inside their
    // tables.
    const char* month = kMonthNames[d.month - 1];
    const char* weekday = kDayNames[d.dayOfWeek - 1];
    char text[64];
    if (form == kOktAbbrevDate)
        std::snprintf(text, sizeof text, "%.3s, %.3s %d, %d", weekday, month, d.day, d.year);
    else if (form == kOktLongDate)
        std::snprintf(text, sizeof text, "%s, %s %d, %d", weekday, month, d.day, d.year);
    else
        std::snprintf(text, sizeof text, "%d/%d/%d", d.month, d.day, d.year);
    put_counted(text, out);
}

void OktTimeString(uint32_t secs, bool wantSeconds, uint8_t* out)
{
    OktDateTimeRec d;
    OktSecs2Date(secs, &d);
    char text[32];
    if (wantSeconds)
        std::snprintf(text, sizeof text, "%d:%02d:%02d", d.hour, d.minute, d.second);
    else
        std::snprintf(text, sizeof text, "%d:%02d", d.hour, d.minute);
    put_counted(text, out);
}

void OktInitDateCache(OktDateCache* cache)
{
    cache->ready = 1;
}

uint16_t OktStringToDate(const char* text, int32_t length, const OktDateCache*, int32_t* consumed,
                         OktDateTimeRec* date)
{
    DateScanner scan{text, length};
    scan.skip_blanks();
    uint16_t result = 0;
    // The day name is not compared with the date: "Mon, Jan 6, 2004" is accepted and dayOfWeek is
    // set to 3, Tuesday.
    if (scan.name(kDayNames, 7) >= 0) {
        result |= kOktLongDateFound;
        scan.accept(',');
        scan.skip_blanks();
    }
    int32_t month = 0, day = 0, year = 0;
    // A failed name consumes nothing, so the numeric form starts at the same character.
    const int named_month = scan.name(kMonthNames, 12);
    if (named_month >= 0) {
        month = named_month + 1;
        scan.skip_blanks();
        if (!scan.number(&day, 2))
            return fail(consumed, kOktDateTimeNotFound);
        scan.accept(',');
        scan.skip_blanks();
    } else if (!scan.number(&month, 2) || !scan.accept('/') || !scan.number(&day, 2) || !scan.accept('/')) {
        return fail(consumed, kOktDateTimeNotFound);
    }
    if (!scan.number(&year, 4))
        return fail(consumed, kOktDateTimeNotFound);
    // The month is checked before days_in is called. A two-digit year such as 04 is read as 4 and
    // rejected as invalid.
    if (year < kFirstYear || year > kLastYear || month < 1 || month > 12 || day < 1 ||
        day > days_in(int16_t(year), int16_t(month)))
        return fail(consumed, kOktDateTimeInvalid);
    // Written only after all checks, so a failed parse leaves the record as it was; the time
    // fields are not touched.
    date->year = int16_t(year);
    date->month = int16_t(month);
    date->day = int16_t(day);
    date->dayOfWeek = weekday_of_days(days_from_civil(year, month, day));
    return finish(scan, consumed, result);
}

uint16_t OktStringToTime(const char* text, int32_t length, const OktDateCache*, int32_t* consumed,
                         OktDateTimeRec* date)
{
    DateScanner scan{text, length};
    scan.skip_blanks();
    int32_t hour = 0, minute = 0, second = 0;
    if (!scan.number(&hour, 2) || !scan.accept(':') || !scan.number(&minute, 2))
        return fail(consumed, kOktDateTimeNotFound);
    // A second colon commits to seconds: "14:05" is complete, "14:05:" fails.
    if (scan.accept(':') && !scan.number(&second, 2))
        return fail(consumed, kOktDateTimeNotFound);
    if (hour > 23 || minute > 59 || second > 59)
        return fail(consumed, kOktDateTimeInvalid);
    date->hour = int16_t(hour);
    date->minute = int16_t(minute);
    date->second = int16_t(second);
    return finish(scan, consumed, 0);
}
