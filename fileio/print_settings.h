// fileio/print_settings.h: the application's print record and the choice of
// the printer resolution.
//
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktPrGeneralBlock;
struct OktPrintRecord;

// The application's print record (a 120-byte print manager record), null
// until first needed; Page Setup edits it. The program owns it for the run.
extern OktHandle print_record;

// The index of the first offered resolution whose horizontal and vertical
// values are equal and not below `resolution`; the last index when none is;
// -1 for a reply without resolutions.
int16_t find_printer_resolution(double resolution, const OktPrGeneralBlock& reply);

// The print record, made with the printer's defaults when there is none yet,
// else corrected; null when memory is short. The printer is open.
OktPrintRecord* ensure_print_record();
// Sets the record to the resolution find_printer_resolution picks for a
// document of `resolution` pixels per inch; nothing when the printer offers
// none (OktPrError tells of a failed setting).
void choose_printer_resolution(double resolution);
