// raster/shell_services.h: the few services of the application shell that the
// raster core calls, kept to what the raster core needs until the shell exists.
//
// alert_message here only records the alert (for tests and the log) and names
// it on stderr: nobody answers it. There is no document window yet, so
// front_document() is null. User-interface thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct DocumentRecord;

// The general preferences fields the raster core reads.
struct GeneralPrefs {
    uint8_t swap_folder[256];            // counted string ending with a path separator
    uint8_t smaller_tile_budget = 0;     // memory option: the tile limit is `base`, not `max`
    uint8_t background_writing_off = 0;  // idle passes write no dirty tiles
};
// The one preferences record; the swap folder starts as $TMPDIR (or /tmp) with a trailing "/".
GeneralPrefs& general_prefs();

// Alert parameters ^1 to ^3 for the next alert_message (counted strings);
// n outside 1 to 3 is ignored.
void set_alert_param(int16_t n, const uint8_t* counted);
// Shows the stop alert with message `index` of string list 1 as ^0. Here it
// appends {index, ^1..^3} to the alert log and writes the index to stderr;
// the result is 0: no item was hit, since nobody was asked.
int16_t alert_message(int16_t index);

struct AlertLogEntry {
    int16_t index = 0;
    std::string params[3];               // ^1, ^2, ^3 as set when the alert was shown
};
const std::vector<AlertLogEntry>& alert_log();
void clear_alert_log();

// Set at start-up when the framework reported more than 12,000,000 bytes
// available; stays 0 until the shell's start-up exists.
extern uint8_t large_memory;

// The front document, or null when no document window is open.
DocumentRecord* front_document();
extern DocumentRecord* g_front_document;
