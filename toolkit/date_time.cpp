/*
 * Converts between a 64-bit count of ticks and calendar fields, and writes times and dates as
 * locale text. Both directions go through a day number relative to 1970, shifted to the 1601
 * origin of the ticks. Formatting first splits the value into fields, then picks a strftime
 * format, runs it in the user's locale and converts the result to the system character set.
 * Normalize is separate: it repairs fields after arithmetic, so that FromFields, which rejects
 * out-of-range fields, can accept them.
 */
#include "toolkit/date_time.h"

#include "toolkit/qz_string.h"

#include "platform/plat_codepage.h"

#include <algorithm>
#include <clocale>
#include <ctime>
#include <cwchar>
#include <langinfo.h>

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kSecondsPerDay = 86'400;
// 369 years of 365 days plus 89 leap days.
constexpr int64_t kDays1601To1970 = 134'774;
// The years FromFields accepts. 30827 is the last full year whose tick counts stay below 2^63, the
// limit FromDateTime checks.
constexpr int16_t kFirstYear = 1601, kLastYear = 30827;

// Days from 1970-01-01 to a proleptic Gregorian date. Years are counted from
// March so that the leap day ends the year, in 400-year eras.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2;
    // Rounds toward minus infinity, so that yearOfEra is not negative for years before 0.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yearOfEra = y - era * 400;                                   // 0..399
    // (153 * month + 2) / 5 gives the days before a month counted from March = 0: 0, 31, 61, 92
    // and so on.
    const int64_t dayOfYear = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1; // 0..365
    const int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01 the counted year
    // is 1969, so era is 4, yearOfEra 369, dayOfYear 306 and dayOfEra 135080; 584388 + 135080 -
    // 719468 = 0.
    return era * 146'097 + dayOfEra - 719'468;
}

struct CivilDate {
    int64_t year, month, day;
};

// The inverse of days_from_civil.
CivilDate civil_from_days(int64_t days)
{
    days += 719'468;
    const int64_t era = (days >= 0 ? days : days - 146'096) / 146'097;
    const int64_t dayOfEra = days - era * 146'097;
    // Takes out the leap days before dividing by 365; the last term keeps the final day of an era
    // in year 399. For dayOfEra 135080 this is (135080 - 92 + 3 - 0) / 365 = 369.
    const int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36'524 - dayOfEra / 146'096) / 365;
    const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const int64_t mp = (5 * dayOfYear + 2) / 153; // 0 = March
    const int64_t month = mp < 10 ? mp + 3 : mp - 9;
    return {yearOfEra + era * 400 + (month <= 2), month, dayOfYear - (153 * mp + 2) / 5 + 1};
}

bool fields_valid(const DateFields& f)
{
    return f.year >= kFirstYear && f.year <= kLastYear && f.month >= 1 && f.month <= 12 && f.day >= 1 &&
           f.day <= days_in_month(f.year, f.month) && f.hour >= 0 && f.hour <= 23 && f.minute >= 0 &&
           f.minute <= 59 && f.second >= 0 && f.second <= 59;
}

// Brings `value` into [0, range) by whole steps, moving each into `larger`.
void carry(int16_t& value, int16_t range, int16_t& larger)
{
    while (value < 0) {
        value = int16_t(value + range);
        --larger;
    }
    while (value >= range) {
        value = int16_t(value - range);
        ++larger;
    }
}

void set_ticks(QZDateTime& t, uint64_t ticks)
{
    t.high = uint32_t(ticks >> 32);
    t.low = uint32_t(ticks);
}

constexpr uint32_t kFormattedMax = 31; // the formatted text's limit in characters

// The user's default locale, or the C locale when the environment names one
// that is not installed. Null only when neither can be had.
class UserLocale {
  public:
    // The empty name makes newlocale read the locale from the environment variables.
    UserLocale() : loc_(newlocale(LC_ALL_MASK, "", locale_t(0)))
    {
        if (!loc_)
            loc_ = newlocale(LC_ALL_MASK, "C", locale_t(0));
    }
    ~UserLocale()
    {
        if (loc_)
            freelocale(loc_);
    }
    // Not copyable, because the destructor frees the handle and a copy would free it twice.
    UserLocale(const UserLocale&) = delete;
    UserLocale& operator=(const UserLocale&) = delete;

    locale_t get() const { return loc_; }

  private:
    locale_t loc_;
};

// Length of the conversion that starts at the '%' at s[i]: flags, width, an
// E or O modifier, then the conversion character.
size_t conversion_length(std::string_view s, size_t i)
{
    size_t j = i + 1;
    while (j < s.size() && std::string_view("_-0^#").find(s[j]) != std::string_view::npos)
        ++j;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9')
        ++j;
    if (j < s.size() && (s[j] == 'E' || s[j] == 'O'))
        ++j;
    // A '%' at the very end has no conversion character; the limit then gives length 1 instead of
    // running past the text. "%OS" gives 3 and "%%" gives 2.
    return std::min(j + 1, s.size()) - i;
}

// Appends to out, replacing "%T" and "%r" by their parts so that the seconds become visible as a
// field. Conversions are consumed whole, so the T in "%%T" stays a plain letter. inAmPm stops the
// recursion: a "%r" inside the 12-hour format itself is copied as it is.
void spell_out(std::string_view format, std::string_view amPmFormat, bool inAmPm, std::string& out)
{
    for (size_t i = 0; i < format.size();) {
        if (format[i] != '%') {
            out += format[i++];
            continue;
        }
        const std::string_view conversion = format.substr(i, conversion_length(format, i));
        i += conversion.size();
        if (conversion == "%T")
            out += "%H:%M:%S";
        else if (conversion == "%r" && !inAmPm)
            spell_out(amPmFormat, amPmFormat, true, out);
        else
            out += conversion;
    }
}

// The formatted text in the system set (Windows-1252), from the locale's own
// multibyte set; characters the system set lacks become '?'.
std::string to_system_text(const char* text, size_t n, locale_t loc)
{
    if (std::all_of(text, text + n, [](char c) { return uint8_t(c) < 0x80; }))
        return std::string(text, n);
    // mbrtowc decodes by the calling thread's locale, so loc is installed for the loop and the
    // previous one put back before returning.
    const locale_t previous = uselocale(loc);
    std::string out;
    std::mbstate_t state{};
    for (size_t i = 0; i < n;) {
        wchar_t wc = 0;
        const size_t used = std::mbrtowc(&wc, text + i, n - i, &state);
        // An invalid or cut-off sequence, or a zero byte, costs one '?' and one byte. The state is
        // cleared because it is unspecified after a decoding error.
        if (used == size_t(-1) || used == size_t(-2) || used == 0) {
            out += '?';
            state = std::mbstate_t{};
            ++i;
            continue;
        }
        i += used;
        uint8_t mapped = '?';
        plat_unicode_to_cp1252(char32_t(wc), &mapped); // unchanged when the set has none
        out += char(mapped);
    }
    uselocale(previous);
    return out;
}

enum class FormatKind : uint8_t { TimeWithSeconds, TimeWithoutSeconds, Date };

bool format_date_time(const QZDateTime& value, FormatKind kind, TQZString& out)
{
    DateFields f;
    if (!f.FromDateTime(value))
        return false;
    const UserLocale loc;
    if (!loc.get())
        return false;

    std::string format;
    switch (kind) {
    case FormatKind::TimeWithSeconds:
        format = "%X";
        break;
    case FormatKind::TimeWithoutSeconds:
        // The returned strings belong to the locale, so they are used while loc is alive.
        format = time_format_without_seconds(nl_langinfo_l(T_FMT, loc.get()),
                                             nl_langinfo_l(T_FMT_AMPM, loc.get()));
        break;
    case FormatKind::Date:
        format = "%x";
        break;
    }

    tm parts{};
    parts.tm_year = f.year - 1900;
    parts.tm_mon = f.month - 1;
    parts.tm_mday = f.day;
    parts.tm_hour = f.hour;
    parts.tm_min = f.minute;
    parts.tm_sec = f.second;
    // tm counts weekdays from 0 = Sunday, the fields from 1.
    parts.tm_wday = f.weekday - 1;
    // Days since 1 January, from 0: 1 March 2003 gives 59.
    parts.tm_yday = int(days_from_civil(f.year, f.month, f.day) - days_from_civil(f.year, 1, 1));
    parts.tm_isdst = -1;
    char buffer[256];
    // Returns 0 when the text does not fit, leaving the buffer unspecified; with n = 0 nothing is
    // read from it and out becomes empty.
    const size_t n = strftime_l(buffer, sizeof buffer, format.c_str(), &parts, loc.get());
    const std::string text = to_system_text(buffer, n, loc.get());
    out.Assign(text.data(), std::min<uint32_t>(uint32_t(text.size()), kFormattedMax));
    return true;
}

} // namespace

void QZDateTime::SetNow()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    // tm_gmtoff is the offset from UTC in force at this moment, daylight saving included. It is in
    // whole seconds, so the milliseconds need no adjustment.
    const int64_t localSeconds = int64_t(now.tv_sec) + local.tm_gmtoff;
    const int64_t milliseconds = now.tv_nsec / 1'000'000;
    set_ticks(*this, uint64_t((localSeconds + kDays1601To1970 * kSecondsPerDay) * kTicksPerSecond +
                              milliseconds * 10'000));
}

bool QZDateTime::FormatTime(TQZString& out, bool withSeconds) const
{
    return format_date_time(*this, withSeconds ? FormatKind::TimeWithSeconds : FormatKind::TimeWithoutSeconds,
                            out);
}

bool QZDateTime::FormatDate(TQZString& out) const
{
    return format_date_time(*this, FormatKind::Date, out);
}

bool QZDateTime::FromFields(const DateFields& f)
{
    if (!fields_valid(f))
        return false;
    const int64_t days = days_from_civil(f.year, f.month, f.day) + kDays1601To1970;
    const int64_t seconds = days * kSecondsPerDay + f.hour * 3600 + f.minute * 60 + f.second;
    set_ticks(*this, uint64_t(seconds * kTicksPerSecond));
    return true;
}

bool DateFields::FromDateTime(const QZDateTime& value)
{
    const uint64_t ticks = value.Value();
    // Keeps the signed conversion below non-negative, so its divisions round down. Counts below
    // 2^63 end in year 30828, which fits the 16-bit year.
    if (ticks >> 63)
        return false;
    const int64_t seconds = int64_t(ticks) / kTicksPerSecond;
    const int64_t days = seconds / kSecondsPerDay;
    const int64_t secondOfDay = seconds % kSecondsPerDay;
    const CivilDate date = civil_from_days(days - kDays1601To1970);
    year = int16_t(date.year);
    month = int16_t(date.month);
    day = int16_t(date.day);
    hour = int16_t(secondOfDay / 3600);
    minute = int16_t(secondOfDay / 60 % 60);
    second = int16_t(secondOfDay % 60);
    weekday = int16_t((days + 1) % 7 + 1); // 1601-01-01 was a Monday
    return true;
}

// Goes from the smallest unit up, since each carry can push the next one out of range: 23:59:60
// becomes 00:00:00 with the day one higher.
void DateFields::Normalize()
{
    carry(second, 60, minute);
    carry(minute, 60, hour);
    carry(hour, 24, day);
    BorrowDays();
}

void DateFields::BorrowDays()
{
    while (day <= 0) {
        // Borrowing adds the length of the month stepped back into: day 0 of March 2003 becomes 28
        // February.
        if (--month == 0) {
            month = 12;
            --year;
        }
        day = int16_t(day + days_in_month(year, month));
    }
    // Carrying subtracts the length of the month being left, before the step: 32 January becomes 1
    // February. After a borrow this loop does not run.
    while (day > days_in_month(year, month)) {
        day = int16_t(day - days_in_month(year, month));
        if (++month == 13) {
            month = 1;
            ++year;
        }
    }
}

std::string time_format_without_seconds(std::string_view timeFormat, std::string_view amPmFormat)
{
    std::string spelled;
    spell_out(timeFormat, amPmFormat, false, spelled);
    std::string out;
    for (size_t i = 0; i < spelled.size();) {
        if (spelled[i] != '%') {
            out += spelled[i++];
            continue;
        }
        const size_t n = conversion_length(spelled, i);
        // Tests the last character, so "%OS" or "%-S" is dropped too. Only a separator before the
        // field goes with it: "%H.%M.%S" gives "%H.%M", but "%S:%M" gives ":%M".
        if (spelled[i + n - 1] == 'S' && n > 1) {
            if (!out.empty() && (out.back() == ':' || out.back() == '.'))
                out.pop_back();
        } else {
            out.append(spelled, i, n);
        }
        i += n;
    }
    return out;
}

int16_t day_of_week(int16_t year, int16_t month, int16_t day)
{
    // Months counted from March, so February's leap day ends the counted year.
    int y = year;
    int m = month - 2;
    if (month < 3) {
        m = month + 10;
        --y;
    }
    // 31 * m / 12 supplies the weekday shift of the months before m. For 2000-01-01, y is 1999 and
    // m is 11: 1 + 1999 + 499 - 19 + 4 + 28 = 2512, remainder 6, result 7, a Saturday.
    return int16_t((day + y + y / 4 - y / 100 + y / 400 + 31 * m / 12) % 7 + 1);
}

bool is_leap_year(int16_t year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int16_t days_in_month(int16_t year, int16_t month)
{
    switch (month) {
    case 2:
        return is_leap_year(year) ? 29 : 28;
    case 4:
    case 6:
    case 9:
    case 11:
        return 30;
    default:
        return 31;
    }
}
