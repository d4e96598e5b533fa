// platform/okt_print_services.cpp: the print manager without a printer.
#include "platform/okt_print_services.h"

#include <algorithm>
#include <iterator>
#include <new>

#include "platform/okt_memory.h"

namespace {

OktErr g_print_error = 0;
OktPrTestPrinter* g_test_printer = nullptr;

// Gives null for a null, empty or short handle (119 bytes is too short), so callers test the
// result instead of the handle.
OktPrintRecord* record_of(OktHandle record)
{
    if (record == nullptr || *record == nullptr || OktGetHandleSize(record) < kOktPrintRecordSize)
        return nullptr;
    return reinterpret_cast<OktPrintRecord*>(*record);
}

int16_t rescaled(int16_t value, int16_t to, int16_t from)
{
    // The product needs 32 bits: 3150 dots going from 300 to 600 per inch pass through 1890000
    // before becoming 6300. The division drops any fraction, and a value without an old resolution
    // stays as it is.
    return from > 0 ? int16_t(int32_t(value) * to / from) : value;
}

OktRect rescaled(const OktRect& r, int16_t v_to, int16_t v_from, int16_t h_to, int16_t h_from)
{
    return OktRect{rescaled(r.top, v_to, v_from), rescaled(r.left, h_to, h_from),
                   rescaled(r.bottom, v_to, v_from), rescaled(r.right, h_to, h_from)};
}

void test_printer_general(OktPrTestPrinter& printer, OktPrGeneralBlock& block)
{
    block.error = 0;
    switch (block.opcode) {
    case kOktPrGetResolutions:
        block.resolution_count = printer.resolution_count;
        // The whole array is copied whatever the count; resolution_count tells the caller how many
        // entries to use.
        std::copy(std::begin(printer.resolutions), std::end(printer.resolutions),
                  std::begin(block.resolutions));
        return;
    case kOktPrSetResolution:
        if (OktPrintRecord* r = record_of(block.print_record)) {
            // Both rectangles are scaled from the record's old resolution, so that is overwritten
            // only after them; in the other order they would keep their size.
            r->page = rescaled(r->page, block.set_vertical, r->vertical_resolution, block.set_horizontal,
                               r->horizontal_resolution);
            r->paper = rescaled(r->paper, block.set_vertical, r->vertical_resolution, block.set_horizontal,
                                r->horizontal_resolution);
            r->vertical_resolution = block.set_vertical;
            r->horizontal_resolution = block.set_horizontal;
            return;
        }
        block.error = kOktPrNotAvailable;
        return;
    default:
        return;
    }
}

} // namespace

void OktPrSetTestPrinter(OktPrTestPrinter* printer)
{
    g_test_printer = printer;
    g_print_error = 0;
}

void OktPrOpen()
{
    if (g_test_printer == nullptr) {
        g_print_error = kOktPrNotAvailable;
        return;
    }
    ++g_test_printer->opens;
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
    // The record is built in the handle's own memory, all defaults of the struct when no printer
    // is set. Bytes of the handle beyond the struct keep their contents.
    new (*record) OktPrintRecord(g_test_printer != nullptr ? g_test_printer->defaults : OktPrintRecord{});
}

bool OktPrValidate(OktHandle record)
{
    return record_of(record) != nullptr;
}

void OktPrGeneral(OktPrGeneralBlock* block)
{
    if (block == nullptr)
        return;
    if (g_test_printer == nullptr) {
        // The failure is stored in the block and for OktPrError, as callers may look at either.
        block->error = kOktPrNotAvailable;
        g_print_error = kOktPrNotAvailable;
        return;
    }
    test_printer_general(*g_test_printer, *block);
    g_print_error = block->error;
}
