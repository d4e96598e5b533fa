/*
 * Checks calendar arithmetic, the conversion between date fields and a 64-bit tick count, and the
 * locale-dependent text forms. A tick is 100 ns, counted from 1601-01-01 and stored as a high and
 * a low 32-bit half; weekdays run from 1 for Sunday to 7 for Saturday. Fixed values are tested
 * first, then a day-by-day walk compares both conversions with a calendar kept only by month
 * lengths. The formatting tests depend on LC_ALL, so a fixture sets it before each one and puts it
 * back afterwards.
 */
#include "toolkit/date_time.h"

#include "toolkit/qz_string.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

namespace {

// 86,400 seconds of 10,000,000 ticks each.
constexpr uint64_t kTicksPerDay = 864'000'000'000;

// The casts are needed because brace initialisation refuses to narrow an int to int16_t. The
// weekday defaults to 0, outside 1 to 7, and FromFields accepts such fields all the same.
DateFields make_fields(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int wd = 0)
{
    return DateFields{int16_t(y), int16_t(mo), int16_t(d), int16_t(h), int16_t(mi), int16_t(s), int16_t(wd)};
}

// Leaves the weekday out, so tests that care about it compare it separately. %04d is a minimum
// width: a year such as 30828 prints in full.
std::string text(const DateFields& f)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", f.year, f.month, f.day, f.hour,
                  f.minute, f.second);
    return buffer;
}

QZDateTime from_ticks(uint64_t ticks)
{
    return QZDateTime{uint32_t(ticks >> 32), uint32_t(ticks)};
}

TEST(Calendar, DayOfWeek)
{
    struct Case {
        int16_t y, m, d, want;
    };
    const Case cases[] = {
        {2003, 5, 5, 2},  // Monday
        {1601, 1, 1, 2},  // Monday
        {1904, 1, 1, 6},  // Friday
        {1970, 1, 1, 5},  // Thursday
        {2000, 1, 1, 7},  // Saturday
        {2000, 2, 29, 3}, // Tuesday
        {2004, 2, 29, 1}, // Sunday
        {2038, 1, 19, 3}, // Tuesday
    };
    for (const Case& c : cases)
        EXPECT_EQ(day_of_week(c.y, c.m, c.d), c.want) << c.y << "-" << c.m << "-" << c.d;
}

TEST(Calendar, LeapYearsAndMonthLengths)
{
    // A century year is a leap year only when 400 divides it: 2000 is one, 1900 is not.
    for (int16_t y : {1600, 2000, 2004, 2400})
        EXPECT_TRUE(is_leap_year(y)) << y;
    for (int16_t y : {1700, 1900, 2003, 2100})
        EXPECT_FALSE(is_leap_year(y)) << y;

    const int16_t lengths2003[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int16_t m = 1; m <= 12; ++m)
        EXPECT_EQ(days_in_month(2003, m), lengths2003[m - 1]) << m;
    EXPECT_EQ(days_in_month(2004, 2), 29);
    EXPECT_EQ(days_in_month(1900, 2), 28);
    EXPECT_EQ(days_in_month(2000, 2), 29);
    EXPECT_EQ(days_in_month(2003, 13), 31); // outside 1-12: "31 otherwise"
}

TEST(Calendar, Normalize)
{
    struct Case {
        const char* name;
        DateFields in;
        const char* want;
    };
    // Seconds carry into minutes, minutes into hours and hours into days; the day then moves
    // through real month lengths. Day 60 of January 2003 loses 31 and then 28, giving 1 March. For
    // -25 hours, two days are borrowed: -25 + 48 = 23, and the 5th becomes the 3rd.
    const Case cases[] = {
        {"leap second carries into the new year", make_fields(2003, 12, 31, 23, 59, 60),
         "2004-01-01 00:00:00"},
        {"day 0 of March in a leap year", make_fields(2004, 3, 0), "2004-02-29 00:00:00"},
        {"day 0 of March otherwise", make_fields(2003, 3, 0), "2003-02-28 00:00:00"},
        {"negative second borrows back a day", make_fields(2004, 3, 1, 0, 0, -1), "2004-02-29 23:59:59"},
        {"day 0 of January", make_fields(2004, 1, 0, 12), "2003-12-31 12:00:00"},
        {"125 minutes", make_fields(2003, 5, 5, 10, 125), "2003-05-05 12:05:00"},
        {"-25 hours", make_fields(2003, 5, 5, -25), "2003-05-03 23:00:00"},
        {"day 60 of January", make_fields(2003, 1, 60), "2003-03-01 00:00:00"},
        {"day -365", make_fields(2004, 1, -365), "2002-12-31 00:00:00"},
        {"in range stays", make_fields(2000, 2, 29, 23, 59, 59), "2000-02-29 23:59:59"},
        // The month is not brought into range: month 13 counts 31 days and steps to 14.
        {"month out of range", make_fields(2003, 13, 40), "2003-14-09 00:00:00"},
    };
    for (const Case& c : cases) {
        DateFields f = c.in;
        f.Normalize();
        EXPECT_EQ(text(f), c.want) << c.name;
    }
}

TEST(DateTime, KnownValues)
{
    struct Case {
        DateFields fields;
        uint64_t ticks;
        int16_t weekday;
    };
    const Case cases[] = {
        {make_fields(1601, 1, 1), 0, 2},
        {make_fields(1904, 1, 1), 95616288000000000, 6},
        {make_fields(1970, 1, 1), 116444736000000000, 5}, // 11644473600 s
        {make_fields(2000, 2, 29, 12, 34, 56), 125963012960000000, 3},
        {make_fields(2038, 1, 19, 3, 14, 8), 137919572480000000, 3}, // past 32-bit seconds
    };
    for (const Case& c : cases) {
        // Starts from a non-zero value, so that the first case, whose result is 0, proves that
        // FromFields wrote both halves.
        QZDateTime t{0xDEAD, 0xBEEF};
        ASSERT_TRUE(t.FromFields(c.fields)) << text(c.fields);
        EXPECT_EQ(t.Value(), c.ticks) << text(c.fields);
        EXPECT_EQ(t.high, uint32_t(c.ticks >> 32));
        EXPECT_EQ(t.low, uint32_t(c.ticks));

        DateFields back;
        // 9,999,999 is one tick short of a second, the largest remainder that must not change any
        // field.
        ASSERT_TRUE(back.FromDateTime(from_ticks(c.ticks + 9'999'999))); // sub-second part dropped
        EXPECT_EQ(text(back), text(c.fields));
        EXPECT_EQ(back.weekday, c.weekday) << text(c.fields);
    }
}

TEST(DateTime, LargestValue)
{
    DateFields f;
    ASSERT_TRUE(f.FromDateTime(from_ticks(0x7FFFFFFFFFFFFFFF)));
    EXPECT_EQ(text(f), "30828-09-14 02:48:05");
    // 10675199 leaves 3 when divided by 7, and three days after Monday is Thursday, 5.
    EXPECT_EQ(f.weekday, 5); // 10675199 whole days after a Monday

    // A value with the top bit set is refused and the fields stay as they were. The weekday 9
    // cannot come from a conversion, so an overwritten one would show.
    const DateFields before = make_fields(1999, 9, 9, 9, 9, 9, 9);
    f = before;
    EXPECT_FALSE(f.FromDateTime(from_ticks(0x8000000000000000)));
    EXPECT_EQ(text(f), text(before));
    EXPECT_EQ(f.weekday, 9);
}

TEST(DateTime, InvalidFieldsLeaveTheValue)
{
    // Each entry has just one field out of range. FromFields rejects these where Normalize would
    // carry them, so callers with overflowing fields must normalize first.
    const DateFields bad[] = {
        make_fields(1600, 12, 31),         make_fields(30828, 1, 1),    make_fields(2003, 0, 1),
        make_fields(2003, 13, 1),          make_fields(2003, 2, 29),    make_fields(2003, 4, 31),
        make_fields(2003, 5, 0),           make_fields(2003, 5, 5, 24), make_fields(2003, 5, 5, 0, 60),
        make_fields(2003, 5, 5, 0, 0, -1),
    };
    for (const DateFields& f : bad) {
        QZDateTime t{1, 2};
        EXPECT_FALSE(t.FromFields(f)) << text(f);
        EXPECT_EQ(t.high, 1u);
        EXPECT_EQ(t.low, 2u);
    }
    // 30827 is the last year accepted here, although the largest tick value reaches into September
    // 30828.
    QZDateTime t;
    EXPECT_TRUE(t.FromFields(make_fields(30827, 12, 31, 23, 59, 59)));
}

// Walks the calendar a day at a time with the month lengths alone and checks
// both conversions and the weekday against the walk.
TEST(DateTime, DayByDayRoundTrip)
{
    DateFields walk = make_fields(1601, 1, 1, 13, 45, 30);
    // The ull suffix makes the product 64-bit: 49,530 seconds times 10,000,000 does not fit in 32
    // bits.
    const uint64_t timeOfDay = (13 * 3600 + 45 * 60 + 30) * 10'000'000ull;
    // n counts whole days since 1601-01-01, so it gives the expected ticks and weekday without
    // using the code under test.
    for (uint64_t n = 0; walk.year < 2500; ++n) {
        QZDateTime t;
        ASSERT_TRUE(t.FromFields(walk)) << text(walk);
        ASSERT_EQ(t.Value(), n * kTicksPerDay + timeOfDay) << text(walk);
        DateFields back;
        ASSERT_TRUE(back.FromDateTime(t));
        ASSERT_EQ(text(back), text(walk));
        // Day 0 gives 2, a Monday; day 6 gives 7 % 7 + 1 = 1, a Sunday.
        const int16_t weekday = int16_t((n + 1) % 7 + 1);
        ASSERT_EQ(back.weekday, weekday) << text(walk);
        ASSERT_EQ(day_of_week(walk.year, walk.month, walk.day), weekday) << text(walk);

        if (++walk.day > days_in_month(walk.year, walk.month)) {
            walk.day = 1;
            if (++walk.month > 12) {
                walk.month = 1;
                ++walk.year;
            }
        }
    }
}

TEST(DateTime, SetNowIsLocalTime)
{
    // Retried in case the minute turns over between the two readings.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const time_t before = time(nullptr);
        QZDateTime now;
        now.SetNow();
        tm local{};
        localtime_r(&before, &local);
        DateFields f;
        ASSERT_TRUE(f.FromDateTime(now));
        if (f.minute != local.tm_min)
            continue;
        // The C library counts years from 1900 and months and weekdays from 0, hence the offsets.
        // Seconds are not compared, since they may differ between the two readings.
        EXPECT_EQ(f.year, local.tm_year + 1900);
        EXPECT_EQ(f.month, local.tm_mon + 1);
        EXPECT_EQ(f.day, local.tm_mday);
        EXPECT_EQ(f.hour, local.tm_hour);
        EXPECT_EQ(f.weekday, local.tm_wday + 1);
        return;
    }
    FAIL() << "the minute never matched";
}

// Runs the formatting tests under a chosen LC_ALL, restoring the old one.
class DateFormat : public testing::Test {
  protected:
    void SetUp() override
    {
        // The text is copied before setenv runs, because changing the variable may invalidate the
        // pointer from getenv.
        if (const char* old = std::getenv("LC_ALL"))
            saved_ = old;
        setenv("LC_ALL", "C", 1);
    }
    void TearDown() override
    {
        if (saved_)
            setenv("LC_ALL", saved_->c_str(), 1);
        else
            unsetenv("LC_ALL");
    }
    static QZDateTime sample()
    {
        QZDateTime t;
        // EXPECT is used because ASSERT returns without a value, which does not compile in a
        // function that returns one. The single-digit minute and second let the tests see the zero
        // padding.
        EXPECT_TRUE(t.FromFields(make_fields(2003, 5, 5, 14, 7, 9)));
        return t;
    }

  private:
    // Empty when LC_ALL was not set at all, which differs from being set to an empty string;
    // TearDown then unsets it.
    std::optional<std::string> saved_;
};

TEST_F(DateFormat, CLocaleForms)
{
    const QZDateTime t = sample();
    TQZString31 s;
    ASSERT_TRUE(t.FormatTime(s, true));
    EXPECT_STREQ(s.Text(), "14:07:09");
    ASSERT_TRUE(t.FormatTime(s, false));
    EXPECT_STREQ(s.Text(), "14:07");
    ASSERT_TRUE(t.FormatDate(s));
    EXPECT_STREQ(s.Text(), "05/05/03");
}

TEST_F(DateFormat, UninstalledLocaleFallsBackToC)
{
    setenv("LC_ALL", "xx_NOWHERE.UTF-8", 1);
    TQZString63 s;
    ASSERT_TRUE(sample().FormatTime(s, false));
    EXPECT_STREQ(s.Text(), "14:07");
}

TEST_F(DateFormat, InvalidValueLeavesTheString)
{
    // Sets the top bit of the 64-bit value, which FromDateTime refuses.
    const QZDateTime bad{0x80000000, 0};
    TQZString31 s("kept");
    EXPECT_FALSE(bad.FormatTime(s, true));
    EXPECT_FALSE(bad.FormatDate(s));
    EXPECT_STREQ(s.Text(), "kept");
}

// "%T" and "%r" are expanded first, the latter to the given 12-hour form, so that their seconds
// can be removed too. The separator before the field goes with it: "%r" becomes "%I:%M:%S %p" and
// then "%I:%M %p".
TEST(DateFormatWithoutSeconds, DropsTheSecondsField)
{
    struct Case {
        const char* timeFormat;
        const char* amPm;
        const char* want;
    };
    const Case cases[] = {
        {"%H:%M:%S", "", "%H:%M"},
        {"%T", "", "%H:%M"},
        {"%r", "%I:%M:%S %p", "%I:%M %p"},
        {"%p %r", "%I:%M:%S", "%p %I:%M"},
        {"%l:%M:%S %p %Z", "", "%l:%M %p %Z"},
        {"%H.%M.%S", "", "%H.%M"},
        {"%H:%M:%OS", "", "%H:%M"},                 // with a modifier
        {"%H h %M min %S s", "", "%H h %M min  s"}, // no separator to take along
        {"%r", "%r %T", "%r %H:%M"},                // a "%r" inside the 12-hour form stays
        {"%%S %H:%M", "", "%%S %H:%M"},             // a literal "%S" is no field
        {"%H:%M:%", "", "%H:%M:%"},                 // a stray '%' at the end
    };
    for (const Case& c : cases)
        EXPECT_EQ(time_format_without_seconds(c.timeFormat, c.amPm), c.want) << c.timeFormat;
}

} // namespace
