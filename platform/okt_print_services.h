// platform/okt_print_services.h: the print manager calls, until printing is
// built.
//
// There is no printer behind them yet: OktPrOpen fails and leaves
// kOktPrNotAvailable for OktPrError, as on a machine without a printer, so
// every caller takes its printer-failure path. Tests may put a printer of
// their own behind them (OktPrSetTestPrinter). The record and the query
// blocks are the ones the print paths read by field. User-interface thread
// only.
#pragma once
#include <cstdint>

#include "platform/okt_types.h"

// The print manager's error when no printer can be opened.
constexpr OktErr kOktPrNotAvailable = -1;

// The application's print record (120 bytes in a handle): what the callers
// read of it.
struct OktPrintRecord {
    int16_t version = 0;
    int16_t device = 0;
    int16_t vertical_resolution = 0;   // dots per inch
    int16_t horizontal_resolution = 0; // dots per inch
    OktRect page{};                    // the printable page, dots, (0, 0) at its top-left
    OktRect paper{};                   // the paper, in the page's coordinates
    int16_t device_kind = 0;           // 3 PostScript
    int16_t first_page = 0, last_page = 0;
    uint8_t spooling = 0;
};
constexpr int32_t kOktPrintRecordSize = 120;
static_assert(sizeof(OktPrintRecord) <= kOktPrintRecordSize);

// OktPrGeneral opcodes.
enum : int16_t {
    kOktPrGetResolutions = 4,
    kOktPrSetResolution = 5,
    kOktPrBandingOn = 6,
    kOktPrBandingOff = 7,
    kOktPrRotationQuery = 8,
};

// One resolution the printer offers.
struct OktPrResolution {
    int16_t horizontal = 0, vertical = 0;
};
constexpr int kOktPrMaxResolutions = 27;

// The block of OktPrGeneral: the opcode and the reply's error, then by
// opcode the offered resolutions (4) or the resolution to set (5).
struct OktPrGeneralBlock {
    int16_t opcode = 0;
    OktErr error = 0;
    // kOktPrGetResolutions
    int16_t resolution_count = 0;
    OktPrResolution resolutions[kOktPrMaxResolutions]{};
    // kOktPrSetResolution
    OktHandle print_record = nullptr;
    int16_t set_horizontal = 0, set_vertical = 0;
};

void OktPrOpen();
void OktPrClose();
// The last print manager error (0 none).
OktErr OktPrError();
void OktPrSetError(OktErr error);
// Fills a print record handle with the defaults; corrects one.
void OktPrintDefault(OktHandle record);
bool OktPrValidate(OktHandle record);
// Runs one general operation; its result is in block.error and OktPrError.
void OktPrGeneral(OktPrGeneralBlock* block);

// Tests only: a printer the calls answer for while it is set (null: none
// again). OktPrOpen then succeeds, OktPrintDefault copies `defaults`,
// opcode 4 offers the resolutions and opcode 5 sets one, the record's page
// and paper rescaled to it. The opens and closes are counted.
struct OktPrTestPrinter {
    OktPrintRecord defaults{};
    int16_t resolution_count = 0;
    OktPrResolution resolutions[kOktPrMaxResolutions]{};
    int opens = 0, closes = 0;
};
void OktPrSetTestPrinter(OktPrTestPrinter* printer);
