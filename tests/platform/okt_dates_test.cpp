// Dates and times of day: seconds since 1904 both ways, the text forms and
// their parsers.
#include "platform/okt_dates.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The first byte is the length, up to 255, and the characters follow without need of a terminator.
std::string text_of(const uint8_t* counted)
{
    return std::string(reinterpret_cast<const char*>(counted + 1), counted[0]);
}

// Leaves dayOfWeek at whatever the record starts with; tests that compare it set it themselves.
OktDateTimeRec record(int16_t y, int16_t mo, int16_t d, int16_t h, int16_t mi, int16_t s)
{
    OktDateTimeRec r;
    r.year = y;
    r.month = mo;
    r.day = d;
    r.hour = h;
    r.minute = mi;
    r.second = s;
    return r;
}

struct SecondsCase {
    const char* name;
    OktDateTimeRec date;
    uint32_t secs;
    // Counted from 1 for Sunday, so Friday is 6 and Monday 2.
    int16_t day_of_week;
};

class OktDateSeconds : public testing::TestWithParam<SecondsCase> {};

TEST_P(OktDateSeconds, ConvertBothWays)
{
    const SecondsCase& c = GetParam();
    uint32_t secs = 0;
    OktDate2Secs(&c.date, &secs);
    EXPECT_EQ(secs, c.secs);
    OktDateTimeRec back;
    // Starts from the expected seconds, not the computed ones, so an error in one direction
    // neither hides nor causes one in the other.
    OktSecs2Date(c.secs, &back);
    EXPECT_EQ(back.year, c.date.year);
    EXPECT_EQ(back.month, c.date.month);
    EXPECT_EQ(back.day, c.date.day);
    EXPECT_EQ(back.hour, c.date.hour);
    EXPECT_EQ(back.minute, c.date.minute);
    EXPECT_EQ(back.second, c.date.second);
    EXPECT_EQ(back.dayOfWeek, c.day_of_week);
}

// 1904-01-01 was a Friday; 1970-01-01 (2082844800) a Thursday; 2000-02-29 a
// Tuesday; the last second of the range is 2040-02-06 06:28:15 (a Monday).
INSTANTIATE_TEST_SUITE_P(
    Dates, OktDateSeconds,
    testing::Values(SecondsCase{"Epoch1904", record(1904, 1, 1, 0, 0, 0), 0u, 6},
                    SecondsCase{"Epoch1970", record(1970, 1, 1, 0, 0, 0), 2082844800u, 5},
                    SecondsCase{"LeapDay2000", record(2000, 2, 29, 13, 45, 30), 3034676730u, 3},
                    SecondsCase{"LastSecond", record(2040, 2, 6, 6, 28, 15), 4294967295u, 2}),
    [](const testing::TestParamInfo<SecondsCase>& param_info) { return std::string(param_info.param.name); });

TEST(OktDates, FieldsOutOfRangeCarry)
{
    // Second 60 carries through minute, hour, day, month and year: 2003-12-31 23:59:60 is the same
    // second as 2004-01-01 00:00:00.
    const OktDateTimeRec carried = record(2003, 12, 31, 23, 59, 60);
    uint32_t a = 0, b = 0;
    OktDate2Secs(&carried, &a);
    const OktDateTimeRec next = record(2004, 1, 1, 0, 0, 0);
    OktDate2Secs(&next, &b);
    EXPECT_EQ(a, b);
}

TEST(OktDates, TextForms)
{
    OktDateTimeRec date = record(2004, 1, 5, 14, 5, 9);
    uint32_t secs = 0;
    // The record gives no day of week, so the "Mon" and "Monday" below have to come from the
    // seconds.
    OktDate2Secs(&date, &secs);
    uint8_t out[256];
    OktDateString(secs, kOktAbbrevDate, out);
    EXPECT_EQ(text_of(out), "Mon, Jan 5, 2004");
    OktDateString(secs, kOktLongDate, out);
    EXPECT_EQ(text_of(out), "Monday, January 5, 2004");
    OktDateString(secs, kOktShortDate, out);
    EXPECT_EQ(text_of(out), "1/5/2004");
    OktTimeString(secs, false, out);
    EXPECT_EQ(text_of(out), "14:05");
    OktTimeString(secs, true, out);
    EXPECT_EQ(text_of(out), "14:05:09");
}

TEST(OktDates, EveryPrintedDateFormReadsBack)
{
    // The cache has to be initialised before a parser is given it.
    OktDateCache cache;
    OktInitDateCache(&cache);
    const OktDateTimeRec date = record(2031, 9, 28, 0, 0, 0); // a Sunday
    uint32_t secs = 0;
    OktDate2Secs(&date, &secs);
    for (int16_t form : {kOktShortDate, kOktLongDate, kOktAbbrevDate}) {
        uint8_t text[256];
        OktDateString(secs, form, text);
        OktDateTimeRec read;
        int32_t consumed = -1;
        const uint16_t result =
            OktStringToDate(reinterpret_cast<const char*>(text + 1), text[0], &cache, &consumed, &read);
        // Just the failure bit is tested: a good result may carry other bits, such as
        // kOktLongDateFound, depending on the form.
        EXPECT_EQ(result & kOktDateTimeFailed, 0) << form;
        EXPECT_EQ(consumed, text[0]) << form;
        EXPECT_EQ(read.year, 2031);
        EXPECT_EQ(read.month, 9);
        EXPECT_EQ(read.day, 28);
        EXPECT_EQ(read.dayOfWeek, 1);
    }
}

struct ParseCase {
    const char* name;
    const char* text;
    bool time;
    uint16_t result;
    // Counted from the start of the text with leading blanks included; 0 when nothing is read.
    int32_t consumed;
    OktDateTimeRec expect; // fields the parser sets
};

class OktDateParse : public testing::TestWithParam<ParseCase> {};

TEST_P(OktDateParse, ReadsOrRefuses)
{
    const ParseCase& c = GetParam();
    OktDateCache cache;
    OktInitDateCache(&cache);
    // The fields start at -1, which no valid date or time holds, so a field that is still -1 was
    // not written. The date parser must leave the time alone, the time parser the date, and a
    // refused text the whole record.
    OktDateTimeRec read = record(-1, -1, -1, -1, -1, -1);
    read.dayOfWeek = -1;
    int32_t consumed = -1;
    const auto length = int32_t(std::strlen(c.text));
    const uint16_t result = c.time ? OktStringToTime(c.text, length, &cache, &consumed, &read)
                                   : OktStringToDate(c.text, length, &cache, &consumed, &read);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(consumed, c.consumed);
    EXPECT_EQ(read.year, c.expect.year);
    EXPECT_EQ(read.month, c.expect.month);
    EXPECT_EQ(read.day, c.expect.day);
    EXPECT_EQ(read.hour, c.expect.hour);
    EXPECT_EQ(read.minute, c.expect.minute);
    EXPECT_EQ(read.second, c.expect.second);
    EXPECT_EQ(read.dayOfWeek, c.expect.dayOfWeek);
}

OktDateTimeRec date_only(int16_t y, int16_t mo, int16_t d, int16_t wd)
{
    OktDateTimeRec r = record(y, mo, d, -1, -1, -1);
    r.dayOfWeek = wd;
    return r;
}
OktDateTimeRec time_only(int16_t h, int16_t mi, int16_t s)
{
    OktDateTimeRec r = record(-1, -1, -1, h, mi, s);
    r.dayOfWeek = -1;
    return r;
}
// What a refused text must leave behind: the seven fields still at -1.
const OktDateTimeRec kUntouched = time_only(-1, -1, -1);

// NotFound is for text without the shape of a date or time, Invalid for a well-formed one with
// impossible values: 1900 was no leap year, April has 30 days and 2041 lies past the last second
// in 2040. In the first case two blanks and "Fri, Jan 5, 2004" make 18 characters, and the day of
// week is 2, the Monday that 5 January 2004 was.
INSTANTIATE_TEST_SUITE_P(
    Texts, OktDateParse,
    testing::Values(
        // A wrong day name is read past: the day of week follows the date.
        ParseCase{"AbbrevWithRest", "  Fri, Jan 5, 2004 time", false, kOktLongDateFound | kOktLeftOverChars,
                  18, date_only(2004, 1, 5, 2)},
        ParseCase{"MonthNameAnyCase", "MARCH 1 1904", false, 0, 12, date_only(1904, 3, 1, 3)},
        ParseCase{"ShortForm", "2/29/2000", false, 0, 9, date_only(2000, 2, 29, 3)},
        ParseCase{"NoDate", "time 12:00", false, kOktDateTimeNotFound, 0, kUntouched},
        ParseCase{"NoYear", "Jan 5", false, kOktDateTimeNotFound, 0, kUntouched},
        ParseCase{"NotALeapYear", "Feb 29, 1900", false, kOktDateTimeInvalid, 0, kUntouched},
        ParseCase{"NoDay31", "4/31/2004", false, kOktDateTimeInvalid, 0, kUntouched},
        ParseCase{"PastTheRange", "Jan 1, 2041", false, kOktDateTimeInvalid, 0, kUntouched},
        ParseCase{"HoursMinutes", " 9:07", true, 0, 5, time_only(9, 7, 0)},
        ParseCase{"WithSeconds", "23:59:59 x", true, kOktLeftOverChars, 8, time_only(23, 59, 59)},
        ParseCase{"NoTime", "noon", true, kOktDateTimeNotFound, 0, kUntouched},
        ParseCase{"ColonWithoutSeconds", "10:30:", true, kOktDateTimeNotFound, 0, kUntouched},
        ParseCase{"Hour24", "24:00", true, kOktDateTimeInvalid, 0, kUntouched},
        ParseCase{"Minute60", "12:60", true, kOktDateTimeInvalid, 0, kUntouched}),
    [](const testing::TestParamInfo<ParseCase>& param_info) { return std::string(param_info.param.name); });

TEST(OktDates, ParsersStopAtTheGivenLength)
{
    OktDateCache cache;
    OktInitDateCache(&cache);
    OktDateTimeRec read;
    int32_t consumed = 0;
    // The year lies past the length: no date.
    EXPECT_EQ(OktStringToDate("Jan 5, 2004", 7, &cache, &consumed, &read), kOktDateTimeNotFound);
    // Cut at 5 the text is "12:34": the seconds are never seen, so they are 0 and the result has
    // no left-over flag.
    EXPECT_EQ(OktStringToTime("12:34:56", 5, &cache, &consumed, &read), 0);
    EXPECT_EQ(consumed, 5);
    EXPECT_EQ(read.second, 0);
}

TEST(OktDates, NowIsAValidRecord)
{
    OktDateTimeRec now;
    OktGetTime(&now);
    uint32_t secs = 0;
    OktDate2Secs(&now, &secs);
    OktDateTimeRec back;
    OktSecs2Date(secs, &back);
    // Comparing after a round trip catches a field out of range, because OktDate2Secs would carry
    // it and a different value would come back.
    EXPECT_EQ(back.year, now.year);
    EXPECT_EQ(back.month, now.month);
    EXPECT_EQ(back.day, now.day);
    EXPECT_EQ(back.second, now.second);
    EXPECT_EQ(back.dayOfWeek, now.dayOfWeek);
}

} // namespace
