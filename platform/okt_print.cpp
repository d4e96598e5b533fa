// platform/okt_print.cpp: the print manager's printer, record and queries.
#include "platform/okt_print.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "platform/okt_memory.h"

namespace {

// Keeps the print manager's last error, the banding choice and an optional test printer, and fills
// or corrects the application's print record through its handle. Handles go through record_of, and
// one that is null, empty or too small leaves the record alone. Paper kind and resolutions are the
// inputs from which OktPrSetPaper derives both rectangles, so the resolutions must be in the
// record before it runs. While a test printer is set, its defaults and resolution list replace the
// built-in ones, and the same opcode code serves both.
OktErr g_print_error = 0;
OktPrTestPrinter* g_test_printer = nullptr;
bool g_banding = true;

// The PostScript printer's resolutions.
constexpr OktPrResolution kResolutions[] = {{72, 72}, {150, 150}, {300, 300}, {600, 600}};
constexpr int16_t kDefaultResolution = 300;

OktPrintRecord* record_of(OktHandle record)
{
    // The size required is the callers' full 120 bytes, not sizeof(OktPrintRecord), which may be
    // smaller.
    if (record == nullptr || *record == nullptr || OktGetHandleSize(record) < kOktPrintRecordSize)
        return nullptr;
    return reinterpret_cast<OktPrintRecord*>(*record);
}

int16_t rescaled(int16_t value, int16_t to, int16_t from)
{
    // The product is taken in 32 bits: 2400 from 300 to 600 dpi passes through 1440000 to 4800. A
    // `from` of zero or less returns the value unchanged instead of dividing by it.
    return from > 0 ? int16_t(int32_t(value) * to / from) : value;
}

OktRect rescaled(const OktRect& r, int16_t v_to, int16_t v_from, int16_t h_to, int16_t h_from)
{
    return OktRect{rescaled(r.top, v_to, v_from), rescaled(r.left, h_to, h_from),
                   rescaled(r.bottom, v_to, v_from), rescaled(r.right, h_to, h_from)};
}

bool offered(int16_t horizontal, int16_t vertical)
{
    // Both numbers must match in one entry, so 300 by 600 is refused although each occurs in the
    // list.
    return std::any_of(std::begin(kResolutions), std::end(kResolutions), [&](const OktPrResolution& r) {
        return r.horizontal == horizontal && r.vertical == vertical;
    });
}

OktPrintRecord default_record()
{
    OktPrintRecord r;
    r.version = 3;
    r.device_kind = kOktPrDevicePostScript;
    r.vertical_resolution = r.horizontal_resolution = kDefaultResolution;
    r.first_page = 1;
    r.last_page = kOktPrAllPages;
    // This comes last because it reads the resolutions set above.
    OktPrSetPaper(&r, kOktPaperLetter);
    return r;
}

void general(OktPrGeneralBlock& block, int16_t count, const OktPrResolution* resolutions)
{
    block.error = 0;
    switch (block.opcode) {
    case kOktPrGetResolutions:
        block.resolution_count = count;
        // OktPrGeneral keeps count within the block's array: it clamps the test printer's count to
        // 27, and the built-in list has four.
        std::copy(resolutions, resolutions + count, std::begin(block.resolutions));
        return;
    case kOktPrSetResolution:
        if (OktPrintRecord* r = record_of(block.print_record)) {
            const bool known = std::any_of(resolutions, resolutions + count, [&](const OktPrResolution& o) {
                return o.horizontal == block.set_horizontal && o.vertical == block.set_vertical;
            });
            if (known) {
                // Both rectangles are rescaled while the record still holds the old resolutions,
                // which are the divisors. Storing the new ones first would make every factor 1.
                r->page = rescaled(r->page, block.set_vertical, r->vertical_resolution, block.set_horizontal,
                                   r->horizontal_resolution);
                r->paper = rescaled(r->paper, block.set_vertical, r->vertical_resolution,
                                    block.set_horizontal, r->horizontal_resolution);
                r->vertical_resolution = block.set_vertical;
                r->horizontal_resolution = block.set_horizontal;
                return;
            }
        }
        // An unusable record handle ends here as well as a resolution that is not listed; the
        // record is unchanged in both cases.
        block.error = kOktPrNotAvailable;
        return;
    case kOktPrBandingOn:
    case kOktPrBandingOff:
        g_banding = block.opcode == kOktPrBandingOn;
        return;
    case kOktPrRotationQuery:
        block.rotated = 0; // pages are always printed upright
        return;
    default:
        block.error = kOktPrNotAvailable;
        return;
    }
}

} // namespace

OktPaperSize OktPaperSizeOf(uint8_t kind)
{
    switch (kind) {
    case kOktPaperA4:
        return {595, 842};
    case kOktPaperLegal:
        return {612, 1008};
    default:
        return {612, 792};
    }
}

void OktPrSetPaper(OktPrintRecord* record, uint8_t kind)
{
    // A kind outside the table is stored as Letter, so the record's kind and its rectangles agree.
    const uint8_t k = kind < kOktPaperKinds ? kind : uint8_t(kOktPaperLetter);
    const OktPaperSize size = OktPaperSizeOf(k);
    const int32_t h = record->horizontal_resolution, v = record->vertical_resolution;
    // Letter at 300 dpi has margins of 75 dots and measures 2550 by 3300, so the page is 2400 wide
    // and 3150 high. The paper then runs from -75 to 2475 across and from -75 to 3225 down.
    const int16_t mh = int16_t(h / 4), mv = int16_t(v / 4);
    const int16_t width = int16_t(size.width * h / 72), height = int16_t(size.height * v / 72);
    record->paper_kind = k;
    record->page = OktRect{0, 0, int16_t(height - 2 * mv), int16_t(width - 2 * mh)};
    record->paper = OktRect{int16_t(-mv), int16_t(-mh), int16_t(height - mv), int16_t(width - mh)};
}

void OktPrSetTestPrinter(OktPrTestPrinter* printer)
{
    // The pointer is kept, not copied, so the printer must outlive its use here.
    g_test_printer = printer;
    g_print_error = 0;
}

void OktPrOpen()
{
    // Each open turns banding back on, so opcode 7 has to come after it to have effect.
    g_banding = true;
    if (g_test_printer != nullptr) {
        ++g_test_printer->opens;
        g_print_error = g_test_printer->refuses ? kOktPrNotAvailable : 0;
        return;
    }
    g_print_error = 0;
}

void OktPrClose()
{
    if (g_test_printer != nullptr)
        ++g_test_printer->closes;
}

OktErr OktPrError()
{
    return g_print_error;
}

void OktPrSetError(OktErr error)
{
    g_print_error = error;
}

void OktPrintDefault(OktHandle record)
{
    if (record_of(record) == nullptr)
        return;
    new (*record) OktPrintRecord(g_test_printer != nullptr ? g_test_printer->defaults : default_record());
}

bool OktPrValidate(OktHandle record)
{
    OktPrintRecord* r = record_of(record);
    if (r == nullptr)
        return false;
    if (g_test_printer != nullptr)
        return true;
    // A record from another run or another printer: back to what this one prints.
    if (r->device_kind != kOktPrDevicePostScript ||
        !offered(r->horizontal_resolution, r->vertical_resolution)) {
        // Saved first because the defaults overwrite it with Letter; an A4 record stays A4 at 300
        // dpi.
        const uint8_t kind = r->paper_kind;
        *r = default_record();
        OktPrSetPaper(r, kind);
        return true;
    }
    // The rectangles are rebuilt even for an accepted record, so they cannot disagree with its
    // kind and resolutions.
    OktPrSetPaper(r, r->paper_kind);
    return false;
}

void OktPrGeneral(OktPrGeneralBlock* block)
{
    if (block == nullptr)
        return;
    if (g_test_printer != nullptr)
        general(*block, std::clamp<int16_t>(g_test_printer->resolution_count, 0, kOktPrMaxResolutions),
                g_test_printer->resolutions);
    else
        general(*block, int16_t(std::size(kResolutions)), kResolutions);
    // A successful operation stores 0 and so clears an earlier error.
    g_print_error = block->error;
}

bool OktPrBanding()
{
    return g_banding;
}
