// fileio/print_settings.h: the application's print record and the choice of
// the printer resolution.
//
// User-interface thread only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

struct OktPrGeneralBlock;

// The application's print record (a 120-byte print manager record), null
// until first needed; Page Setup edits it. The program owns it for the run.
extern OktHandle print_record;

// The index of the first offered resolution whose horizontal and vertical
// values are equal and not below `resolution`; the last index when none is;
// -1 for a reply without resolutions.
int16_t find_printer_resolution(double resolution, const OktPrGeneralBlock& reply);
