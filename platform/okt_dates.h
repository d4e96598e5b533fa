// platform/okt_dates.h: the framework's calendar dates and times of day,
// their text forms and their parsers.
//
// Seconds count from 1 January 1904 00:00 of the local wall clock, unsigned
// 32-bit, so they cover 1904 to 6 February 2040. The text forms are fixed
// English ones, the same on every machine, so that a script's text reads
// back wherever it is imported: the abbreviated date "Mon, Jan 5, 2004", the
// long date "Monday, January 5, 2004", the short date "1/5/2004", and the
// time of day "14:05" or "14:05:09". The parsers read what the printers write
// (and the month and day names in full or abbreviated, in any case).
// Safe on any thread.
#pragma once
#include <cstdint>

// The date-time record: seven 16-bit fields, day of week 1 = Sunday.
struct OktDateTimeRec {
    int16_t year = 0;
    int16_t month = 0;  // 1-12
    int16_t day = 0;    // 1-31
    int16_t hour = 0;   // 0-23
    int16_t minute = 0; // 0-59
    int16_t second = 0; // 0-59
    int16_t dayOfWeek = 0;
};

// Now, by the local clock.
void OktGetTime(OktDateTimeRec* now);
// The record's seconds since 1904 (its day of week is ignored). Fields out
// of range carry into the next larger unit; a date outside 1904-2040 wraps
// modulo 2^32, as the stored seconds do.
void OktDate2Secs(const OktDateTimeRec* date, uint32_t* secs);
// The record of `secs`, day of week included.
void OktSecs2Date(uint32_t secs, OktDateTimeRec* date);

// Date forms.
enum : int16_t {
    kOktShortDate = 0,  // "1/5/2004"
    kOktLongDate = 1,   // "Monday, January 5, 2004"
    kOktAbbrevDate = 2, // "Mon, Jan 5, 2004"
};
// The date of `secs` in `form` (another form gives the short one) as a
// counted string; `out` holds 256 bytes.
void OktDateString(uint32_t secs, int16_t form, uint8_t* out);
// The time of day of `secs`, 24-hour, with or without the seconds.
void OktTimeString(uint32_t secs, bool wantSeconds, uint8_t* out);

// Result bits of the parsers. Any of kOktDateTimeFailed means nothing
// usable was read and the record's fields of that kind are untouched.
enum : uint16_t {
    kOktLongDateFound = 0x0001,    // the date named its day of the week
    kOktLeftOverChars = 0x0002,    // text follows what was read
    kOktFatalDateTime = 0x8000,    // set with each failure below
    kOktDateTimeNotFound = 0x8400, // no date (time) at the start of the text
    kOktDateTimeInvalid = 0x8800,  // a field out of range
    kOktDateTimeFailed = 0x8C00,
};

// What the parsers need prepared: the names they match.
struct OktDateCache {
    uint8_t ready = 0;
};
void OktInitDateCache(OktDateCache* cache);

// Reads a date (any of the three forms, the day of the week optional) from
// the first `length` characters of `text`, after leading blanks: on success
// year, month, day and the day of week it falls on go into `date`.
// `consumed` gets the characters read, blanks included (0 on failure).
// Years are 1904 to 2040.
uint16_t OktStringToDate(const char* text, int32_t length, const OktDateCache* cache, int32_t* consumed,
                         OktDateTimeRec* date);
// Reads "H:MM" or "H:MM:SS" (24-hour; seconds 0 when missing) into hour,
// minute and second.
uint16_t OktStringToTime(const char* text, int32_t length, const OktDateCache* cache, int32_t* consumed,
                         OktDateTimeRec* date);
