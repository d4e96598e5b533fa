// Date-time records as text: printed, then read back field for field.
#include "script/text_form_date_time.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/okt_dates.h"
#include "script/text_form_import.h"

namespace {

// The weekday counts from 1 for Sunday, so Monday, January 5, 2004 has 2. It is passed in, not
// computed, and a wrong one would make the comparisons fail.
OktDateTimeRec record(int16_t y, int16_t mo, int16_t d, int16_t h, int16_t mi, int16_t s, int16_t wd)
{
    return OktDateTimeRec{y, mo, d, h, mi, s, wd};
}

bool same(const OktDateTimeRec& a, const OktDateTimeRec& b)
{
    return a.year == b.year && a.month == b.month && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.dayOfWeek == b.dayOfWeek;
}

// Parses `text` + CR; the cursor must end on the CR.
bool parse(const std::string& text, OktDateTimeRec* out)
{
    // The error is kept in shared parser state. Clearing it first means that a later check of the
    // error speaks for this parse alone.
    script_parse_clear();
    const std::string line = text + "\r";
    // The cursor points into line, which therefore has to live until the check below is done.
    const char* cursor = line.c_str();
    const bool ok = script_parse_date_time(&cursor, out);
    if (ok) {
        EXPECT_EQ(*cursor, '\r') << text;
    }
    return ok;
}

TEST(DateTimeText, PrintedRecordsReadBackExactly)
{
    // The 1904 and 2040 records are the first and last seconds that an unsigned 32-bit count from
    // the start of 1904 can hold. The fourth is a leap day.
    for (const OktDateTimeRec& r : {record(2004, 1, 5, 14, 5, 9, 2), record(1904, 1, 1, 0, 0, 0, 6),
                                    record(2040, 2, 6, 6, 28, 15, 2), record(2000, 2, 29, 12, 0, 1, 3)}) {
        uint8_t text[256];
        date_time_to_text(r, text);
        const std::string printed(reinterpret_cast<const char*>(text + 1), text[0]);
        OktDateTimeRec back;
        ASSERT_TRUE(parse(printed, &back)) << printed;
        EXPECT_TRUE(same(back, r)) << printed;
        EXPECT_EQ(script_parse_state().error, 0) << printed;
    }
    uint8_t text[256];
    date_time_to_text(record(2004, 1, 5, 14, 5, 9, 2), text);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(text + 1), text[0]),
              "date Mon, Jan 5, 2004 time 14:05:09");
}

// Without "time" (or with a time that does not read) the time of day comes
// from the clock and no error stays behind; text after the time is ignored.
TEST(DateTimeText, TheTimeIsOptional)
{
    // The time is absent, replaced by another word, or introduced properly but unreadable.
    for (const char* text : {"date Jan 5, 2004", "date Jan 5, 2004 later", "date Jan 5, 2004 time late"}) {
        OktDateTimeRec read{};
        ASSERT_TRUE(parse(text, &read)) << text;
        EXPECT_EQ(script_parse_state().error, 0) << text;
        EXPECT_EQ(read.year, 2004);
        EXPECT_EQ(read.month, 1);
        EXPECT_EQ(read.day, 5);
        // No weekday stands in the text, so the 2 for Monday must be worked out from the date.
        EXPECT_EQ(read.dayOfWeek, 2);
        // The clock's value cannot be predicted, so only its range is checked.
        EXPECT_TRUE(read.hour >= 0 && read.hour <= 23 && read.minute >= 0 && read.minute <= 59) << text;
    }
    OktDateTimeRec read{};
    // Seconds left out read as 0, and the words behind the time are skipped up to the CR.
    ASSERT_TRUE(parse("date Jan 5, 2004 time 1:02 and more", &read));
    EXPECT_TRUE(same(read, record(2004, 1, 5, 1, 2, 0, 2)));
}

TEST(DateTimeText, AnUnreadableDateComesFromTheClock)
{
    OktDateTimeRec now;
    OktGetTime(&now);
    OktDateTimeRec read{};
    // February 2004 has 29 days, so this date does not exist. The parse still succeeds, with
    // today's date in its place.
    ASSERT_TRUE(parse("date Feb 30, 2004", &read));
    // (Unless the clock passed midnight in between.)
    EXPECT_EQ(read.year, now.year);
    EXPECT_EQ(read.month, now.month);
    EXPECT_EQ(read.day, now.day);
    EXPECT_EQ(read.dayOfWeek, now.dayOfWeek);
}

TEST(DateTimeText, TheWordDateIsRequired)
{
    // Seven different values, so that a failed parse that wrote to any field would be caught by
    // the last check.
    OktDateTimeRec read = record(1, 2, 3, 4, 5, 6, 7);
    EXPECT_FALSE(parse("time 1:02", &read));
    EXPECT_EQ(script_parse_state().error, kParseWrongWord);
    EXPECT_FALSE(parse("", &read));
    EXPECT_EQ(script_parse_state().error, kParseWordMissing);
    EXPECT_TRUE(same(read, record(1, 2, 3, 4, 5, 6, 7)));
}

} // namespace
