// script/text_form_date_time.cpp: date-time records as text and back.
#include "script/text_form_date_time.h"

#include "platform/okt_dates.h"
#include "script/text_form_import.h"

#include <cstring>

namespace {

// Characters before the line end (CR or NUL, as the import hands lines over).
int32_t rest_of_line(const char* cursor)
{
    int32_t n = 0;
    while (cursor[n] != '\r' && cursor[n] != '\0')
        ++n;
    return n;
}

} // namespace

bool script_parse_date_time(const char** cursor, OktDateTimeRec* out)
{
    if (!script_parse_keyword(cursor, "date"))
        return false;
    // The fields are gathered here and copied to the caller at the end, so a missing "date" leaves
    // its record untouched.
    OktDateTimeRec read;
    OktDateTimeRec now;
    // One clock reading serves both fallbacks, so a date and a time taken from it belong to the
    // same moment.
    OktGetTime(&now);
    OktDateCache cache;
    OktInitDateCache(&cache);
    int32_t consumed = 0;
    if (OktStringToDate(*cursor, rest_of_line(*cursor), &cache, &consumed, &read) & kOktDateTimeFailed) {
        read.year = now.year;
        read.month = now.month;
        read.day = now.day;
        read.dayOfWeek = now.dayOfWeek;
    }
    *cursor += consumed;
    if (!script_parse_keyword(cursor, "time")) {
        // The time is optional: its absence is no error.
        script_parse_clear();
        read.hour = now.hour;
        read.minute = now.minute;
        read.second = now.second;
    } else if (OktStringToTime(*cursor, rest_of_line(*cursor), &cache, &consumed, &read) &
               kOktDateTimeFailed) {
        // The cursor stays where it is, since the step after this skips to the line end anyway.
        read.hour = now.hour;
        read.minute = now.minute;
        read.second = now.second;
    } else {
        *cursor += consumed;
    }
    *cursor += rest_of_line(*cursor);
    *out = read;
    return true;
}

void date_time_to_text(const OktDateTimeRec& date, uint8_t* out)
{
    uint32_t secs = 0;
    OktDate2Secs(&date, &secs);
    uint8_t day[256];
    uint8_t time[256];
    OktDateString(secs, kOktAbbrevDate, day);
    OktTimeString(secs, true, time);
    out[0] = 0;
    const auto append = [out](const char* text, size_t length) {
        // The length byte holds at most 255, so a piece that does not fit is cut: with 250
        // characters present, a piece of 10 adds 5.
        const size_t room = 255 - out[0];
        const size_t n = length < room ? length : room;
        std::memcpy(out + 1 + out[0], text, n);
        out[0] = uint8_t(out[0] + n);
    };
    // The lengths include the spaces that part words from values: a 16-character date and an
    // 8-character time give 5 + 16 + 6 + 8 = 35.
    append("date ", 5);
    append(reinterpret_cast<const char*>(day + 1), day[0]);
    append(" time ", 6);
    append(reinterpret_cast<const char*>(time + 1), time[0]);
}
