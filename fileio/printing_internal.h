// fileio/printing_internal.h: what the printing files share.
#pragma once
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <string>

#include "fileio/printing.h"
#include "platform/okt_types.h"

struct OktPort;

inline int32_t print_round(double v)
{
    return int32_t(std::lround(v));
}

constexpr uint32_t kTextResourceType = 0x54455854; // 'TEXT'

// Opens the PostScript section of the page (comment 190) with its text
// buffer; false, with alert 11, when there is no memory for it.
bool ps_begin();
// Closes it (comment 191) and frees the buffer.
void ps_end();
// True once memory ran out during the job's text: the job is aborted.
bool ps_failed();
void ps_vprintf(int16_t item, va_list args);

// The PostScript mode the writers work for (2 to 4) and whether the colour
// plug-in converts.
int16_t postscript_mode();
bool postscript_plugin();
// The name the slug shows: the front document's, or string 6 of list 1.
std::string print_slug_name();

// The job being printed: its document, print record, mode (1 to 4), the
// printing port and the band being drawn (in mode 1; the whole page when
// the band is the page).
DocumentRecord* print_job_document();
const OktPrintRecord* print_job_record();
int16_t print_job_mode();
OktPort* print_job_port();
OktRect& print_job_band();
bool print_job_band_is_page();
// Grey for printing: (30 R + 59 G + 11 B) / 100, a byte a pixel.
void print_grey_row(const uint32_t* row, uint8_t* out, int32_t count);

// String list 5, by item.
enum : int16_t {
    kPsLine = 1,
    kPsCircle = 2,
    kPsPatchWidth = 3,
    kPsPatchHeight = 4,
    kPsPatchProc = 5,
    kPsLabelFont = 6,
    kPsPatch = 7,
    kPsMarkBegin = 8,
    kPsMarkInk = 9,
    kPsMarkPaper = 10,
    kPsPictureSize = 12,
    kPsPictureString = 14,
    kPsColorSpace = 15,
    kPsGreySpace = 16,
    kPsPictureBegin = 17,
    kPsSpotFunctions = 20,
    kPsPlacement = 21,
    kPsPictureData = 22,
    kPsAnnotationsBegin = 23,
    kPsGrestore = 24,
    kPsMarksBegin = 25,
    kPsColorScreensCM = 35,
    kPsColorScreensYK = 36,
    kPsScreen = 37,
    kPsSolidPatch = 38,
    kPsAnnotationsEnd = 39,
    kPsCustomSpotBegin = 40,
    kPsCustomSpotEnd = 41,
    kPsComponents = 42,
    kPsBarBegin = 43,
    kPsBarInk = 44,
    kPsCropTick = 45,
    kPsWedgeLabel = 47,
    kPsPlateCyan = 48,     // 48..51 by plate
    kPsPlateNameCyan = 52, // 52..55 by plate
    kPsLabelFirst = 56,    // 56..59
    kPsLabelTop = 60,
    kPsSlug = 63,
    kPsPageHeight = 64,
    kPsImageGrey = 65,
    kPsImageCmyk = 66,
    kPsImageRgb = 67,
};
