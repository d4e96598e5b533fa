// script/text_form_date_time.h: the text form of the date-time records of
// tokens 11 and 12: "date " + the abbreviated date + " time " + the time of
// day, which the parser reads back field for field.
// User-interface thread only (the parser shares the import's error state).
#pragma once
#include <cstdint>

struct OktDateTimeRec;

// Reads the word "date" (failing, with its error recorded, when it is not
// there), a date, and optionally the word "time" and a time of day. A date or
// time that cannot be read is taken from the clock, and a missing "time" is
// no error; whatever follows on the line is ignored. The cursor ends at the
// line end. False only when "date" is missing.
bool script_parse_date_time(const char** cursor, OktDateTimeRec* out);

// "date Mon, Jan 5, 2004 time 14:05:09" as a counted string (256 bytes).
// The seconds are printed so that the parser gets the same record back.
void date_time_to_text(const OktDateTimeRec& date, uint8_t* out);
