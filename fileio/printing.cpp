// fileio/printing.cpp: the Page Setup and Print commands and the job they run.
#include "fileio/printing.h"

#include <algorithm>

#include "fileio/print_dialog.h"
#include "fileio/print_settings.h"
#include "fileio/printing_internal.h"
#include "fileio/separations.h"
#include "platform/okt_memory.h"
#include "platform/okt_print.h"
#include "platform/okt_quickdraw.h"
#include "platform/okt_resources.h"
#include "raster/picture.h"
#include "raster/tile_store.h"
#include "script/command_dispatch.h"
#include "shell/alerts.h"
#include "shell/front_document.h"
#include "shell/general_prefs.h"
#include "shell/main_event_loop.h"
#include "shell/render_services.h"
#include "toolkit/user_abort.h"

// Runs the Page Setup and Print commands and keeps the state of the current job for the other
// printing code to read. print_document opens the print manager, settles the mode, page range,
// separation tables and plug-in, then has print_pages draw between begin_print_page and
// end_print_page. The job lives in g_job, filled before the document is opened and cleared at the
// end, so the print_job_ accessors describe a job only in between. The print manager is closed
// before the tables, plug-in and tile cache are let go.
ScreenSettings g_screen_settings;

namespace {

// General preference flags: trim the tile cache while printing (2 without
// 1), and print mode 1 without bands (4).
constexpr uint8_t kPrefsTrimForPrint = 0x02;
constexpr uint8_t kPrefsTrimOff = 0x01;
constexpr uint8_t kPrefsNoBanding = 0x04;
// The separation settings printing loads: string 190 of list 1.
constexpr int16_t kSeparationsNameItemForPrint = 190;
// Indexed by page number less one. The title numbers are not consecutive (71, 72, 92, 93), so they
// cannot be computed from the plate.
constexpr int16_t kPlateTitles[4] = {kPrintTitleCyan, kPrintTitleMagenta, kPrintTitleYellow,
                                     kPrintTitleBlack};

struct PrintJobState {
    DocumentRecord* document = nullptr;
    int16_t mode = 1;
    OktPort* port = nullptr;
    OktRect band{};
    bool band_is_page = false;
    bool plugin = false;
};
PrintJobState g_job;
// Kept outside g_job, so clearing the job leaves the last mode in place and tests can set it
// without a job.
int16_t g_postscript_mode = 2;

// Reads through the handle afresh on each call; null when there is no handle or it is empty.
OktPrintRecord* record()
{
    return print_record != nullptr && *print_record != nullptr
               ? reinterpret_cast<OktPrintRecord*>(*print_record)
               : nullptr;
}

// The second flag overrides the first: flags 2 trims, flags 3 does not.
bool trims_tile_cache()
{
    const uint8_t flags = general_prefs().flags;
    return (flags & kPrefsTrimForPrint) != 0 && (flags & kPrefsTrimOff) == 0;
}

// The job's pages once the print manager is open and the record is ready.
void print_pages(int16_t first, int16_t last)
{
    // Modes 1, 2 and 4 print one page whatever the range. Mode 3 turns pages into plates: page 1
    // is plate 0 (cyan), page 4 is plate 3 (black). The caller has already held first to at least
    // 1 and last to at most 4, which keeps the index into kPlateTitles in range.
    const int16_t mode = g_job.mode;
    if (mode != 3) {
        begin_print_page();
        (void)print_picture(mode == 4 ? kPlateGrey : kPlateColor, true, kPrintTitleComposite);
        end_print_page();
        return;
    }
    for (int16_t page = first; page <= last; ++page) {
        begin_print_page();
        // The fit is checked with page 1, so its alert is not repeated for the later plates.
        const bool ok = print_picture(int16_t(page - 1), page == 1 && first == 1, kPlateTitles[page - 1]);
        end_print_page();
        // The page is closed before leaving the loop, so each opened page has its close even when
        // the picture failed.
        if (!ok || OktPrError() != 0)
            break;
    }
}

} // namespace

DocumentRecord* print_job_document()
{
    return g_job.document;
}
const OktPrintRecord* print_job_record()
{
    return record();
}
int16_t print_job_mode()
{
    return g_job.mode;
}
OktPort* print_job_port()
{
    return g_job.port;
}
OktRect& print_job_band()
{
    return g_job.band;
}
bool print_job_band_is_page()
{
    return g_job.band_is_page;
}
int16_t postscript_mode()
{
    return g_postscript_mode;
}
bool postscript_plugin()
{
    return active_color_conversion_plugin != nullptr;
}
void set_print_mode_for_postscript(int16_t mode)
{
    g_postscript_mode = mode;
}

// file_name is a counted string: byte 0 is the length and the text starts at byte 1. A length of
// 0, like a null document, gives the untitled name from the string list.
std::string print_document_name(const DocumentRecord* document)
{
    if (document != nullptr && document->file_name[0] != 0)
        return std::string(reinterpret_cast<const char*>(document->file_name + 1), document->file_name[0]);
    uint8_t untitled[256] = {};
    OktGetIndString(untitled, kGeneralMessagesList, kPrintUntitledName);
    return std::string(reinterpret_cast<const char*>(untitled + 1), untitled[0]);
}

std::string print_slug_name()
{
    return print_document_name(g_job.document);
}

void page_setup()
{
    OktPrOpen();
    if (OktPrError() != 0) {
        (void)alert_message(kAlertPrinterNotOpened);
        return;
    }
    if (ensure_print_record() != nullptr)
        (void)OktPrStlDialog(print_record);
    OktPrClose();
    // Printer drivers can leave the floating-point control word changed, so it is put back once
    // the print manager is closed.
    restore_fpu_control_word();
}

void print_command()
{
    print_document(true);
}

// Sets the drawing band to the whole page first. In mode 1 with banding on, the first band then
// replaces it, and band_is_page stays true only if that band equals the page rectangle. Without a
// record the band is an empty rectangle.
void begin_print_page()
{
    OktPrOpenPage(g_job.port, nullptr);
    const OktPrintRecord* r = record();
    g_job.band = r != nullptr ? r->page : OktRect{};
    g_job.band_is_page = true;
    if (g_job.mode == 1 && OktPrBanding()) {
        OktNextPrintBand(&g_job.band);
        g_job.band_is_page = r != nullptr && g_job.band == r->page;
    }
}

void end_print_page()
{
    OktPrClosePage(g_job.port);
    const OktErr error = OktPrError();
    // An abort or a cancel is the user's own doing and gets no alert.
    if (error != 0 && error != kOktPrAbort && user_cancelled == 0)
        (void)alert_message(kAlertPrintError);
}

// Chooses the colour plug-in for the mode and leaves it in active_color_conversion_plugin. The
// result is 1 when it offers Hexachrome. A result of 0 covers both a plug-in that offers CMYK,
// which stays active, and no usable plug-in, which leaves null, so callers must look at the
// pointer to tell them apart.
int16_t prepare_separation_plugin(int16_t mode)
{
    active_color_conversion_plugin = nullptr;
    if (front_document() == nullptr || output_preview_index == 0)
        return 0;
    void* plugin = nth_output_preview_plugin(output_preview_index, 0);
    if (plugin == nullptr || mode < 1 || mode > 4)
        return 0;
    active_color_conversion_plugin = plugin;
    int32_t answer[8] = {};
    // Mode 3 asks under a different selector. The spelling is part of the text handed to the
    // plug-in, so it must not be tidied. The reply is read from answer[4], and the zeroed array
    // makes an untouched reply mean no.
    send_plugin_selector(plugin,
                         mode == 3 ? "Sepatations Hexachrome Conversion Availability"
                                   : "Hexachrome Conversion Availability",
                         answer);
    if (answer[4] != 0)
        return 1;
    int32_t cmyk[8] = {};
    send_plugin_selector(
        plugin, mode == 3 ? "Sepatations CMYK Conversion Availability" : "CMYK Conversion Availability",
        cmyk);
    if (cmyk[4] == 0)
        active_color_conversion_plugin = nullptr;
    return 0;
}

bool hexachrome_conversion_available(int16_t mode)
{
    if (active_color_conversion_plugin == nullptr || mode < 1 || mode > 4)
        return false;
    int32_t answer[8] = {};
    send_plugin_selector(active_color_conversion_plugin,
                         mode == 3 ? "Sepatations Hexachrome Conversion Availability"
                                   : "Hexachrome Conversion Availability",
                         answer);
    return answer[4] != 0;
}

void print_document(bool with_dialog)
{
    DocumentRecord* document = front_document();
    if (document == nullptr)
        return;
    OktPort* previous = nullptr;
    OktGetPort(&previous);
    const std::string name = print_document_name(document);
    uint8_t counted[256];
    // Builds a counted string, so the name is cut at 255 bytes: "Map" becomes 3, M, a, p.
    counted[0] = uint8_t(std::min<size_t>(255, name.size()));
    std::copy_n(name.data(), counted[0], counted + 1);
    OktSetPrintDocName(counted);
    OktPrOpen();
    if (OktPrError() != 0) {
        (void)alert_message(kAlertPrinterNotOpened);
        return;
    }
    if (ensure_print_record() == nullptr) {
        (void)alert_message(kAlertPrintNoMemory);
        OktPrClose();
        return;
    }
    choose_printer_resolution(document->resolution);
    record()->first_page = record()->last_page = 1;
    if (with_dialog) {
        // Brings the mode into line with the printer before the dialog shows it: mode 1 on a
        // PostScript printer becomes 2, and modes 2 and up on another printer become 1.
        const bool postscript = record()->device_kind == kOktPrDevicePostScript;
        if (postscript && g_print_mode == 1)
            g_print_mode = 2;
        else if (!postscript && g_print_mode >= 2)
            g_print_mode = 1;
        if (!OktPrJobDialog(print_record) || OktPrError() != 0) {
            OktPrClose();
            return;
        }
    }
    const OktPrintRecord* r = record();
    // Read again here, after the dialog, because the earlier value served only to preset the mode.
    const bool postscript = r->device_kind == kOktPrDevicePostScript;
    int16_t first = std::max<int16_t>(1, r->first_page);
    int16_t last = r->last_page;
    const bool trim = trims_tile_cache();
    if (trim)
        tile_cache_trim_for_picture();
    g_job = PrintJobState{};
    g_job.document = document;
    // Out-of-range modes are pulled in: 0 becomes 1 and 7 becomes 4.
    g_job.mode = std::clamp<int16_t>(g_print_mode, 1, 4);
    g_postscript_mode = g_job.mode;
    OktPrGeneralBlock banding;
    // Bands are asked for in mode 1 alone, and then only while the no-banding preference is clear;
    // begin_print_page later asks whether banding is in force.
    banding.opcode = g_job.mode == 1 && (general_prefs().flags & kPrefsNoBanding) == 0 ? kOktPrBandingOn
                                                                                       : kOktPrBandingOff;
    OktPrGeneral(&banding);
    // Tells the cleanup below whether this job loaded the tables, so tables that were loaded
    // beforehand stay.
    bool tables_loaded = false;
    if (g_job.mode == 3) {
        uint8_t settings[256] = {};
        OktGetIndString(settings, kGeneralMessagesList, kSeparationsNameItemForPrint);
        if (!ensure_separation_tables(settings, &tables_loaded)) {
            (void)alert_message(kAlertPrintNoMemory);
            OktPrClose();
            g_job = PrintJobState{};
            return;
        }
        // Four inks, so four pages at most: a range of 1 to 9 prints 1 to 4.
        last = std::min<int16_t>(last, 4);
    }
    if (g_job.mode >= 2 && !postscript) {
        // The job counts as cancelled and no document is opened, but control still reaches the
        // shared cleanup below.
        user_cancelled = 1;
        (void)alert_message(kAlertNotPostScript);
    } else {
        g_job.port = OktPrOpenDoc(print_record, nullptr, nullptr);
        if (g_job.port == nullptr || OktPrError() != 0) {
            (void)alert_message(kAlertPrintError);
            // A port can come back along with an error, and then the document still has to be
            // closed.
            if (g_job.port != nullptr)
                OktPrCloseDoc(g_job.port);
        } else {
            (void)prepare_separation_plugin(g_job.mode);
            // Runs after prepare_separation_plugin, so what remains active for the pages is a
            // plug-in for CMYK or none.
            if (hexachrome_conversion_available(g_job.mode))
                active_color_conversion_plugin = nullptr; // six inks are not printed here
            restore_fpu_control_word();
            print_pages(first, last);
            // A failure while the pages were printed has been told of; one
            // in handing the job on has not.
            const bool failed_before = OktPrError() != 0 || user_cancelled != 0;
            OktPrCloseDoc(g_job.port);
            // A spooled job is sent to the printer as a second step, after its document is closed,
            // and is skipped after an error or a cancel.
            if (r->spooling == 1 && OktPrError() == 0 && user_cancelled == 0)
                OktPrPicFile(print_record);
            if (!failed_before && OktPrError() != 0 && OktPrError() != kOktPrAbort)
                (void)alert_message(kAlertPrintError);
        }
    }
    OktPrClose();
    restore_fpu_control_word();
    release_separation_tables_if(tables_loaded);
    active_color_conversion_plugin = nullptr;
    if (trim)
        tile_cache_idle();
    g_job = PrintJobState{};
    OktSetPort(previous);
}

// Resets the screens to their defaults and binds both commands. The routines report true even if
// the user cancels or printing fails.
void init_print_module()
{
    g_screen_settings = ScreenSettings{};
    bind_command_routine("page_setup", [](const CommandCall&) {
        page_setup();
        return true;
    });
    bind_command_routine("print_command", [](const CommandCall&) {
        print_command();
        return true;
    });
}
