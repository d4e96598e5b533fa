// platform/okt_print.h: the print manager.
//
// The one printer is a PostScript printer (device kind 3). A job is a
// PostScript document: pages drawn with OktCopyBits into the printing port
// become image data band by band, and the text of picture comments 190 to 192
// sent while the printing port is current is passed through as it is. The
// finished document goes to a CUPS queue (libcups) or to a file the user
// names in the job dialog; it is written to a scratch file first and only
// handed on or renamed over the target once it is complete.
//
// A page's PostScript user space is set up so that one unit is one printer
// dot, the origin the page rectangle's bottom-left corner and y rising;
// comment text starts in that space.
//
// The record and the query blocks are the ones the print paths read by field.
// User-interface thread only.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/okt_types.h"

struct OktPort;
struct OktDialogRecord;

// The print manager's error when a job cannot be made or handed on.
constexpr OktErr kOktPrNotAvailable = -1;
// The user's abort (OktPrSetError by the caller, or Cancel at a band).
constexpr OktErr kOktPrAbort = 128;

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
    uint8_t paper_kind = 0; // kOktPaperLetter ...
};
constexpr int32_t kOktPrintRecordSize = 120;
static_assert(sizeof(OktPrintRecord) <= kOktPrintRecordSize);
constexpr int16_t kOktPrDevicePostScript = 3;
// The last page a record asks for when the user chose all pages.
constexpr int16_t kOktPrAllPages = 9999;

// The paper sizes Page Setup offers, in points.
enum : uint8_t { kOktPaperLetter = 0, kOktPaperA4 = 1, kOktPaperLegal = 2, kOktPaperKinds = 3 };
struct OktPaperSize {
    int16_t width, height;
};
OktPaperSize OktPaperSizeOf(uint8_t kind);
// Fills the record's page and paper for its paper kind at its resolutions
// (a quarter inch margin all round).
void OktPrSetPaper(OktPrintRecord* record, uint8_t kind);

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
// opcode the offered resolutions (4), the resolution to set (5) or whether
// the page is rotated (8).
struct OktPrGeneralBlock {
    int16_t opcode = 0;
    OktErr error = 0;
    // kOktPrGetResolutions
    int16_t resolution_count = 0;
    OktPrResolution resolutions[kOktPrMaxResolutions]{};
    // kOktPrSetResolution
    OktHandle print_record = nullptr;
    int16_t set_horizontal = 0, set_vertical = 0;
    // kOktPrRotationQuery
    uint8_t rotated = 0;
};

void OktPrOpen();
void OktPrClose();
// The last print manager error (0 none).
OktErr OktPrError();
void OktPrSetError(OktErr error);
// Fills a print record handle with the defaults (US Letter at 300 dpi);
// corrects one (a resolution or paper the printer does not offer).
void OktPrintDefault(OktHandle record);
bool OktPrValidate(OktHandle record);
// Runs one general operation; its result is in block.error and OktPrError.
void OktPrGeneral(OktPrGeneralBlock* block);
// Whether bands are wanted for the next job (opcodes 6 and 7).
bool OktPrBanding();

// ---- Dialogs

// Page Setup: the paper; false when cancelled.
bool OktPrStlDialog(OktHandle record);
// The job dialog: the printer (a CUPS queue or a PostScript file, whose name
// is asked for), the pages, and whatever the program's hook (the start
// record's print dialog hook) adds. The record's first and last pages are
// set from it. False when cancelled.
bool OktPrJobDialog(OktHandle record);
// The same with `hook` in place of the start record's.
using OktPrintDialogHookProc = void (*)(int32_t before, int32_t accepted, int32_t unused, void* printDialog);
bool OktPrJobDialogWithHook(OktHandle record, OktPrintDialogHookProc hook);

// The print dialog record the hook sees, with the flags it reads and sets.
enum : uint32_t {
    kOktPdPageNums = 0x0002,
    kOktPdNoSelection = 0x0004,
    kOktPdNoPageNums = 0x0008,
    kOktPdPrintSetup = 0x0040,
    kOktPdReturnDefault = 0x0400,
    kOktPdEnablePrintHook = 0x1000,
    kOktPdEnablePrintTemplate = 0x4000,
};
// The dialog's messages to the hook procedure.
constexpr uint32_t kOktWmInitDialog = 0x0110; // lparam: the print dialog record
constexpr uint32_t kOktWmCommand = 0x0111;    // wparam: the item's control id
using OktPrintHookProc = intptr_t (*)(OktDialogRecord* window, uint32_t message, uintptr_t wparam,
                                      intptr_t lparam);
struct OktPrintDialogRecord {
    uint32_t flags = 0;
    int16_t from_page = 1, to_page = 1;
    int16_t min_page = 1, max_page = 1;
    int16_t copies = 1;
    void* instance = nullptr;        // where the template lives (the resource chain is searched)
    int16_t template_id = 0;         // with kOktPdEnablePrintTemplate
    OktPrintHookProc hook = nullptr; // with kOktPdEnablePrintHook
};
// The standard items' control ids, which every job dialog template has
// (a template's 'DLID' resource of the same id gives each item's control id).
enum : int16_t {
    kOktPdItemOk = 1,
    kOktPdItemCancel = 2,
    kOktPdItemPrinter = 1139, // the printer pop-up
    kOktPdItemAll = 1056,
    kOktPdItemSelection = 1057,
    kOktPdItemPages = 1058,
    kOktPdItemFromLabel = 1089,
    kOktPdItemToLabel = 1090,
    kOktPdItemFrom = 1152,
    kOktPdItemTo = 1153,
};
constexpr uint32_t kOktDialogItemIdsType = 0x444C4944; // 'DLID'
// The layer's own job dialog, for a hook that brings no template.
constexpr int16_t kOktPrJobDialogId = 1650;
constexpr int16_t kOktPrStyleDialogId = 1651;

// What a hook procedure does to the job dialog's items, by control id.
void OktPrCheckDlgButton(OktDialogRecord* dialog, int16_t id, bool checked);
bool OktPrIsDlgButtonChecked(OktDialogRecord* dialog, int16_t id);
// Checks `id` and clears the others of first..last.
void OktPrCheckRadioButton(OktDialogRecord* dialog, int16_t first, int16_t last, int16_t id);
void OktPrShowDlgItem(OktDialogRecord* dialog, int16_t id, bool shown);
bool OktPrDlgItemShown(OktDialogRecord* dialog, int16_t id);
void OktPrEnableDlgItem(OktDialogRecord* dialog, int16_t id, bool enabled);
bool OktPrDlgItemEnabled(OktDialogRecord* dialog, int16_t id);
// The item number of control id `id` in the dialog (0: none).
int16_t OktPrDlgItemOf(OktDialogRecord* dialog, int16_t id);

// ---- Where jobs go

struct OktPrDestination {
    bool to_file = true;
    std::string name; // the CUPS queue, or the file's full path
};
// The job's destination, chosen in the job dialog (or set by a caller that
// prints without it).
void OktPrSetDestination(const OktPrDestination& destination);
const OktPrDestination& OktPrGetDestination();
// The CUPS queues, default first; empty when there is no CUPS server.
std::vector<std::string> OktPrQueues();
// Hands a finished PostScript file to a CUPS queue: 0, or kOktPrNotAvailable.
OktErr OktPrSubmitToQueue(const std::string& queue, const char* path, const char* title);

// ---- The job

// The job's name (counted).
void OktSetPrintDocName(const uint8_t* name);
// Starts a job: the printing port, made current, or null (OktPrError says
// why). The port's page is the record's page rectangle. Before any
// destination was chosen the job goes to the default CUPS queue.
OktPort* OktPrOpenDoc(OktHandle record, OktPort* port, void* buffer);
// Ends the job. Without spooling the job is handed on here; with it,
// OktPrPicFile does that.
void OktPrCloseDoc(OktPort* port);
void OktPrOpenPage(OktPort* port, const OktRect* frame);
void OktPrClosePage(OktPort* port);
// Before a page's drawing starts: the first band is made ready.
void OktPrintPrepare();
// The next band of the page being printed, in page coordinates; an empty
// rectangle when the page is done. The band's pixels are white to begin
// with; what is drawn into the printing port inside it is printed.
void OktNextPrintBand(OktRect* band);
// Hands the spooled job on.
void OktPrPicFile(OktHandle record);

// Picture comments: 190 begins PostScript, 191 ends it, 192 carries its text
// (the handle's bytes). Outside a printing port nothing happens.
enum : int16_t { kOktPostScriptBegin = 190, kOktPostScriptEnd = 191, kOktPostScriptHandle = 192 };
void OktPicComment(int16_t kind, int16_t size, OktHandle data);

// Tests only: a printer the calls answer for while it is set (null: the
// PostScript printer again). OktPrOpen then fails when `refuses` is set,
// OktPrintDefault copies `defaults`, opcode 4 offers the resolutions and
// opcode 5 sets one, the record's page and paper rescaled to it. The opens
// and closes are counted.
struct OktPrTestPrinter {
    OktPrintRecord defaults{};
    int16_t resolution_count = 0;
    OktPrResolution resolutions[kOktPrMaxResolutions]{};
    bool refuses = false;
    int opens = 0, closes = 0;
};
void OktPrSetTestPrinter(OktPrTestPrinter* printer);
